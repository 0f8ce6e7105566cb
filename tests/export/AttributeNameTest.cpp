// The names of the attribute lists: held as the export's constant texts,
// they compare, print and convert as the wide names they stand for, and
// every list of a path's points is the one its point gives alone.
#include <gtest/gtest.h>

#include <string>
#include "ExportTestSupport.h"
#include "PageItems.h"
#include "Spreads.h"
#include "WPAttributeList.h"
#include "WPPagesPrinter.h"

namespace {

// Checks the names and point lists that the export puts into its attribute lists. The first half
// makes WPAttributeName objects from constant texts and compares them with WideString, PMString
// and UTF-8 forms of the same text, then fixes their size at one pointer. The second half draws
// paths on a page and compares the point lists that CollectItem gathers for the whole item with
// those that GetPointsDataAtts gives for one point at a time.
struct NameCase {
    const char* label;
    const char* text;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

const NameCase kNames[] = {
    {"one letter", "X"},
    {"with a hyphen", "Z-Index"},
    {"long", "MediaLibraryReferenceID"},
    {"empty", ""},
};

class AttributeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AttributeNameTest, ComparesAndConvertsAsTheWideName) {
    const char* text = GetParam().text;
    const WPAttributeName name(text);
    EXPECT_EQ(std::string(text), name.GetUTF8String());
    EXPECT_EQ(WideString(text), WideString(name));
    EXPECT_EQ(PMString(text), PMString(name.c_str()));
    EXPECT_TRUE(name == WideString(text));
    EXPECT_TRUE(WideString(text) == name);
    EXPECT_FALSE(name != WideString(text));
    // One more character must make a different name, which also holds for the empty row, where the
    // other text is just "x".
    EXPECT_TRUE(name != WideString((std::string(text) + "x").c_str()));
    // The same text at another address must be equal, so names compare by content. The temporary
    // string lives until the end of the statement, which the name needs because it keeps the
    // pointer it was given.
    EXPECT_TRUE(name == WPAttributeName(std::string(text).c_str()));
    EXPECT_FALSE(name == WPAttributeName("Other"));
    EXPECT_EQ(*text == 0, static_cast<bool>(name.empty()));
    // The constant itself, not a copy of it.
    EXPECT_EQ(text, name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Names, AttributeNameTest, ::testing::ValuesIn(kNames), CaseNameOf<&NameCase::label>());

TEST(AttributeNameTest, NoNameAndANullTextAreEmpty) {
    EXPECT_EQ("", WPAttributeName().GetUTF8String());
    // A null pointer must read as an empty text, the same as a name made without arguments.
    EXPECT_EQ("", WPAttributeName(nullptr).GetUTF8String());
    EXPECT_TRUE(WPAttributeName(nullptr) == WideString());
    EXPECT_TRUE(WPAttributeName().empty());
}

TEST(AttributeNameTest, AnEntryHoldsNoMoreThanAPointerBesideItsValue) {
    EXPECT_EQ(sizeof(const char*), sizeof(WPAttributeName));
    // The sum leaves no room for padding between or after the two members.
    EXPECT_EQ(sizeof(const char*) + sizeof(WPAttributeValue), sizeof(WPAttribute));
    EXPECT_LE(sizeof(WPAttribute), sizeof(const char*) + sizeof(WideString));
}

// ---------------------------------------------------------------- the points of a path

struct PathCase {
    const char* label;
    int points;
    // When set, the points with an odd index become curves and the even ones stay straight.
    bool curves;
    bool closed;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

const PathCase kPaths[] = {
    {"two straight points", 2, false, false},
    {"a closed curve", 3, true, true},
    {"many mixed points", 24, true, false},
};

class PathPointsTest : public ExportTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathPointsTest, TheItemsPointListsAreThoseOfEachPointAlone) {
    const UIDRef page = Ref(HostPages::GetNthPage(doc, 0));
    const PMRect at = HostPages::GetPageBoundsInPasteboard(page);
    PMPathPointList points;
    for (int i = 0; i < GetParam().points; ++i) {
        // The points step right by 7.3 and cycle through three heights. Point 1 lies at 17.3 and
        // 31.1 from the page's corner, and point 3 is back at the first height, 20. The fractions
        // give the lists coordinates that are not whole numbers.
        const PMPoint p(at.Left() + 10 + i * 7.3, at.Top() + 20 + (i % 3) * 11.1);
        // Odd indices alternate between the two curve types: 1 and 5 give kCS, 3 and 7 give kCK.
        // In the row with three points, point 1 is the one curve.
        if (GetParam().curves && i % 2 == 1)
            points.push_back(PMPathPoint::Curve(i % 4 == 1 ? kCS : kCK, PMPoint(p.X() - 3, p.Y()), p,
                                                PMPoint(p.X() + 3, p.Y() + 1)));
        else
            points.push_back(PMPathPoint::Line(p));
    }
    const UIDRef item = Ref(HostPageItems::CreatePath(page, points, GetParam().closed ? kTrue : kFalse));
    const WPPageItemEntry entry = WPPagesPrinter::CollectItem(page.GetUID(), item);
    // The loop below indexes entry.points, so a wrong count has to stop the test here.
    ASSERT_EQ(static_cast<size_t>(GetParam().points), entry.points.size());
    for (int i = 0; i < GetParam().points; ++i) {
        const WPAttributeList alone = WPPagesPrinter::GetPointsDataAtts(item, i, at);
        ASSERT_EQ(alone.size(), entry.points[i].size()) << "point " << i;
        // A straight point lists three attributes and a curve point of either type seven.
        EXPECT_EQ(points[i].type == kL ? 3u : 7u, alone.size()) << "point " << i;
        for (size_t k = 0; k < alone.size(); ++k) {
            EXPECT_EQ(alone[k].name.GetUTF8String(), entry.points[i][k].name.GetUTF8String()) << "point " << i;
            EXPECT_EQ(alone[k].value, entry.points[i][k].value) << "point " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathPointsTest, ::testing::ValuesIn(kPaths), CaseNameOf<&PathCase::label>());

}  // namespace
