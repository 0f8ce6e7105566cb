#include "IVAnswerRecords.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The end of the text's last record: a last ";" ends the last record
// rather than starting an empty one.
size_t GetRecordsEnd(const std::u16string& text) {
    const size_t end = text.size();
    return end > 1 && text[end - 1] == u';' ? end - 1 : end;
}

// The first ';' or '|' among units [from, end); end when none.
size_t FindMark(const char16_t* units, size_t from, size_t end) {
    size_t i = from;
#if defined(__SSE2__)
    // eight units at a time: a bit pair of the mask for each mark
    const __m128i semicolon = _mm_set1_epi16(u';'), bar = _mm_set1_epi16(u'|');
    for (; i + 8 <= end; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, semicolon), _mm_cmpeq_epi16(v, bar))));
        if (bits != 0) return i + static_cast<unsigned>(__builtin_ctz(bits)) / 2;
    }
#endif
    for (; i < end; ++i)
        if (units[i] == u';' || units[i] == u'|') return i;
    return end;
}

// How many of units [0, end) are the unit.
size_t Count(const char16_t* units, size_t end, char16_t unit) {
    size_t i = 0, n = 0;
#if defined(__SSE2__)
    // eight counters, one a lane, each taking at most one a step: summed
    // before they could overflow
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    while (i + 8 <= end) {
        __m128i counts = _mm_setzero_si128();
        for (size_t steps = 0; steps < 0x8000 && i + 8 <= end; ++steps, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            counts = _mm_sub_epi16(counts, _mm_cmpeq_epi16(v, wanted));
        }
        alignas(16) uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        for (uint16_t lane : lanes) n += lane;
    }
#endif
    for (; i < end; ++i) n += units[i] == unit;
    return n;
}

}  // namespace

bool IVAnswerRecords::ReadNext(const std::u16string& text, size_t* at, Record* record) {
    const size_t end = GetRecordsEnd(text);
    const char16_t* const units = text.data();
    for (size_t start = *at; start <= end;) {
        size_t bar = kNone, nameEnd = kNone, stop = start;
        for (;; ++stop) {
            stop = FindMark(units, stop, end);
            if (stop == end || units[stop] == u';') break;
            if (bar == kNone)
                bar = stop;
            else if (nameEnd == kNone)
                nameEnd = stop;
        }
        if (bar != kNone) {
            if (nameEnd == kNone) nameEnd = stop;
            *record = Record{static_cast<int32>(start), static_cast<int32>(bar - start), static_cast<int32>(bar + 1),
                             static_cast<int32>(nameEnd - bar - 1)};
            *at = stop + 1;
            return true;
        }
        start = stop + 1;
        *at = start;
    }
    return false;
}

int32 IVAnswerRecords::FindLastPosition(const std::u16string& text) {
    const size_t end = GetRecordsEnd(text);
    const size_t bar = text.rfind(u'|', end == 0 ? 0 : end - 1);
    if (bar == std::u16string::npos || bar >= end) return 0;
    return static_cast<int32>(Count(text.data(), bar, u';')) + 1;
}

int32 IVAnswerRecords::Split(const std::u16string& text, std::vector<Record>* records) {
    Record record;
    for (size_t at = 0; ReadNext(text, &at, &record);) records->push_back(record);
    return FindLastPosition(text);
}
