// TDocumentBuilder: document settings, the order of the passes, layer
// visibility and locks, and the watermark.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "ICommand.h"
#include "Styles.h"
#include "TBuilderXML.h"
#include "TDocumentBuilder.h"
#include "TKeptText.h"
#include "TextIDs.h"
#include "TextVariables.h"
#include "CommandJournal.h"

namespace {

// An inch is 72 points and 25.4 mm, so a 210 mm page width is expected as about 595.28 points.
constexpr PMReal kPointsPerMM = 72.0 / 25.4;

// Holds what the document tests share: BuildXML runs a builder over doc, and the readers fetch the
// state back from the host rather than from the builder, so the tests check what was really
// written to the document.
class DocumentBuilderTest : public BuilderTest {
protected:
    // Imports the XML and runs a new builder, but always against the same doc. Two calls in one
    // test therefore add up, and the second sees what the first wrote.
    void BuildXML(const std::string& xml, int16 useMM = 1, int16 exportSWF = 0) {
        const XMLReference root = Import(xml);
        TDocumentBuilder builder;
        builder.useMM = useMM;
        builder.useHighRes = 0;
        builder.projectFolder = PMString(cache.Path().c_str());
        builder.Build(doc, root, exportSWF);
    }
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
    // After a failed read the test is marked failed and goes on with the prefs as constructed.
    PageSetupPrefs CurrentSetup() {
        PageSetupPrefs prefs;
        EXPECT_TRUE(HostPreferences::GetPageSetup(doc, &prefs));
        return prefs;
    }
    WatermarkPrefs Watermark() {
        WatermarkPrefs prefs;
        EXPECT_TRUE(HostPreferences::GetWatermark(doc, &prefs));
        return prefs;
    }
    UIDRef Layer(const char* name) { return Ref(HostLayers::FindLayer(doc, PMString(name))); }
    // Counts over the whole journal, so a test must call CmdUtils::ClearJournal after its own
    // setup; otherwise the setup's commands are counted with those of the build.
    int32 CountCommands(ClassID cls) {
        int32 n = 0;
        for (const CommandRecord& record : CmdUtils::GetJournal()) n += record.commandClass == cls ? 1 : 0;
        return n;
    }
};

// One set of Document attributes and the page setup expected after the build. Width and height are
// in points even when the attributes are in millimetres, and useMM says how the builder is to read
// them.
struct PageSizeCase {
    const char* attributes;
    int16 useMM;
    PMReal width, height, bleed;  // points; negative: unchanged
    bool wide;
};

// With useMM 0, '400' stays 400 points; with 1, '210' becomes 595.28. Bleed is taken as
// millimetres either way, so '3' gives about 8.5 points in both rows. A missing or empty attribute
// leaves the value alone, 612 by 792 being the size before the build. A page is wide when its
// width exceeds its height, so the square one is not.
const PageSizeCase kPageSizeCases[] = {
    {"PageWidth='210' PageHeight='297'", 1, 210 * kPointsPerMM, 297 * kPointsPerMM, -1, false},
    {"PageWidth='297' PageHeight='210'", 1, 297 * kPointsPerMM, 210 * kPointsPerMM, -1, true},
    {"PageWidth='200' PageHeight='200'", 1, 200 * kPointsPerMM, 200 * kPointsPerMM, -1, false},
    {"PageWidth='400' PageHeight='300'", 0, 400, 300, -1, true},
    {"PageWidth='300'", 0, 300, 792, -1, false},
    {"Bleed='3'", 0, 612, 792, 3 * kPointsPerMM, false},
    {"Bleed='3'", 1, 612, 792, 3 * kPointsPerMM, false},
    {"PageWidth='' Bleed=''", 1, 612, 792, -1, false},
};

class PageSizeTest : public DocumentBuilderTest, public ::testing::WithParamInterface<PageSizeCase> {};

// Sets a known bleed, builds, and compares the whole page setup, including the fields the XML does
// not mention.
TEST_P(PageSizeTest, SetsPageSizeOrientationAndBleed) {
    const PageSizeCase& c = GetParam();
    PageSetupPrefs before = CurrentSetup();
    // 1.5 differs from both 0 and the 8.5 points of the Bleed rows, so a bleed left alone can be
    // told from one reset or overwritten.
    before.bleed[0] = before.bleed[1] = before.bleed[2] = before.bleed[3] = 1.5;
    ASSERT_EQ(kSuccess, HostPreferences::SetPageSetup(doc, before));
    BuildXML(std::string("<Document ") + c.attributes + "/>", c.useMM);
    const PageSetupPrefs after = CurrentSetup();
    EXPECT_NEAR(c.width, after.pageWidth, 1e-9);
    EXPECT_NEAR(c.height, after.pageHeight, 1e-9);
    EXPECT_EQ(c.wide, after.wide != 0);
    // A negative expected bleed stands for the 1.5 set above; all four sides take the same value.
    for (int32 i = 0; i < 4; ++i) EXPECT_NEAR(c.bleed < 0 ? 1.5 : c.bleed, after.bleed[i], 1e-9) << i;
    // No attribute here sets these three values, so they must come through the write of the page
    // setup as they were.
    EXPECT_EQ(before.value1, after.value1);
    EXPECT_EQ(before.value2, after.value2);
    EXPECT_EQ(before.value3, after.value3);
}

INSTANTIATE_TEST_SUITE_P(Settings, PageSizeTest, ::testing::ValuesIn(kPageSizeCases));

// The second build works on the document that already carries '{ABC-1}', so an empty attribute
// must overwrite the old label and not be skipped. HasLabel is checked as well because the label
// has to remain, with empty text.
TEST_F(DocumentBuilderTest, WritesTheQuorvaneIDLabelAlsoWhenEmpty) {
    BuildXML("<Document QuorvaneID='{ABC-1}'/>");
    EXPECT_EQ(PMString("{ABC-1}"), HostLabels::GetLabel(doc, PMString("QuorvaneID")));
    BuildXML("<Document QuorvaneID=''/>");
    EXPECT_TRUE(HostLabels::HasLabel(doc, PMString("QuorvaneID")));
    EXPECT_EQ(PMString(), HostLabels::GetLabel(doc, PMString("QuorvaneID")));
}

// What the section's continue flag should be after the build. kContinueUnchanged means the value
// the test gave it beforehand, whichever that was.
enum Continue { kContinueOn, kContinueOff, kContinueUnchanged };

// Expected result for the attributes of the first child of Pages. A startNumber of 0 can mean
// unchanged because a Number of 0 is itself not applied.
struct StartPageCase {
    const char* pageAttributes;
    int32 startNumber;  // expected; 0: unchanged
    Continue continueNumbering;
    bool pageAddedAndRemoved;
};

// Number has to be positive to count; with 0, a negative, an empty or a missing Number, ContNr is
// ignored too. Given a valid Number, the exact spelling 'False' turns continuing off, while
// 'false' and an empty value turn it on. Without ContNr the flag keeps its value.
const StartPageCase kStartPageCases[] = {
    {"Number='5' ContNr='True'", 5, kContinueOn, true},  {"Number='5' ContNr='False'", 5, kContinueOff, true},
    {"Number='5' ContNr='false'", 5, kContinueOn, true}, {"Number='5' ContNr=''", 5, kContinueOn, true},
    {"Number='7'", 7, kContinueUnchanged, true},         {"Number='0' ContNr='False'", 0, kContinueUnchanged, false},
    {"Number='-2'", 0, kContinueUnchanged, false},       {"Number=''", 0, kContinueUnchanged, false},
    {"ContNr='False'", 0, kContinueUnchanged, false},
};

class StartPageTest : public DocumentBuilderTest, public ::testing::WithParamInterface<StartPageCase> {};

// Runs every row from both states of the continue flag, so that a flag left alone is told from one
// that happens to be set to the same value.
TEST_P(StartPageTest, AppliesNumberAndContNrOfTheFirstPage) {
    const StartPageCase& c = GetParam();
    const UIDRef section = Ref(HostSections::GetNthSection(doc, 0));
    SectionInfo before;
    ASSERT_TRUE(HostSections::GetSection(section, &before));
    // 3 appears in no row and differs from the Number='9' of the second element, so finding 3
    // afterwards means that nothing was applied.
    before.startNumber = 3;
    for (bool16 continued : {kFalse, kTrue}) {
        before.continueNumbering = continued;
        // The document is not renewed between the two rounds. Writing the section again puts back
        // the start number 3 that the first round may have replaced.
        ASSERT_EQ(kSuccess, HostSections::SetSection(section, before));
        const int32 pages = HostPages::CountPages(doc);
        // Cleared after the section has been set and right before the build, so the counts below
        // cover the build alone.
        CmdUtils::ClearJournal();
        // Children the page builder does not build: only the numbering shows.
        BuildXML(std::string("<Document><Pages><First ") + c.pageAttributes +
                 "/><Second Number='9'/></Pages></Document>");
        SectionInfo info;
        ASSERT_TRUE(HostSections::GetSection(section, &info));
        EXPECT_EQ(c.startNumber != 0 ? c.startNumber : 3, info.startNumber) << c.pageAttributes;
        const bool expected =
            c.continueNumbering == kContinueUnchanged ? continued != 0 : c.continueNumbering == kContinueOn;
        EXPECT_EQ(expected, info.continueNumbering != 0) << c.pageAttributes;
        // The page count must be the same as before even in the rows where a page is added, since
        // that page is deleted again within the same build.
        EXPECT_EQ(pages, HostPages::CountPages(doc));
        // Applying a start number goes along with exactly one new page and one deleted page; when
        // the number is not applied, neither command may run.
        EXPECT_EQ(c.pageAddedAndRemoved ? 1 : 0, CountCommands(kNewPageCmdBoss)) << c.pageAttributes;
        EXPECT_EQ(c.pageAddedAndRemoved ? 1 : 0, CountCommands(kDeletePageCmdBoss)) << c.pageAttributes;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, StartPageTest, ::testing::ValuesIn(kStartPageCases));

// The Pages inside Group is no direct child of Document, and the first direct Pages is empty. The
// search ends there, so neither the 3 nor the 4 reaches the section.
TEST_F(DocumentBuilderTest, OnlyTheFirstDirectPagesChildCounts) {
    SectionInfo before, after;
    ASSERT_TRUE(HostSections::GetSection(Ref(HostSections::GetNthSection(doc, 0)), &before));
    BuildXML(
        "<Document><Group><Pages><Page Number='3'/></Pages></Group><Pages/><Pages><Page Number='4'/></Pages>"
        "</Document>");
    ASSERT_TRUE(HostSections::GetSection(Ref(HostSections::GetNthSection(doc, 0)), &after));
    EXPECT_EQ(before.startNumber, after.startNumber);
}

// The document's shuffle setting before the build, and the value expected after it, for one
// spelling of the attribute.
struct ShuffleCase {
    const char* attribute;
    bool before, after;
};

// 'True' is matched in any case, and any other text, the empty one included, turns shuffle off. In
// these rows the setting starts at the opposite value, so the build has to change it. Without the
// attribute the setting stays, which takes two rows to show, one from each value.
const ShuffleCase kShuffleCases[] = {
    {"Shuffle='TRUE'", false, true},
    {"Shuffle='true'", false, true},
    {"Shuffle='False'", true, false},
    {"Shuffle='yes'", true, false},
    {"Shuffle=''", true, false},
    {"", false, false},
    {"", true, true},
};

class ShuffleTest : public DocumentBuilderTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleTest, SetsShuffleOnlyWhenPresent) {
    HostPreferences::SetAllowPageShuffle(doc, GetParam().before);
    BuildXML(std::string("<Document ") + GetParam().attribute + "/>");
    EXPECT_EQ(GetParam().after, HostPreferences::GetAllowPageShuffle(doc) != 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, ShuffleTest, ::testing::ValuesIn(kShuffleCases));

// The first build lacks SubScriptSize, so even the three values that are given must not be
// written. The second has all four and places Preferences one level deeper, inside Settings, where
// it is found just as well. The 55.5 shows that a fraction is kept.
TEST_F(DocumentBuilderTest, SuperAndSubscriptNeedAllFourAttributes) {
    TextPrefs before;
    ASSERT_TRUE(HostPreferences::GetTextPrefs(doc, &before));
    BuildXML("<Document><Preferences SuperScriptPos='30' SuperScriptSize='60' SubScriptPos='20'/></Document>");
    TextPrefs after;
    ASSERT_TRUE(HostPreferences::GetTextPrefs(doc, &after));
    EXPECT_EQ(before.superscriptPosition, after.superscriptPosition);
    EXPECT_EQ(before.subscriptPosition, after.subscriptPosition);

    BuildXML(
        "<Document><Settings><Preferences SuperScriptPos='30' SuperScriptSize='60' SubScriptPos='20' "
        "SubScriptSize='55.5'/></Settings></Document>");
    ASSERT_TRUE(HostPreferences::GetTextPrefs(doc, &after));
    EXPECT_EQ(30, after.superscriptPosition);
    EXPECT_EQ(60, after.superscriptSize);
    EXPECT_EQ(20, after.subscriptPosition);
    EXPECT_EQ(55.5, after.subscriptSize);
}

// Notes exists beforehand, hidden and locked. The build must leave it like that, and the unchanged
// UID shows that the layer was not replaced by a new one. Default does not come from the XML, yet
// it ends up visible and unlocked.
TEST_F(DocumentBuilderTest, CreatesDefaultAndNotesLayersAndKeepsExistingOnes) {
    const UID notes = HostLayers::CreateLayer(doc, PMString("Notes"), kFalse, kTrue);
    BuildXML("<Document/>");
    EXPECT_TRUE(HostLayers::IsVisible(Layer("Default")));
    EXPECT_FALSE(HostLayers::IsLocked(Layer("Default")));
    EXPECT_EQ(notes, HostLayers::FindLayer(doc, PMString("Notes")));
    EXPECT_FALSE(HostLayers::IsVisible(Ref(notes)));
    EXPECT_TRUE(HostLayers::IsLocked(Ref(notes)));
}

// The style names the swatch Brand, so the swatch must exist by the time the style is built. The
// XML puts Styles before Colors on purpose: a build in document order would reach the style first.
TEST_F(DocumentBuilderTest, PassesRunInOrderSwatchesStylesLayers) {
    BuildXML(
        "<Document>"
        "<Styles><ParagraphStyles><Style Stylename='Body'><FontColor>Brand</FontColor></Style></ParagraphStyles>"
        "</Styles>"
        "<Colors><Swatch Name='Brand'><Mode>RGB</Mode><Red>255</Red></Swatch></Colors>"
        "<Layers><Layer><Name>Text</Name><Z-Index>1</Z-Index><Visible>True</Visible></Layer></Layers>"
        "</Document>");
    // The swatch pass runs before the style pass although Styles comes first.
    const UID brand = HostSwatches::FindSwatch(doc, PMString("Brand"));
    ASSERT_NE(kInvalidUID, brand);
    // The colour space shows that Brand is the swatch described under Colors, with its RGB mode.
    EXPECT_EQ(kPMCsRGB, HostSwatches::GetColorSpace(Ref(brand)));
    const UID body = HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("Body"));
    ASSERT_NE(kInvalidUID, body);
    const AttributeBossList attributes = HostTextStyles::GetAttributes(Ref(body));
    const AttrValue* color = attributes.FindValue(ClassID(0x1B01));
    // Has to be an ASSERT, as the pointer is dereferenced next.
    ASSERT_NE(nullptr, color);
    // Compared by UID, so the style must point at the very swatch the earlier pass created.
    EXPECT_EQ(brand, color->GetUID());
    // The layers pass, then Default and Notes in front of it.
    EXPECT_TRUE(HostLayers::IsVisible(Layer("Text")));
    // A lower index is further in front, which makes the expected order Notes, Default, Text.
    EXPECT_LT(HostLayers::GetLayerIndex(Layer("Notes")), HostLayers::GetLayerIndex(Layer("Default")));
    EXPECT_LT(HostLayers::GetLayerIndex(Layer("Default")), HostLayers::GetLayerIndex(Layer("Text")));
}

// The child elements of one Layer, and the visibility and lock the layer named L should end with.
struct LayerStateCase {
    const char* children;
    bool visible, locked;
};

// The last step's defaults: hidden and unlocked unless "True" is written.
const LayerStateCase kLayerStateCases[] = {
    {"<Name>L</Name>", false, false},
    {"<Name>L</Name><Visible>TRUE</Visible>", true, false},
    {"<Name>L</Name><Visible>yes</Visible><Locked>true</Locked>", false, true},
    {"<Name>L</Name><Visible>True</Visible><Visible>False</Visible>", false, false},
    {"<Name>X</Name><Name>L</Name><Visible>True</Visible>", true, false},
};

class FinalLayerStateTest : public DocumentBuilderTest, public ::testing::WithParamInterface<LayerStateCase> {};

// The layer starts visible and unlocked, so the row with a Name alone shows that a missing Visible
// hides it. When a child is repeated the last one counts: Visible True then False hides the layer,
// and Name X then L addresses L. 'TRUE' and 'true' are accepted, 'yes' is not.
TEST_P(FinalLayerStateTest, AppliesVisibilityAndLockLast) {
    const UID layer = HostLayers::CreateLayer(doc, PMString("L"), kTrue, kFalse);
    BuildXML(std::string("<Document><Settings><Layer>") + GetParam().children + "</Layer></Settings></Document>");
    EXPECT_EQ(GetParam().visible, HostLayers::IsVisible(Ref(layer)) != 0) << GetParam().children;
    EXPECT_EQ(GetParam().locked, HostLayers::IsLocked(Ref(layer)) != 0) << GetParam().children;
}

INSTANTIATE_TEST_SUITE_P(Layers, FinalLayerStateTest, ::testing::ValuesIn(kLayerStateCases));

// The layers pass creates New from its Name and Z-Index, and the step that sets visibility then
// finds no Visible element and hides it.
TEST_F(DocumentBuilderTest, ALayerBuiltWithoutVisibleEndsHidden) {
    BuildXML("<Document><Layers><Layer><Name>New</Name><Z-Index>0</Z-Index></Layer></Layers></Document>");
    EXPECT_FALSE(HostLayers::IsVisible(Layer("New")));
}

// The host product and the SWF flag for one build, the Visible text given in the XML, and the
// visibility expected from the three together.
struct InteractiveLayerCase {
    uint32 productFS;
    int16 exportSWF;
    const char* visible;
    bool expected;
};

// On the server product the flag decides: with exportSWF 1 the layer shows in spite of 'False',
// and with 0 it is hidden in spite of 'True'. On the InDesign product the Visible text decides and
// the flag has no effect.
const InteractiveLayerCase kInteractiveLayerCases[] = {
    {kServerProductFS, 1, "False", true},
    {kServerProductFS, 0, "True", false},
    {kInDesignProductFS, 1, "False", false},
    {kInDesignProductFS, 0, "True", true},
};

class InteractiveLayerTest : public DocumentBuilderTest, public ::testing::WithParamInterface<InteractiveLayerCase> {};

TEST_P(InteractiveLayerTest, IALayersFollowSWFExportOnServerHosts) {
    const InteractiveLayerCase& c = GetParam();
    // The product is chosen before the layer is created, so that both the layer and the build
    // belong to the host under test.
    StartHost(c.productFS);
    const UID layer = HostLayers::CreateLayer(doc, PMString("Web IA: buttons"), kTrue, kFalse);
    BuildXML(std::string("<Document><Layer><Name>Web IA: buttons</Name><Visible>") + c.visible +
                 "</Visible></Layer></Document>",
             1, c.exportSWF);
    EXPECT_EQ(c.expected, HostLayers::IsVisible(Ref(layer)) != 0);
}

INSTANTIATE_TEST_SUITE_P(Layers, InteractiveLayerTest, ::testing::ValuesIn(kInteractiveLayerCases));

// A Document without watermark attributes still gets a full set of watermark preferences written,
// although the mark is not shown.
TEST_F(DocumentBuilderTest, WatermarkDefaults) {
    BuildXML("<Document/>");
    const WatermarkPrefs prefs = Watermark();
    EXPECT_FALSE(prefs.shown);
    // The expected text goes through the same translation by key, so the test does not depend on
    // the wording behind the key.
    PMString defaultText("0x149700kDefaultWatermarkText");
    defaultText.Translate();
    EXPECT_EQ(defaultText, prefs.text);
    EXPECT_EQ(PMString("Arial"), prefs.fontFamily);
    EXPECT_EQ(58, prefs.pointSize);
    EXPECT_EQ(100, prefs.opacity);
    EXPECT_EQ(-15, prefs.rotation);
    EXPECT_EQ(1, prefs.flag2);
    EXPECT_EQ(0, prefs.flag3);
    EXPECT_EQ(kPMCsRGB, HostSwatches::GetColorSpace(Ref(prefs.color)));
    const std::vector<PMReal> grey = HostSwatches::GetComponents(Ref(prefs.color));
    // Checked before the first component is read, since an empty vector could not be indexed.
    ASSERT_EQ(3u, grey.size());
    // Components run from 0 to 1, so 0x55, which is 85, becomes 85 / 255, about 0.333.
    EXPECT_NEAR(0x55 / 255.0, grey[0], 1e-9);
}

// Watermark attributes with the visibility, text and size they should give; an attribute that
// cannot be used falls back to its default.
struct WatermarkCase {
    const char* attributes;
    bool shown;
    const char* text;  // nullptr: the default text
    int32 size;
};

// 'True' is matched in any case, and 'yes' leaves the mark hidden. An empty MarkText gives the
// default text. A font size of 0, -4 or nothing gives 58, so a size has to be positive to be used.
const WatermarkCase kWatermarkCases[] = {
    {"WaterMark='TRUE' MarkText='Draft' MarkFontSize='20'", true, "Draft", 20},
    {"WaterMark='yes' MarkText=''", false, nullptr, 58},
    {"WaterMark='true' MarkFontSize='0'", true, nullptr, 58},
    {"WaterMark='True' MarkFontSize='-4'", true, nullptr, 58},
    {"WaterMark='True' MarkFontSize=''", true, nullptr, 58},
};

class WatermarkTest : public DocumentBuilderTest, public ::testing::WithParamInterface<WatermarkCase> {};

TEST_P(WatermarkTest, WritesTheWatermark) {
    const WatermarkCase& c = GetParam();
    BuildXML(std::string("<Document ") + c.attributes + "/>");
    const WatermarkPrefs prefs = Watermark();
    EXPECT_EQ(c.shown, prefs.shown != 0);
    PMString text(c.text ? c.text : "0x149700kDefaultWatermarkText");
    // Only the default is a key to translate; a text from the attribute, such as 'Draft', is
    // expected exactly as written.
    if (!c.text) text.Translate();
    EXPECT_EQ(text, prefs.text);
    EXPECT_EQ(c.size, prefs.pointSize);
}

INSTANTIATE_TEST_SUITE_P(Watermark, WatermarkTest, ::testing::ValuesIn(kWatermarkCases));

// The XML defines no swatch of its own, so the name has to be resolved against the swatches the
// document already has.
TEST_F(DocumentBuilderTest, WatermarkColourNamesASwatch) {
    BuildXML("<Document WaterMark='True' MarkFontColor='Cyan'/>");
    EXPECT_EQ(HostSwatches::FindSwatch(doc, PMString("Cyan")), Watermark().color);
}

// The inner Document is built in full: page width, watermark and layer state. Then the watermark
// is written once more from Root, which has no such attributes, so the defaults replace 'Inner'
// and the mark ends hidden. That is why two watermark commands are expected but one page setup
// command.
TEST_F(DocumentBuilderTest, ARootAroundDocumentWritesTheWatermarkAgainFromItsOwnAttributes) {
    const UID layer = HostLayers::CreateLayer(doc, PMString("L"), kTrue, kTrue);
    CmdUtils::ClearJournal();
    BuildXML(
        "<Root><Document PageWidth='100' WaterMark='True' MarkText='Inner'>"
        "<Layer><Name>L</Name><Visible>True</Visible><Locked>False</Locked></Layer></Document></Root>",
        0);
    EXPECT_NEAR(100, CurrentSetup().pageWidth, 1e-9);
    EXPECT_EQ(1, CountCommands(kPageSetupPrefsCmdBoss));
    EXPECT_EQ(2, CountCommands(kWatermarkPrefsCmdBoss));
    const WatermarkPrefs prefs = Watermark();
    EXPECT_FALSE(prefs.shown);
    EXPECT_NE(PMString("Inner"), prefs.text);
    // The layer began visible and locked. Being unlocked now shows that the Layer element inside
    // the inner Document was applied and that the outer element did not undo it.
    EXPECT_TRUE(HostLayers::IsVisible(Ref(layer)));
    EXPECT_FALSE(HostLayers::IsLocked(Ref(layer)));
}

// In the first Var the last Find is Title and the last Replace is 'New title', so Title changes
// and Other, named by the earlier Find, does not. The second Var has no Replace and must leave
// 'keep' in place rather than empty it. A name that matches no variable creates none.
TEST_F(DocumentBuilderTest, VariablesTakeTheLastFindAndReplace) {
    ASSERT_NE(kInvalidUID, HostTextVariables::CreateVariable(doc, PMString("Title"), PMString("old")));
    ASSERT_NE(kInvalidUID, HostTextVariables::CreateVariable(doc, PMString("Other"), PMString("keep")));
    BuildXML(
        "<Document><Group><Variables>"
        "<Var><Find>Other</Find><Find>Title</Find><Replace>First</Replace><Replace>New title</Replace></Var>"
        "<Var><Find>Other</Find></Var>"
        "<Var><Find>Missing</Find><Replace>x</Replace></Var>"
        "</Variables></Group></Document>");
    EXPECT_EQ(PMString("New title"),
              HostTextVariables::GetText(Ref(HostTextVariables::FindVariable(doc, PMString("Title")))));
    EXPECT_EQ(PMString("keep"),
              HostTextVariables::GetText(Ref(HostTextVariables::FindVariable(doc, PMString("Other")))));
    EXPECT_EQ(kInvalidUID, HostTextVariables::FindVariable(doc, PMString("Missing")));
}

// The XML is imported before the journal is cleared, so an empty journal afterwards means that
// Build itself ran no command when given a null document.
TEST_F(DocumentBuilderTest, NoDocumentBuildsNothing) {
    const XMLReference root = Import(
        "<Document PageWidth='100' QuorvaneID='x'><Colors><Swatch Name='S'>"
        "<Mode>RGB</Mode></Swatch></Colors></Document>");
    CmdUtils::ClearJournal();
    TDocumentBuilder builder;
    builder.Build(UIDRef::gNull, root, 0);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
    EXPECT_EQ(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("S")));
}

// The walk each builder makes for its part of a document: every element
// with the tag, depth first and children in order, nothing below one found.
struct TaggedWalkCase {
    // Becomes the name of the test case through CaseNameOf where the suite is instantiated, so it
    // has to be unique and made of letters, digits or underscores.
    const char* name;
    const char* xml;
    const char* ids;  // the id attributes of the elements found, in order
};

// In the first row element 2 lies inside element 1 and is passed over, while 4 and 5 are found at
// different depths under B. In NoneFound the T is text inside C, not an element, so it does not
// count.
const TaggedWalkCase kTaggedWalks[] = {
    {"NestedTagsStopTheWalk",
     "<R><A><T id=\"1\"><T id=\"2\"/></T></A><T id=\"3\"/><B><C><T id=\"4\"/></C><T id=\"5\"/></B></R>", "1,3,4,5"},
    {"TheStartItself", "<T id=\"1\"><T id=\"2\"/></T>", "1"},
    {"NoneFound", "<R><A/><B><C>T</C></B></R>", ""},
    {"TagsAreCaseSensitive", "<R><t id=\"1\"/><TT id=\"2\"/><T id=\"3\"/></R>", "3"},
    {"DeepAndWide", "<R><A><B><C><T id=\"1\"/></C></B></A><A/><A><T id=\"2\"/><T id=\"3\"/></A></R>", "1,2,3"},
};

// Runs the same trees through ForEachTagged and through TTaggedElements, so the two ways of
// walking are held to the same answers.
class TaggedWalkTest : public BuilderTest, public ::testing::WithParamInterface<TaggedWalkCase> {};

TEST_P(TaggedWalkTest, FindsEachOutermostTaggedElementInOrder) {
    const XMLReference root = Import(GetParam().xml);
    std::string ids;
    TBuilderXML::ForEachTagged(root, "T", [&](const XMLReference& found) {
        if (!ids.empty()) ids += ",";
        ids += PMString(TBuilderXML::GetAttribute(found, "id")).GetUTF8String();
    });
    EXPECT_EQ(ids, GetParam().ids);
}

// The "id" attributes of the elements the walk finds, in the order found.
namespace {
// Takes a function that is handed a visitor and runs some walk with it. This lets walks with
// different parameters, from the top or from one child, be compared by the same list of ids.
template <class Walk>
std::string ListFoundIDs(const Walk& walk) {
    std::string ids;
    walk([&](const XMLReference& found) {
        if (!ids.empty()) ids += ",";
        ids += PMString(TBuilderXML::GetAttribute(found, "id")).GetUTF8String();
    });
    return ids;
}
}  // namespace

// The walks of one for each tag, from the top and from each of its
// children, find what the structure's walks find.
TEST_P(TaggedWalkTest, TaggedElementsFindTheSameInOrder) {
    const XMLReference root = Import(GetParam().xml);
    // B is left out of the list on purpose but asked for below, so the loop also covers a tag the
    // object was not told about.
    const TBuilderXML::TTaggedElements tagged(root, {"A", "T", "C"});
    EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTagged("T", found); }), GetParam().ids);
    // An ASSERT, because the loop below uses the same index for the children of both.
    ASSERT_EQ(tagged.GetChildCount(), TBuilderXML::GetChildCount(root));
    for (const char* tag : {"A", "T", "C", "B"}) {
        EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTagged(tag, found); }),
                  ListFoundIDs([&](const auto& found) { TBuilderXML::ForEachTagged(root, tag, found); }))
            << tag;
        for (int32 i = 0; i < tagged.GetChildCount(); ++i) {
            EXPECT_EQ(tagged.GetChild(i), TBuilderXML::GetChild(root, i));
            // The walk for child i must match a structure walk that starts at that child, so a
            // child that carries the tag itself is found and ends its own walk.
            EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTaggedIn(i, tag, found); }),
                      ListFoundIDs([&](const auto& found) { TBuilderXML::ForEachTagged(TBuilderXML::GetChild(root, i), tag, found); }))
                << tag << " in child " << i;
        }
    }
}

// Given more than 32 tags, those past the 32nd ("C" and "T" here) are
// found by the structure's own walks: the same elements.
TEST_P(TaggedWalkTest, TaggedElementsOfManyTagsFindTheSame) {
    const XMLReference root = Import(GetParam().xml);
    // The fillers f1 to f31 take the first 31 places, so A is the 32nd and C and T are the 33rd
    // and 34th. Both sides of the limit are tested that way; adding or removing a filler would
    // move A across it or bring C inside.
    const TBuilderXML::TTaggedElements tagged(
        root, {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10", "f11", "f12",
               "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24",
               "f25", "f26", "f27", "f28", "f29", "f30", "f31", "A",   "C",   "T"});
    EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTagged("T", found); }), GetParam().ids);
    for (const char* tag : {"A", "T", "C"}) {
        EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTagged(tag, found); }),
                  ListFoundIDs([&](const auto& found) { TBuilderXML::ForEachTagged(root, tag, found); }))
            << tag;
        for (int32 i = 0; i < tagged.GetChildCount(); ++i)
            EXPECT_EQ(ListFoundIDs([&](const auto& found) { tagged.ForEachTaggedIn(i, tag, found); }),
                      ListFoundIDs([&](const auto& found) { TBuilderXML::ForEachTagged(TBuilderXML::GetChild(root, i), tag, found); }))
                << tag << " in child " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, TaggedWalkTest, ::testing::ValuesIn(kTaggedWalks), CaseNameOf<&TaggedWalkCase::name>());

// An invalid reference gives an object with no children. 'T' is a listed tag and 'U' is not, so
// both ways of looking are tried, and asking for child 0 when there are none must call nothing.
// The counter is never reset, so the last check covers all the walks.
TEST_F(DocumentBuilderTest, ATaggedWalkOfNoElementFindsNothing) {
    int found = 0;
    TBuilderXML::ForEachTagged(kInvalidXMLReference, "T", [&](const XMLReference&) { ++found; });
    EXPECT_EQ(found, 0);
    const TBuilderXML::TTaggedElements tagged(kInvalidXMLReference, {"T"});
    EXPECT_EQ(tagged.GetChildCount(), 0);
    tagged.ForEachTagged("T", [&](const XMLReference&) { ++found; });
    tagged.ForEachTagged("U", [&](const XMLReference&) { ++found; });
    tagged.ForEachTaggedIn(0, "T", [&](const XMLReference&) { ++found; });
    EXPECT_EQ(found, 0);
}

// GetKeptText is given an address whose bytes change between calls. It may hand back the same
// object while the text is the same, but must not answer with an old text once the bytes differ.
TEST_F(DocumentBuilderTest, AKeptTextFollowsTheBytesAtItsAddress) {
    char buffer[16] = "Alpha";
    const WideString* first = &GetKeptText<WideString>(buffer);
    EXPECT_EQ(*first, WideString("Alpha"));
    // With the bytes unchanged, the very same object is expected, not merely an equal one.
    EXPECT_EQ(&GetKeptText<WideString>(buffer), first);
    // The steps cover a changed text, the same text written again, a return to an earlier text,
    // the empty text, and a new text after the empty one.
    const char* const kSteps[] = {"Beta", "Beta", "Alpha", "", "Gamma"};
    for (const char* step : kSteps) {
        std::strcpy(buffer, step);
        EXPECT_EQ(GetKeptText<WideString>(buffer), WideString(step)) << step;
        // Asks for the second type at the same address, so a change of the bytes has to reach the
        // PMString as well as the WideString.
        EXPECT_EQ(GetKeptText<PMString>(buffer), PMString(step)) << step;
    }
}

TEST_F(DocumentBuilderTest, ManyConstantsKeepTheirOwnTexts) {
    std::vector<std::string> names;
    // All names are added before any address is taken, because a growing vector moves its strings
    // and short texts are commonly stored inside the string object itself.
    for (int i = 0; i < 300; ++i) names.push_back("Name" + std::to_string(i));
    std::vector<const WideString*> kept;
    for (const std::string& name : names) kept.push_back(&GetKeptText<WideString>(name.c_str()));
    // Each round asks for all 300 texts in turn, so an object must keep its address and its text
    // however many others are asked for in between.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < names.size(); ++i) {
            const WideString& text = GetKeptText<WideString>(names[i].c_str());
            EXPECT_EQ(&text, kept[i]) << names[i];
            EXPECT_EQ(text, WideString(names[i].c_str())) << names[i];
        }
}

// Reads going from element to element, each answered from its own element.
TEST_F(DocumentBuilderTest, ReadsOfElementsInTurnAnswerEachFromItsOwn) {
    const XMLReference root = Import("<R v=\"r\"><A v=\"a\"><B v=\"b\"/></A><C v=\"c\" w=\"\"/></R>");
    const XMLReference a = TBuilderXML::GetChild(root, 0);
    // The element numbers in the reads below are positions in this array: 0 is R, 1 is A, 2 is B
    // and 3 is C.
    const XMLReference elements[] = {root, a, TBuilderXML::GetChild(a, 0), TBuilderXML::GetChild(root, 1)};
    struct Read {
        int element;
        const char* tag;
        const char* value;  // of v
        // True for C alone, whose w is present but empty, so HasAttribute has to tell an empty
        // attribute from a missing one.
        bool hasW;
        int32 children;
    };
    const Read kReads[] = {{0, "R", "r", false, 2}, {0, "R", "r", false, 2}, {1, "A", "a", false, 1},
                           {3, "C", "c", true, 0},  {2, "B", "b", false, 0}, {1, "A", "a", false, 1},
                           {3, "C", "c", true, 0},  {0, "R", "r", false, 2}};
    for (const Read& read : kReads) {
        const XMLReference& element = elements[read.element];
        EXPECT_EQ(TBuilderXML::GetTag(element), WideString(read.tag));
        EXPECT_EQ(TBuilderXML::GetAttribute(element, "v"), WideString(read.value)) << read.tag;
        EXPECT_EQ(TBuilderXML::HasAttribute(element, "w"), read.hasW) << read.tag;
        EXPECT_EQ(TBuilderXML::GetChildCount(element), read.children) << read.tag;
    }
    EXPECT_EQ(TBuilderXML::GetChild(root, 1), elements[3]);
    // R has two children, so index 2 is just past the last and gives the invalid reference.
    EXPECT_EQ(TBuilderXML::GetChild(root, 2), kInvalidXMLReference);
}

// The element is read once while it is still there, so that an answer remembered from that read
// would be noticed after the removal.
TEST_F(DocumentBuilderTest, ReadsOfAnElementThatHasGoneAnswerEmpty) {
    const XMLReference root = Import("<R><A v=\"a\"><B/></A><C v=\"c\"/></R>");
    const XMLReference a = TBuilderXML::GetChild(root, 0);
    const XMLReference c = TBuilderXML::GetChild(root, 1);
    EXPECT_EQ(TBuilderXML::GetAttribute(a, "v"), WideString("a"));
    EXPECT_EQ(TBuilderXML::GetChildCount(a), 1);
    {
        // The block releases the interface on the parent before the reads that follow.
        InterfacePtr<IIDXMLElement> xml(root.Instantiate());
        ASSERT_TRUE(xml);
        ASSERT_TRUE(xml->RemoveChild(a));
    }
    EXPECT_EQ(TBuilderXML::GetAttribute(a, "v"), WideString());
    EXPECT_FALSE(TBuilderXML::HasAttribute(a, "v"));
    EXPECT_EQ(TBuilderXML::GetChildCount(a), 0);
    EXPECT_EQ(TBuilderXML::GetChild(a, 0), kInvalidXMLReference);
    EXPECT_EQ(TBuilderXML::GetTag(a), WideString());
    // Reading the sibling that is still there and then the removed element again checks that
    // neither answer carries over to the other.
    EXPECT_EQ(TBuilderXML::GetAttribute(c, "v"), WideString("c"));
    EXPECT_EQ(TBuilderXML::GetAttribute(a, "v"), WideString());
    EXPECT_EQ(TBuilderXML::GetAttribute(kInvalidXMLReference, "v"), WideString());
}

// The ids of the tagged elements found from each child of the top: a walk
// from a child stays within that child.
std::string TaggedByChild(const TBuilderXML::TTaggedElements& tagged, const char* tag) {
    std::string out;
    for (int32 i = 0; i < tagged.GetChildCount(); ++i) {
        out += TBuilderXML::GetTag(tagged.GetChild(i)).GetUTF8String() + ":";
        tagged.ForEachTaggedIn(i, tag, [&](const XMLReference& found) {
            out += PMString(TBuilderXML::GetAttribute(found, "id")).GetUTF8String() + ",";
        });
        out += " ";
    }
    return out;
}

// B yields 2 and 3 but not 9, which lies inside element 2. The third child is a T itself and is
// found in its own walk. The C inside B has no id, hence the bare comma.
TEST_F(DocumentBuilderTest, TaggedElementsWalkEachChildOnItsOwn) {
    const XMLReference root =
        Import("<R><A><T id=\"1\"/></A><B>x<T id=\"2\"><T id=\"9\"/></T><C><T id=\"3\"/></C></B><T id=\"4\"/><D/></R>");
    const TBuilderXML::TTaggedElements tagged(root, {"T", "C"});
    EXPECT_EQ(tagged.GetChildCount(), 4);
    EXPECT_EQ(TaggedByChild(tagged, "T"), "A:1, B:2,3, T:4, D: ");
    EXPECT_EQ(TaggedByChild(tagged, "C"), "A: B:, T: D: ");
    // a tag not looked for in the walk is looked for in the structure
    EXPECT_EQ(TaggedByChild(tagged, "D"), "A: B: T: D:, ");
}

// A top with a tag is the one element a walk from it finds; the walks from
// its children find their own.
TEST_F(DocumentBuilderTest, TaggedElementsOfATaggedTop) {
    const XMLReference root = Import("<T id=\"0\"><T id=\"1\"><T id=\"2\"/></T><A><T id=\"3\"/></A></T>");
    const TBuilderXML::TTaggedElements tagged(root, {"T"});
    std::string ids;
    tagged.ForEachTagged("T", [&](const XMLReference& found) {
        ids += PMString(TBuilderXML::GetAttribute(found, "id")).GetUTF8String();
    });
    EXPECT_EQ(ids, "0");
    EXPECT_EQ(TaggedByChild(tagged, "T"), "T:1, A:3, ");
}

TEST_F(DocumentBuilderTest, TaggedElementsAliveTogetherKeepTheirOwnElements) {
    const XMLReference first = Import("<R><T id=\"1\"/><T id=\"2\"/></R>");
    const auto ids = [](const TBuilderXML::TTaggedElements& tagged) {
        std::string out;
        tagged.ForEachTagged("T", [&](const XMLReference& found) {
            out += PMString(TBuilderXML::GetAttribute(found, "id")).GetUTF8String();
        });
        return out;
    };
    const TBuilderXML::TTaggedElements outer(first, {"T"});
    // Built over the second child of the same tree while outer is still in use, so the two overlap
    // in element 2.
    const TBuilderXML::TTaggedElements inner(TBuilderXML::GetChild(first, 1), {"T"});
    // The inner object is read first; outer must then still report both of its elements, although
    // it was created earlier.
    EXPECT_EQ(ids(inner), "2");
    EXPECT_EQ(ids(outer), "12");
}

}  // namespace
