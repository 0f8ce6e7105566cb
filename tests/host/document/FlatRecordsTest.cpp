// The flat tables of records by UID: each case runs a script of operations
// on a table of strings and on a std::map, and the two must agree after
// every step (in UID order); copies and moves of the result must hold the
// same, and the room must be what the steps asked for.
#include "DocStore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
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

// The colour table: its own records after the defaults it shares, or a
// copy of its own once it changes one of them or adds one among them.
// Each case makes the defaults of "UID:name" records, then runs a script
// on another table and on a std::map, which must agree after every step;
// the defaults stay as they were made. "T" takes the defaults whole; "D"
// shares them when the table begins with them; "s5:x" names the record of
// UID 5 x (made when new); "c5:x" renames a record held through Edit; "u5:x"
// appends a record read from a file (any order); "o" puts those in order.
struct ColourCase {
    const char* label;
    const char* defaults;
    const char* script;
};

const ColourCase kColourCases[] = {
    {"adds its own after the defaults", "1:a 2:b 4:c", "T s5:x s7:y s6:z"},
    {"adds one among the defaults", "1:a 2:b 4:c", "T s3:x s5:y"},
    {"adds one before the defaults", "2:a 4:b", "T s1:x s3:y"},
    {"changes a default", "1:a 2:b 4:c", "T c2:x s4:y c9:z"},
    {"changes a default after one of its own", "1:a 2:b", "T s5:x c1:y c5:z s2:w"},
    {"shares the defaults it begins with", "1:a 2:b", "s1:a s2:b s3:c D s4:d c3:e"},
    {"keeps records that differ from the defaults", "1:a 2:b", "s1:a s2:x s3:c D s4:d"},
    {"keeps records fewer than the defaults", "1:a 2:b 3:c", "s1:a s2:b D s3:c"},
    {"orders records read in any order", "1:a 2:b", "u3:c u1:a u2:b u3:d o D s5:e c1:f"},
};

class ColourTableTest : public ::testing::TestWithParam<ColourCase> {};

typedef std::map<uint32, std::string> Names;

void ExpectSameColours(const docmodel::ColorTable& table, const Names& model, const std::string& step) {
    ASSERT_EQ(model.size(), table.size()) << step;
    EXPECT_EQ(model.empty(), table.empty()) << step;
    Names held;
    uint32 last = 0;
    for (const auto& e : table) {
        EXPECT_LT(last, e.first) << step << ": UID order";
        last = e.first;
        held[e.first] = e.second.name.GetUTF8String();
    }
    EXPECT_EQ(model, held) << step;
    for (uint32 uid = 0; uid < 12; ++uid) {
        const docmodel::ColorRec* found = table.Get(uid);
        ASSERT_EQ(model.count(uid), found ? 1u : 0u) << step << " UID " << uid;
        if (found) {
            EXPECT_EQ(model.at(uid), found->name.GetUTF8String()) << step << " UID " << uid;
        }
    }
}

TEST_P(ColourTableTest, AgreesWithAMapAndLeavesTheDefaultsAlone) {
    Names made;
    docmodel::ColorTable first;
    std::istringstream records(GetParam().defaults);
    for (std::string record; records >> record;) {
        std::istringstream in(record);
        uint32 uid = 0;
        char colon = 0;
        std::string name;
        in >> uid >> colon >> name;
        first[uid].name = PMString(name.c_str());
        made[uid] = name;
    }
    docmodel::SharedBlock<docmodel::ColorTable::Entries> defaults;
    first.ShareDefaults(defaults, true);
    ASSERT_NE(nullptr, defaults);
    ExpectSameColours(first, made, "the defaults' first table");

    docmodel::ColorTable table;
    Names model, read;
    std::istringstream script(GetParam().script);
    for (std::string step; script >> step;) {
        std::istringstream in(step.substr(1));
        uint32 uid = 0;
        char colon = 0;
        std::string name;
        in >> uid >> colon >> name;
        switch (step[0]) {
            case 'T': {
                std::vector<UID> uids;
                for (const auto& e : made) uids.push_back(UID(e.first));
                EXPECT_TRUE(table.TakeDefaults(defaults, uids)) << step;
                model = made;
                break;
            }
            case 'D':
                table.ShareDefaults(defaults, false);
                break;
            case 's':
                table[uid].name = PMString(name.c_str());
                model[uid] = name;
                break;
            case 'c': {
                docmodel::ColorRec* rec = table.Edit(uid);
                ASSERT_EQ(model.count(uid), rec ? 1u : 0u) << step;
                if (!rec) break;
                rec->name = PMString(name.c_str());
                model[uid] = name;
                break;
            }
            case 'u': {
                docmodel::ColorRec rec;
                rec.name = PMString(name.c_str());
                table.AppendUnordered(uid, std::move(rec));
                read[uid] = name;
                continue;  // out of order until "o"
            }
            case 'o':
                table.Order();
                for (const auto& e : read) model[e.first] = e.second;
                read.clear();
                break;
            default:
                FAIL() << "no such step: " << step;
        }
        ExpectSameColours(table, model, step);
    }
    ExpectSameColours(first, made, "the defaults' first table at the end");
    Names kept;
    for (const auto& e : *defaults) kept[e.first] = e.second.name.GetUTF8String();
    EXPECT_EQ(made, kept);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ColourTableTest, ::testing::ValuesIn(kColourCases),
                         CaseNameOf<&ColourCase::label>());

}  // namespace
