// The name look-up beside a list of named objects: the first listed object
// of each name, through duplicates, renames and removals, with the names
// kept only in the owner's records.
#include "NameIndex.h"

#include <gtest/gtest.h>

#include "CaseName.h"
#include "TestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

struct Owner {
    std::vector<UID> list;
    std::map<uint32, PMString> names;  // the records: the only copy of each name
    NameIndex index;

    const PMString* NameOf(UID uid) const {
        auto it = names.find(uid.Get());
        return it == names.end() ? nil : &it->second;
    }
    auto Namer() const {
        return [this](UID uid) { return NameOf(uid); };
    }
    void Append(uint32 uid, const char* name) {
        list.push_back(UID(uid));
        names[uid] = PMString(name);
        index.Add(PMString(name), UID(uid), Namer());
    }
    UID Find(const char* name) const { return index.Find(PMString(name), Namer()); }
    void Drop(uint32 uid) {
        const PMString name = names[uid];
        list.erase(std::find(list.begin(), list.end(), UID(uid)));
        index.Remove(name, UID(uid), list, Namer());
        names.erase(uid);
    }
};

TEST(NameIndex, FindsTheFirstListedObjectOfANameThroughRemovalsAndRenames) {
    Owner o;
    o.Append(1, "Black");
    o.Append(2, "Paper");
    o.Append(3, "Black");
    o.Append(4, "black");
    EXPECT_EQ(o.Find("Black"), UID(1));
    EXPECT_EQ(o.Find("black"), UID(4)) << "names compare exactly";
    EXPECT_EQ(o.Find("Cyan"), kInvalidUID);
    o.Drop(1);
    EXPECT_EQ(o.Find("Black"), UID(3)) << "the next listed object of the name";
    o.Drop(3);
    EXPECT_EQ(o.Find("Black"), kInvalidUID);
    // A rename: the record has the new name when the old one is removed.
    o.names[2] = PMString("Cream");
    o.index.Remove(PMString("Paper"), UID(2), o.list, o.Namer());
    o.index.Add(PMString("Cream"), UID(2), o.Namer());
    EXPECT_EQ(o.Find("Paper"), kInvalidUID);
    EXPECT_EQ(o.Find("Cream"), UID(2));
}

TEST(NameIndex, ManyNamesAreEachFoundAndARebuildKeepsThem) {
    Owner o;
    for (uint32 i = 1; i <= 5000; ++i) o.Append(i, ("Swatch " + std::to_string(i % 2500)).c_str());
    for (uint32 i = 1; i <= 2500; ++i) ASSERT_EQ(o.Find(("Swatch " + std::to_string(i % 2500)).c_str()), UID(i)) << i;
    o.index.Rebuild(o.list, o.Namer());
    EXPECT_EQ(o.Find("Swatch 0"), UID(2500));
    o.Drop(2500);
    EXPECT_EQ(o.Find("Swatch 0"), UID(5000));
}

// Past the few names looked through in turn and back: removals and
// duplicates keep their answers while the index changes its form.
TEST(NameIndex, AnswersTheSameAsItGrowsPastAFewNamesAndShrinks) {
    Owner o;
    const uint32 count = 40;
    for (uint32 i = 1; i <= count; ++i) {
        o.Append(i, ("Layer " + std::to_string(i % 20)).c_str());
        for (uint32 j = 1; j <= i; ++j)
            ASSERT_EQ(o.Find(("Layer " + std::to_string(j % 20)).c_str()), UID(j <= 20 ? j : j - 20)) << i << " " << j;
    }
    for (uint32 i = 1; i <= count; ++i) {
        const std::string name = "Layer " + std::to_string(i % 20);
        o.Drop(i);
        EXPECT_EQ(o.Find(name.c_str()), i <= 20 ? UID(i + 20) : kInvalidUID) << i;
    }
    o.Append(100, "Layer 1");
    EXPECT_EQ(o.Find("Layer 1"), UID(100));
}

// What an index of a few names costs on the heap: one block of their
// entries, each a 32-bit hash, the first object and a count.
TEST(NameIndex, AFewNamesTakeTwelveBytesEach) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    const long long kSixteenNamesBytes = 200;  // 192 and a word of counts; 256 with the hash in 64 bits
    Owner o;
    for (uint32 i = 1; i <= 16; ++i) o.Append(i, ("Swatch " + std::to_string(i)).c_str());
    const long long before = HeapInUse();
    NameIndex fresh;
    fresh.Rebuild(o.list, o.Namer());
    EXPECT_LE(HeapInUse() - before, kSixteenNamesBytes);
    for (uint32 i = 1; i <= 16; ++i)
        EXPECT_EQ(fresh.Find(PMString(("Swatch " + std::to_string(i)).c_str()), o.Namer()), UID(i)) << i;
}

// Indexes of the same names shared through a kept one: one block for all
// of them; a change to one makes its own copy first and leaves the others'
// answers as they were.
struct SharedIndexChangeCase {
    const char* name;
    std::function<void(Owner&)> change;
    const char* found;  // in the changed owner's index
    UID expected;
};

const SharedIndexChangeCase kSharedIndexChanges[] = {
    {"AddAName", [](Owner& o) { o.Append(9, "Cyan"); }, "Cyan", UID(9)},
    {"AddADuplicate", [](Owner& o) { o.Append(9, "Black"); }, "Black", UID(1)},
    {"DropTheFirstOfAName", [](Owner& o) { o.Drop(1); }, "Black", kInvalidUID},
    {"RebuildFromAnotherList",
     [](Owner& o) {
         o.names[2] = PMString("Cream");
         o.index.Rebuild(o.list, o.Namer());
     },
     "Cream", UID(2)},
    {"Clear", [](Owner& o) { o.index.Clear(); }, "Paper", kInvalidUID},
};

class SharedNameIndex : public ::testing::TestWithParam<SharedIndexChangeCase> {
protected:
    static void Fill(Owner& o) {
        o.Append(1, "Black");
        o.Append(2, "Paper");
        o.Append(3, "Registration");
    }
};

TEST_P(SharedNameIndex, AChangeToOneLeavesTheOthersAsTheyWere) {
    NameIndex kept;
    Owner first, second, other;
    Fill(first);
    Fill(second);
    other.Append(1, "Black");
    first.index.ShareWithKept(kept);  // kept takes first's entries
    ASSERT_TRUE(kept.HoldsTheSameAs(first.index));
    const long long before = HeapInUse();
    second.index.ShareWithKept(kept);  // second takes kept's, giving its own back
    if (before >= 0) {
        EXPECT_LT(HeapInUse(), before) << "the second index's own block is given back";
    }
    ASSERT_TRUE(second.index.HoldsTheSameAs(first.index));
    other.index.ShareWithKept(kept);  // other names: kept takes them, first and second keep theirs
    EXPECT_TRUE(kept.HoldsTheSameAs(other.index));
    EXPECT_FALSE(kept.HoldsTheSameAs(first.index));

    GetParam().change(second);
    EXPECT_EQ(second.Find(GetParam().found), GetParam().expected);
    EXPECT_FALSE(second.index.HoldsTheSameAs(first.index));
    for (const char* name : {"Black", "Paper", "Registration"})
        EXPECT_EQ(first.Find(name), UID(name[0] == 'B' ? 1 : name[0] == 'P' ? 2 : 3)) << name;
    EXPECT_EQ(first.Find("Cyan"), kInvalidUID);
    EXPECT_EQ(other.Find("Black"), UID(1));
    EXPECT_EQ(other.Find("Paper"), kInvalidUID);
}

INSTANTIATE_TEST_SUITE_P(Changes, SharedNameIndex, ::testing::ValuesIn(kSharedIndexChanges),
                         CaseNameOf<&SharedIndexChangeCase::name>());

// An index past a few names (hashed) is not shared: it keeps its own.
TEST(NameIndex, ManyNamesAreNotShared) {
    Owner many, same;
    for (uint32 i = 1; i <= 40; ++i) {
        many.Append(i, ("Swatch " + std::to_string(i)).c_str());
        same.Append(i, ("Swatch " + std::to_string(i)).c_str());
    }
    NameIndex kept;
    many.index.ShareWithKept(kept);
    same.index.ShareWithKept(kept);
    EXPECT_FALSE(kept.HoldsTheSameAs(many.index));
    EXPECT_EQ(same.Find("Swatch 40"), UID(40));
}

// An index takes the room of one pointer in its owner's record, whether it
// holds no name, a few or many; moved, cleared or replaced in each form, it
// keeps its answers and gives back its block.
struct IndexFormCase {
    const char* name;
    uint32 names;
};

const IndexFormCase kIndexForms[] = {
    {"None", 0}, {"One", 1}, {"AFew", 16}, {"OnePastAFew", 17}, {"Many", 40},
};

class NameIndexForm : public ::testing::TestWithParam<IndexFormCase> {};

TEST_P(NameIndexForm, KeepsItsAnswersWhenMovedClearedOrReplaced) {
    static_assert(sizeof(NameIndex) == sizeof(void*), "one pointer in the record");
    const uint32 count = GetParam().names;
    Owner o;
    for (uint32 i = 1; i <= count; ++i) o.Append(i, ("Swatch " + std::to_string(i)).c_str());
    auto expectAll = [&](const NameIndex& index) {
        for (uint32 i = 1; i <= count; ++i)
            EXPECT_EQ(index.Find(PMString(("Swatch " + std::to_string(i)).c_str()), o.Namer()), UID(i)) << i;
        EXPECT_EQ(index.Find(PMString("Swatch 0"), o.Namer()), kInvalidUID);
    };
    NameIndex moved(std::move(o.index));
    expectAll(moved);
    EXPECT_EQ(o.Find("Swatch 1"), kInvalidUID) << "the index moved from holds none";
    // replacing an index of its own names (a few, or many) gives them back
    Owner other;
    for (uint32 i = 1; i <= 20; ++i) other.Append(100 + i, ("Layer " + std::to_string(i)).c_str());
    other.index = std::move(moved);
    expectAll(other.index);
    o.index = std::move(other.index);
    expectAll(o.index);
    // a removal and an addition after the moves
    if (count > 0) {
        o.Drop(count);
        EXPECT_EQ(o.Find(("Swatch " + std::to_string(count)).c_str()), kInvalidUID);
        o.Append(count, ("Swatch " + std::to_string(count)).c_str());
        EXPECT_EQ(o.Find(("Swatch " + std::to_string(count)).c_str()), UID(count));
    }
    o.index.Clear();
    EXPECT_EQ(o.Find("Swatch 1"), kInvalidUID);
    o.index.Rebuild(o.list, o.Namer());
    expectAll(o.index);
}

INSTANTIATE_TEST_SUITE_P(Forms, NameIndexForm, ::testing::ValuesIn(kIndexForms),
                         CaseNameOf<&IndexFormCase::name>());

}  // namespace
