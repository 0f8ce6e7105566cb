// Scripts of operations run on a short list and on a std::vector side by
// side, for the host's lists that offer what std::vector does (InlineList,
// the document records' BlockList): the two must agree after every step,
// and copies and moves of the result must hold the same.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace listscript {

// A script: "+7" appends 7; "i2:9" inserts 9 before index 2; "r1:8 9" inserts
// the values 8 9 before index 1; "e1" erases index 1; "E1:3" erases
// [1, 3); "a5" assigns 100 .. 104; "c" clears; "o" appends the list's own
// first value; "O1" inserts its own last value before index 1.
struct Case {
    const char* label;
    const char* script;
    // whether the values end up in the list itself, for a list that gives
    // its block back when cleared or given values that fit, and for one
    // that keeps it
    bool inlineAfter;
    bool inlineAfterKeepingTheBlock;
};

inline const Case kCases[] = {
    {"appends within the inline room", "+1 +2 +3 +4", true, true},
    {"appends past the inline room", "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10", false, false},
    {"inserts in the middle", "+1 +2 +3 i1:9", true, true},
    {"inserts in the middle past the inline room", "+1 +2 +3 +4 i2:9 i0:8 i6:7", false, false},
    {"inserts at the front and the end", "i0:1 i1:2 i0:3 i3:4", true, true},
    {"inserts a range that spills", "+1 +2 r1:7 8 9", false, false},
    {"inserts a range inline", "+1 r1:7 8", true, true},
    {"erases the first, a middle and the last", "+1 +2 +3 +4 e0 e1 e1", true, true},
    {"erases spilled values", "+1 +2 +3 +4 +5 +6 e5 e0 E1:3", false, false},
    {"erases a range", "+1 +2 +3 +4 E1:3", true, true},
    {"clears spilled values and appends again", "+1 +2 +3 +4 +5 c +6", true, false},
    {"assigns a short list over spilled values", "+1 +2 +3 +4 +5 a2", true, false},
    {"assigns a long list over inline values", "+1 a6 +7", false, false},
    {"appends its own value when full", "+1 +2 +3 +4 o o", false, false},
    {"inserts its own value when full", "+1 +2 +3 +4 O1 O0", false, false},
};

template <class L>
void ExpectSame(const L& list, const std::vector<int>& model, const std::string& step) {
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
template <class L>
void RunStep(const std::string& step, L& list, std::vector<int>& model) {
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

template <class L>
L ListOf(std::initializer_list<int> values) {
    L list;
    list.assign(values.begin(), values.end());
    return list;
}

// Runs the case's script on a list of the kind and on a std::vector, and
// checks them after every step; then copies and moves of the result.
template <class L>
L RunScript(const Case& c) {
    L list;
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

    const L copied(list);
    ExpectSame(copied, model, "copy");
    L assigned = ListOf<L>({1, 2, 3, 4, 5, 6});  // in a block of its own
    assigned = list;
    ExpectSame(assigned, model, "copy assignment");
    L small = ListOf<L>({1});
    small = assigned;
    ExpectSame(small, model, "copy assignment over inline values");

    L moved(std::move(assigned));
    ExpectSame(moved, model, "move");
    EXPECT_TRUE(assigned.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
    L movedOver = ListOf<L>({7, 8, 9, 10, 11});
    movedOver = std::move(moved);
    ExpectSame(movedOver, model, "move assignment");
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    // the source stays usable
    moved.push_back(42);
    ExpectSame(moved, {42}, "use after the move");
    EXPECT_TRUE(copied == list);
    EXPECT_FALSE(copied != movedOver);
    return list;
}

}  // namespace listscript
