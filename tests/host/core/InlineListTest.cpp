// InlineList: each script runs on a list of four inline values and on a
// std::vector, which must agree after every step; the list ends up inline
// or in a block as its Room says: given back when it fits again, or kept.
#include "InlineList.h"

#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "CaseName.h"
#include "ListScript.h"

namespace {

using listscript::Case;
using listscript::kCases;
using listscript::RunScript;

typedef InlineList<int, 4> GivingBackList;
typedef InlineList<int, 4, InlineRoom::kKeep> KeepingList;

class InlineListTest : public ::testing::TestWithParam<Case> {};

TEST_P(InlineListTest, AgreesWithAVectorAndCopiesAndMovesWhole) {
    EXPECT_EQ(RunScript<GivingBackList>(GetParam()).IsInline(), GetParam().inlineAfter);
}

INSTANTIATE_TEST_SUITE_P(Scripts, InlineListTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());

class KeepingInlineListTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeepingInlineListTest, AgreesWithAVectorAndKeepsItsBlock) {
    EXPECT_EQ(RunScript<KeepingList>(GetParam()).IsInline(), GetParam().inlineAfterKeepingTheBlock);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeepingInlineListTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());

// A list that keeps its block is filled again in it: clearing, shortening
// by assignment and filling up to the room it had allocate nothing.
TEST(KeepingInlineListAllocations, FillingAgainTakesNoNewBlock) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "this build does not count allocations";
    KeepingList list;
    for (int v = 0; v < 100; ++v) list.push_back(v);
    const size_t room = list.capacity();
    const int values[] = {1, 2};
    const long long before = AllocationsMade();
    list.clear();
    for (int v = 0; v < 100; ++v) list.push_back(v);
    list.assign(values, values + 2);
    for (int v = 0; v < 98; ++v) list.push_back(v);
    EXPECT_EQ(AllocationsMade() - before, 0);
    EXPECT_EQ(list.capacity(), room);
    EXPECT_EQ(list.size(), 100u);
}

}  // namespace
