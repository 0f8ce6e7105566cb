#include "IVAnswerRecords.h"

#include <algorithm>
#include <cstddef>

int32 IVAnswerRecords::Split(const std::u16string& text, std::vector<Record>* records) {
    // a last ";" ends the last record rather than starting an empty one
    size_t end = text.size();
    if (end > 1 && text[end - 1] == u';') --end;
    const auto first = text.begin(), last = text.begin() + static_cast<std::ptrdiff_t>(end);
    int32 result = 0, position = 1;
    for (auto start = first;; ++position) {
        const auto stop = std::find(start, last, u';');
        const auto bar = std::find(start, stop, u'|');
        if (bar != stop) {
            result = position;
            const auto nameEnd = std::find(bar + 1, stop, u'|');
            records->push_back(Record{static_cast<int32>(start - first), static_cast<int32>(bar - start),
                                      static_cast<int32>(bar + 1 - first), static_cast<int32>(nameEnd - bar - 1)});
        }
        if (stop == last) break;
        start = stop + 1;
    }
    return result;
}
