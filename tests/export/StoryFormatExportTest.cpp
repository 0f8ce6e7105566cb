// The local formats of story export: the Format start tag of each kind of
// override, and where a Format opens and closes in a run.
#include "CaseName.h"
#include "ExportTestSupport.h"
#include "Fonts.h"
#include "StoryExportSupport.h"
#include "Styles.h"
#include "TextModel.h"

namespace {

// These five attributes are written in each Format start tag, even when none of them was
// overridden, and in this order. Font and FontSize come before them, the remaining attributes
// after, so a test can put its own part on either side.
constexpr char kFalseFive[] =
    " Bold=\"False\" Italic=\"False\" Underline=\"False\" SuperScript=\"False\" SubScript=\"False\"";

struct OverrideCase {
    const char* name;
    // Each override: class and value (a real, an integer or a face name).
    std::vector<std::pair<uint32, AttrValue>> overrides;
    // The expected start tag alone; the test adds the sections around it and the end tag.
    std::string tag;
};

std::vector<OverrideCase> OverrideCases() {
    // A copy as std::string, because two character arrays can't be joined with "+" in the rows
    // below.
    const std::string five = kFalseFive;
    // Face names are read for their weight and slant: SemiBold counts as bold, while Oblique does
    // not count as italic. A tracking of 0 is still written, as it may override a style's value,
    // but a strikethrough that is off is not. The last row overrides a class without an attribute
    // of its own and still gets a Format with the five False values.
    return {
        {"PointSizeOnly", {{0x1B03, AttrValue::Real(12)}}, "<Format FontSize=\"12\"" + five + ">"},
        {"FractionalSize", {{0x1B03, AttrValue::Real(10.5)}}, "<Format FontSize=\"10.5\"" + five + ">"},
        {"BoldItalicFace",
         {{0x1B02, AttrValue::String(PMString("Bold Italic"))}},
         "<Format Bold=\"True\" Italic=\"True\" Underline=\"False\" SuperScript=\"False\" SubScript=\"False\">"},
        {"SemiboldFace",
         {{0x1B02, AttrValue::String(PMString("SemiBold"))}},
         "<Format Bold=\"True\" Italic=\"False\" Underline=\"False\" SuperScript=\"False\" SubScript=\"False\">"},
        {"ObliqueFace", {{0x1B02, AttrValue::String(PMString("Oblique"))}}, "<Format" + five + ">"},
        {"Underline",
         {{0x1B2A, AttrValue::Int32(1)}},
         "<Format Bold=\"False\" Italic=\"False\" Underline=\"True\" SuperScript=\"False\" SubScript=\"False\">"},
        {"Superscript",
         {{0x1B3C, AttrValue::Int32(1)}},
         "<Format Bold=\"False\" Italic=\"False\" Underline=\"False\" SuperScript=\"True\" SubScript=\"False\">"},
        {"Subscript",
         {{0x1B3C, AttrValue::Int32(2)}},
         "<Format Bold=\"False\" Italic=\"False\" Underline=\"False\" SuperScript=\"False\" SubScript=\"True\">"},
        {"TrackingZero", {{0x1B0B, AttrValue::Real(0)}}, "<Format" + five + " Track=\"0\">"},
        {"TrackingAndLetterSpacing",
         {{0x1B0B, AttrValue::Real(50)}, {0x1B30, AttrValue::Real(10)}},
         "<Format" + five + " Track=\"50\" LSpacing=\"10\">"},
        {"SkewShiftLeading",
         {{0x1B4B, AttrValue::Real(5)}, {0x1B10, AttrValue::Real(-2)}, {0x1B1B, AttrValue::Real(14.5)}},
         "<Format" + five + " Skew=\"5\" BLShift=\"-2\" Leading=\"14.5\">"},
        {"Scales",
         {{0x1B06, AttrValue::Real(90)}, {0x1B15, AttrValue::Real(110)}},
         "<Format" + five + " HScale=\"90\" VScale=\"110\">"},
        {"StrikethroughOn", {{0x1B3D, AttrValue::Bool(kTrue)}}, "<Format" + five + " Strike=\"True\">"},
        {"StrikethroughOff", {{0x1B3D, AttrValue::Bool(kFalse)}}, "<Format" + five + ">"},
        {"AllCapitals", {{0x1B11, AttrValue::Int32(2)}}, "<Format" + five + " ACaps=\"True\">"},
        {"SmallCapitals", {{0x1B11, AttrValue::Int32(1)}}, "<Format" + five + " SCaps=\"True\">"},
        {"OtherClassOnly", {{0x1B01, AttrValue::MakeUID(UID(0))}}, "<Format" + five + ">"},
    };
}

class OverrideTags : public StoryExportTest, public ::testing::WithParamInterface<OverrideCase> {};

// The run opens a section before the Format begins, so an empty one stands in front of the start
// tag; the overridden "x" then has a section inside the Format.
TEST_P(OverrideTags, EachOverrideIsWrittenAsItsFormatAttribute) {
    const OverrideCase& c = GetParam();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("x"), &story);
    AttributeBossList list;
    // The pairs hold plain numbers to keep the rows short, and become class IDs here.
    for (const auto& o : c.overrides) list.ApplyAttribute(ClassID(o.first), o.second);
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, 1, list));
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[]]>" + c.tag +
                  "<![CDATA[x]]></Format></ParagraphStyle>",
              Export(frame));
}

INSTANTIATE_TEST_SUITE_P(Cases, OverrideTags, ::testing::ValuesIn(OverrideCases()), CaseNameOf<&OverrideCase::name>());

TEST_F(StoryExportTest, AFontFamilyIsWrittenByItsNameEscaped) {
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("x"), &story);
    AttributeBossList list;
    // The override stores the UID of a font family, which means nothing outside this document, so
    // the export looks up the family's name and writes that.
    list.ApplyAttribute(kTextAttrFontUIDBoss,
                        AttrValue::MakeUID(HostFonts::FindFamily(doc, PMString("A&B \"Sans\""), kTrue)));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, 1, list));
    EXPECT_EQ(std::string("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[]]><Format "
                          "Font=\"A&amp;B &quot;Sans&quot;\"") +
                  kFalseFive + "><![CDATA[x]]></Format></ParagraphStyle>",
              Export(frame));
    // Both strings of WriteAttribute as given, the value escaped once.
    EXPECT_EQ(" Font=\"a&amp;amp;b\"",
              WPPagesPrinter(&doc, 1).WriteAttribute(PMString("Font"), PMString("a&amp;b")).GetUTF8String());
}

// The indexes are a0, b1, tab2, c3, d4, e5, f6, g7 and h8. Thus "b" and "ef" get 12 points and
// "gh" gets 14, while the tab and "cd" have no overrides and are written outside any Format,
// although the size on both sides of them is the same.
TEST_F(StoryExportTest, AFormatEndsWhereTheOverridesChangeAndHoldsWhatLiesBetween) {
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("ab\tcdefgh"), &story);
    AttributeBossList twelve, fourteen;
    twelve.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(12));
    fourteen.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(14));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 1, 1, twelve));    // b
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 5, 2, twelve));    // ef
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 7, 2, fourteen));  // gh
    // When a Format ends within a run, a plain section opens again at once. Between "ef" and "gh"
    // the next Format closes it straight away, which gives the empty section between the two.
    const std::string f12 = std::string("<Format FontSize=\"12\"") + kFalseFive + ">";
    const std::string f14 = std::string("<Format FontSize=\"14\"") + kFalseFive + ">";
    // The tab after b has no overrides: the Format ends before it, so that
    // the tab is not built again with the overrides of b.
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]>" + f12 +
                  "<![CDATA[b]]></Format><![CDATA[]]><SpecialCharacter Type=\"9\" /><![CDATA[cd]]>" + f12 +
                  "<![CDATA[ef]]></Format><![CDATA[]]>" + f14 + "<![CDATA[gh]]></Format></ParagraphStyle>",
              Export(frame));
}

// The same size covers all four characters, but the character style splits them into two runs
// after "ab". The Format must close before the CharacterStyle element opens and be written again
// inside it, or the elements would overlap and the XML would not be well formed. No empty section
// follows the first Format, because its run ends there.
TEST_F(StoryExportTest, AFormatNeverReachesPastItsRun) {
    const UID em = NewStyle(kCharacterStyleKind, "Em").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("abcd"), &story);
    AttributeBossList twelve;
    twelve.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(12));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, 4, twelve));
    // The style is applied after the overrides and leaves them in place, as the second FontSize of
    // 12 shows.
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 2, 2, em));
    const std::string f12 = std::string("<Format FontSize=\"12\"") + kFalseFive + ">";
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[]]>" + f12 +
                  "<![CDATA[ab]]></Format><CharacterStyle Style=\"Em\" Tag=\"span\"><![CDATA[]]>" + f12 +
                  "<![CDATA[cd]]></Format></CharacterStyle></ParagraphStyle>",
              Export(frame));
}

}  // namespace
