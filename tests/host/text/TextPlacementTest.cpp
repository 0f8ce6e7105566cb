// Where composition puts what a line holds besides its glyphs: anchored
// objects at their characters (inline in the line, custom by their
// settings, above the line), and characters the chosen face lacks, drawn
// from another installed face or reported as missing glyphs.
#include <functional>
#include <nlohmann/json.hpp>

#include "AnchoredObjects.h"
#include "CaseName.h"
#include "TextDump.h"
#include "TextTestSupport.h"

namespace {

// Liberation Mono at 10 pt: every character is this wide.
constexpr PMReal kPitch = 6.0009765625;

class PlacementTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        UseFixedPitch();
        fFrame = Frame(100, 100, 300, 200);
        fStory = StoryOf(fFrame);
    }
    // Inserts an anchor character at the position and makes its object.
    UIDRef Anchor(int32 position, PMReal width, PMReal height,
                  const AnchoredObjectSettings& settings = AnchoredObjectSettings()) {
        EXPECT_EQ(kSuccess,
                  HostText::InsertText(fStory, position, WideString(std::u32string(1, TextChars::kAnchoredObject))));
        AnchoredFrameData data;
        data.width = width;
        data.height = height;
        data.settings = settings;
        const UIDRef inlineObject = Ref(HostAnchoredObjects::CreateAnchoredFrame(fStory, position, data));
        EXPECT_TRUE(inlineObject.GetUID().IsValid());
        return HostAnchoredObjects::GetAnchoredItem(inlineObject);
    }
    // The item's bounds as shown, in page coordinates.
    PMRect Shown(const UIDRef& item) {
        const HostComposition::AnchoredPlacement p = HostComposition::GetAnchoredPlacement(item);
        EXPECT_TRUE(p.anchored);
        EXPECT_TRUE(p.shown);
        const PMRect b = HostGeometry::GetUntransformedPasteboardBounds(item);
        const PMPoint origin = HostPages::GetPageToPasteboard(Page()).Transform(PMPoint(0, 0));
        const PMReal dx = p.offset.X() - origin.X(), dy = p.offset.Y() - origin.Y();
        return PMRect(b.Left() + dx, b.Top() + dy, b.Right() + dx, b.Bottom() + dy);
    }
    std::vector<ComposedLine> Lines() {
        StoryComposition c;
        EXPECT_TRUE(HostComposition::Compose(fStory, &c));
        return c.lines;
    }
    UIDRef fFrame, fStory;
};

// An inline object stood at the frame's top-left, on the text and on the
// other objects: it now stands in its line at its character, takes its
// width there, and stands on the baseline.
TEST_F(PlacementTest, InlineObjectsStandAtTheirCharactersInTheLine) {
    Put(fStory, "abcd");
    const UIDRef first = Anchor(1, 20, 30);   // a[first]bcd
    const UIDRef second = Anchor(3, 10, 12);  // a[first]b[second]cd
    const std::vector<ComposedLine> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    const PMReal baseline = 100 + lines[0].baseline;
    const PMRect a = Shown(first), b = Shown(second);
    EXPECT_NEAR(100 + kPitch, a.Left(), 1e-6);
    EXPECT_NEAR(baseline, a.Bottom(), 1e-6);
    EXPECT_NEAR(a.Right() + kPitch, b.Left(), 1e-6);  // after "b", beside the first
    EXPECT_NEAR(baseline, b.Bottom(), 1e-6);
    // The line is as wide as its text and both objects, and holds the taller.
    EXPECT_NEAR(4 * kPitch + 30, lines[0].width, 1e-6);
    EXPECT_GE(lines[0].baseline, 30);
    EXPECT_GE(a.Top(), 100 - 1e-6);  // inside the frame, not above it
}

TEST_F(PlacementTest, AnObjectAboveTheLineTakesRoomAboveItsText) {
    Put(fStory, "first\rsecond");
    AnchoredObjectSettings above;
    above.position = 2;
    above.spaceBefore = 5;
    above.objectHorizontal = 1;                    // centred in the column
    const UIDRef item = Anchor(6, 40, 20, above);  // at the start of "second"
    const std::vector<ComposedLine> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NEAR(14.4 + 5 + 20, lines[1].height, 1e-6);
    EXPECT_NEAR(lines[1].top + lines[1].height - (lines[0].height - lines[0].baseline), lines[1].baseline,
                1e-6);  // the text at the line's bottom
    const PMRect r = Shown(item);
    EXPECT_NEAR(100 + lines[1].top + 5, r.Top(), 1e-6);
    EXPECT_NEAR(100 + (300 - 40) / 2, r.Left(), 1e-6);
    // It takes no width in the line.
    EXPECT_NEAR(6 * kPitch, lines[1].width, 1e-6);
}

struct CustomCase {
    const char* name;
    int32 relativeToH, relativeToV;  // what the offsets are measured from
    int32 anchorH, anchorV;          // the reference point on it
    int32 objectH, objectV;          // the object's reference point
    PMReal x, y;                     // offsets
    PMReal left, top;                // where the 40 x 20 object stands on the page
};

class CustomPlacementTest : public PlacementTest, public ::testing::WithParamInterface<CustomCase> {};

// The frame is at (100, 100), 300 x 200, on a 612 x 792 page with margins
// of 36 points; the anchor follows "ab" on the first line (baseline b).
TEST_P(CustomPlacementTest, PlacesTheObjectByItsSettings) {
    const CustomCase& c = GetParam();
    ASSERT_EQ(kSuccess, HostPages::SetMargins(Page(), 36, 36, 36, 36));
    Put(fStory, "abcd");
    AnchoredObjectSettings s;
    s.position = 1;
    s.anchorTypeHorizontal = c.relativeToH;
    s.anchorTypeVertical = c.relativeToV;
    s.anchorHorizontal = c.anchorH;
    s.anchorVertical = c.anchorV;
    s.objectHorizontal = c.objectH;
    s.objectVertical = c.objectV;
    s.xOffset = c.x;
    s.yOffset = c.y;
    const UIDRef item = Anchor(2, 40, 20, s);
    const std::vector<ComposedLine> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(4 * kPitch, lines[0].width, 1e-6);  // a custom object takes no room
    const PMRect r = Shown(item);
    const PMReal baseline = 100 + lines[0].baseline;
    const PMReal top = c.relativeToV == 4 ? c.top + baseline : c.top;
    EXPECT_NEAR(c.left, r.Left(), 1e-6);
    EXPECT_NEAR(top, r.Top(), 1e-6);
    EXPECT_NEAR(40, r.Width(), 1e-6);
}

// (Rows with the baseline as vertical reference give top relative to it.)
INSTANTIATE_TEST_SUITE_P(
    Settings, CustomPlacementTest,
    ::testing::Values(CustomCase{"FrameTopLeft", 1, 1, 2, 0, 2, 0, 0, 0, 100, 100},
                      CustomCase{"FrameBottomRightByTheObjectsBottomRight", 1, 1, 0, 2, 0, 2, 0, 0, 360, 280},
                      CustomCase{"FrameCentreByTheObjectsCentre", 1, 1, 1, 1, 1, 1, 0, 0, 230, 190},
                      CustomCase{"PageEdgeWithOffsets", 3, 3, 2, 0, 2, 0, 10, 15, 10, 15},
                      CustomCase{"PageMarginRightTop", 2, 2, 0, 0, 0, 0, 0, 0, 536, 36},
                      CustomCase{"MarkerOnTheBaseline", 4, 4, 2, 0, 2, 2, 0, 0, 100 + 2 * kPitch, -20},
                      CustomCase{"MarkerWithOffsets", 4, 4, 2, 0, 2, 0, -5, 3, 100 + 2 * kPitch - 5, 3}),
    CaseNameOf<&CustomCase::name>());

TEST_F(PlacementTest, AnObjectWhoseCharacterIsOversetIsNotShown) {
    Put(fStory, "a");
    const UIDRef frame = Frame(10, 10, 50, 15);
    const UIDRef story = StoryOf(frame);
    Put(story, "one two three four five six");
    ASSERT_EQ(kSuccess, HostText::InsertText(story, HostText::GetLength(story) - 1,
                                             WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.width = data.height = 5;
    const UIDRef item = HostAnchoredObjects::GetAnchoredItem(
        Ref(HostAnchoredObjects::CreateAnchoredFrame(story, HostText::GetLength(story) - 2, data)));
    ASSERT_TRUE(HostComposition::IsOverset(frame));
    const HostComposition::AnchoredPlacement p = HostComposition::GetAnchoredPlacement(item);
    EXPECT_TRUE(p.anchored);
    EXPECT_FALSE(p.shown);
    EXPECT_FALSE(HostComposition::GetAnchoredPlacement(frame).anchored);
}

TEST_F(PlacementTest, TheDumpShowsObjectsWhereCompositionPutsThem) {
    Put(fStory, "abcd");
    const UIDRef item = Anchor(2, 20, 10);
    const PMRect shown = Shown(item);
    const nlohmann::json text = nlohmann::json::parse(HostTextDump::DumpTextAsJSON(fDoc));
    bool found = false;
    for (const auto& story : text["stories"])
        for (const auto& owned : story["owned"])
            if (owned["kind"] == "anchoredObject") {
                found = true;
                EXPECT_EQ(fFrame.GetUID().Get(), owned["placed"]["frame"].get<uint32>());
                EXPECT_NEAR(shown.Left(), owned["placed"]["bounds"][0].get<double>(), 1e-3);
                EXPECT_NEAR(shown.Top(), owned["placed"]["bounds"][1].get<double>(), 1e-3);
                EXPECT_NEAR(shown.Bottom(), owned["placed"]["bounds"][3].get<double>(), 1e-3);
            }
    EXPECT_TRUE(found);
    // The page items' dump gives the frame's child the same bounds.
    const std::string path = fDir->File("placed.lhd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    std::string dump;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &dump));
    const nlohmann::json file = nlohmann::json::parse(dump);
    bool child = false;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object() && j.contains("children") && j["children"].is_array())
            for (const auto& c : j["children"]) {
                child = true;
                EXPECT_NEAR(shown.Left(), c["bounds"][0].get<double>(), 1e-3);
                EXPECT_NEAR(shown.Top(), c["bounds"][1].get<double>(), 1e-3);
            }
        if (j.is_structured())
            for (const auto& e : j) walk(e);
    };
    walk(file);
    EXPECT_TRUE(child) << dump.substr(0, 2000);
}

// ---------------------------------------------------------------- faces

class FallbackTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        UseFont("Liberation Serif", "Regular", 12, 0);
    }
};

// Armenian and box-drawing characters: DejaVu has them, Liberation Serif
// does not. They were set as the face's missing-glyph shape; now another
// installed face draws them, and no glyph is missing.
TEST_F(FallbackTest, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
    const UIDRef frame = Frame(10, 10, 400, 100);
    const UIDRef story = StoryOf(frame);
    Put(story, "Hay \u0540\u0561\u0575\u0565\u0580\u0565\u0576 \u2500\u2502");
    EXPECT_TRUE(HostComposition::GetMissingGlyphs(story).empty());
    const std::string dump = HostTextDump::DumpTextAsJSON(fDoc);
    EXPECT_EQ(std::string::npos, dump.find("missingGlyphs"));
    StoryComposition c;
    ASSERT_TRUE(HostComposition::Compose(story, &c));
    ASSERT_EQ(1u, c.lines.size());
    EXPECT_GT(c.lines[0].width, 0);
}

TEST_F(FallbackTest, ACharacterNoInstalledFaceHasIsAMissingGlyph) {
    const UIDRef story = StoryOf(Frame(10, 10, 400, 100));
    Put(story, "a\u0378b\u0378\u0540");  // U+0378 is unassigned: no face has it
    EXPECT_EQ(std::vector<UTF32TextChar>{0x0378}, HostComposition::GetMissingGlyphs(story));
    const nlohmann::json text = nlohmann::json::parse(HostTextDump::DumpTextAsJSON(fDoc));
    bool found = false;
    for (const auto& s : text["stories"])
        if (s.contains("missingGlyphs")) {
            found = true;
            EXPECT_EQ(nlohmann::json::array({"U+0378"}), s["missingGlyphs"]);
        }
    EXPECT_TRUE(found);
}

}  // namespace
