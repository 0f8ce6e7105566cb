// The flat tables of records by UID: each case runs a script of operations
// on a table of strings and on a std::map, and the two must agree after
// every step (in UID order); copies and moves of the result must hold the
// same, and the room must be what the steps asked for.
#include "DocStore.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"

namespace {

typedef docmodel::FlatRecords<std::string> Table;
typedef std::map<uint32, std::string> Model;

// A script: "s5:x" sets the record of UID 5 to x (made when new); "e5"
// erases UID 5's record; "w" erases, walking the table, every record of an
// even UID; "u5:x" appends a record read from a file (any order); "o" puts
// the read records in order, the last of each UID kept; "R4" reserves room
// for four; "m3" room for three more; "f" gives back the spare room.
struct Case {
    const char* label;
    const char* script;
};

const Case kCases[] = {
    {"appends in UID order", "s1:a s2:b s3:c"},
    {"inserts before and between the others", "s5:a s1:b s3:c s2:d s4:e s0:f"},
    {"sets a record again in place", "s1:a s2:b s1:c s2:d"},
    {"erases the first, a middle and the last", "s1:a s2:b s3:c s4:d e1 e3 e4"},
    {"erases a UID it does not hold", "s1:a s3:b e2 e0 e9"},
    {"erases all and adds again", "s1:a e1 s2:b"},
    {"erases while walking", "s1:a s2:b s3:c s4:d s6:e w"},
    {"orders records read in any order keeping the last", "u3:a u1:b u3:c u2:d u1:e o"},
    {"orders records read in order", "u1:a u2:b u3:c o s4:d"},
    {"inserts in the middle when full", "R3 s1:a s3:b s5:c s2:d s4:e"},
    {"inserts long strings that move with the records",
     "s9:a-string-too-long-to-be-held-in-place s1:another-string-too-long-to-be-held-in-place s5:x f"},
    {"gives back the spare room", "s1:a s2:b s3:c f s0:d f"},
    {"reserves more and fills it", "s1:a m5 s2:b s3:c s4:d"},
    {"gives back all room once empty", "s1:a e1 f"},
};

class FlatRecordsTest : public ::testing::TestWithParam<Case> {};

void ExpectSame(const Table& table, const Model& model, const std::string& step) {
    ASSERT_EQ(model.size(), table.size()) << step;
    EXPECT_EQ(model.empty(), table.empty()) << step;
    EXPECT_GE(table.capacity(), table.size()) << step;
    typedef std::vector<std::pair<uint32, std::string>> Entries;
    const Entries held(table.begin(), table.end()), expected(model.begin(), model.end());
    EXPECT_EQ(expected, held) << step;
    for (const auto& e : model) {
        const std::string* found = table.Get(e.first);
        ASSERT_NE(nullptr, found) << step << " UID " << e.first;
        EXPECT_EQ(e.second, *found) << step;
    }
    for (uint32 uid = 0; uid < 12; ++uid) EXPECT_EQ(model.count(uid), table.count(uid)) << step << " UID " << uid;
}

void RunStep(const std::string& step, Table& table, Model& model, Model& read) {
    std::istringstream in(step.substr(1));
    uint32 uid = 0;
    char colon = 0;
    std::string value;
    switch (step[0]) {
        case 's':
            in >> uid >> colon >> value;
            table[uid] = value;
            model[uid] = value;
            break;
        case 'e':
            in >> uid;
            EXPECT_EQ(model.erase(uid), table.erase(uid)) << step;
            break;
        case 'w':
            for (auto it = table.begin(); it != table.end();) it = it->first % 2 == 0 ? table.erase(it) : it + 1;
            for (auto it = model.begin(); it != model.end();) it = it->first % 2 == 0 ? model.erase(it) : ++it;
            break;
        case 'u':
            in >> uid >> colon >> value;
            table.AppendUnordered(uid, std::string(value));
            read[uid] = value;
            return;  // out of order until "o"
        case 'o':
            table.Order();
            for (auto& e : read) model[e.first] = e.second;
            read.clear();
            EXPECT_EQ(table.size(), table.capacity()) << step;
            break;
        case 'R': {
            size_t room = 0;
            in >> room;
            table.Reserve(room);
            EXPECT_EQ(room, table.capacity()) << step;
            break;
        }
        case 'm': {
            size_t more = 0;
            in >> more;
            table.ReserveMore(more);
            EXPECT_GE(table.capacity(), table.size() + more) << step;
            break;
        }
        case 'f':
            table.ShrinkToFit();
            EXPECT_EQ(table.size(), table.capacity()) << step;
            break;
        default:
            FAIL() << "no such step: " << step;
    }
    ExpectSame(table, model, step);
}

TEST_P(FlatRecordsTest, AgreesWithAMapAndCopiesAndMovesWhole) {
    Table table;
    Model model, read;
    std::istringstream script(GetParam().script);
    for (std::string step; script >> step;) RunStep(step, table, model, read);
    ExpectSame(table, model, "at the end");
    const Table copy(table);
    ExpectSame(copy, model, "a copy");
    EXPECT_EQ(copy.size(), copy.capacity());
    Table assigned;
    assigned[7] = "overwritten";
    assigned = copy;
    ExpectSame(assigned, model, "assigned a copy");
    Table moved(std::move(table));
    ExpectSame(moved, model, "moved");
    EXPECT_TRUE(table.empty());  // NOLINT(bugprone-use-after-move): a moved table is empty
    Table moveAssigned;
    moveAssigned[3] = "overwritten";
    moveAssigned = std::move(moved);
    ExpectSame(moveAssigned, model, "move-assigned");
}

INSTANTIATE_TEST_SUITE_P(Scripts, FlatRecordsTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());

}  // namespace
