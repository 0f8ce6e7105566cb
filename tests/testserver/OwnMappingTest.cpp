// The rooms of the server's large request buffers: a room let go is taken
// again by the next block of its size, and every room holds the bytes it
// was asked for.
#include "OwnMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A room given back is the next one taken for a block of its size (its
// pages already there), never for a larger block than it holds.
TEST(OwnMappingTest, ARoomLetGoIsTakenAgainByABlockOfItsSize) {
    void* first = TakeRoom(40 * 1024);
    ASSERT_NE(nullptr, first);
    GiveRoom(first, 40 * 1024);
    void* again = TakeRoom(41 * 1024);
    EXPECT_EQ(first, again);
    void* larger = TakeRoom(200 * 1024);
    ASSERT_NE(nullptr, larger);
    EXPECT_NE(first, larger);
    std::memset(larger, 'L', 200 * 1024);
    GiveRoom(again, 41 * 1024);
    GiveRoom(larger, 200 * 1024);
}

// Rooms of many sizes taken, filled to their last byte, let go in another
// order and taken again: each holds its own bytes, none another's.
TEST(OwnMappingTest, EachRoomHoldsItsBytesWhateverWasLetGoBefore) {
    const size_t sizes[] = {kOwnMappingBytes, 33 * 1024, 64 * 1024, 64 * 1024 + 1, 100 * 1024, 40 * 1024};
    for (int round = 0; round < 3; ++round) {
        std::vector<char*> rooms;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            rooms.push_back(static_cast<char*>(TakeRoom(sizes[i])));
            ASSERT_NE(nullptr, rooms.back());
            std::memset(rooms.back(), 'a' + static_cast<int>(i), sizes[i]);
        }
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const std::string expected(sizes[i], static_cast<char>('a' + static_cast<int>(i)));
            EXPECT_EQ(0, std::memcmp(rooms[i], expected.data(), sizes[i])) << "room " << i << " of round " << round;
        }
        // let go from the last, so that the next round takes them in another order
        for (size_t i = std::size(sizes); i-- > 0;) GiveRoom(rooms[i], sizes[i]);
    }
}

}  // namespace
