// The blocks paragraphs' settings are kept in: each as large as asked,
// aligned, apart from every other live block, and used again once freed.
#include "SettingMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "CaseName.h"

namespace {

using textsetter::AllocateSettingMemory;
using textsetter::FreeSettingMemory;

struct SizeCase {
    const char* label;
    size_t bytes;
    bool reused;  // a block of the size, freed, is the next of its size
};

const SizeCase kSizes[] = {
    {"one byte", 1, true},
    {"one granule", 16, true},
    {"past a granule", 17, true},
    {"largest small class", 256, true},
    {"first stepped class", 257, true},
    {"between steps", 1000, true},
    {"a page", 4096, true},
    {"near the largest block", textsetter::kLargestSettingBlock - 16, true},
    {"past the largest block", textsetter::kLargestSettingBlock + 1, false},
    {"a megabyte", 1 << 20, false},
};

class SettingMemorySizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SettingMemorySizeTest, GivesAnAlignedBlockOfTheWholeSizeAndTakesItBack) {
    const SizeCase& c = GetParam();
    void* block = AllocateSettingMemory(c.bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xA5, c.bytes);  // checked builds catch a block shorter than asked
    FreeSettingMemory(block, c.bytes);
    void* again = AllocateSettingMemory(c.bytes);
    if (c.reused) {
        EXPECT_EQ(again, block);
    }
    FreeSettingMemory(again, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingMemorySizeTest, ::testing::ValuesIn(kSizes), CaseNameOf<&SizeCase::label>());

// Blocks of every size up to the largest, all live at once (over several
// regions), each filled with its own mark: none overlaps another.
TEST(SettingMemoryTest, LiveBlocksNeverOverlap) {
    struct Live {
        unsigned char* block;
        size_t bytes;
    };
    std::vector<Live> live;
    size_t total = 0;
    for (size_t bytes = 1; total < (5u << 20); bytes = bytes * 5 / 4 + 7) {
        if (bytes > textsetter::kLargestSettingBlock) bytes = 1;
        auto* block = static_cast<unsigned char*>(AllocateSettingMemory(bytes));
        std::memset(block, static_cast<int>(live.size() & 0xFF), bytes);
        live.push_back(Live{block, bytes});
        total += bytes;
    }
    // 5 MB live at once, in regions of 2 MB: three at least, whatever room
    // the tests before this one left in the regions there were.
    EXPECT_GE(textsetter::CountSettingRegions(), 3u);
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t k = 0; k < live[i].bytes; ++k)
            ASSERT_EQ(live[i].block[k], static_cast<unsigned char>(i & 0xFF)) << "block " << i << " byte " << k;
    for (const Live& l : live) FreeSettingMemory(l.block, l.bytes);
}

// A document's settings: blocks of the sizes a paragraph takes, more than
// a region's worth in all.
std::vector<std::pair<unsigned char*, size_t>> TakeDocumentsWorth() {
    const size_t sizes[] = {400, 800, 96, 1600, 48, 4000};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    size_t total = 0;
    for (size_t k = 0; total < (3u << 20); ++k) {
        const size_t bytes = sizes[k % (sizeof(sizes) / sizeof(sizes[0]))];
        blocks.emplace_back(static_cast<unsigned char*>(AllocateSettingMemory(bytes)), bytes);
        std::memset(blocks.back().first, static_cast<int>(k & 0xFF), bytes);
        total += bytes;
    }
    return blocks;
}

void GiveBack(const std::vector<std::pair<unsigned char*, size_t>>& blocks) {
    for (const auto& b : blocks) FreeSettingMemory(b.first, b.second);
}

// Blocks taken again after all were given back (carved anew from the
// regions) and more taken while they live: none overlaps another.
TEST(SettingMemoryTest, BlocksTakenAgainAfterAllWereGivenBackStayApart) {
    GiveBack(TakeDocumentsWorth());
    const auto again = TakeDocumentsWorth();
    const auto more = TakeDocumentsWorth();
    for (const auto* set : {&again, &more})
        for (size_t k = 0; k < set->size(); ++k) {
            const auto& b = (*set)[k];
            for (size_t i = 0; i < b.second; ++i)
                ASSERT_EQ(b.first[i], static_cast<unsigned char>(k & 0xFF)) << "block " << k << " byte " << i;
        }
    GiveBack(more);
    GiveBack(again);
}

// Once everything was given back, blocks come from the first region on in
// order again, whatever order they were freed in: each block lies after
// the one before, but where a region ends (and the end of a region is
// taken by blocks of smaller sizes).
TEST(SettingMemoryTest, CarvesInOrderOnceEverythingWasGivenBack) {
    if (textsetter::CountLiveSettingBytes() != 0) GTEST_SKIP() << "other settings are live in this process";
    GiveBack(TakeDocumentsWorth());
    EXPECT_EQ(textsetter::CountLiveSettingBytes(), 0u);
    const auto blocks = TakeDocumentsWorth();
    size_t backwards = 0;
    for (size_t k = 1; k < blocks.size(); ++k)
        if (blocks[k].first < blocks[k - 1].first + blocks[k - 1].second) ++backwards;
    EXPECT_LT(backwards, blocks.size() / 16);
    // Freed first to last, taken again: the same blocks in the same order.
    GiveBack(blocks);
    const auto again = TakeDocumentsWorth();
    ASSERT_EQ(again.size(), blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) ASSERT_EQ(again[k].first, blocks[k].first) << "block " << k;
    GiveBack(again);
}

TEST(SettingMemoryTest, ContainersKeepTheirContentThroughGrowth) {
    textsetter::SettingVector<int32_t> numbers;
    textsetter::SettingText text;
    for (int32_t i = 0; i < 100000; ++i) {
        numbers.push_back(i);
        text.push_back(static_cast<char32_t>(0x41 + i % 26));
    }
    for (int32_t i = 0; i < 100000; ++i) {
        ASSERT_EQ(numbers[static_cast<size_t>(i)], i);
        ASSERT_EQ(text[static_cast<size_t>(i)], static_cast<char32_t>(0x41 + i % 26));
    }
}

// The free large pages read from the system's free page lists: blocks of
// order 9 (2 MB of 4 KB pages) count one each, each order above twice the
// one below, over every zone.
struct BuddyCase {
    const char* label;
    const char* text;
    size_t largePages;
};

const BuddyCase kBuddyLists[] = {
    {"none at the large orders",
     "Node 0, zone   Normal   4236   9543  13444   4919   1782    550    190     90     30      0      0\n", 0},
    {"order nine counts one each",
     "Node 0, zone   Normal      0      0      0      0      0      0      0      0      0      3      0\n", 3},
    {"order ten counts two each",
     "Node 0, zone   Normal      0      0      0      0      0      0      0      0      0      0      2\n", 4},
    {"every zone summed",
     "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
     "Node 0, zone    DMA32   2935   3162   2022   1284    853    506    311    182    100    125    290 \n"
     "Node 0, zone   Normal   8716  11010   5642    795    306    291      5     63     50     95     61 \n",
     929},
    {"every node summed",
     "Node 0, zone   Normal      0      0      0      0      0      0      0      0      0      1      0\n"
     "Node 1, zone   Normal      0      0      0      0      0      0      0      0      0      2      1\n",
     5},
    {"orders past ten",
     "Node 0, zone   Normal      0      0      0      0      0      0      0      0      0      1      1      1\n", 7},
    {"fewer orders than a large page", "Node 0, zone   Normal      5      4      3\n", 0},
    {"no line end at the end",
     "Node 0, zone   Normal      0      0      0      0      0      0      0      0      0      6      0", 6},
    {"no zones", "", 0},
    {"a zone without counts", "Node 0, zone   Normal\n", 0},
};

class FreeLargePagesTest : public ::testing::TestWithParam<BuddyCase> {};

TEST_P(FreeLargePagesTest, CountsTheBlocksOfALargePageOrMore) {
    EXPECT_EQ(textsetter::CountFreeLargePages(GetParam().text), GetParam().largePages);
}

INSTANTIATE_TEST_SUITE_P(BuddyLists, FreeLargePagesTest, ::testing::ValuesIn(kBuddyLists),
                         CaseNameOf<&BuddyCase::label>());

}  // namespace
