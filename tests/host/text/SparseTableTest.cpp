// The text model's tables and lists that most documents never fill: read
// while absent, made by the first write, copied and moved whole.
#include "TextStore.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using textmodel::SparseList;
using textmodel::SparseTable;

namespace {

TEST(SparseTableTest, ReadsAsEmptyUntilTheFirstWriteMakesIt) {
    SparseTable<int> table;
    const SparseTable<int>& reading = table;
    EXPECT_TRUE(reading.empty());
    EXPECT_EQ(0u, reading.size());
    EXPECT_EQ(0u, reading.count(7));
    EXPECT_TRUE(reading.find(7) == reading.end());
    EXPECT_TRUE(table.find(7) == table.end());
    EXPECT_TRUE(reading.begin() == reading.end());
    EXPECT_EQ(0u, table.erase(7));
    EXPECT_EQ(0, reading.Read(7));  // a record made anew, not held
    EXPECT_TRUE(reading.empty());
    for (auto& e : table) ADD_FAILURE() << "an absent table holds " << e.first;

    table[7] = 70;
    table[3] = 30;
    EXPECT_EQ(2u, table.size());
    EXPECT_EQ(70, table.find(7)->second);
    EXPECT_EQ(70, reading.Read(7));
    EXPECT_EQ(0, reading.Read(5));
    EXPECT_EQ(2u, reading.size());
    EXPECT_EQ(3u, table.begin()->first);  // in UID order
    table.erase(table.find(3));
    EXPECT_EQ(1u, table.size());
    EXPECT_EQ(1u, table.erase(7));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.find(7) == table.end());
}

TEST(SparseTableTest, CopiesAndMovesHoldTheirOwnRecords) {
    SparseTable<int> table;
    table[1] = 10;
    SparseTable<int> copy(table);
    copy[1] = 11;
    EXPECT_EQ(10, table.find(1)->second);
    SparseTable<int> absent, assigned;
    assigned[5] = 50;
    assigned = absent;  // an absent table copied over a made one
    EXPECT_TRUE(assigned.empty());
    assigned = copy;
    EXPECT_EQ(11, assigned.find(1)->second);
    SparseTable<int> moved(std::move(copy));
    EXPECT_EQ(11, moved.find(1)->second);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved table reads as absent
    EXPECT_TRUE(copy.find(1) == copy.end());
}

TEST(SparseListTest, ReadsAsEmptyUntilTheFirstAppendAndKeepsTheOrder) {
    SparseList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0u, list.size());
    EXPECT_TRUE(list.begin() == list.end());
    EXPECT_EQ(kInvalidUID, textmodel::NthOf(list, 0));
    list.push_back(UID(9));
    list.push_back(UID(4));
    EXPECT_EQ(std::vector<UID>({UID(9), UID(4)}), std::vector<UID>(list.begin(), list.end()));
    EXPECT_EQ(UID(4), textmodel::NthOf(list, 1));
    EXPECT_EQ(kInvalidUID, textmodel::NthOf(list, 2));
    SparseList copy(list);
    copy.push_back(UID(1));
    EXPECT_EQ(2u, list.size());
    SparseList moved(std::move(copy));
    EXPECT_EQ(3u, moved.size());
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved list reads as absent
    list = SparseList();
    EXPECT_TRUE(list.empty());
}

}  // namespace
