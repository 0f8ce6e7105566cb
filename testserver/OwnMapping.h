// Memory of the stand-in server's own mappings: the large buffers of a
// request (what a connection reads ahead, the place's SOAP context) are
// mapped for themselves and given back to the system as they are let go
// (but for a few rooms kept for the next ones), rather than left in the C
// library's heap of the thread that freed them. The rest of the process
// keeps the library's own ways.
#pragma once
#include <cstddef>
#include <new>
#include <string>

// The size from which a block of the allocator below is a mapping of its own.
constexpr size_t kOwnMappingBytes = 32 * 1024;

// `bytes` of fresh memory of a mapping of its own (zeroed), nullptr when the
// system gives none; given back whole by UnmapOwn with the same size.
void* MapOwn(size_t bytes);
void UnmapOwn(void* memory, size_t bytes);

// A room of at least `bytes` (kOwnMappingBytes or more) for a block that
// needs no zeroes: one let go before (its pages already there) when one of
// its size is kept, else a fresh mapping; nullptr when the system gives
// none. GiveRoom takes it back with the same `bytes`: kept for the next
// block of its size while the rooms kept stay within kKeptRoomsBytes (for
// the whole process), else unmapped. So a connection's requests one after
// another, and the connections of one place after another, take the same
// few rooms rather than mapping and faulting in fresh pages each time.
constexpr size_t kKeptRoomsBytes = size_t(4) << 20;
void* TakeRoom(size_t bytes);
void GiveRoom(void* memory, size_t bytes);

// Blocks of kOwnMappingBytes and more mapped for themselves, smaller ones
// from the heap as usual.
template <class T>
struct OwnMappingAllocator {
    using value_type = T;
    OwnMappingAllocator() = default;
    template <class U>
    OwnMappingAllocator(const OwnMappingAllocator<U>&) {}
    T* allocate(size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes < kOwnMappingBytes) return static_cast<T*>(::operator new(bytes));
        void* memory = TakeRoom(bytes);
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes < kOwnMappingBytes)
            ::operator delete(memory);
        else
            GiveRoom(memory, bytes);
    }
    template <class U>
    bool operator==(const OwnMappingAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const OwnMappingAllocator<U>&) const {
        return false;
    }
};

// Bytes of a connection's requests read ahead of their turn: a head of
// 60 KiB is a room of its own, given back as it is freed.
using ReadAheadBuffer = std::basic_string<char, std::char_traits<char>, OwnMappingAllocator<char>>;

// Room of a mapping of its own for one object of `bytes` at a time, made
// in it again and again (a place's SOAP context for each connection it
// serves), and given back to the system with the room.
class OwnMappingRoom {
public:
    explicit OwnMappingRoom(size_t bytes) : fBytes(bytes), fMemory(MapOwn(bytes)) {}
    ~OwnMappingRoom() { UnmapOwn(fMemory, fBytes); }
    OwnMappingRoom(const OwnMappingRoom&) = delete;
    OwnMappingRoom& operator=(const OwnMappingRoom&) = delete;
    // nullptr when the system gave none.
    void* Memory() const { return fMemory; }

private:
    size_t fBytes;
    void* fMemory;
};
