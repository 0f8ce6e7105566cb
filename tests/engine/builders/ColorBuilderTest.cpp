// TColorBuilder: Colors and Swatch elements into the document's swatches.
#include <cctype>
#include <vector>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "TColorBuilder.h"

namespace {

// Runs TColorBuilder over imported XML and checks the document's swatches afterwards. A test
// imports its fixture, notes the count or colour to compare with where it needs one, calls
// DoColors with the root element and looks the swatch up by name. The table covers names that are
// new to the document; the single tests cover swatches that already exist, where Colors and Swatch
// elements may stand, and input that must change nothing. BuilderTest gives each test a new
// document, so no swatch carries over from one to the next.
struct NewSwatchCase {
    const char* label;
    const char* swatches;  // the content of a Colors element
    const char* name;      // the swatch looked for
    int32 space;           // kPMCsNone: no swatch of that name
    // In the order red, green, blue or cyan, magenta, yellow, black, as fractions from 0 to 1;
    // empty when no swatch is expected.
    std::vector<PMReal> components;
};

const NewSwatchCase kNewSwatchCases[] = {
    {"rgb in lower case",
     "<Swatch Name='Red'><Mode>rgb</Mode><Red>255</Red><Green>0</Green><Blue>0</Blue></Swatch>",
     "Red",
     kPMCsRGB,
     {1, 0, 0}},
    {"rgb fractions",
     "<Swatch Name='Orange'><Mode>RGB</Mode><Red>255</Red><Green>51</Green><Blue>0</Blue></Swatch>",
     "Orange",
     kPMCsRGB,
     {1, 0.2, 0}},
    {"cmyk in mixed case",
     "<Swatch Name='Ink'><Mode>Cmyk</Mode><Cyan>100</Cyan><Magenta>0</Magenta><Yellow>0</Yellow><Key>0</Key></Swatch>",
     "Ink",
     kPMCsCMYK,
     {1, 0, 0, 0}},
    {"missing components are 0",
     "<Swatch Name='Half'><Mode>CMYK</Mode><Key>50</Key></Swatch>",
     "Half",
     kPMCsCMYK,
     {0, 0, 0, 0.5}},
    {"the later child of a name wins",
     "<Swatch Name='Twice'><Red>10</Red><Mode>RGB</Mode><Red>51</Red></Swatch>",
     "Twice",
     kPMCsRGB,
     {0.2, 0, 0}},
    {"other children are ignored",
     "<Swatch Name='Extra'><Note>x</Note><Mode>RGB</Mode><Blue>255</Blue></Swatch>",
     "Extra",
     kPMCsRGB,
     {0, 0, 1}},
    {"an unknown mode builds nothing",
     "<Swatch Name='Lab'><Mode>LAB</Mode><Red>1</Red></Swatch>",
     "Lab",
     kPMCsNone,
     {}},
    {"no mode builds nothing", "<Swatch Name='NoMode'><Red>1</Red></Swatch>", "NoMode", kPMCsNone, {}},
    {"a swatch nested in another element",
     "<Group><Swatch Name='Deep'><Mode>RGB</Mode><Green>255</Green></Swatch></Group>",
     "Deep",
     kPMCsRGB,
     {0, 1, 0}},
    {"a Swatch inside a Swatch is not one of its own",
     "<Swatch Name='Outer'><Mode>RGB</Mode><Swatch Name='Inner'><Mode>RGB</Mode></Swatch></Swatch>",
     "Inner",
     kPMCsNone,
     {}},
};

// SetUp runs again for each row, so a row cannot find a swatch that another row made.
class NewSwatchTest : public BuilderTest, public ::testing::WithParamInterface<NewSwatchCase> {};

TEST_P(NewSwatchTest, BuildsTheSwatch) {
    const NewSwatchCase& c = GetParam();
    // Colors stands below the root here, while other tests import it as the root itself; DoColors
    // has to find it in both places.
    const XMLReference root = Import(std::string("<Document><Colors>") + c.swatches + "</Colors></Document>");
    TColorBuilder builder;
    builder.DoColors(doc, root);
    const UID swatch = HostSwatches::FindSwatch(doc, PMString(c.name));
    // Ends here because there is no swatch whose space or components could be read.
    if (c.space == kPMCsNone) {
        EXPECT_EQ(kInvalidUID, swatch);
        return;
    }
    ASSERT_NE(kInvalidUID, swatch);
    EXPECT_EQ(c.space, HostSwatches::GetColorSpace(Ref(swatch)));
    const std::vector<PMReal> components = HostSwatches::GetComponents(Ref(swatch));
    // Must hold before the loop, which indexes both lists; it also tells the three components of
    // RGB from the four of CMYK.
    ASSERT_EQ(c.components.size(), components.size());
    for (size_t i = 0; i < components.size(); ++i) EXPECT_NEAR(c.components[i], components[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(Swatches, NewSwatchTest, ::testing::ValuesIn(kNewSwatchCases),
                         CaseNameOf<&NewSwatchCase::label>());

using ColorBuilderTest = BuilderTest;

TEST_F(ColorBuilderTest, ASwatchWithoutNameIsSkipped) {
    // Counting finds a swatch made under any name, which a search by name would miss. The rise by
    // exactly one means that the nameless element added nothing and that the one after it was
    // still built.
    const int32 before = HostSwatches::CountSwatches(doc);
    const XMLReference root = Import(
        "<Colors><Swatch><Mode>RGB</Mode><Red>255</Red></Swatch>"
        "<Swatch Name='Kept'><Mode>RGB</Mode></Swatch></Colors>");
    TColorBuilder().DoColors(doc, root);
    EXPECT_EQ(before + 1, HostSwatches::CountSwatches(doc));
    EXPECT_NE(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("Kept")));
}

// Colors lies three levels below the root here, so a search of the root's direct children would
// not be enough.
TEST_F(ColorBuilderTest, ColorsBelowAPageElementAreBuilt) {
    const XMLReference root = Import(
        "<Document><Pages><Page><Colors><Swatch Name='OnPage'><Mode>RGB</Mode></Swatch></Colors></Page></Pages>"
        "</Document>");
    TColorBuilder().DoColors(doc, root);
    EXPECT_NE(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("OnPage")));
}

// The counterpart of the test above: depth does not matter, but a Swatch counts only inside a
// Colors element.
TEST_F(ColorBuilderTest, SwatchElementsOutsideColorsAreNotBuilt) {
    const XMLReference root = Import("<Document><Swatch Name='Loose'><Mode>RGB</Mode></Swatch></Document>");
    TColorBuilder().DoColors(doc, root);
    EXPECT_EQ(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("Loose")));
}

TEST_F(ColorBuilderTest, AnExistingSwatchTakesTheNewColourAndKeepsItsName) {
    // A new document already has this swatch, so the builder meets an existing name without a
    // first run to create it.
    const UID cyan = HostSwatches::FindSwatch(doc, PMString("Cyan"));
    ASSERT_NE(kInvalidUID, cyan);
    const int32 before = HostSwatches::CountSwatches(doc);
    const XMLReference root = Import(
        "<Colors><Swatch Name='Cyan'><Mode>RGB</Mode><Red>0</Red><Green>255</Green><Blue>51</Blue></Swatch>"
        "</Colors>");
    TColorBuilder().DoColors(doc, root);
    EXPECT_EQ(before, HostSwatches::CountSwatches(doc));
    // The same UID and an unchanged count show that the swatch was altered in place. Deleting it
    // and making a new one could leave the count equal but would not keep the UID that other
    // objects refer to.
    EXPECT_EQ(cyan, HostSwatches::FindSwatch(doc, PMString("Cyan")));
    EXPECT_EQ(PMString("Cyan"), HostSwatches::GetName(Ref(cyan)));
    EXPECT_EQ(kPMCsRGB, HostSwatches::GetColorSpace(Ref(cyan)));
    const std::vector<PMReal> components = HostSwatches::GetComponents(Ref(cyan));
    // Guards the index 2 below, the blue component: 51 / 255 = 0.2.
    ASSERT_EQ(3u, components.size());
    EXPECT_NEAR(0.2, components[2], 1e-9);
}

TEST_F(ColorBuilderTest, ASecondSwatchOfTheSameNameAdjustsTheFirst) {
    const XMLReference root = Import(
        "<Colors><Swatch Name='Brand'><Mode>RGB</Mode><Red>255</Red></Swatch>"
        "<Swatch Name='Brand'><Mode>CMYK</Mode><Yellow>100</Yellow></Swatch></Colors>");
    // Two elements but one new swatch: the first makes Brand, and the second finds it by name and
    // replaces its mode and components together.
    const int32 before = HostSwatches::CountSwatches(doc);
    TColorBuilder().DoColors(doc, root);
    EXPECT_EQ(before + 1, HostSwatches::CountSwatches(doc));
    const UID brand = HostSwatches::FindSwatch(doc, PMString("Brand"));
    EXPECT_EQ(kPMCsCMYK, HostSwatches::GetColorSpace(Ref(brand)));
    // Yellow 100 / 100 gives 1 and the other inks 0, with nothing left of the earlier Red. These
    // values are exact in floating point, so the lists are compared without a tolerance.
    EXPECT_EQ((std::vector<PMReal>{0, 0, 1, 0}), HostSwatches::GetComponents(Ref(brand)));
}

// An existing swatch given a mode that is neither RGB nor CMYK keeps its
// colour (it is not handed an RGB space without components).
TEST_F(ColorBuilderTest, AnUnknownModeLeavesAnExistingSwatchUnchanged) {
    const UID magenta = HostSwatches::FindSwatch(doc, PMString("Magenta"));
    const std::vector<PMReal> before = HostSwatches::GetComponents(Ref(magenta));
    // An unknown mode, an empty one and none at all. The Red of 255 in the fixture would show as a
    // changed colour if one of them were taken for RGB.
    const char* const kModes[] = {"<Mode>Lab</Mode>", "<Mode></Mode>", ""};
    for (const char* mode : kModes) {
        // The document is kept through the loop, so the colour has to survive all three runs in
        // turn, not just one.
        const XMLReference root =
            Import(std::string("<Colors><Swatch Name='Magenta'>") + mode + "<Red>255</Red></Swatch></Colors>");
        TColorBuilder().DoColors(doc, root);
        EXPECT_EQ(kPMCsCMYK, HostSwatches::GetColorSpace(Ref(magenta))) << mode;
        EXPECT_EQ(before, HostSwatches::GetComponents(Ref(magenta))) << mode;
    }
}

// The swatches users cannot edit keep their colour when a Swatch names
// them; Paper can be edited.
TEST_F(ColorBuilderTest, TheFixedSwatchesKeepTheirColour) {
    struct Fixed {
        const char* name;
        bool editable;
    };
    const Fixed kSwatches[] = {{"None", false}, {"Registration", false}, {"Black", false}, {"Paper", true}};
    for (const Fixed& swatch : kSwatches) {
        SCOPED_TRACE(swatch.name);
        const UID uid = HostSwatches::FindSwatch(doc, PMString(swatch.name));
        ASSERT_NE(kInvalidUID, uid);
        // Read from the document and not written as constants, so the test does not depend on the
        // colours these swatches start with.
        const int32 space = HostSwatches::GetColorSpace(Ref(uid));
        const std::vector<PMReal> before = HostSwatches::GetComponents(Ref(uid));
        const XMLReference root = Import(std::string("<Colors><Swatch Name='") + swatch.name +
                                         "'><Mode>RGB</Mode><Red>255</Red><Green>51</Green></Swatch></Colors>");
        TColorBuilder().DoColors(doc, root);
        // Checked after the build, so it also shows that DoColors leaves the editable state as it
        // was.
        EXPECT_EQ(swatch.editable, HostSwatches::IsEditable(Ref(uid)) != 0);
        if (swatch.editable) {
            // For Paper the changed space is enough to show that the colour was taken; the checks
            // below are for the swatches that must not change.
            EXPECT_EQ(kPMCsRGB, HostSwatches::GetColorSpace(Ref(uid)));
            continue;
        }
        EXPECT_EQ(space, HostSwatches::GetColorSpace(Ref(uid)));
        EXPECT_EQ(before, HostSwatches::GetComponents(Ref(uid)));
    }
}

TEST_F(ColorBuilderTest, InvalidDocumentOrElementChangesNothing) {
    // A swatch that could be built, so that an unchanged count can only come from the invalid
    // argument of each call.
    const XMLReference root = Import("<Colors><Swatch Name='X'><Mode>RGB</Mode></Swatch></Colors>");
    const int32 before = HostSwatches::CountSwatches(doc);
    TColorBuilder().DoColors(UIDRef::gNull, root);
    // The document's XML still holds X at this point; an invalid element must not make the builder
    // fall back to the document's own root.
    TColorBuilder().DoColors(doc, kInvalidXMLReference);
    EXPECT_EQ(before, HostSwatches::CountSwatches(doc));
}

}  // namespace
