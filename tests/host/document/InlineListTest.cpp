// The records' short lists: each case runs a script of operations on a
// list of four inline values and on a std::vector, and the two must agree
// after every step; copies and moves of the result must hold the same.
#include "InlineList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "DocStore.h"

using docmodel::InlineList;

namespace {

typedef InlineList<int, 4> List;

// A script: "+7" appends 7; "i2:9" inserts 9 before index 2; "r1:8 9" inserts
// the values 8 9 before index 1; "e1" erases index 1; "E1:3" erases
// [1, 3); "a5" assigns 100 .. 104; "c" clears; "o" appends the list's own
// first value; "O1" inserts its own last value before index 1.
struct Case {
    const char* label;
    const char* script;
    bool inlineAfter;  // whether the values end up in the list itself
};

const Case kCases[] = {
    {"appends within the inline room", "+1 +2 +3 +4", true},
    {"appends past the inline room", "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10", false},
    {"inserts in the middle", "+1 +2 +3 i1:9", true},
    {"inserts in the middle past the inline room", "+1 +2 +3 +4 i2:9 i0:8 i6:7", false},
    {"inserts at the front and the end", "i0:1 i1:2 i0:3 i3:4", true},
    {"inserts a range that spills", "+1 +2 r1:7 8 9", false},
    {"inserts a range inline", "+1 r1:7 8", true},
    {"erases the first, a middle and the last", "+1 +2 +3 +4 e0 e1 e1", true},
    {"erases spilled values", "+1 +2 +3 +4 +5 +6 e5 e0 E1:3", false},
    {"erases a range", "+1 +2 +3 +4 E1:3", true},
    {"clears back to the inline room", "+1 +2 +3 +4 +5 c +6", true},
    {"assigns a short list over spilled values", "+1 +2 +3 +4 +5 a2", true},
    {"assigns a long list over inline values", "+1 a6 +7", false},
    {"appends its own value when full", "+1 +2 +3 +4 o o", false},
    {"inserts its own value when full", "+1 +2 +3 +4 O1 O0", false},
};

class InlineListTest : public ::testing::TestWithParam<Case> {};

void ExpectSame(const List& list, const std::vector<int>& model, const std::string& step) {
    ASSERT_EQ(list.size(), model.size()) << step;
    EXPECT_EQ(list.empty(), model.empty()) << step;
    EXPECT_TRUE(std::vector<int>(list.begin(), list.end()) == model) << step;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]) << step << " at " << i;
    if (!model.empty()) {
        EXPECT_EQ(list.front(), model.front()) << step;
        EXPECT_EQ(list.back(), model.back()) << step;
        EXPECT_EQ(*list.rbegin(), model.back()) << step;
    }
    EXPECT_GE(list.capacity(), list.size()) << step;
}

// Runs one step of a script on both.
void RunStep(const std::string& step, List& list, std::vector<int>& model) {
    std::istringstream in(step.substr(1));
    int a = 0, b = 0;
    char colon = 0;
    switch (step[0]) {
        case '+':
            in >> a;
            list.push_back(a);
            model.push_back(a);
            break;
        case 'i':
            in >> a >> colon >> b;
            EXPECT_EQ(*list.insert(list.begin() + a, b), b) << step;
            model.insert(model.begin() + a, b);
            break;
        case 'r': {
            in >> a >> colon;
            std::vector<int> values;
            for (int v; in >> v;) values.push_back(v);
            list.insert(list.begin() + a, values.begin(), values.end());
            model.insert(model.begin() + a, values.begin(), values.end());
            break;
        }
        case 'e':
            in >> a;
            list.erase(list.begin() + a);
            model.erase(model.begin() + a);
            break;
        case 'E':
            in >> a >> colon >> b;
            list.erase(list.begin() + a, list.begin() + b);
            model.erase(model.begin() + a, model.begin() + b);
            break;
        case 'a':
            in >> a;
            model.clear();
            for (int v = 100; v < 100 + a; ++v) model.push_back(v);
            list.assign(model.begin(), model.end());
            break;
        case 'c':
            list.clear();
            model.clear();
            break;
        case 'o':
            list.push_back(list.front());
            model.push_back(model.front());
            break;
        case 'O':
            in >> a;
            list.insert(list.begin() + a, list.back());
            model.insert(model.begin() + a, model.back());
            break;
        default:
            FAIL() << "no such step: " << step;
    }
}

TEST_P(InlineListTest, AgreesWithAVectorAndCopiesAndMovesWhole) {
    const Case& c = GetParam();
    List list;
    std::vector<int> model;
    std::istringstream script(c.script);
    // a range insertion runs to the next step that starts with a sign or letter
    std::vector<std::string> steps;
    for (std::string word; script >> word;) {
        if (!steps.empty() && steps.back()[0] == 'r' && (std::isdigit(static_cast<unsigned char>(word[0]))))
            steps.back() += " " + word;
        else
            steps.push_back(word);
    }
    for (const std::string& s : steps) {
        RunStep(s, list, model);
        ExpectSame(list, model, s);
    }
    EXPECT_EQ(list.IsInline(), c.inlineAfter);

    const List copied(list);
    ExpectSame(copied, model, "copy");
    List assigned{1, 2, 3, 4, 5, 6};  // in a block of its own
    assigned = list;
    ExpectSame(assigned, model, "copy assignment");
    List small{1};
    small = assigned;
    ExpectSame(small, model, "copy assignment over inline values");

    List moved(std::move(assigned));
    ExpectSame(moved, model, "move");
    EXPECT_TRUE(assigned.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
    List movedOver{7, 8, 9, 10, 11};
    movedOver = std::move(moved);
    ExpectSame(movedOver, model, "move assignment");
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    // the source stays usable
    moved.push_back(42);
    ExpectSame(moved, {42}, "use after the move");
    EXPECT_TRUE(copied == list);
    EXPECT_FALSE(copied != movedOver);
}

INSTANTIATE_TEST_SUITE_P(Scripts, InlineListTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());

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

// A mostly empty list (a spread layer's guides): the room of a pointer, and
// a block only while it holds values. Each case runs a script on it and on
// a std::vector ("+7" appends 7, "r1:8 9" inserts 8 9 before index 1, "e1"
// erases index 1, "E1:3" erases [1, 3), "a3" assigns 100 .. 102, "c"
// clears, "o" appends its own first value); the two agree after every
// step, and so do copies and moves.
struct BlockCase {
    const char* label;
    std::vector<std::string> steps;
    size_t roomAfter;
};

const BlockCase kBlockCases[] = {
    {"appends one", {"+1"}, 1},
    {"appends past its room", {"+1", "+2", "+3"}, 4},
    {"erases down to empty", {"+1", "+2", "e0", "e0"}, 0},
    {"erases a range", {"+1", "+2", "+3", "+4", "E1:3"}, 4},
    {"erases nothing", {"+1", "E0:0", "E1:1"}, 1},
    {"inserts a range", {"+1", "r1:7 8 9", "r0:5"}, 8},
    {"inserts an empty range", {"r0:"}, 0},
    {"assigns over values", {"+1", "+2", "a3"}, 3},
    {"assigns nothing", {"+1", "a0"}, 0},
    {"clears and appends again", {"+1", "+2", "c", "+3"}, 1},
    {"appends its own value", {"+1", "o", "o"}, 4},
};

class BlockListTest : public ::testing::TestWithParam<BlockCase> {};

void ExpectSame(const docmodel::GuideList& list, const std::vector<UID>& model, const std::string& step) {
    ASSERT_EQ(list.size(), model.size()) << step;
    EXPECT_EQ(list.empty(), model.empty()) << step;
    EXPECT_TRUE(std::vector<UID>(list.begin(), list.end()) == model) << step;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]) << step << " at " << i;
    if (model.empty()) EXPECT_EQ(0u, list.capacity()) << step;  // no block
}

TEST_P(BlockListTest, AgreesWithAVectorAndHoldsABlockOnlyWithValues) {
    static_assert(sizeof(docmodel::GuideList) == sizeof(void*));
    docmodel::GuideList list;
    std::vector<UID> model;
    for (const std::string& step : GetParam().steps) {
        std::istringstream in(step.substr(1));
        uint32 a = 0, b = 0;
        char sep = 0;
        switch (step[0]) {
            case '+':
                in >> a;
                list.push_back(UID(a));
                model.push_back(UID(a));
                break;
            case 'r': {
                in >> a >> sep;
                std::vector<UID> values;
                for (uint32 v; in >> v;) values.push_back(UID(v));
                list.insert(list.begin() + a, values.begin(), values.end());
                model.insert(model.begin() + a, values.begin(), values.end());
                break;
            }
            case 'e':
                in >> a;
                list.erase(list.begin() + a, list.begin() + a + 1);
                model.erase(model.begin() + a);
                break;
            case 'E':
                in >> a >> sep >> b;
                list.erase(list.begin() + a, list.begin() + b);
                model.erase(model.begin() + a, model.begin() + b);
                break;
            case 'a': {
                in >> a;
                model.clear();
                for (uint32 v = 100; v < 100 + a; ++v) model.push_back(UID(v));
                list.assign(model.begin(), model.end());
                break;
            }
            case 'c':
                list.clear();
                model.clear();
                break;
            case 'o':
                list.push_back(list[0]);
                model.push_back(model[0]);
                break;
            default:
                FAIL() << "no such step: " << step;
        }
        ExpectSame(list, model, step);
    }
    EXPECT_EQ(GetParam().roomAfter, list.capacity());
    const docmodel::GuideList copied(list);
    ExpectSame(copied, model, "copy");
    docmodel::GuideList assigned;
    assigned.push_back(UID(9));
    assigned = list;
    ExpectSame(assigned, model, "copy assignment");
    docmodel::GuideList moved(std::move(assigned));
    ExpectSame(moved, model, "move");
    EXPECT_TRUE(assigned.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
    docmodel::GuideList movedOver;
    movedOver.push_back(UID(7));
    movedOver = std::move(moved);
    ExpectSame(movedOver, model, "move assignment");
    EXPECT_TRUE(copied == movedOver);
    EXPECT_FALSE(copied != list);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BlockListTest, ::testing::ValuesIn(kBlockCases), CaseNameOf<&BlockCase::label>());

}  // namespace
