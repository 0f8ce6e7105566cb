// Short runs of bytes (the keys and names of the host's files) read, copied
// and compared a word at a time: a loop byte by byte, or a call to the C
// library, costs more than the run itself. No byte past the run is read.
// Internal to the host library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hostbytes {

inline uint32_t Load4(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t Load8(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The 1 to 7 bytes at p, in a word whose every byte is one of them (some
// twice): a test whether any byte is of a kind sees only theirs.
inline uint64_t LoadShortWord(const unsigned char* p, size_t n) {
    if (n >= 4) return Load4(p) | static_cast<uint64_t>(Load4(p + n - 4)) << 32;
    // the first, middle and last bytes are all of them for up to three
    const uint64_t three = p[0] | static_cast<uint64_t>(p[n / 2]) << 8 | static_cast<uint64_t>(p[n - 1]) << 16;
    return three | three << 24 | three << 48;
}

// Copies n bytes; the last word is copied again from the end.
inline void CopyShortBytes(char* to, const char* from, size_t n) {
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 < n; i += 8) {
            const uint64_t v = Load8(from + i);
            std::memcpy(to + i, &v, sizeof v);
        }
        const uint64_t last = Load8(from + n - 8);
        std::memcpy(to + n - 8, &last, sizeof last);
    } else if (n >= 4) {
        const uint32_t first = Load4(from), last = Load4(from + n - 4);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + n - 4, &last, sizeof last);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Whether the n bytes at a and b are the same.
inline bool IsSameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load8(a + i) != Load8(b + i)) return false;
        return Load8(a + n - 8) == Load8(b + n - 8);
    }
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    if (n == 0) return true;
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

}  // namespace hostbytes
