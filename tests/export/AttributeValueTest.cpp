// The values of the attribute lists: held as UTF-8 in sixteen bytes, they
// read, compare and print as the wide strings they stand for, whatever
// they were made from (a wide string, UTF-8 bytes, a host string's UTF-16
// units, a number), and every kind of page item lists its label as the
// label reads.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "Links.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "WPAttributeList.h"
#include "WPGeneralFunctions.h"
#include "WPPagesPrinter.h"

namespace {

// Holds WPAttributeValue to the behaviour of WideString, with the wide string made from the same
// source serving as the expected result. Tables of wide texts, raw bytes and UTF-16 units go
// through ExpectReadsAs, which compares reading, printing, equality and order. Integers and reals
// are compared with their wide conversion and with a literal text. A further test covers copying
// and moving between short and long texts, and the last part creates page items of eight kinds,
// labels them and looks for the label in the collected attribute lists.
std::string Printed(const WideString& s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// Prints through the value's own stream operator, so that its output can be compared with that of
// the wide string.
std::string Printed(const WPAttributeValue& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Everything a list's user does with a value gives what it gives with the
// wide string.
void ExpectReadsAs(const WideString& wide, const WPAttributeValue& value) {
    EXPECT_EQ(wide, value.GetWideString());
    EXPECT_EQ(wide, WideString(value));
    EXPECT_TRUE(value == wide);
    EXPECT_TRUE(wide == value);
    EXPECT_FALSE(value != wide);
    EXPECT_FALSE(wide != value);
    EXPECT_EQ(PMString(wide), value.GetPMString());
    // Compares the UTF-16 units themselves, in addition to the equality of the two host strings
    // above.
    EXPECT_EQ(PMString(wide).GrabUTF16Buffer(), value.GetPMString().GrabUTF16Buffer());
    EXPECT_EQ(wide.GetUTF8String(), value.GetUTF8String());
    EXPECT_EQ(Printed(wide), Printed(value));
    EXPECT_EQ(static_cast<bool>(wide.empty()), static_cast<bool>(value.empty()));
    EXPECT_TRUE(value == WPAttributeValue(wide));
    // One character more or less is another value.
    WideString longer(wide);
    // The longer text begins with the whole of the original, so the order checked below is that a
    // prefix sorts before its extension.
    longer.Append(UTF32TextChar('x'));
    EXPECT_FALSE(value == longer);
    EXPECT_TRUE(value != WPAttributeValue(longer));
    EXPECT_TRUE(value < WPAttributeValue(longer));
    EXPECT_FALSE(WPAttributeValue(longer) < value);
    // An empty text has no character to cut, and its count less one would fall below zero.
    if (!wide.empty()) {
        const WideString shorter = wide.Substring(0, wide.CharCount() - 1);
        EXPECT_FALSE(value == shorter);
        EXPECT_TRUE(value != WPAttributeValue(shorter));
    }
}

// ---------------------------------------------------------------- made from wide strings

struct WideCase {
    const char* label;
    std::u32string text;
    // Counted in bytes, not characters, and compared with size().
    size_t bytes;  // of its UTF-8
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.label; }

const WideCase kWides[] = {
    {"ASCII", U"Rectangle", 9},
    {"fifteen bytes in place", U"MediaLibraryRef", 15},
    {"sixteen bytes in a block", U"MediaLibraryRefe", 16},
    {"non-ASCII of the BMP", U"Gr\u00f6\u00dfe \u4fa1\u683c", 14},
    {"non-ASCII of the BMP in a block", U"\u00c9tiquette \u2013 \u4fa1\u683c\u8868", 24},
    {"beyond the BMP", U"\U0001F600 \U00020000", 9},
    {"a lone surrogate", U"a\xD800z", 5},
    {"beyond the last plane", U"a\x110000z", 6},
    {"a zero character", std::u32string(U"a\0b", 3), 3},
    {"empty", U"", 0},
    {"long", std::u32string(300, U'\u00e9'), 600},
};

class AttributeValueTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(AttributeValueTest, ReadsComparesAndPrintsAsTheWideString) {
    const WideString wide(GetParam().text);
    const WPAttributeValue value(wide);
    ExpectReadsAs(wide, value);
    // The size counts stored bytes, so the row of 300 two-byte letters gives 600.
    EXPECT_EQ(GetParam().bytes, value.size());
}

INSTANTIATE_TEST_SUITE_P(Wides, AttributeValueTest, ::testing::ValuesIn(kWides), CaseNameOf<&WideCase::label>());

// ---------------------------------------------------------------- made from bytes

struct BytesCase {
    const char* label;
    std::string bytes;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.label; }

// Some literals are split before "e" because a hex escape takes in every hex digit that follows,
// and "\x9fe" would be one escape. Several rows are not valid UTF-8. What they should read as is
// not written here: the wide string made from the same bytes decides it.
const BytesCase kBytes[] = {
    {"ASCII", "True"},
    {"UTF-8 of the BMP",
     "Gr\xc3\xb6\xc3\x9f"
     "e"},
    {"UTF-8 beyond the BMP", "\xf0\x9f\x98\x80 smile"},
    {"Latin-1, not UTF-8",
     "Gr\xf6\xdf"
     "e"},
    {"a cut sequence", "ab\xe4\xbe"},
    {"an encoded surrogate", "\xed\xa0\x80"},
    {"an overlong form", "\xc0\xaf"},
    {"long Latin-1", std::string(40, '\xe9')},
    {"empty", ""},
};

class AttributeValueBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(AttributeValueBytesTest, ReadAsTheWideStringOfTheSameBytes) {
    const std::string& bytes = GetParam().bytes;
    ExpectReadsAs(WideString(bytes.c_str()), WPAttributeValue(bytes.c_str()));
    // The form with a length must agree with the one that stops at the terminator. No row contains
    // a zero byte, so both see the same text.
    ExpectReadsAs(WideString(bytes.c_str()), WPAttributeValue(bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Bytes, AttributeValueBytesTest, ::testing::ValuesIn(kBytes), CaseNameOf<&BytesCase::label>());

// ---------------------------------------------------------------- made from host strings

struct UnitsCase {
    const char* label;
    std::u16string units;
};

void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.label; }

// The rows with broken pairs matter because a host string can hold them. In "two high surrogates"
// the first unit stands alone and the second forms a pair with the low surrogate after it.
const UnitsCase kUnits[] = {
    {"ASCII", u"Black"},
    {"non-ASCII of the BMP", u"Gr\u00f6\u00dfe \u4fa1\u683c"},
    {"a surrogate pair", u"\xD83D\xDE00 smile"},
    {"a lone high surrogate", u"a\xD83D"},
    {"a lone low surrogate", u"\xDE00z"},
    {"two high surrogates", u"\xD83D\xD83D\xDE00"},
    {"long", std::u16string(40, u'\u4fa1')},
    {"empty", u""},
};

class AttributeValueUnitsTest : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(AttributeValueUnitsTest, ReadAsTheWideStringOfTheHostString) {
    const PMString text(GetParam().units);
    const WPAttributeValue value(text);
    ExpectReadsAs(WideString(text), value);
    // The host string comes back unit for unit, a lone surrogate included.
    EXPECT_EQ(GetParam().units, value.GetPMString().GrabUTF16Buffer());
}

INSTANTIATE_TEST_SUITE_P(Units, AttributeValueUnitsTest, ::testing::ValuesIn(kUnits), CaseNameOf<&UnitsCase::label>());

// ---------------------------------------------------------------- as a whole

TEST(AttributeValueTest, NoValueAndANullTextAreEmpty) {
    // The cast selects the constructor for a C string, which has to accept null. The list keeps
    // its temporaries alive for the whole loop.
    for (const WPAttributeValue& value :
         {WPAttributeValue(), WPAttributeValue(static_cast<const char*>(nullptr)), WPAttributeValue(""),
          WPAttributeValue(WideString()), WPAttributeValue(PMString())}) {
        EXPECT_TRUE(value.empty());
        EXPECT_EQ(0u, value.size());
        // An empty value still gives a terminated text, even when it was made from null or from
        // nothing.
        EXPECT_STREQ("", value.c_str());
        EXPECT_EQ("", value.GetUTF8String());
        EXPECT_TRUE(value == WideString());
        EXPECT_TRUE(value == WPAttributeValue());
        EXPECT_TRUE(value.GetPMString().IsEmpty());
    }
}

TEST(AttributeValueTest, AValueTakesHalfTheRoomOfAWideString) {
    EXPECT_EQ(16u, sizeof(WPAttributeValue));
    // Together with the line above, this fixes a wide string at 32 bytes, so the test depends on
    // the platform's string layout.
    EXPECT_EQ(sizeof(WideString) / 2, sizeof(WPAttributeValue));
}

TEST(AttributeValueTest, CopiesMovesAndAssignmentsKeepEachText) {
    // One text in place and one in a block, each taking the other's place.
    const char* const texts[] = {"in place", "\u00c9tiquette in a block of its own", ""};
    // The two loops give nine pairs, among them a short text over a long one, a long one over a
    // short one, and each text over itself.
    for (const char* from : texts) {
        for (const char* to : texts) {
            const std::string what = std::string(from) + " over " + to;
            const WPAttributeValue original(from);
            WPAttributeValue copied(original);
            EXPECT_EQ(original, copied) << what;
            EXPECT_STREQ(from, copied.c_str()) << what;

            // The target already holds a text, so the assignment has to replace it and, for some
            // pairs, change how the text is stored.
            WPAttributeValue assigned(to);
            assigned = original;
            EXPECT_STREQ(from, assigned.c_str()) << what;
            // The source of a copy must be unchanged afterwards.
            EXPECT_STREQ(from, original.c_str()) << what;

            WPAttributeValue moved(std::move(copied));
            EXPECT_STREQ(from, moved.c_str()) << what;
            EXPECT_TRUE(copied.empty()) << what;  // NOLINT(bugprone-use-after-move): a moved value is empty

            WPAttributeValue moveAssigned(to);
            // The target's former text gives way to the moved one, whichever of the two was
            // longer.
            moveAssigned = std::move(moved);
            EXPECT_STREQ(from, moveAssigned.c_str()) << what;

            // Each copy holds its own text: the first one gone, the others stay.
            {
                // The source of this assignment is destroyed at the end of the block. If the two
                // shared storage, the checks that follow would read released memory.
                WPAttributeValue gone(moveAssigned);
                assigned = gone;
            }
            EXPECT_STREQ(from, assigned.c_str()) << what;
            EXPECT_STREQ(from, moveAssigned.c_str()) << what;

            // Going through a reference turns the next line into a self-assignment. It must not
            // release the text before copying it.
            WPAttributeValue& self = assigned;
            assigned = self;
            EXPECT_STREQ(from, assigned.c_str()) << what;
        }
    }
    // A list grown past its room moves its values, each keeping its text.
    WPAttributeList list;
    // The lengths rise and fall, so the list mixes both ways of storing a text. Entry 13 has 13
    // letters and two digits, 15 bytes, and entry 14 has 16. Entry 29 reaches 31 bytes, and entry
    // 30 is back at just "30".
    for (int i = 0; i < 100; ++i)
        list.push_back(
            {"N", WPAttributeValue((std::string(static_cast<size_t>(i % 30), 'x') + std::to_string(i)).c_str())});
    // The entries are read after the last insertion, when the early ones have been through the
    // list's growth.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(std::string(static_cast<size_t>(i % 30), 'x') + std::to_string(i), list[i].value.GetUTF8String());
}

// ---------------------------------------------------------------- numbers

struct IntCase {
    const char* label;
    int value;
    const char* text;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.label; }

// The smallest integer has no positive counterpart in an int, so its digits cannot be had by
// simply negating it.
const IntCase kInts[] = {
    {"zero", 0, "0"},
    {"one", 1, "1"},
    {"negative", -17, "-17"},
    {"largest", INT_MAX, "2147483647"},
    {"smallest", INT_MIN, "-2147483648"},
};

class AttributeValueIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(AttributeValueIntTest, AnIntegerIsTheTextOfItsWideForm) {
    const WPAttributeValue value = WPGeneralFunctions::IntToAttributeValue(GetParam().value);
    // This line shows that both conversions agree, and the next one fixes the text itself, so a
    // change made to both would still be noticed.
    EXPECT_EQ(WPGeneralFunctions::IntToWideString(GetParam().value), value);
    EXPECT_EQ(std::string(GetParam().text), value.GetUTF8String());
}

INSTANTIATE_TEST_SUITE_P(Ints, AttributeValueIntTest, ::testing::ValuesIn(kInts), CaseNameOf<&IntCase::label>());

struct RealValueCase {
    const char* label;
    double value;
    const char* text;
};

void PrintTo(const RealValueCase& c, std::ostream* os) { *os << c.label; }

// The texts keep twelve significant digits, not twelve decimals: 1234567890123456 becomes
// 1234567890120000, with zeros in place of the lost digits. The same rounding turns
// 40.000000000000014 into 40. Minus one third takes a sign, "0." and twelve digits, 15 bytes, the
// most that fits in place. Negative zero loses its sign, and huge values are written out without
// an exponent.
const RealValueCase kReals[] = {
    {"a whole number", 40, "40"},
    {"shortest digits", 33.3, "33.3"},
    {"noise of a conversion dropped", 40.000000000000014, "40"},
    {"a negative value", -12.75, "-12.75"},
    {"zero", 0, "0"},
    {"negative zero", -0.0, "0"},
    {"twelve decimals below one", 1.0 / 3, "0.333333333333"},
    {"fifteen bytes in place", -1.0 / 3, "-0.333333333333"},
    {"sixteen bytes in a block", 1234567890123456.0, "1234567890120000"},
    {"a large value", 1.5e20, "150000000000000000000"},
    {"a huge value", 1e70, "10000000000000000000000000000000000000000000000000000000000000000000000"},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {"negative infinity", -std::numeric_limits<double>::infinity(), "-Infinity"},
};

class AttributeValueRealTest : public ::testing::TestWithParam<RealValueCase> {};

TEST_P(AttributeValueRealTest, IsTheTextTheWideFormGave) {
    const WPAttributeValue value = WPGeneralFunctions::RealToAttributeValue(GetParam().value);
    EXPECT_EQ(WPGeneralFunctions::PMRealToWideString(GetParam().value), value);
    EXPECT_EQ(std::string(GetParam().text), value.GetUTF8String());
}

INSTANTIATE_TEST_SUITE_P(Reals, AttributeValueRealTest, ::testing::ValuesIn(kReals),
                         CaseNameOf<&RealValueCase::label>());

// ---------------------------------------------------------------- labels of page items

struct KindCase {
    // Tells Make what to create, and is also the text that GetFrameType must return for the
    // result.
    const char* kind;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

const KindCase kKinds[] = {{"Rectangle"}, {"Ellipse"},   {"Polygon"},    {"Path"},
                           {"Line"},      {"TextFrame"}, {"ImageFrame"}, {"EmptyImageFrame"}};

class AttributeValueItemTest : public ExportTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // A new item of the kind on the first page.
    UIDRef Make(const std::string& kind) {
        const UIDRef page = Ref(HostPages::GetNthPage(doc, 0));
        const PMRect at = HostPages::GetPageBoundsInPasteboard(page);
        // The box is 100 wide and 70 high, set in by 20 from the page's top left corner.
        const PMRect box(at.Left() + 20, at.Top() + 20, at.Left() + 120, at.Top() + 90);
        const PMPoint a(box.Left(), box.Top()), b(box.Right(), box.Top()), c(box.Right(), box.Bottom());
        if (kind == "Rectangle") return Ref(HostPageItems::CreateRectangle(page, box));
        if (kind == "Ellipse") return Ref(HostPageItems::CreateEllipse(page, box));
        if (kind == "Polygon") return Ref(HostPageItems::CreatePolygon(page, box));
        // An open path through three corners counts as a "Path". With two points, as in the branch
        // below, it counts as a "Line".
        if (kind == "Path")
            return Ref(HostPageItems::CreatePath(
                page, {PMPathPoint::Line(a), PMPathPoint::Line(b), PMPathPoint::Line(c)}, kFalse));
        if (kind == "Line")
            return Ref(HostPageItems::CreatePath(page, {PMPathPoint::Line(a), PMPathPoint::Line(b)}, kFalse));
        if (kind == "TextFrame") return Ref(HostPageItems::CreateTextFrame(page, box, 1, 12));
        // A rectangle with graphic content but no picture in it is what the export calls an empty
        // image frame.
        if (kind == "EmptyImageFrame") return Ref(HostPageItems::CreateRectangle(page, box, kContentGraphic));
        // Any kind not handled above ends up here and gets a placed picture. EXPECT is used
        // because the ASSERT macros return without a value, which this method cannot do.
        EXPECT_TRUE(WritePNG(cache.File("photo.png"), 40, 20));
        return Ref(HostImages::PlaceFileInNewFrame(page, IDFile(cache.File("photo.png")), box));
    }
};

std::string ScriptLabelOf(const WPAttributeList& list) {
    for (const WPAttribute& a : list)
        if (a.name == WPAttributeName("ScriptLabel")) return a.value.GetUTF8String();
    return "<none>";
}

TEST_P(AttributeValueItemTest, EveryKindListsTheLabelAsTheLabelReads) {
    const UIDRef item = Make(GetParam().kind);
    ASSERT_TRUE(item.GetUID().IsValid());
    // Makes sure that the item really is of the kind under test before its lists are judged.
    ASSERT_EQ(PMString(GetParam().kind), WPPagesPrinter::GetFrameType(item));
    const UID page = HostPages::GetNthPage(doc, 0);
    const PMString labels[] = {
        PMString("label"),
        PMString("Gr\u00f6\u00dfe"),
        PMString("\u00c9tiquette \u2013 \u4fa1\u683c\u8868 \U0001F600 of many bytes"),
        PMString(std::u16string(u"lone \xD83D surrogate")),
        PMString(),
    };
    // The labels are set on the same item one after another, so each replaces the one before. The
    // last is empty, and the entry must then still be listed, with an empty value.
    for (const PMString& label : labels) {
        HostLabels::SetPlainLabel(item, label);
        // The expected text is the label as the host returns it, not the one that was set.
        const PMString reads = HostLabels::GetPlainLabel(item);
        const WPPageItemEntry entry = WPPagesPrinter::CollectItem(page, item);
        EXPECT_EQ(WideString(reads).GetUTF8String(), ScriptLabelOf(entry.attributes)) << label;
        for (const WPAttribute& a : entry.attributes) {
            if (a.name == WPAttributeName("ScriptLabel")) {
                // Compares the host string form as well. If the entry were missing this loop would
                // check nothing, but the comparison above has already failed by then.
                EXPECT_EQ(reads, a.value.GetPMString()) << label;
            }
        }
        // Wrapping the literal in a string compares the texts, since two char pointers would
        // compare by address.
        if (GetParam().kind == std::string("ImageFrame")) {
            // The picture is the frame's first child and has a label of its own, which is listed
            // in the entry's image list and not among the frame's attributes.
            const UIDRef image = Ref(HostPageItems::GetNthChild(item, 0));
            HostLabels::SetPlainLabel(image, label);
            EXPECT_EQ(WideString(HostLabels::GetPlainLabel(image)).GetUTF8String(),
                      ScriptLabelOf(WPPagesPrinter::CollectItem(page, item).image))
                << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, AttributeValueItemTest, ::testing::ValuesIn(kKinds), CaseNameOf<&KindCase::kind>());

}  // namespace
