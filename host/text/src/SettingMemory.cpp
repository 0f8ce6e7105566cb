// Size-classed blocks in whole regions for paragraphs' settings.
#include "SettingMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "AddressChecks.h"
#include "HostRegistration.h"

#ifdef ZX_ADDRESS_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace textsetter {

namespace {

constexpr size_t kRegion = 2 * 1024 * 1024;
constexpr size_t kGranule = 16;
// Blocks up to 256 bytes in steps of 16; above, eight classes per doubling
// (a block is at most an eighth larger than asked).
constexpr size_t kSmallClasses = 16;
constexpr size_t kSteps = 8;                             // classes per doubling
constexpr size_t kClasses = kSmallClasses + kSteps * 8;  // up to 2^16
#ifdef ZX_ADDRESS_CHECKS
// Checked builds keep poisoned room after each block and poison free blocks,
// so that reading past a block or after freeing it is caught.
constexpr size_t kRedZone = 16;
void Poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
// Settings hold heap blocks of their own (a paragraph's anchored items): the
// leak checker reads the regions for them as it reads the heap.
void KeepForLeakCheck(void* p, size_t n) { __lsan_register_root_region(p, n); }
#else
constexpr size_t kRedZone = 0;
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
void KeepForLeakCheck(void*, size_t) {}
#endif

size_t HighBit(size_t v) {
    size_t b = 0;
    while (v >>= 1) ++b;
    return b;
}

size_t ClassOf(size_t bytes) {
    if (bytes <= kSmallClasses * kGranule) return bytes == 0 ? 0 : (bytes - 1) / kGranule;
    const size_t b = HighBit(bytes - 1);  // 2^b < bytes <= 2^(b+1), b >= 8
    return kSmallClasses + (b - 8) * kSteps + ((bytes - 1 - (size_t(1) << b)) >> (b - 3));
}

size_t SizeOf(size_t cls) {
    if (cls < kSmallClasses) return (cls + 1) * kGranule;
    const size_t b = 8 + (cls - kSmallClasses) / kSteps;
    return (size_t(1) << b) + ((cls - kSmallClasses) % kSteps + 1) * (size_t(1) << (b - 3));
}

struct Arena {
    // Each class's free blocks, as a stack of addresses: taking one reads
    // nothing of the block (which has long left the caches).
    std::vector<void*> freed[kClasses];
    char* next = nullptr;  // the rest of the newest region
    size_t left = 0;
    size_t regions = 0;
};

// Kept to the end of the process: settings may outlive every other object.
Arena& TheArena() {
    static Arena* arena = new Arena;
    return *arena;
}

void Push(Arena& a, size_t cls, void* block) {
    Poison(block, SizeOf(cls));
    try {
        a.freed[cls].push_back(block);
    } catch (const std::bad_alloc&) {
        // Without room to note it, the block stays unused.
    }
}

// A region aligned to its size (so a system that gives large pages
// unasked can back it with one), filled in at once; nil when the system has
// no memory for it. Large pages are not asked for: where the system has no
// free one, it stops to compact its memory for each, and filling a region
// took five times as long now and then as filling it in small pages.
char* TakeRegion() {
    void* raw = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kRegion - 1) & ~(uintptr_t(kRegion) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (aligned + kRegion < start + 2 * kRegion)
        munmap(reinterpret_cast<void*>(aligned + kRegion), start + kRegion - aligned);
    char* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_POPULATE_WRITE
    madvise(region, kRegion, MADV_POPULATE_WRITE);  // where the system cannot, pages come as touched
#endif
    Poison(region, kRegion);
    KeepForLeakCheck(region, kRegion);
    return region;
}

void* Carve(Arena& a, size_t cls) {
    const size_t size = SizeOf(cls);
    if (a.left < size) {
        // The rest of the region goes to the free lists of the classes it fills.
        while (a.left >= kGranule) {
            size_t c = ClassOf(a.left);
            if (SizeOf(c) > a.left) --c;
            Push(a, c, a.next);
            a.next += SizeOf(c);
            a.left -= SizeOf(c);
        }
        a.next = TakeRegion();
        if (!a.next) throw std::bad_alloc();
        a.left = kRegion;
        ++a.regions;
    }
    void* block = a.next;
    a.next += size;
    a.left -= size;
    return block;
}

// A composition of a long story also takes a few blocks as large as its
// text (copies of it, its lines): the heap keeps up to kKeptHeap of freed
// memory at its end for the next composition instead of giving it back and
// taking it again page by page, and hands out blocks up to kHeapBlock from
// itself (not from mappings of their own, each new to the system).
constexpr int kKeptHeap = 64 * 1024 * 1024;
constexpr int kHeapBlock = 32 * 1024 * 1024;

void KeepHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
#endif
}

const HostModuleRegistrar gRegistrar(&KeepHeap);

}  // namespace

void* AllocateSettingMemory(size_t bytes) {
    if (bytes + kRedZone > kLargestSettingBlock || bytes > kLargestSettingBlock) return ::operator new(bytes);
    Arena& a = TheArena();
    const size_t cls = ClassOf(bytes + kRedZone);
    void* block = nullptr;
    if (!a.freed[cls].empty()) {
        block = a.freed[cls].back();
        a.freed[cls].pop_back();
    } else {
        block = Carve(a, cls);
    }
    Unpoison(block, bytes);
    return block;
}

void FreeSettingMemory(void* block, size_t bytes) {
    if (!block) return;
    if (bytes + kRedZone > kLargestSettingBlock || bytes > kLargestSettingBlock) {
        ::operator delete(block);
        return;
    }
    Push(TheArena(), ClassOf(bytes + kRedZone), block);
}

size_t CountSettingRegions() { return TheArena().regions; }

}  // namespace textsetter
