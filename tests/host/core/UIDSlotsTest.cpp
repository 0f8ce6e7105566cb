// The table of pointers by UID under a database: UIDs near the ones held
// go in its array, far ones in a map made for the first of them. Every
// mix of the two is found, erased and listed in UID order, and the table
// keeps no map in its record while it holds no far UID.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "CaseName.h"
#include "UIDSlots.h"

namespace {

// One step on the table: a UID set (to the value at its place in the
// case's values) or erased.
struct SlotStep {
    bool erase;
    uint32 uid;
};

struct SlotCase {
    const char* name;
    std::vector<SlotStep> steps;
    bool clearAtEnd;  // cleared, then the steps run again
};

std::vector<SlotStep> Sets(uint32 first, uint32 last) {
    std::vector<SlotStep> steps;
    for (uint32 u = first; u <= last; ++u) steps.push_back({false, u});
    return steps;
}

std::vector<SlotStep> Joined(std::initializer_list<std::vector<SlotStep>> parts) {
    std::vector<SlotStep> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const SlotCase kSlotCases[] = {
    {"Empty", {}, false},
    {"DenseOnly", Sets(1, 200), false},
    {"FarOnly", {{false, 4000000000u}, {false, 0xFFFFFFFEu}, {false, 5000000u}}, false},
    {"FarErasedNeverHeld", {{true, 4000000000u}, {true, 7u}, {false, 3u}, {true, 5000000u}}, false},
    {"FarAmongDense",
     Joined({Sets(1, 40), {{false, 90000u}, {false, 3000u}}, Sets(41, 3100), {{true, 90000u}, {true, 20u}}}),
     false},
    {"FarHeldThenAllErased", {{false, 9000000u}, {false, 8000000u}, {true, 9000000u}, {true, 8000000u}}, false},
    {"FarClearedAndHeldAgain", Joined({Sets(1, 10), {{false, 7000000u}, {true, 4u}}}), true},
    {"SetTwiceKeepsTheLast", {{false, 6000000u}, {false, 6000000u}, {false, 2u}, {false, 2u}}, false},
};

class UIDSlotsTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(UIDSlotsTest, HeldPointersAreFoundAndListedInOrderWhereverTheyGo) {
    const SlotCase& c = GetParam();
    // the pointers held point into a value per UID
    std::map<uint32, int> values;
    for (const SlotStep& s : c.steps) values[s.uid] = static_cast<int>(s.uid % 1000);
    UIDSlots<int> slots;
    std::map<uint32, int*> expected;
    const int rounds = c.clearAtEnd ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        if (round == 1) {
            slots.Clear();
            expected.clear();
            EXPECT_EQ(0u, slots.Count());
            for (const auto& v : values) EXPECT_EQ(nullptr, slots.Get(v.first)) << v.first;
        }
        for (const SlotStep& s : c.steps) {
            if (s.erase) {
                slots.Erase(s.uid);
                expected.erase(s.uid);
            } else {
                slots.Set(s.uid, &values[s.uid]);
                expected[s.uid] = &values[s.uid];
            }
        }
        EXPECT_EQ(expected.size(), slots.Count());
        for (const auto& v : values) {
            auto it = expected.find(v.first);
            EXPECT_EQ(it == expected.end() ? nullptr : it->second, slots.Get(v.first)) << v.first;
        }
        for (uint32 absent : {0u, 1000001u, 4000000001u, 0xFFFFFFFFu})
            if (!expected.count(absent)) {
                EXPECT_EQ(nullptr, slots.Get(absent)) << absent;
            }
        typedef std::vector<std::pair<uint32, int*>> Listing;
        Listing listed;
        slots.ForEachInOrder([&](uint32 uid, int* p) { listed.emplace_back(uid, p); });
        EXPECT_EQ(Listing(expected.begin(), expected.end()), listed);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, UIDSlotsTest, ::testing::ValuesIn(kSlotCases), CaseNameOf<&SlotCase::name>());

// Each open document's database holds a table: it costs a pointer to its
// slots, their count and the count held, and a pointer to the map of far
// UIDs (most tables never make one).
TEST(UIDSlotsRecordTest, ATableHoldsNeitherAVectorNorAMapInItsRecord) {
    EXPECT_LE(sizeof(UIDSlots<int>), 3 * sizeof(void*));
}

}  // namespace
