// The records' short lists: a mostly empty list (in a block of its own)
// runs the scripts of operations beside a std::vector; the records' lists
// of UIDs keep their size.
#include "BlockList.h"

#include <gtest/gtest.h>

#include <vector>

#include "CaseName.h"
#include "DocStore.h"
#include "ListScript.h"

namespace {

using listscript::Case;
using listscript::kCases;
using listscript::RunScript;

// A mostly empty list (a spread layer's guides) runs the scripts: it takes the room of a pointer, and holds a block only while it holds values.
class BlockListTest : public ::testing::TestWithParam<Case> {};

TEST_P(BlockListTest, AgreesWithAVectorAndHoldsABlockOnlyWithValues) {
    static_assert(sizeof(docmodel::GuideList) == sizeof(void*));
    const docmodel::BlockList<int> list = RunScript<docmodel::BlockList<int>>(GetParam());
    EXPECT_EQ(list.empty(), list.capacity() == 0);
    docmodel::BlockList<int> emptied(list);
    emptied.erase(emptied.begin(), emptied.end());
    EXPECT_EQ(0u, emptied.capacity());
}

INSTANTIATE_TEST_SUITE_P(Scripts, BlockListTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());

// A record's list of UIDs takes no more room than an empty std::vector
// (two UIDs fewer, less; two more, a pointer more), and holds up to four
// UIDs without a block of its own.
TEST(InlineUIDListTest, TakesTheRoomOfAVectorAndHoldsFourInline) {
    static_assert(sizeof(docmodel::ShortUIDList) == sizeof(std::vector<UID>));
    static_assert(sizeof(docmodel::SpreadPageList) == sizeof(std::vector<UID>) - sizeof(void*));
    static_assert(sizeof(docmodel::SpreadLayerList) == sizeof(std::vector<UID>) + sizeof(void*));
    docmodel::ShortUIDList uids;
    for (uint32 u = 1; u <= 4; ++u) uids.push_back(UID(u));
    EXPECT_TRUE(uids.IsInline());
    uids.push_back(UID(5));
    EXPECT_FALSE(uids.IsInline());
    EXPECT_EQ(uids[4], UID(5));
}

}  // namespace
