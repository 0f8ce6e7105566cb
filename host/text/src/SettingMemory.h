// The memory paragraphs' settings live in: their text, glyphs, advances,
// break opportunities and lines. A story's composition makes a few blocks
// for each of its paragraphs, all at once; taking them from the system's
// heap one page at a time made the first composition in a run spend most of
// its time on the system's first touch of each page. Blocks come instead
// from 2 MB regions taken whole (as one large page where the system allows
// it, filled in at once), in size classes, each freed block kept for the
// next of its class. Regions stay with the run (as the heap's pages do).
// Blocks above kLargestSettingBlock come from the heap. Internal to the host
// library; single-threaded, like the host.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace textsetter {

constexpr size_t kLargestSettingBlock = 64 * 1024;

// A block of at least `bytes`, aligned to 16 bytes.
void* AllocateSettingMemory(size_t bytes);
// Gives back a block of AllocateSettingMemory with the size it was asked for.
void FreeSettingMemory(void* block, size_t bytes);
// The regions taken so far, and the bytes of the blocks handed out and not
// given back (for tests).
size_t CountSettingRegions();
size_t CountLiveSettingBytes();
// The free blocks of at least a large page (2 MB of 4 KB pages), counted in
// large pages, that the system's free page lists (the text of
// /proc/buddyinfo) show across all zones. A region is one large page when
// the system has free ones.
size_t CountFreeLargePages(const std::string& buddyInfo);

template <class T>
struct SettingAllocator {
    static_assert(alignof(T) <= 16, "setting memory aligns to 16 bytes");
    using value_type = T;
    SettingAllocator() noexcept = default;
    template <class U>
    SettingAllocator(const SettingAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateSettingMemory(Bytes(n))); }
    void deallocate(T* p, size_t n) noexcept { FreeSettingMemory(p, Bytes(n)); }
    template <class U>
    bool operator==(const SettingAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const SettingAllocator<U>&) const noexcept {
        return false;
    }

private:
    // A count past what memory holds asks for more than any block: the
    // heap refuses it.
    static size_t Bytes(size_t n) {
        return n > static_cast<size_t>(-1) / sizeof(T) ? static_cast<size_t>(-1) : n * sizeof(T);
    }
};

template <class T>
using SettingVector = std::vector<T, SettingAllocator<T>>;
using SettingText = std::basic_string<char32_t, std::char_traits<char32_t>, SettingAllocator<char32_t>>;

}  // namespace textsetter
