#include "OwnMapping.h"

#include <sys/mman.h>

#include <mutex>
#include <vector>

namespace {

// The size class of a room: the power of two from kOwnMappingBytes up that
// holds the bytes, so that blocks of nearly the same size (the heads of
// one client's requests) take each other's rooms.
size_t RoomBytes(size_t bytes) {
    size_t room = kOwnMappingBytes;
    while (room < bytes) room *= 2;
    return room;
}

struct KeptRoom {
    size_t bytes;
    void* memory;
};

// The rooms let go and kept, the last one let go at the end (the one most
// likely still in the processor's cache); their bytes are within
// kKeptRoomsBytes. Made on first use and never destroyed: rooms may be
// given back by threads that outlive main's objects.
struct KeptRooms {
    KeptRooms() { rooms.reserve(kKeptRoomsBytes / kOwnMappingBytes); }
    std::mutex lock;
    std::vector<KeptRoom> rooms;
    size_t bytes = 0;
};

KeptRooms& GetKeptRooms() {
    static KeptRooms* kept = new KeptRooms();
    return *kept;
}

}  // namespace

void* MapOwn(size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void UnmapOwn(void* memory, size_t bytes) {
    if (memory) ::munmap(memory, bytes);
}

void* TakeRoom(size_t bytes) {
    const size_t room = RoomBytes(bytes);
    KeptRooms& kept = GetKeptRooms();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        for (size_t i = kept.rooms.size(); i-- > 0;) {
            if (kept.rooms[i].bytes != room) continue;
            void* memory = kept.rooms[i].memory;
            kept.rooms.erase(kept.rooms.begin() + static_cast<std::ptrdiff_t>(i));
            kept.bytes -= room;
            return memory;
        }
    }
    return MapOwn(room);
}

void GiveRoom(void* memory, size_t bytes) {
    if (!memory) return;
    const size_t room = RoomBytes(bytes);
    KeptRooms& kept = GetKeptRooms();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        if (kept.bytes + room <= kKeptRoomsBytes) {
            kept.rooms.push_back({room, memory});
            kept.bytes += room;
            return;
        }
    }
    UnmapOwn(memory, room);
}
