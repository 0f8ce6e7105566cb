#include "IVAnswerRecords.h"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Calls mark(at) for each ';' and '|' of the first n units, in order.
template <class Mark>
void ForEachMark(const char16_t* units, size_t n, Mark mark) {
    size_t i = 0;
#if defined(__SSE2__)
    // eight units at a time: a bit pair of the mask for each mark
    const __m128i semicolon = _mm_set1_epi16(u';'), bar = _mm_set1_epi16(u'|');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, semicolon), _mm_cmpeq_epi16(v, bar))));
        while (bits != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(bits));
            mark(i + bit / 2);
            bits &= ~(3u << bit);
        }
    }
#endif
    for (; i < n; ++i)
        if (units[i] == u';' || units[i] == u'|') mark(i);
}

}  // namespace

int32 IVAnswerRecords::Split(const std::u16string& text, std::vector<Record>* records) {
    // a last ";" ends the last record rather than starting an empty one
    size_t end = text.size();
    if (end > 1 && text[end - 1] == u';') --end;
    const char16_t* const units = text.data();
    int32 result = 0, position = 1;
    size_t start = 0, bar = kNone, nameEnd = kNone;
    const auto take = [&](size_t stop) {
        if (bar == kNone) return;
        result = position;
        if (nameEnd == kNone) nameEnd = stop;
        records->push_back(Record{static_cast<int32>(start), static_cast<int32>(bar - start),
                                  static_cast<int32>(bar + 1), static_cast<int32>(nameEnd - bar - 1)});
    };
    ForEachMark(units, end, [&](size_t at) {
        if (units[at] == u'|') {
            if (bar == kNone)
                bar = at;
            else if (nameEnd == kNone)
                nameEnd = at;
            return;
        }
        take(at);
        ++position;
        start = at + 1;
        bar = nameEnd = kNone;
    });
    take(end);
    return result;
}
