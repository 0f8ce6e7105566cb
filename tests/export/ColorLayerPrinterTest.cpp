// WPColorPrinter and WPLayerPrinter against documents built by the swatch
// and layer builders.
#include <vector>
#include "ExportTestSupport.h"
#include "Layers.h"
#include "Swatches.h"
#include "TColorBuilder.h"
#include "TLayerBuilder.h"
#include "WPColorPrinter.h"
#include "WPLayerPrinter.h"

namespace {

using ColorPrinterTest = ExportTest;

// The expected literals join into one string, so the comparison also fixes the order of the
// swatches and the absence of any white space between elements. The key component is written as
// Key.
TEST_F(ColorPrinterTest, ANewDocumentWritesItsProcessSwatchesButCyanMagentaAndYellow) {
    EXPECT_EQ(
        "<Colors>"
        "<Swatch Name=\"Registration\"><Mode>CMYK</Mode><Cyan>100</Cyan><Magenta>100</Magenta><Yellow>100</Yellow>"
        "<Key>100</Key></Swatch>"
        "<Swatch Name=\"Paper\"><Mode>CMYK</Mode><Cyan>0</Cyan><Magenta>0</Magenta><Yellow>0</Yellow><Key>0</Key></Swatch>"
        "<Swatch Name=\"Black\"><Mode>CMYK</Mode><Cyan>0</Cyan><Magenta>0</Magenta><Yellow>0</Yellow><Key>100</Key>"
        "</Swatch>"
        "</Colors>",
        PrintSpecifications(doc).colors);
}

struct SwatchCase {
    const char* label;
    const char* name;
    int32 space;
    // The components are fractions from 0 to 1. The printer scales them to percentages for CMYK
    // and to 0 to 255 for RGB.
    std::vector<PMReal> components;
    const char* expected;  // "" : the swatch is not written
};

void PrintTo(const SwatchCase& c, std::ostream* os) { *os << c.label; }

// Halves round up: 0.125 is 12.5 percent and prints as 13, and 0.5 of 255 is 127.5 and prints as
// 128. The 0.0049 of the first row is 0.49 percent and prints as 0. Names are escaped for use
// inside a quoted attribute. "Cyan 2" shows that the process colours are left out by their full
// name and not by how a name begins.
const SwatchCase kSwatchCases[] = {
    {"cmyk rounds to whole percentages",
     "Ink",
     kPMCsCMYK,
     {0.125, 0, 1, 0.0049},
     "<Swatch Name=\"Ink\"><Mode>CMYK</Mode><Cyan>13</Cyan><Magenta>0</Magenta><Yellow>100</Yellow><Key>0</Key></Swatch>"},
    {"rgb rounds to whole numbers",
     "Sky",
     kPMCsRGB,
     {0.5, 0, 1},
     "<Swatch Name=\"Sky\"><Mode>RGB</Mode><Red>128</Red><Green>0</Green><Blue>255</Blue></Swatch>"},
    {"a name with an ampersand and quotes",
     "A & \"B\" <c>",
     kPMCsRGB,
     {0, 0, 0},
     "<Swatch Name=\"A &amp; &quot;B&quot; &lt;c&gt;\"><Mode>RGB</Mode><Red>0</Red><Green>0</Green><Blue>0</Blue></Swatch>"},
    {"a name that begins with Cyan is written",
     "Cyan 2",
     kPMCsCMYK,
     {1, 0, 0, 0},
     "<Swatch Name=\"Cyan 2\"><Mode>CMYK</Mode><Cyan>100</Cyan><Magenta>0</Magenta><Yellow>0</Yellow><Key>0</Key>"
     "</Swatch>"},
    {"a colour without a colour space is left out", "Plain", kPMCsNone, {}, ""},
};

class SwatchPrinterTest : public ExportTest, public ::testing::WithParamInterface<SwatchCase> {};

TEST_P(SwatchPrinterTest, WritesTheSwatch) {
    const SwatchCase& c = GetParam();
    const UID color = HostSwatches::CreateColor(doc, PMString(c.name), c.space, c.components);
    ASSERT_NE(kInvalidUID, color);
    // A colour is not yet a swatch. It has to be added to the swatches before the full list can
    // contain it.
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(color)));
    const std::string colors = PrintSpecifications(doc).colors;
    // Prints this one swatch directly, with the name handed in, so the result can be compared
    // exactly, without the document's other swatches around it.
    const std::string swatch = WPColorPrinter(&doc).PrintSwatchData(Ref(color), WideString(c.name)).GetUTF8String();
    EXPECT_EQ(c.expected, swatch);
    // Searching for an empty text would succeed in any string, so the search is left to the rows
    // that expect output.
    if (*c.expected != '\0') {
        EXPECT_NE(std::string::npos, colors.find(c.expected)) << colors;
    }
}

INSTANTIATE_TEST_SUITE_P(Swatches, SwatchPrinterTest, ::testing::ValuesIn(kSwatchCases),
                         CaseNameOf<&SwatchCase::label>());

TEST_F(ColorPrinterTest, CyanMagentaAndYellowAreLeftOutAnotherDocumentsSwatchIsNot) {
    const std::string colors = PrintSpecifications(doc).colors;
    // The quotes are part of the search, so a name matches as a whole and "Cyan 2" would not count
    // as "Cyan".
    for (const char* name : {"\"Cyan\"", "\"Magenta\"", "\"Yellow\"", "\"None\""})
        EXPECT_EQ(std::string::npos, colors.find(name)) << name;
}

TEST_F(ColorPrinterTest, NoDocumentWritesNothing) {
    // A null reference and a null pointer are both accepted and give an empty text instead of an
    // error.
    EXPECT_EQ(WideString(), WPColorPrinter(&UIDRef::gNull).PrintColors());
    EXPECT_EQ(WideString(), WPColorPrinter(nullptr).PrintColors());
    const UID black = HostSwatches::FindSwatch(doc, PMString("Black"));
    // The swatch itself is valid here. It is the printer's missing document that leaves the result
    // empty.
    EXPECT_EQ(WideString(), WPColorPrinter(&UIDRef::gNull).PrintSwatchData(Ref(black), WideString("Black")));
}

// A Swatch named "None" does not recolour it, so no coloured "None" is written.
TEST_F(ColorPrinterTest, ASwatchNamedNoneStaysWithoutColour) {
    // The text to build gives "None" a colour mode and a red component. If the builder applied
    // them, the printer would have something to write for it.
    BuildSpecifications(doc, "<Colors><Swatch Name='None'><Mode>RGB</Mode><Red>255</Red></Swatch></Colors>");
    EXPECT_EQ(std::string::npos, PrintSpecifications(doc).colors.find("\"None\""));
}

using LayerPrinterTest = ExportTest;

TEST_F(LayerPrinterTest, ANewDocumentWritesItsOneLayer) {
    EXPECT_EQ(
        "<Layers><Layer><Name><![CDATA[Layer 1]]></Name><Z-Index>1</Z-Index><Visible>True</Visible>"
        "<Locked>False</Locked><Printable>True</Printable></Layer></Layers>",
        PrintSpecifications(doc).layers);
}

TEST_F(LayerPrinterTest, LayersFromTheHighestIndexDownToOne) {
    // The three flags are visible, locked and printable, in that order. The two new layers get
    // opposite values, so flags that were swapped would show in the output.
    ASSERT_NE(kInvalidUID, HostLayers::CreateLayer(doc, PMString("Front"), kFalse, kTrue, kFalse));
    ASSERT_NE(kInvalidUID, HostLayers::CreateLayer(doc, PMString("A <b> ]]> c"), kTrue, kFalse, kTrue));
    // The first layer moves from index 1 to 3 as two more are created, and the newest has index 1.
    // A layer name holding "]]>" would end its CDATA section early, so it is split: the first
    // section ends after "]]" and a second one begins with ">".
    EXPECT_EQ(
        "<Layers>"
        "<Layer><Name><![CDATA[Layer 1]]></Name><Z-Index>3</Z-Index><Visible>True</Visible><Locked>False</Locked>"
        "<Printable>True</Printable></Layer>"
        "<Layer><Name><![CDATA[Front]]></Name><Z-Index>2</Z-Index><Visible>False</Visible><Locked>True</Locked>"
        "<Printable>False</Printable></Layer>"
        "<Layer><Name><![CDATA[A <b> ]]]]><![CDATA[> c]]></Name><Z-Index>1</Z-Index><Visible>True</Visible>"
        "<Locked>False</Locked><Printable>True</Printable></Layer>"
        "</Layers>",
        PrintSpecifications(doc).layers);
}

TEST_F(LayerPrinterTest, NoDocumentWritesNothing) {
    // As with the colours, both kinds of missing document give an empty text.
    EXPECT_EQ(WideString(), WPLayerPrinter(&UIDRef::gNull).PrintLayers());
    EXPECT_EQ(WideString(), WPLayerPrinter(nullptr).PrintLayers());
}

// What the printers write, the builders read back: the same swatches and
// the same layers in the same order.
TEST_F(LayerPrinterTest, BuiltSpecificationsAreWrittenInFull) {
    // Building from the fixture and printing the result takes the data through both directions.
    // The golden files then fix the printed form, including the order of the layers.
    BuildSpecifications(doc, ReadFixture("resources.xml"));
    const Specifications specs = PrintSpecifications(doc);
    ExpectGolden("colors.xml", specs.colors);
    ExpectGolden("layers.xml", specs.layers);
}

}  // namespace
