#include "MTDataCollector.h"

#include <string>
#include <utility>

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
    fRecord = std::move(record);
    fRecord.SetTranslatable(kFalse);
    StripData();
}

MTDataCollector::MTDataCollector(std::u16string_view record) { StripTokens(record); }

void MTDataCollector::StripData() { StripTokens(fRecord.GrabUTF16Buffer()); }

void MTDataCollector::StripTokens(std::u16string_view text) {
    size_t end = text.find(u';');
    // No ";" at all, or one at the very start: no token.
    if (end == std::u16string_view::npos || end == 0) return;
    // Each token is cut into one buffer and copied once into its member (a
    // tree load cuts fifteen tokens of every child).
    std::u16string cut;
    size_t start = 0;
    for (size_t token = 0; end != std::u16string_view::npos && token < kTokenCount; ++token) {
        cut.assign(text.substr(start, end - start));
        if (token == kPrivelegeToken) {
            Privelege = PMString(cut).GetAsNumber();
        } else if (token == kDisplayNameToken && cut.empty()) {
            DisplayName = Name;
        } else if (cut.empty()) {
            PMString& value = this->*kTextTokens[token];
            value.Clear();
            value.SetTranslatable(kFalse);
        } else {
            PMString value(cut);
            value.SetTranslatable(kFalse);
            this->*kTextTokens[token] = std::move(value);
        }
        start = end + 1;
        end = text.find(u';', start);
    }
}
