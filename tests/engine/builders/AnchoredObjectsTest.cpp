// Anchored objects of Inline elements in story text: their anchoring
// settings as a table of cases, their content kinds, image and lock.
#include <filesystem>
#include <fstream>
#include "AnchoredObjects.h"
#include "Appearance.h"
#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "TextBuilderTestSupport.h"
#include "TextDump.h"
#include <nlohmann/json.hpp>

namespace {

// Builds an Inline element between two letters of a story and reads back the page item and
// anchoring settings made from it. BuildInline runs first: it leaves the story and the owned item
// at its text position in the fixture, and Settings then reads that owned item. The words that
// choose an anchoring are covered by a table of cases, while lock, units, content kinds, images
// and the text dump have tests of their own.
class AnchoredObjectsTest : public TextBuilderTest {
protected:
    // The folder given to the builder as the project's; a test that needs an image writes it here
    // before it calls BuildInline.
    TempDir project;

    // Builds a frame whose text holds the Inline element between "a" and
    // "b"; the anchored page item (UIDRef::gNull when none was made).
    UIDRef BuildInline(const std::string& inlineElement, int16 useMM = 0) {
        TPagesBuilder builder(useMM, 0, PMString(project.Path()));
        const UIDRef frame =
            BuildFrame(builder, "<TextFrame X='306' Y='396' Width='500' Height='700'><ParagraphStyle>a" +
                                    inlineElement + "b</ParagraphStyle></TextFrame>");
        story = StoryOf(frame);
        // The "a" takes text position 0, so the anchor character of the Inline element stands at
        // 1.
        const OwnedItem owned = HostText::GetOwnedItemAt(story, 1);
        // Returns before inlineObject is set, so that field keeps what it held before the call;
        // Settings means nothing after a null result.
        if (!owned.uid.IsValid()) return UIDRef::gNull;
        inlineObject = Ref(owned.uid);
        // Two objects are in play: the owned item in the text carries the anchoring settings, and
        // the page item returned here carries bounds, shape, content and lock.
        return HostAnchoredObjects::GetAnchoredItem(inlineObject);
    }
    // Needs a BuildInline that made an item. The check is an EXPECT because an ASSERT cannot stand
    // in a function that returns a value; on failure the test goes on with the struct as it is.
    AnchoredObjectSettings Settings() {
        AnchoredObjectSettings s;
        EXPECT_TRUE(HostAnchoredObjects::GetSettings(inlineObject, &s));
        return s;
    }
    // Overwritten by the next BuildInline, so after several builds in one test they refer to the
    // last one.
    UIDRef story, inlineObject;
};

TEST_F(AnchoredObjectsTest, NoAttributesGiveAnEmptyInlineFrameAtTheAnchor) {
    const UIDRef item = BuildInline("<Inline/>");
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    // U+FFFC is the character that holds the anchor's place in the text, and the carriage return
    // ends the paragraph.
    EXPECT_EQ(WideString(U"a\U0000FFFCb\r"), HostText::GetText(story));
    EXPECT_EQ(kContentUnassigned, HostPageItems::GetContentType(item));
    const PMRect b = HostGeometry::GetInnerBounds(item);
    EXPECT_DOUBLE_EQ(0, b.Width());
    EXPECT_DOUBLE_EQ(0, b.Height());
    const AnchoredObjectSettings s = Settings();
    // These seven values, 0, 1, 4, 2, 0, 2, 0, are the baseline of kSettingsCases: a row there
    // departs from them only where its attributes take effect.
    EXPECT_EQ(0, s.position);
    EXPECT_EQ(1, s.anchorTypeHorizontal);
    EXPECT_EQ(4, s.anchorTypeVertical);
    EXPECT_EQ(2, s.objectHorizontal);
    EXPECT_EQ(0, s.objectVertical);
    EXPECT_EQ(2, s.anchorHorizontal);
    EXPECT_EQ(0, s.anchorVertical);
    EXPECT_FALSE(HostAppearance::IsLocked(item));
}

// XML names are case-sensitive, so this is a different element from Inline and must leave no
// anchored item.
TEST_F(AnchoredObjectsTest, ALowerCaseTagBuildsNothing) { EXPECT_EQ(UIDRef::gNull, BuildInline("<inline/>")); }

// A row gives the complete set of seven values, so an attribute that also disturbs a setting it
// should leave alone fails its case.
struct SettingsCase {
    const char* label;
    const char* attrs;
    int position, xRelative, yRelative, objectH, objectV, anchorH, anchorV;
};

// The fixture already brings ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class AnchoringWords : public AnchoredObjectsTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(AnchoringWords, GiveTheSettings) {
    ASSERT_TRUE(HostPageItems::IsPageItem(BuildInline(std::string("<Inline ") + GetParam().attrs + "/>")));
    const AnchoredObjectSettings s = Settings();
    EXPECT_EQ(GetParam().position, s.position);
    EXPECT_EQ(GetParam().xRelative, s.anchorTypeHorizontal);
    EXPECT_EQ(GetParam().yRelative, s.anchorTypeVertical);
    EXPECT_EQ(GetParam().objectH, s.objectHorizontal);
    EXPECT_EQ(GetParam().objectV, s.objectVertical);
    EXPECT_EQ(GetParam().anchorH, s.anchorHorizontal);
    EXPECT_EQ(GetParam().anchorV, s.anchorVertical);
    EXPECT_FALSE(s.lockPosition);
}

// Words match in their exact case, and an unknown one leaves the default: 'custom' gives position
// 0, not 1. AnchObjPtHor goes before Alignment, but only with a known word: Alignment='Right' with
// 'Left' gives 2, while Alignment='Center' with 'left' gives 1, the value of Center, and not the
// default 2.
const SettingsCase kSettingsCases[] = {
    {"Custom", "Position='Custom'", 1, 1, 4, 2, 0, 2, 0},
    {"AboveLine", "Position='AboveLine'", 2, 1, 4, 2, 0, 2, 0},
    {"position exact case", "Position='custom'", 0, 1, 4, 2, 0, 2, 0},
    {"PageEdge", "XRelativeTo='PageEdge' YRelativeTo='PageMargin'", 0, 3, 2, 2, 0, 2, 0},
    {"AnchorMarker", "XRelativeTo='AnchorMarker'", 0, 4, 4, 2, 0, 2, 0},
    {"LineCapHeight", "YRelativeTo='LineCapHeight'", 0, 1, 6, 2, 0, 2, 0},
    {"LineTopLeading", "YRelativeTo='LineTopLeading'", 0, 1, 8, 2, 0, 2, 0},
    {"Ascent falls back", "YRelativeTo='Ascent'", 0, 1, 4, 2, 0, 2, 0},
    {"Alignment Right", "Alignment='Right'", 0, 1, 4, 0, 0, 2, 0},
    {"Alignment TextAlignment", "Alignment='TextAlignment'", 0, 1, 4, 3, 0, 2, 0},
    {"AnchObjPtHor Left beats Alignment", "Alignment='Right' AnchObjPtHor='Left'", 0, 1, 4, 2, 0, 2, 0},
    {"AnchObjPtHor lower case falls back", "Alignment='Center' AnchObjPtHor='left'", 0, 1, 4, 1, 0, 2, 0},
    {"object vertical Bottom", "AnchObjPtVer='Bottom'", 0, 1, 4, 2, 2, 2, 0},
    {"anchor points", "AnchPosPtHor='TextAlignment' AnchPosPtVer='Center'", 0, 1, 4, 2, 0, 3, 1},
    {"anchor unknown", "AnchPosPtHor='Middle' AnchPosPtVer='Up'", 0, 1, 4, 2, 0, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnchoringWords, ::testing::ValuesIn(kSettingsCases),
                         CaseNameOf<&SettingsCase::label>());

TEST_F(AnchoredObjectsTest, PreventManualPositioningLocksTheFrameOnly) {
    const UIDRef item = BuildInline("<Inline PreventManualPositioning='yes'/>");
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    EXPECT_TRUE(HostAppearance::IsLocked(item));
    // The page item's lock and the lockPosition setting are separate flags; setting the second one
    // as well would fail here.
    EXPECT_FALSE(Settings().lockPosition);
}

TEST_F(AnchoredObjectsTest, LengthsInMillimetres) {
    const UIDRef item = BuildInline("<Inline Width='10' Height='5' XOffset='2'/>", 1);
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    // A point is 1/72 inch and an inch 25.4 mm, so the width of 10 becomes about 28.346 points and
    // the offset of 2 about 5.669.
    EXPECT_NEAR(10 * 72 / 25.4, HostGeometry::GetInnerBounds(item).Width(), 0.001);
    EXPECT_NEAR(2 * 72 / 25.4, Settings().xOffset, 0.001);
}

// The three elements are built one after another in the same document, and each check uses the
// item that its own call returned.
TEST_F(AnchoredObjectsTest, ShapesAndTextFrames) {
    EXPECT_EQ(kEllipseShape, HostPageItems::GetShape(BuildInline("<Inline Type='Ellipse' Width='10' Height='10'/>")));
    EXPECT_EQ(kPathShape, HostPageItems::GetShape(BuildInline("<Inline Type='Path' Width='10' Height='10'/>")));
    const UIDRef text =
        BuildInline("<Inline Type='Text' Width='100' Height='50'><ParagraphStyle>x</ParagraphStyle></Inline>");
    EXPECT_TRUE(HostPageItems::IsTextFrame(text));
}

TEST_F(AnchoredObjectsTest, AnImageFromTheProjectFolder) {
    ASSERT_TRUE(WritePNG(project.File("a.png"), 20, 10));
    // The source says images/a.png although the file lies directly in the project folder, so the
    // placed child also shows that the builder finds it there.
    const UIDRef item = BuildInline(
        "<Inline Type='Graphic' Width='40' Height='40' Scaling='AsIs'>"
        "<Image LowResSrc='images/a.png' QuorvaneMediaID='m'/></Inline>");
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    EXPECT_EQ(1, HostPageItems::CountChildren(item));
}

TEST_F(AnchoredObjectsTest, AnImageOutsideTheProjectFolderIsNotPlaced) {
    TempDir elsewhere;
    // A real PNG, written as in the test above, so that the missing child cannot be put down to an
    // absent or unreadable file.
    ASSERT_TRUE(WritePNG(elsewhere.File("secret.png"), 20, 10));
    const UIDRef item =
        BuildInline("<Inline Type='Graphic' Width='40' Height='40' Background='Black'><Image LowResSrc='" +
                    elsewhere.File("secret.png") + "'/></Inline>");
    // The frame must still be made: only the image is left out, not the whole Inline element.
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    EXPECT_EQ(0, HostPageItems::CountChildren(item));
}

TEST_F(AnchoredObjectsTest, TheTextDumpShowsTheSettings) {
    ASSERT_TRUE(HostPageItems::IsPageItem(
        BuildInline("<Inline Position='Custom' XRelativeTo='PageEdge' YRelativeTo='PageMargin' XOffset='3'/>")));
    // The last argument turns parse exceptions off; text that is not JSON gives a discarded value
    // instead.
    const nlohmann::json dump = nlohmann::json::parse(HostTextDump::DumpTextAsJSON(doc), nullptr, false);
    nlohmann::json found;
    for (const auto& s : dump["stories"])
        for (const auto& o : s["owned"])
            if (o["kind"] == "anchoredObject") found = o;
    // Stays null when no story owns an anchored object; the message then shows the whole dump.
    ASSERT_TRUE(found.is_object()) << dump.dump();
    EXPECT_EQ(1, found["settings"]["position"]);
    // Horizontal comes first, then vertical: the same 3 and 2 as in the PageEdge row of
    // kSettingsCases.
    EXPECT_EQ((std::vector<int>{3, 2}), found["settings"]["relativeTo"].get<std::vector<int>>());
    // Built without millimetres, so the XOffset of 3 comes through unconverted.
    EXPECT_EQ(3, found["settings"]["offset"][0]);
    EXPECT_EQ(false, found["settings"]["lockPosition"]);
}

}  // namespace
