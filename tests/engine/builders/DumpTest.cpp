// What the document builder builds shows in the host's document dump (the
// dump that `layout-host dump` prints for a saved document).
#include <nlohmann/json.hpp>
#include "BuilderTestSupport.h"
#include "TDocumentBuilder.h"
#include "TextDump.h"

namespace {

using nlohmann::json;

// Runs the full round trip: import the XML, build with millimetre units, save, and parse the dump
// made from the saved document. What the tests compare is therefore what survived saving, not the
// builder's state in memory.
class DumpTest : public BuilderTest {
protected:
    json BuildSaveAndDump(const std::string& xml) {
        const XMLReference root = Import(xml);
        TDocumentBuilder builder;
        builder.useMM = 1;
        builder.Build(doc, root, 0);
        // With exceptions turned off, bad dump text gives a discarded value instead of a throw.
        // The caller has to check that it got an object before reading from it.
        return json::parse(SaveAndDumpText("built.indd"), nullptr, false);
    }
};

// Returns a pointer into the list, so it is valid only as long as the parsed dump lives. An entry
// without a name counts as having an empty one, and null means nothing matched.
const json* FindByName(const json& list, const char* name) {
    for (const json& entry : list)
        if (entry.value("name", std::string()) == name) return &entry;
    return nullptr;
}

TEST_F(DumpTest, ShowsSettingsSwatchesStylesLayersWatermarkAndLabel) {
    const json dump = BuildSaveAndDump(
        "<Document PageWidth='100' PageHeight='50' Bleed='2' QuorvaneID='{DOC-7}' WaterMark='True' MarkText='Proof'"
        " MarkFontSize='30' MarkFontColor='Brand'>"
        "<Colors><Swatch Name='Brand'><Mode>RGB</Mode><Red>255</Red><Green>0</Green><Blue>0</Blue></Swatch>"
        "<Swatch Name='Ink'><Mode>CMYK</Mode><Cyan>100</Cyan><Key>50</Key></Swatch></Colors>"
        "<Styles><CharacterStyles><Style Stylename='Strong'><FontStyle>Bold</FontStyle></Style></CharacterStyles>"
        "<ParagraphStyles><Style Stylename='Body'><FontSize>11</FontSize><FontColor>Brand</FontColor></Style>"
        "</ParagraphStyles></Styles>"
        "<Layers><Layer><Name>Text</Name><Z-Index>2</Z-Index><Visible>True</Visible><Locked>True</Locked>"
        "<Printable>False</Printable></Layer>"
        "<Layer><Name>Images</Name><Z-Index>1</Z-Index><Visible>False</Visible></Layer></Layers>"
        "</Document>");
    // Reading a missing key from a const json value is undefined, so this check has to stop the
    // test before the lookups below.
    ASSERT_TRUE(dump.is_object());
    // Sizes are given in millimetres and dumped in points, 72 to the inch of 25.4 mm: 100 mm comes
    // out as about 283.46.
    const double mm = 72.0 / 25.4;
    EXPECT_NEAR(100 * mm, dump["pageSize"][0].get<double>(), 1e-3);
    EXPECT_NEAR(50 * mm, dump["pageSize"][1].get<double>(), 1e-3);
    // The single Bleed value is applied to four sides.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(2 * mm, dump["bleed"][i].get<double>(), 1e-3);
    EXPECT_TRUE(dump["preferences"]["wide"].get<bool>());
    EXPECT_EQ("{DOC-7}", dump["labels"]["keyed"]["QuorvaneID"]);

    const json* brand = FindByName(dump["swatches"], "Brand");
    ASSERT_NE(nullptr, brand);
    EXPECT_EQ("RGB", (*brand)["space"]);
    // Components are dumped on a scale from 0 to 1, so 255 becomes 1.
    EXPECT_EQ(json::array({1, 0, 0}), (*brand)["components"]);
    const json* ink = FindByName(dump["swatches"], "Ink");
    ASSERT_NE(nullptr, ink);
    EXPECT_EQ("CMYK", (*ink)["space"]);
    // Magenta and Yellow aren't in the XML and come out as 0; Key 50 is a percentage and becomes
    // 0.5.
    EXPECT_EQ(json::array({1, 0, 0, 0.5}), (*ink)["components"]);

    const json& watermark = dump["preferences"]["watermark"];
    EXPECT_TRUE(watermark["shown"].get<bool>());
    EXPECT_EQ("Proof", watermark["text"]);
    // The mark's font size stays 30 although lengths are read as millimetres.
    EXPECT_EQ(30, watermark["size"]);
    EXPECT_EQ("Brand", watermark["color"]);

    // Layers front to back: Notes and Default after the built ones, then
    // the built ones (the lower Z-Index in front), then the document's own.
    std::vector<std::string> names;
    for (const json& layer : dump["layers"]) names.push_back(layer["name"]);
    // The XML lists Text before Images, so the order here comes from Z-Index and not from the
    // order of the elements.
    EXPECT_EQ((std::vector<std::string>{"Notes", "Default", "Images", "Text", "Layer 1"}), names);
    const json* text = FindByName(dump["layers"], "Text");
    ASSERT_NE(nullptr, text);
    EXPECT_TRUE((*text)["visible"].get<bool>());
    EXPECT_TRUE((*text)["locked"].get<bool>());
    EXPECT_FALSE((*text)["printable"].get<bool>());
    EXPECT_FALSE((*FindByName(dump["layers"], "Images"))["visible"].get<bool>());

    ASSERT_TRUE(dump.contains("text"));
    const json* body = FindByName(dump["text"]["styles"]["paragraph"], "Body");
    ASSERT_NE(nullptr, body);
    // The new style is based on the first paragraph style in the list, though the XML names no
    // parent.
    EXPECT_EQ(dump["text"]["styles"]["paragraph"][0]["name"], (*body)["basedOn"]);
    EXPECT_EQ(11, (*body)["attributes"]["0x1B03"]);
    EXPECT_TRUE((*body)["attributes"].contains("0x1B01"));
    const json* strong = FindByName(dump["text"]["styles"]["character"], "Strong");
    ASSERT_NE(nullptr, strong);
    EXPECT_EQ("Bold", (*strong)["attributes"]["0x1B02"]);
}

}  // namespace
