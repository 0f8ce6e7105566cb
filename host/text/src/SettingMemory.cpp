// Size-classed blocks in whole regions for paragraphs' settings.
#include "SettingMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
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
    char* next = nullptr;  // the rest of the region blocks are carved from
    size_t left = 0;
    std::vector<char*> regions;  // in the order taken
    size_t current = 0;          // the region carved from
    // The bytes of the blocks handed out and not given back, and the most
    // since blocks were last carved from the first region again.
    size_t live = 0;
    size_t peak = 0;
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

// Free large pages the system keeps beyond which a region asks for one.
constexpr size_t kSpareLargePages = 4;

// The system's count of free large pages, read anew (they come and go with
// every other process); 0 where it can't be read.
size_t ReadFreeLargePages() {
    std::FILE* f = std::fopen("/proc/buddyinfo", "r");
    if (!f) return 0;
    std::string text;
    char chunk[1024];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return sysconf(_SC_PAGESIZE) == 4096 ? CountFreeLargePages(text) : 0;
}

// A region aligned to its size, so that it can be one large page, filled in
// at once; nil when the system has no memory for it. Where the system runs
// in a virtual machine that maps each small page on its first touch, even
// after it was filled in, the first composition of a long story spent most
// of its time on those touches; a large page is touched once. A large page
// is asked for only while the system has free ones: without one it stops to
// compact its memory for each, and filling a region then took five times as
// long as filling it in small pages.
char* TakeRegion() {
    void* raw = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kRegion - 1) & ~(uintptr_t(kRegion) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (aligned + kRegion < start + 2 * kRegion)
        munmap(reinterpret_cast<void*>(aligned + kRegion), start + kRegion - aligned);
    char* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    if (ReadFreeLargePages() > kSpareLargePages) madvise(region, kRegion, MADV_HUGEPAGE);
#endif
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
        if (a.current + 1 < a.regions.size()) {
            a.next = a.regions[++a.current];
        } else {
            a.regions.reserve(a.regions.size() + 1);
            a.next = TakeRegion();
            if (!a.next) throw std::bad_alloc();
            a.regions.push_back(a.next);
            a.current = a.regions.size() - 1;
        }
        a.left = kRegion;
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

// Once every block is given back after at least a region's worth was
// live (a document's compositions, closed), blocks are carved again from
// the first region on, in order: the next composition writes its settings
// one after another through memory the system already filled in, as the
// first one did, rather than into freed blocks strewn across the regions.
// Every freed block is poisoned already in checked builds.
void StartOver(Arena& a) {
    for (std::vector<void*>& freed : a.freed) freed.clear();
    a.current = 0;
    a.next = a.regions.front();
    a.left = kRegion;
    a.peak = 0;
}

// Starts fetching the first bytes of a block (up to kFetchedBytes) to be written.
constexpr size_t kCacheLine = 64;
constexpr size_t kFetchedBytes = 512;

void FetchForWriting(const void* block, size_t bytes) {
    const char* p = static_cast<const char*>(block);
    for (size_t o = 0; o < std::min(bytes, kFetchedBytes); o += kCacheLine) __builtin_prefetch(p + o, 1);
}

}  // namespace

size_t CountFreeLargePages(const std::string& buddyInfo) {
    // Each zone's line: "Node 0, zone   Normal  n0 n1 ... n10", the free
    // blocks of 2^order small pages, order 0 first.
    constexpr int kLargeOrder = 9;  // 2 MB of 4 KB pages
    size_t count = 0;
    size_t at = 0;
    while (at < buddyInfo.size()) {
        size_t end = buddyInfo.find('\n', at);
        if (end == std::string::npos) end = buddyInfo.size();
        const std::string line = buddyInfo.substr(at, end - at);
        at = end + 1;
        size_t p = line.find("zone");
        if (p == std::string::npos) continue;
        p = line.find_first_not_of(' ', p + 4);
        if (p == std::string::npos) continue;
        p = line.find(' ', p);  // past the zone's name
        if (p == std::string::npos) continue;
        const char* c = line.c_str() + p;
        for (int order = 0;; ++order) {
            char* next = nullptr;
            const unsigned long long n = std::strtoull(c, &next, 10);
            if (next == c) break;
            if (order >= kLargeOrder && order - kLargeOrder < 32)
                count += static_cast<size_t>(n) << (order - kLargeOrder);
            c = next;
        }
    }
    return count;
}

void* AllocateSettingMemory(size_t bytes) {
    if (bytes + kRedZone > kLargestSettingBlock || bytes > kLargestSettingBlock) return ::operator new(bytes);
    Arena& a = TheArena();
    const size_t cls = ClassOf(bytes + kRedZone);
    void* block = nullptr;
    std::vector<void*>& freed = a.freed[cls];
    if (!freed.empty()) {
        block = freed.back();
        freed.pop_back();
        // The next block of the class goes to the next paragraph set, soon
        // after this one: start fetching it now (a freed block has long
        // left the caches, and freed blocks lie far apart).
        if (!freed.empty()) FetchForWriting(freed.back(), SizeOf(cls));
    } else {
        block = Carve(a, cls);
    }
    a.live += SizeOf(cls);
    a.peak = std::max(a.peak, a.live);
    Unpoison(block, bytes);
    return block;
}

void FreeSettingMemory(void* block, size_t bytes) {
    if (!block) return;
    if (bytes + kRedZone > kLargestSettingBlock || bytes > kLargestSettingBlock) {
        ::operator delete(block);
        return;
    }
    Arena& a = TheArena();
    const size_t cls = ClassOf(bytes + kRedZone);
    Push(a, cls, block);
    a.live -= SizeOf(cls);
    if (a.live == 0 && a.peak >= kRegion) StartOver(a);
}

size_t CountSettingRegions() { return TheArena().regions.size(); }

size_t CountLiveSettingBytes() { return TheArena().live; }

}  // namespace textsetter
