#include "MTDataCollector.h"

#include <string>

namespace {
// The tokens past the first, in order; token 3 and token 9 are read apart.
PMString MTDataCollector::*const kTextTokens[] = {
    &MTDataCollector::QuorvaneID,                        // 1
    &MTDataCollector::Name,                              // 2
    &MTDataCollector::DisplayName,                       // 3
    &MTDataCollector::Master,                            // 4
    &MTDataCollector::ToolTip,                           // 5
    &MTDataCollector::QVPath,                            // 6
    &MTDataCollector::Unused,                            // 7
    &MTDataCollector::ChildIds,                          // 8
    nullptr,                                             // 9: Privelege
    &MTDataCollector::Icon,                              // 10
    &MTDataCollector::AddInfo,                           // 11
    &MTDataCollector::ItemField,                         // 12
    &MTDataCollector::ItemReference,                     // 13
    &MTDataCollector::ItemReferenceDisplayName,          // 14
    &MTDataCollector::MediaLibraryReferenceDisplayName,  // 15
};
constexpr size_t kTokenCount = sizeof(kTextTokens) / sizeof(kTextTokens[0]);
constexpr size_t kDisplayNameToken = 2;  // 0-based
constexpr size_t kPrivelegeToken = 8;    // 0-based
}  // namespace

MTDataCollector::MTDataCollector(PMString record) {
    if (record.IsEmpty()) return;
    fRecord = record;
    fRecord.SetTranslatable(kFalse);
    StripData();
}

void MTDataCollector::StripData() {
    const std::u16string& text = fRecord.GrabUTF16Buffer();
    size_t end = text.find(u';');
    // No ";" at all, or one at the very start: no token.
    if (end == std::u16string::npos || end == 0) return;
    size_t start = 0;
    for (size_t token = 0; end != std::u16string::npos && token < kTokenCount; ++token) {
        PMString value(text.substr(start, end - start));
        value.SetTranslatable(kFalse);
        if (token == kPrivelegeToken) {
            Privelege = value.GetAsNumber();
        } else if (token == kDisplayNameToken && value.IsEmpty()) {
            DisplayName = Name;
        } else {
            this->*kTextTokens[token] = value;
        }
        start = end + 1;
        end = text.find(u';', start);
    }
}
