// UIDList: the same answers whether its UIDs are kept in the list itself
// or in a block of their own, across every change that moves them between
// the two; and a list of a few UIDs costs no allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "IDataBase.h"
#include "UIDRef.h"
#include "AllocationCount.h"
#include "CaseName.h"

namespace {

// The UIDs first..last appended to a list of db.
UIDList MakeList(IDataBase* db, uint32 first, uint32 last) {
    // The bounds are inclusive, and a last below first gives an empty list that is still bound to
    // db; the cases that start from 0 UIDs rely on this.
    UIDList list(db);
    for (uint32 u = first; u <= last; ++u) list.Append(UID(u));
    return list;
}

// Takes the same inclusive bounds as MakeList, so a list and its vector built from the same pair
// start out equal: MakeUIDs(30, 32) gives 30, 31, 32.
std::vector<UID> MakeUIDs(uint32 first, uint32 last) {
    std::vector<UID> uids;
    for (uint32 u = first; u <= last; ++u) uids.push_back(UID(u));
    return uids;
}

// Whatever a case does with other, its list has to end up bound to db, as the test checks that for
// every case.
struct Databases {
    IDataBase* db;
    IDataBase* other;
};

// A change has to do the same to list and want by separate means. One that leaves want alone says
// the list must end as it began.
struct UIDListCase {
    const char* name;
    int32 start;  // UIDs 1..start in the list (and in want) before the change
    // Changes the list, and want as the list should be after it.
    void (*change)(UIDList& list, std::vector<UID>& want, const Databases& dbs);
    // This does not follow from the length alone: a list that has taken a block keeps it when it
    // shrinks, so a case can end with one UID and still expect false.
    bool inlineAfter;  // the UIDs are kept in the list itself after the change
};

const UIDListCase kUIDListCases[] = {
    {"AppendFillsTheInlineRoom", 3, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Append(UID(40));
         w.push_back(UID(40));
     }, true},
    {"AppendPastTheInlineRoomMovesToABlock", 4, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Append(UID(40));
         w.push_back(UID(40));
     }, false},
    {"AppendManyToAnEmptyList", 0, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // Seventeen UIDs, 100 to 116: the first four fit in the list, and 104 is the fifth, which
         // moves them to a block.
         for (uint32 u = 100; u < 117; ++u) {
             l.Append(UID(u));
             w.push_back(UID(u));
         }
     }, false},
    {"AppendOfTheInvalidUIDIsIgnored", 4, [](UIDList& l, std::vector<UID>&, const Databases&) {
         // The list is full at four, so storing the invalid UID would show twice, in the length
         // and in a move to a block.
         l.Append(kInvalidUID);
     }, true},
    {"AppendOfARepeatedUIDIsKeptAndFoundFirst", 2, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // The list becomes 1, 2, 1, and Location(UID(1)) has to give 0, not 2.
         l.Append(UID(1));
         w.push_back(UID(1));
     }, true},
    {"AppendOfARefOfAnotherDatabaseIsRefused", 4, [](UIDList& l, std::vector<UID>&, const Databases& d) {
         l.Append(UIDRef(d.other, UID(40)));
     }, true},
    {"AppendOfARefOfTheListsDatabase", 4, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         l.Append(UIDRef(d.db, UID(40)));
         w.push_back(UID(40));
     }, false},
    {"AnUnboundListTakesTheDatabaseOfItsFirstRef", 0, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         // A default list has no database. The first ref binds it to db, so the second, of the
         // other database, is refused and only 40 is held.
         l = UIDList();
         l.Append(UIDRef(d.db, UID(40)));
         l.Append(UIDRef(d.other, UID(41)));
         w.push_back(UID(40));
     }, true},
    {"InsertAtTheFrontOfThree", 3, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Insert(UID(40));
         w.insert(w.begin(), UID(40));
     }, true},
    {"InsertAtTheFrontOfFour", 4, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // The fifth UID moves the four to a block while also shifting them by one: 40, 1, 2, 3,
         // 4.
         l.Insert(UID(40), 0);
         w.insert(w.begin(), UID(40));
     }, false},
    {"InsertInTheMiddleOfFour", 4, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // The move to a block has to leave a gap in the middle: 1, 2, 40, 3, 4.
         l.Insert(UID(40), 2);
         w.insert(w.begin() + 2, UID(40));
     }, false},
    {"InsertInTheMiddleOfEight", 8, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Insert(UID(40), 5);
         w.insert(w.begin() + 5, UID(40));
     }, false},
    {"InsertAtTheEndOfTwo", 2, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // A position equal to the length is still valid and puts the UID last.
         l.Insert(UID(40), 2);
         w.push_back(UID(40));
     }, true},
    {"InsertPastTheEndAppends", 3, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // Positions past the end and below zero both append, giving 1, 2, 3, 40, 41; the second
         // insert is the one that takes the block.
         l.Insert(UID(40), 99);
         l.Insert(UID(41), -1);
         w.push_back(UID(40));
         w.push_back(UID(41));
     }, false},
    {"InsertOfTheInvalidUIDIsIgnored", 4, [](UIDList& l, std::vector<UID>&, const Databases&) {
         l.Insert(kInvalidUID, 1);
     }, true},
    {"RemoveTheFrontOfFour", 4, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Remove(0);
         w.erase(w.begin());
     }, true},
    {"RemoveTheMiddleOfSix", 6, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Remove(3);
         w.erase(w.begin() + 3);
     }, false},
    {"RemoveTheLastOfFive", 5, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         // Four UIDs would fit in the list itself, but a removal does not move them back from the
         // block.
         l.Remove(4);
         w.pop_back();
     }, false},
    {"RemoveOutsideTheListIsIgnored", 5, [](UIDList& l, std::vector<UID>&, const Databases&) {
         // The valid positions are 0 to 4, so these are the nearest ones outside on either side.
         l.Remove(-1);
         l.Remove(5);
     }, false},
    {"RemoveAllThenAppendAgain", 6, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         while (!l.IsEmpty()) l.Remove(0);
         // The emptied list still has its block, so this single UID goes there and not into the
         // list itself.
         l.Append(UID(40));
         w = {UID(40)};
     }, false},
    {"ClearOfABlockListKeepsItsBlock", 7, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Clear();
         l.Append(UID(40));
         w = {UID(40)};
     }, false},
    {"CopyOfAnInlineListIsItsOwn", 3, [](UIDList& l, std::vector<UID>&, const Databases&) {
         // If the copy shared storage with l, the two changes below would come back with it, and
         // want, left at 1, 2, 3, would not match.
         UIDList copy(l);
         l.Append(UID(40));
         l.Insert(UID(41));
         l = copy;  // into the block the two UIDs more took
     }, false},
    {"CopyOfABlockListIsItsOwn", 6, [](UIDList& l, std::vector<UID>&, const Databases&) {
         UIDList copy(l);
         l.Remove(0);
         l.Append(UID(40));
         l = copy;
     }, false},
    {"CopyOfAShortenedBlockListIsInline", 6, [](UIDList& l, std::vector<UID>& w, const Databases&) {
         l.Remove(0);
         l.Remove(0);
         // Copy construction sizes the storage by the four UIDs left, 3 to 6, so the new list is
         // inline, and l takes over that state. Assigning from a named short list keeps the block
         // instead.
         l = UIDList(l);
         w.erase(w.begin(), w.begin() + 2);
     }, true},
    {"AssignABlockListToAnInlineOne", 2, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         UIDList big = MakeList(d.db, 30, 38);
         l = big;
         // Emptying the source afterwards shows that l holds the nine UIDs in storage of its own.
         big.Clear();
         w = MakeUIDs(30, 38);
     }, false},
    {"AssignAnInlineListToABlockOneKeepsTheBlock", 7, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         const UIDList small(UIDRef(d.db, UID(40)));
         l = small;
         w = {UID(40)};
     }, false},
    {"AssignABlockListToALargerBlockOne", 12, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         // Seven UIDs go into a list that held twelve; none of the old five beyond them may still
         // show.
         const UIDList big = MakeList(d.db, 30, 36);
         l = big;
         w = MakeUIDs(30, 36);
     }, false},
    {"AssignAListOfAnotherDatabase", 3, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         // The first assignment binds l to the other database, so the second has to bring back the
         // database as well as the UIDs.
         l = MakeList(d.other, 30, 31);
         l = UIDList(MakeList(d.db, 30, 32));
         w = MakeUIDs(30, 32);
     }, true},
    {"MoveOfAnInlineListEmptiesTheSource", 4, [](UIDList& l, std::vector<UID>&, const Databases&) {
         UIDList moved(std::move(l));
         EXPECT_TRUE(l.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
         l.Append(UID(40));
         l = std::move(moved);
     }, true},
    {"MoveOfABlockListEmptiesTheSource", 9, [](UIDList& l, std::vector<UID>&, const Databases&) {
         UIDList moved(std::move(l));
         EXPECT_TRUE(l.IsEmpty());  // NOLINT(bugprone-use-after-move)
         EXPECT_TRUE(l.IsInline());
         // Gives l a block of eleven UIDs and no database, so the move back has to replace the
         // UIDs, the block and the database together.
         l = MakeList(nil, 50, 60);
         l = std::move(moved);
     }, false},
    {"MoveAssignABlockListToAnInlineOne", 1, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         l = MakeList(d.db, 30, 35);
         w = MakeUIDs(30, 35);
     }, false},
    {"SwapAnInlineAndABlockList", 3, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         UIDList other = MakeList(d.db, 30, 37);
         // std::swap does one move construction and two move assignments, so the block goes one
         // way and the inline UIDs the other.
         std::swap(l, other);
         EXPECT_EQ(other.Length(), 3);
         EXPECT_EQ(other.At(2), UID(3));
         EXPECT_TRUE(other.IsInline());
         w = MakeUIDs(30, 37);
     }, false},
    {"SwapTwoInlineLists", 2, [](UIDList& l, std::vector<UID>& w, const Databases& d) {
         UIDList other = MakeList(d.db, 30, 33);
         std::swap(l, other);
         EXPECT_EQ(other.Length(), 2);
         EXPECT_EQ(other.At(1), UID(2));
         w = MakeUIDs(30, 33);
     }, true},
    {"SelfAssignKeepsTheList", 6, [](UIDList& l, std::vector<UID>&, const Databases&) {
         // Assigns the list to itself by copy, then by move. An assignment that emptied its target
         // before reading the source would lose the six UIDs.
         UIDList& same = l;
         l = same;
         l = std::move(same);
     }, false},
};

class UIDListTest : public ::testing::TestWithParam<UIDListCase> {};

TEST_P(UIDListTest, AnswersAsAListOfItsUIDs) {
    const UIDListCase& c = GetParam();
    // Declared before the list, so both databases outlive it.
    IDataBase db, other;
    UIDList list = MakeList(&db, 1, static_cast<uint32>(c.start));
    std::vector<UID> want = MakeUIDs(1, static_cast<uint32>(c.start));
    c.change(list, want, Databases{&db, &other});

    EXPECT_EQ(list.GetDataBase(), &db);
    // Fatal on a mismatch, because the loop below indexes want by the list's positions.
    ASSERT_EQ(list.Length(), static_cast<int32>(want.size()));
    EXPECT_EQ(list.IsEmpty(), want.empty());
    EXPECT_EQ(list.IsInline(), c.inlineAfter);
    for (int32 i = 0; i < list.Length(); ++i) {
        EXPECT_EQ(list.At(i), want[i]) << "at " << i;
        EXPECT_EQ(list[i], want[i]) << "at " << i;
        EXPECT_EQ(list.GetRef(i), UIDRef(&db, want[i])) << "at " << i;
        // The expected place is that of the first equal UID, which differs from i where a UID is
        // repeated.
        const int32 first = static_cast<int32>(std::find(want.begin(), want.end(), want[i]) - want.begin());
        EXPECT_EQ(list.Location(want[i]), first) << "at " << i;
        EXPECT_TRUE(list.Contains(want[i])) << "at " << i;
    }
    EXPECT_EQ(list.First(), want.empty() ? kInvalidUID : want.front());
    // Positions just outside the list answer with the invalid UID, on an empty list too, where 0
    // is already past the end.
    EXPECT_EQ(list.At(-1), kInvalidUID);
    EXPECT_EQ(list.At(list.Length()), kInvalidUID);
    EXPECT_EQ(list.Location(UID(12345)), -1);
    EXPECT_FALSE(list.Contains(UID(12345)));
}

INSTANTIATE_TEST_SUITE_P(Changes, UIDListTest, ::testing::ValuesIn(kUIDListCases), CaseNameOf<&UIDListCase::name>());

// A list of up to four UIDs, made, copied, moved and changed, allocates
// nothing; the fifth UID takes a block.
TEST(UIDListAllocations, AFewUIDsAreKeptInTheListItself) {
    IDataBase db;
    // A negative count means allocations are not counted, and the differences below would say
    // nothing.
    if (AllocationsMade() < 0) GTEST_SKIP() << "this build does not count allocations";
    const long long before = AllocationsMade();
    UIDList list(UIDRef(&db, UID(1)));
    list.Append(UID(2));
    // The list is now 1, 3, 2. The copy loses its front and passes 3, 2 on to moved, which 4 and 5
    // then fill to exactly four.
    list.Insert(UID(3), 1);
    UIDList copy(list);
    copy.Remove(0);
    list = copy;
    UIDList moved(std::move(copy));
    moved.Append(UIDRef(&db, UID(4)));
    moved.Append(UIDRef(&db, UID(5)));
    EXPECT_EQ(AllocationsMade() - before, 0);
    EXPECT_EQ(moved.Length(), UIDList::kInline);
    moved.Append(UID(6));
    EXPECT_EQ(AllocationsMade() - before, 1);
    EXPECT_EQ(moved.Length(), 5);
    EXPECT_EQ(moved.At(4), UID(6));
}

}  // namespace
