// Records written with their defaults left out: every field that differs
// from what the record's default constructor gives is written and read
// back as it was; a field that holds its default is not written and reads
// back as that default; 0 and -0 are told apart. Without the defaults left
// out, a missing field still refuses the record.
#include "FieldTable.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

using hostfile::JSONText;
using hostfile::JSONValue;

// The text parsed, as a file holds it.
JSONValue Parsed(JSONText& text, const std::string& json) {
    // An EXPECT, since ASSERT can't be used in a function that returns a value. The caller passes
    // the text in, so that it lives on beside the value taken from it.
    EXPECT_TRUE(text.Parse(json)) << json;
    return text.GetRoot();
}

// The default size is 12 and not 0, so a size of 0 counts as a change and has to be written. The
// comparison is what lets Same compare whole lists and maps of these.
struct Inner {
    PMReal size = 12;
    bool16 on = kFalse;
    bool operator==(const Inner& o) const { return size == o.size && on == o.on; }
};

// Has a member for each kind of field the table can describe. The defaults are part of the test:
// count starts at 3 and level at 1, so a reader that filled missing fields with zeros would be
// caught.
struct Sample {
    PMReal width = 0;
    int32 count = 3;
    PMString name;
    std::vector<UID> ids;
    UID ref;
    PMPoint at;
    PMRect box;
    PMReal insets[4] = {0, 0, 0, 0};
    Inner inner;
    std::vector<Inner> list;
    std::map<uint32, Inner> byUid;
    Inner pair[2];
    bool flag = false;
    int32 level = 1;  // in a group of its own
};

// Defined ahead of kSampleFields, which is built from this table and the next; objects in one file
// are initialized in the order they are defined.
const hostfile::FieldTable<Inner> kInnerFields = {
    hostfile::Real("size", &Inner::size),
    hostfile::Bool("on", &Inner::on),
};

// Describes Sample itself and not a nested type: level is a plain member of the record, but in the
// text it sits inside an object under the key "group".
const hostfile::FieldTable<Sample> kGroupFields = {
    hostfile::Int("level", &Sample::level),
};

// Gives 14 keys at the top of the text, the group counting as one. A member added to Sample needs
// an entry here, a comparison in Same and a case in kChanges, or it goes untested.
const hostfile::FieldTable<Sample> kSampleFields = {
    hostfile::Real("width", &Sample::width),
    hostfile::Int("count", &Sample::count),
    hostfile::Str("name", &Sample::name),
    hostfile::Ids("ids", &Sample::ids),
    hostfile::Id("ref", &Sample::ref),
    hostfile::Point("at", &Sample::at),
    hostfile::Rect("box", &Sample::box),
    hostfile::Reals("insets", &Sample::insets),
    hostfile::Record("inner", &Sample::inner, kInnerFields),
    hostfile::List("list", &Sample::list, kInnerFields),
    hostfile::Records("byUid", &Sample::byUid, kInnerFields),
    hostfile::Array("pair", &Sample::pair, kInnerFields),
    hostfile::Flag("flag", &Sample::flag),
    hostfile::Group("group", kGroupFields),
};

bool Same(const Sample& a, const Sample& b) {
    // 0.0 == -0.0 is true, so the sign of width is compared separately; otherwise the NegativeZero
    // case would pass even if the sign were lost.
    auto bits = [](PMReal v) { return std::signbit(v) ? -1 : 1; };
    return a.width == b.width && bits(a.width) == bits(b.width) && a.count == b.count && a.name == b.name &&
           a.ids == b.ids && a.ref == b.ref && a.at == b.at && a.box == b.box &&
           std::equal(a.insets, a.insets + 4, b.insets) && a.inner == b.inner && a.list == b.list &&
           a.byUid == b.byUid && a.pair[0] == b.pair[0] && a.pair[1] == b.pair[1] && a.flag == b.flag &&
           a.level == b.level;
}

struct Change {
    const char* name;
    // Null for the case that changes nothing, where the text must hold no key at all.
    const char* key;  // the key the change makes the writer write
    std::function<void(Sample&)> apply;
};

// Each case changes one field, sometimes to a value that looks empty. A count of 0 is written
// because its default is 3, and a list of two default records is written because the default list
// has none.
const Change kChanges[] = {
    {"Nothing", nullptr, [](Sample&) {}},
    {"Real", "width", [](Sample& s) { s.width = 2.5; }},
    {"NegativeZero", "width", [](Sample& s) { s.width = -0.0; }},
    {"Int", "count", [](Sample& s) { s.count = 0; }},
    {"Text", "name", [](Sample& s) { s.name = PMString("n\xC3\xA9"); }},
    {"Ids", "ids",
     [](Sample& s) {
         s.ids = {UID(4), UID(9)};
     }},
    {"Id", "ref", [](Sample& s) { s.ref = UID(7); }},
    {"Point", "at", [](Sample& s) { s.at = PMPoint(1, -2); }},
    {"Rect", "box", [](Sample& s) { s.box = PMRect(1, 2, 3, 4); }},
    {"OneOfFixedReals", "insets", [](Sample& s) { s.insets[3] = 5; }},
    {"NestedRecord", "inner", [](Sample& s) { s.inner.on = kTrue; }},
    {"ListOfDefaults", "list", [](Sample& s) { s.list.resize(2); }},
    {"ListOfChanged", "list",
     [](Sample& s) {
         s.list = {Inner{3, kTrue}};
     }},
    {"RecordsByUid", "byUid", [](Sample& s) { s.byUid[5] = Inner{}; }},
    {"OneOfFixedRecords", "pair", [](Sample& s) { s.pair[1].size = 0; }},
    {"Flag", "flag", [](Sample& s) { s.flag = true; }},
    {"Group", "group", [](Sample& s) { s.level = 4; }},
};

class DefaultsLeftOutTest : public ::testing::TestWithParam<Change> {};

TEST_P(DefaultsLeftOutTest, WritesWhatDiffersAndReadsItBack) {
    Sample written;
    GetParam().apply(written);
    std::string json;
    {
        // Defaults are left out only while this object lives, so the braces end it before the text
        // is parsed and read.
        const hostfile::DefaultsLeftOut leftOut;
        json = hostfile::WriteFieldsText(kSampleFields, written);
    }
    JSONText text;
    const JSONValue parsed = Parsed(text, json);
    // Only the changed field is written.
    ASSERT_EQ(GetParam().key ? 1u : 0u, parsed.GetSize()) << json;
    if (GetParam().key) {
        EXPECT_TRUE(parsed.HasMember(GetParam().key)) << json;
    }
    Sample read;
    // For every case but Int, count is not in the text, so 99 must turn back into the default 3;
    // in the Int case it must become the 0 that was written.
    read.count = 99;  // whatever the record held is replaced
    hostfile::FieldReader reader;
    {
        // The reader needs the scope as much as the writer does: within it a missing key means the
        // default, outside it a failure.
        const hostfile::DefaultsLeftOut leftOut;
        hostfile::ReadFields(reader, kSampleFields, parsed, read);
    }
    EXPECT_TRUE(reader.IsOK()) << reader.GetFailure();
    EXPECT_TRUE(Same(written, read)) << json;
    // A reader of files that hold every field refuses the record.
    hostfile::FieldReader whole;
    Sample other;
    // No scope is alive here. The text holds at most one of the 14 keys, so the others are missing
    // and the read must fail.
    hostfile::ReadFields(whole, kSampleFields, parsed, other);
    EXPECT_FALSE(whole.IsOK());
}

INSTANTIATE_TEST_SUITE_P(Fields, DefaultsLeftOutTest, ::testing::ValuesIn(kChanges), CaseNameOf<&Change::name>());

TEST(DefaultsLeftOut, WithoutTheScopeEveryFieldIsWritten) {
    JSONText text;
    const JSONValue object = Parsed(text, hostfile::WriteFieldsText(kSampleFields, Sample()));
    // One member for each entry of the table, although every field of this Sample holds its
    // default.
    EXPECT_EQ(kSampleFields.size(), object.GetSize());
    hostfile::FieldReader reader;
    Sample read;
    hostfile::ReadFields(reader, kSampleFields, object, read);
    EXPECT_TRUE(reader.IsOK()) << reader.GetFailure();
}

}  // namespace

// Records kept by UID are walked in their keys' text order with the texts
// of their keys, whether in that order already, indexed on the stack or
// (many) sorted as texts.
namespace {
struct KeyOrderCase {
    const char* name;
    std::vector<uint32> uids;
};

// Gives from up to from + count - 1: CountedUIDs(100, 200) runs from 100 to 299, all of three
// digits, where number order and text order agree.
std::vector<uint32> CountedUIDs(uint32 from, uint32 count) {
    std::vector<uint32> uids;
    for (uint32 i = 0; i < count; ++i) uids.push_back(from + i);
    return uids;
}

// Number order and text order part where the count of digits changes: 8, 9, 10, 11, 12 must be
// walked as 10, 11, 12, 8, 9. In Prefixes a key that begins another comes first, so 1000 stands
// before 2.
const KeyOrderCase kKeyOrders[] = {
    {"None", {}},
    {"One", {7}},
    {"OneDigitEach", {1, 2, 5, 9}},
    {"AcrossADigit", {8, 9, 10, 11, 12}},
    {"Prefixes", {1, 10, 100, 1000, 2, 20}},
    {"WidestUIDs", {1, 9, 4294967295u, 4294967294u, 429496729u, 42949672u}},
    {"StackIndexFull", CountedUIDs(1, 64)},
    {"ManyOrdered", CountedUIDs(100, 200)},
    {"ManyAcrossDigits", CountedUIDs(1, 200)},
};

class KeyOrderTest : public ::testing::TestWithParam<KeyOrderCase> {};

TEST_P(KeyOrderTest, RecordsComeInTheOrderOfTheirKeysTexts) {
    std::map<uint32, std::string> records;
    // Each record's text names its UID, so a key handed out with another key's record shows up as
    // a difference.
    for (uint32 uid : GetParam().uids) records[uid] = "record " + std::to_string(uid);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& e : records) expected.emplace_back(std::to_string(e.first), e.second);
    // The map goes by number; sorting the pairs puts them in the order of their texts. The keys
    // differ, so the records never decide the order.
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<std::string, std::string>> walked;
    hostfile::ForRecordsInKeyOrder(records, [&](std::string_view key, const std::string& rec) {
        // The key is copied out of its view, so nothing depends on how long the view stays valid
        // after the call.
        walked.emplace_back(std::string(key), rec);
    });
    EXPECT_EQ(expected, walked);
    // Compares every pair in both directions, and each UID with itself, where neither text comes
    // before the other and the answer must be false.
    for (const auto& a : records)
        for (const auto& b : records)
            ASSERT_EQ(std::to_string(a.first) < std::to_string(b.first), hostfile::IsKeyTextBefore(a.first, b.first))
                << a.first << " " << b.first;
}

INSTANTIATE_TEST_SUITE_P(UIDs, KeyOrderTest, ::testing::ValuesIn(kKeyOrders), CaseNameOf<&KeyOrderCase::name>());
}  // namespace
