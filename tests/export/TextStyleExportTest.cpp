// Paragraph and character styles as written: one table of cases for the
// text style table and its compound elements, one for the value words.
#include <cstdio>
#include "StyleCases.h"

namespace {

// Both case tables and the whole-element test export through this one kind, so paragraph
// properties such as LeftIndent, Tabs and Keep are checked on a character style too. Changing the
// kind changes what all the expected texts below are compared with.
const StyleCaseKind kCharacterKind = {"CharacterStyles", kCharacterStyleKind};

// Short makers for the values the tables put on a style directly: a real such as Kerning -25, a
// whole number such as the list type 2, a truth value such as NoBreak true. The kind belongs to
// the case, because no text is parsed on the way.
AttrValue Real(double v) { return AttrValue::Real(v); }
AttrValue Int(int32 v) { return AttrValue::Int32(v); }
AttrValue Flag(bool v) { return AttrValue::Bool(v); }

// A style that sets no hyphenation still gets this element, with each attribute present and empty.
// Names and order are compared literally, so adding or moving an attribute in the export means
// changing this text. It serves the row "Hyphenation empty" and the whole-element test alike.
constexpr const char* kEmptyHyphenation =
    "<Hyphenation Capitalized=\"\" Ladder=\"\" LastWord=\"\" Limit=\"\" Zone=\"\" CrossColumn=\"\" AfterFirst=\"\" "
    "BeforeLast=\"\" ShortestWord=\"\" Mode=\"\" />";
// Ten number attributes and, last, SingleWordJustification, which takes an alignment word such as
// "justify left". An unset value is written as empty text and not as 0, so a reader can tell "not
// set" from a spacing of zero.
constexpr const char* kEmptyJustification =
    "<Justification WordspaceMin=\"\" WordspaceMax=\"\" WordspaceDes=\"\" GlyphscaleMin=\"\" GlyphscaleMax=\"\" "
    "GlyphscaleDes=\"\" LetterspaceMin=\"\" LetterspaceMax=\"\" LetterspaceDes=\"\" AutoLeading=\"\" "
    "SingleWordJustification=\"\" />";
// The fill has a tint and an overprint here but no colour name: that goes into the separate
// FontColor element written after this one. FontColor is left out when there is no swatch, while
// this element stays.
constexpr const char* kEmptyCharacterColor =
    "<CharacterColor FillTint=\"\" FillOverprint=\"\" StrokeColor=\"\" StrokeTint=\"\" StrokeOverprint=\"\" "
    "StrokeWeight=\"\" />";
// The thirteen attributes up to RightIndent are the same as those of RuleBelow and in the same
// order. KeepInFrame exists only here, so the two texts must not be merged into one with the name
// exchanged.
constexpr const char* kEmptyRuleAbove =
    "<RuleAbove RuleOn=\"\" StrokeWeight=\"\" StrokeType=\"\" StrokeColor=\"\" StrokeTint=\"\" StrokeOverprint=\"\" "
    "GapColor=\"\" GapTint=\"\" GapOverprint=\"\" Width=\"\" Offset=\"\" LeftIndent=\"\" RightIndent=\"\" "
    "KeepInFrame=\"\" />";
// Ends at RightIndent. The row "RuleBelow" sets KeepInFrame='True' on purpose and expects it to be
// missing from the output.
constexpr const char* kEmptyRuleBelow =
    "<RuleBelow RuleOn=\"\" StrokeWeight=\"\" StrokeType=\"\" StrokeColor=\"\" StrokeTint=\"\" StrokeOverprint=\"\" "
    "GapColor=\"\" GapTint=\"\" GapOverprint=\"\" Width=\"\" Offset=\"\" LeftIndent=\"\" RightIndent=\"\" />";
// An empty StartParagraph means that the style does not set it. That differs from the value 0,
// which is written as "Anywhere" in the word table below.
constexpr const char* kEmptyKeep =
    "<Keep FirstLines=\"\" LastLines=\"\" KeepAllLines=\"\" Together=\"\" WithNext=\"\" StartParagraph=\"\" />";

// A row holds a label, the XML the style is built from, the expected text and, if needed,
// attributes given by class number and value. An expected text that begins with "!" must not be
// found. "!<Bullets" and "!<Underline" stop before the ">" because those elements carry
// attributes: with the bracket the text could not match and the row would pass for nothing. Zero
// is handled by element: FontSize 0 and FirstLineIndent 0 are written, LetterSpacing 0 and
// LeftIndent 0 are not. Tabs come out by position: stops given at 72.5 and 36 are written 36
// first.
const std::vector<StyleCase> kTextCases = {
    {"FontFamily", "<FontFamily>Myriad Pro</FontFamily>", "<FontFamily>Myriad Pro</FontFamily>"},
    {"FontFamily escaped", "<FontFamily>Smith &amp; Co Sans</FontFamily>",
     "<FontFamily>Smith &amp; Co Sans</FontFamily>"},
    {"FontSize", "<FontSize>12</FontSize>", "<FontSize>12</FontSize>"},
    {"FontSize 0 is written", "<FontSize>0</FontSize>", "<FontSize>0</FontSize>"},
    {"FontStyle", "<FontStyle>Bold Italic</FontStyle>", "<FontStyle>Bold Italic</FontStyle>"},
    {"FontStyle empty is left out", "<FontStyle/>", "!<FontStyle>"},
    {"Position", "<Position>Superscript</Position>", "<Position>Superscript</Position>"},
    {"Position outside the words is left out", "", "!<Position>", {{0x1B3C, Int(7)}}},
    {"LetterSpacing", "<LetterSpacing>5</LetterSpacing>", "<LetterSpacing>5</LetterSpacing>"},
    {"LetterSpacing 0 is left out", "<LetterSpacing>0</LetterSpacing>", "!<LetterSpacing>"},
    {"LineHeight", "<LineHeight>14.5</LineHeight>", "<LineHeight>14.5</LineHeight>"},
    {"LineHeight negative is left out", "<LineHeight>-2</LineHeight>", "!<LineHeight>"},
    {"LeftIndent", "<LeftIndent>4.5</LeftIndent>", "<LeftIndent>4.5</LeftIndent>"},
    {"LeftIndent 0 is left out", "<LeftIndent>0</LeftIndent>", "!<LeftIndent>"},
    {"LeftIndent negative is left out", "<LeftIndent>-1</LeftIndent>", "!<LeftIndent>"},
    {"RightIndent", "<RightIndent>6</RightIndent>", "<RightIndent>6</RightIndent>"},
    {"FirstLineIndent", "<FirstLineIndent>-3</FirstLineIndent>", "<FirstLineIndent>-3</FirstLineIndent>"},
    {"FirstLineIndent 0 is written", "<FirstLineIndent>0</FirstLineIndent>", "<FirstLineIndent>0</FirstLineIndent>"},
    {"LastLineIndent", "<LastLineIndent>2.5</LastLineIndent>", "<LastLineIndent>2.5</LastLineIndent>"},
    {"HorizontalAlignment", "<HorizontalAlignment>center</HorizontalAlignment>",
     "<HorizontalAlignment>center</HorizontalAlignment>"},
    {"HorizontalAlignment towards spine is left out", "<HorizontalAlignment>towards spine</HorizontalAlignment>",
     "!<HorizontalAlignment>"},
    {"Case", "<Case>All</Case>", "<Case>All</Case>"},
    {"Case outside the words is Normal", "", "<Case>Normal</Case>", {{0x1B11, Int(5)}}},
    {"BulletAlignment", "<BulletAlignment>right</BulletAlignment>", "<BulletAlignment>right</BulletAlignment>"},
    {"NumberAlignment", "<NumberAlignment>justify full</NumberAlignment>",
     "<NumberAlignment>justify full</NumberAlignment>"},
    {"Tabs",
     "<Tabs><Tab LeaderCount='2' Position='72.5' Alignment='2' AlignToChar='44'><Leader CharValue='46'/>"
     "<Leader CharValue='38'/></Tab><Tab LeaderCount='0' Position='36' Alignment='0' AlignToChar='0'/></Tabs>",
     "<Tabs><Tab LeaderCount=\"0\" Position=\"36\" Alignment=\"0\" AlignToChar=\"0\"></Tab>"
     "<Tab LeaderCount=\"2\" Position=\"72.5\" Alignment=\"2\" AlignToChar=\"44\"><Leader CharValue=\"46\" />"
     "<Leader CharValue=\"38\" /></Tab></Tabs>"},
    {"Tabs without stops are left out", "<Tabs><Tab Position='1'/></Tabs>", "!<Tabs>"},
    {"Kerning", "", "<Kerning>-25</Kerning>", {{0x1B2C, Real(-25)}}},
    {"Tracking", "", "<Tracking>50</Tracking>", {{0x1B0B, Real(50)}}},
    {"Ligatures", "", "<Ligatures>False</Ligatures>", {{0x1B08, Flag(false)}}},
    {"NoBreak", "", "<NoBreak>True</NoBreak>", {{0x1B24, Flag(true)}}},
    {"HorizontalScale", "<HorizontalScale>90</HorizontalScale>", "<HorizontalScale>90</HorizontalScale>"},
    {"VerticalScale", "<VerticalScale>110.5</VerticalScale>", "<VerticalScale>110.5</VerticalScale>"},
    {"BaselineShift", "<BaselineShift>-2</BaselineShift>", "<BaselineShift>-2</BaselineShift>"},
    {"SkewAngle", "<SkewAngle>10</SkewAngle>", "<SkewAngle>10</SkewAngle>"},
    {"Language", "<Language>German: 2006 Reform</Language>", "<Language><![CDATA[German: 2006 Reform]]></Language>"},
    {"BalanceLines", "<BalanceLines>True</BalanceLines>", "<BalanceLines>True</BalanceLines>"},
    {"Hyphenate is never written", "<Hyphenate>Manual</Hyphenate>", "!<Hyphenate>"},
    {"Hyphenation",
     "<Hyphenation Capitalized='True' Ladder='3' LastWord='false' Limit='2' Zone='36' CrossColumn='TRUE' "
     "AfterFirst='2' BeforeLast='3' ShortestWord='5' Mode='Manual'/>",
     "<Hyphenation Capitalized=\"True\" Ladder=\"3\" LastWord=\"False\" Limit=\"2\" Zone=\"36\" CrossColumn=\"True\" "
     "AfterFirst=\"2\" BeforeLast=\"3\" ShortestWord=\"5\" Mode=\"Manual\" />"},
    {"Hyphenation from Hyphenate", "<Hyphenate>Dictionary</Hyphenate>", " Mode=\"Dictionary\" />"},
    {"Hyphenation empty", "", kEmptyHyphenation},
    {"Justification",
     "<Justification WordspaceMin='80' WordspaceMax='133' WordspaceDes='100' GlyphscaleMin='98' GlyphscaleMax='102' "
     "GlyphscaleDes='100.5' LetterspaceMin='-5' LetterspaceMax='5' LetterspaceDes='1' AutoLeading='120' "
     "SingleWordJustification='justify left'/>",
     "<Justification WordspaceMin=\"80\" WordspaceMax=\"133\" WordspaceDes=\"100\" GlyphscaleMin=\"98\" "
     "GlyphscaleMax=\"102\" GlyphscaleDes=\"100.5\" LetterspaceMin=\"-5\" LetterspaceMax=\"5\" LetterspaceDes=\"1\" "
     "AutoLeading=\"120\" SingleWordJustification=\"justify left\" />"},
    {"Justification empty", "", kEmptyJustification},
    {"CharacterColor and FontColor",
     "<FontColor>Brand &amp; Co</FontColor><CharacterColor FillTint='50' FillOverprint='true' "
     "StrokeColor='A&lt;B' StrokeTint='30' StrokeOverprint='False' StrokeWeight='0.25'/>",
     "<CharacterColor FillTint=\"50\" FillOverprint=\"True\" StrokeColor=\"A&lt;B\" StrokeTint=\"30\" "
     "StrokeOverprint=\"False\" StrokeWeight=\"0.25\" /><FontColor>Brand &amp; Co</FontColor><RuleAbove"},
    {"FontColor of no swatch is left out", "", "!<FontColor>", {{0x1B01, AttrValue::MakeUID(kInvalidUID)}}},
    {"CharacterColor empty", "", kEmptyCharacterColor},
    {"Bulleted",
     "<Bullets BulletChar='8226' TextAfter='^t &amp; &lt;x&gt;' CharStyle='No Such Style'>Bulleted</Bullets>",
     "<Bullets BulletChar=\"8226\" TextAfter=\"^t &amp; &lt;x&gt;\" CharStyle=\"[None]\">Bulleted</Bullets>"},
    {"Bulleted without a bullet character is left out", "", "!<Bullets", {{0x1A401, Int(1)}}},
    {"Numbered",
     "<Bullets BulletChar='i' Number='^#.&amp;' CharStyle='No Such Style' ContinueFromPrevious='True' "
     "StartAt='5'>Numbered</Bullets>",
     "<Bullets BulletChar=\"i\" Number=\"^#.&amp;\" CharStyle=\"[None]\" ContinueFromPrevious=\"True\" "
     "StartAt=\"5\" >Numbered</Bullets>"},
    {"Numbered without its optional attributes", "<Bullets>Numbered</Bullets>",
     "<Bullets BulletChar=\"1\" Number=\"\" CharStyle=\"\" >Numbered</Bullets>"},
    {"Numbered of an unknown format writes 1",
     "<Bullets>Numbered</Bullets>",
     "<Bullets BulletChar=\"1\" ",
     {{0x1A40B, AttrValue::Class(ClassID(0x1A4FF))}}},
    {"Numbered without a numbering format writes 1", "", "<Bullets BulletChar=\"1\" ", {{0x1A401, Int(2)}}},
    {"Bullets of another list type are left out", "", "!<Bullets", {{0x1A401, Int(3)}}},
    {"Underline",
     "<Underline Weight='0.5' Type='Dashed' Offset='2' Color='Black' Tint='50' StrokeOverprint='true' "
     "GapColor='Paper' GapTint='20' GapOverprint='False'>On</Underline>",
     "<Underline Weight=\"0.5\" Type=\"Dashed\" Offset=\"2\" Color=\"Black\" Tint=\"50\" StrokeOverprint=\"True\" "
     "GapColor=\"Paper\" GapTint=\"20\" GapOverprint=\"False\">On</Underline>"},
    {"Underline off is left out", "<Underline Weight='2'>Off</Underline>", "!<Underline"},
    {"Strikethrough",
     "<Strikethrough Weight='1.5' Type='Thick - Thin' Offset='3' Color='Cyan' Tint='60' StrokeOverprint='TRUE' "
     "GapColor='Magenta' GapTint='10' GapOverprint='true'>On</Strikethrough>",
     "<Strikethrough Weight=\"1.5\" Type=\"Thick - Thin\" Offset=\"3\" Color=\"Cyan\" Tint=\"60\" "
     "StrokeOverprint=\"True\" GapColor=\"Magenta\" GapTint=\"10\" GapOverprint=\"True\">On</Strikethrough>"},
    {"Strikethrough alone", "<Strikethrough>On</Strikethrough>",
     "<Strikethrough Weight=\"\" Type=\"\" Offset=\"\" Color=\"\" Tint=\"\" StrokeOverprint=\"\" GapColor=\"\" "
     "GapTint=\"\" GapOverprint=\"\">On</Strikethrough>"},
    {"RuleAbove",
     "<RuleAbove Width='column' RuleOn='True' StrokeWeight='1' StrokeType='Solid' StrokeColor='Black' "
     "StrokeTint='100' StrokeOverprint='true' GapColor='Paper' GapTint='10' GapOverprint='False' Offset='4' "
     "LeftIndent='1' RightIndent='2' KeepInFrame='TRUE'/>",
     "<RuleAbove RuleOn=\"True\" StrokeWeight=\"1\" StrokeType=\"Solid\" StrokeColor=\"Black\" StrokeTint=\"100\" "
     "StrokeOverprint=\"True\" GapColor=\"Paper\" GapTint=\"10\" GapOverprint=\"False\" Width=\"Column\" "
     "Offset=\"4\" LeftIndent=\"1\" RightIndent=\"2\" KeepInFrame=\"True\" />"},
    {"RuleAbove empty", "", kEmptyRuleAbove},
    {"RuleBelow",
     "<RuleBelow Width='TEXT' RuleOn='true' StrokeWeight='0.5' StrokeType='Dashed' StrokeColor='Cyan' "
     "StrokeTint='80' StrokeOverprint='True' GapColor='Yellow' GapTint='15' GapOverprint='true' Offset='-1' "
     "LeftIndent='3' RightIndent='4' KeepInFrame='True'/>",
     "<RuleBelow RuleOn=\"True\" StrokeWeight=\"0.5\" StrokeType=\"Dashed\" StrokeColor=\"Cyan\" StrokeTint=\"80\" "
     "StrokeOverprint=\"True\" GapColor=\"Yellow\" GapTint=\"15\" GapOverprint=\"True\" Width=\"Text\" "
     "Offset=\"-1\" LeftIndent=\"3\" RightIndent=\"4\" />"},
    {"RuleBelow empty", "", kEmptyRuleBelow},
    {"Keep",
     "<Keep FirstLines='2' LastLines='3' KeepAllLines='true' Together='False' WithNext='1' "
     "StartParagraph='On Next Page'/>",
     "<Keep FirstLines=\"2\" LastLines=\"3\" KeepAllLines=\"True\" Together=\"False\" WithNext=\"1\" "
     "StartParagraph=\"On Next Page\" />"},
    {"Keep empty", "", kEmptyKeep},
};

// ExportTest supplies the document the styles are built in, and WithParamInterface adds the row.
// The interface is used instead of TestWithParam because ExportTest is already a test fixture, and
// a second fixture base would clash with it.
class TextStyleExportTest : public ExportTest, public ::testing::WithParamInterface<StyleCase> {};

// Rows with empty XML and a class number reach states that the words of the XML do not name, such
// as Position 7, which is left out, or Case 5, which falls back to Normal. Truth values and words
// are also normalised on the way: 'TRUE' comes out as "True" and Width='column' as "Column".
TEST_P(TextStyleExportTest, WritesTheElement) {
    // The expected text is a fragment of the exported style, so " Mode=\"Dictionary\" />" is
    // enough to show that Hyphenate ended up in the Hyphenation element. A longer fragment also
    // fixes the order: the CharacterColor row runs on through FontColor to "<RuleAbove", and so
    // fails if one of the three moves.
    CheckStyleCase(ExportStyleCase(doc, kCharacterKind, GetParam()), GetParam());
}

// The label becomes part of the test's name. GoogleTest refuses two tests of the same name in one
// suite, so each new row needs a label of its own.
INSTANTIATE_TEST_SUITE_P(Rows, TextStyleExportTest, ::testing::ValuesIn(kTextCases), CaseNameOf<&StyleCase::label>());

// Guards the case table against the export's own attribute table: a row added there without a case
// here fails this test, even though all existing cases still pass.
TEST(TextStyleExportCoverageTest, EveryWrittenRowHasACase) {
    // Comparing with an empty list, instead of checking for emptiness, makes a failure print the
    // names of the rows that lack a case.
    EXPECT_EQ(std::vector<std::string>(), UncoveredRows(TStyleAttr::kTextStyleAttributes, kTextCases));
}

using TextStyleElementTest = ExportTest;

// The fragments of the case table cannot show that something extra is written or that an element
// is missing elsewhere. This test compares one whole style, from its opening tag to its closing
// tag.
TEST_F(TextStyleElementTest, AStyleWithOnlyAFontStyleIsWrittenInFull) {
    const std::string element =
        ExportStyleCase(doc, kCharacterKind, {"font style", "<FontStyle>Italic</FontStyle>", ""});
    // Only the set FontStyle and the six elements that are written even when empty may appear, in
    // this order. Simple elements such as FontSize, and also Tabs, Bullets, Underline and
    // FontColor, must be absent when unset. An element that starts to be written by default breaks
    // this test first.
    EXPECT_EQ(std::string("<Style Stylename=\"S\"><FontStyle>Italic</FontStyle>") + kEmptyHyphenation +
                  kEmptyJustification + kEmptyCharacterColor + kEmptyRuleAbove + kEmptyRuleBelow + kEmptyKeep +
                  "</Style>",
              element);
}

// ---------------------------------------------------------------- value words

struct WordCase {
    // Number of the attribute class the value is put under, for example 0x1B7E for what is written
    // as HorizontalAlignment and 0x1B11 for Case.
    uint32 cls;
    // A whole number for the word lists, but a class ID for 0x1A40B, where the numbering format is
    // itself named by a class.
    AttrValue value;
    // For 0x1B59 the fragment runs from Width to RightIndent=\"\" and the closing " />". RuleAbove
    // goes on with KeepInFrame at that point, so only RuleBelow can match.
    const char* expected;  // "!" first: not found
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of WordCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.expected; }

// Each list is followed past its last word, because the fallback differs by attribute. Alignment 7
// and 8 and Position 7 drop the element, Case 4 becomes Normal, and hyphenation mode 4, paragraph
// start 6 and single word justification 9 leave their attribute empty. The numbering classes are
// told apart by the first number they would print: 0x1A477 gives "1", 0x1A497 gives "01", 0x1A478
// gives "I".
const WordCase kWordCases[] = {
    {0x1B7E, Int(0), "<HorizontalAlignment>left</HorizontalAlignment>"},
    {0x1B7E, Int(1), "<HorizontalAlignment>center</HorizontalAlignment>"},
    {0x1B7E, Int(2), "<HorizontalAlignment>right</HorizontalAlignment>"},
    {0x1B7E, Int(3), "<HorizontalAlignment>justify full</HorizontalAlignment>"},
    {0x1B7E, Int(4), "<HorizontalAlignment>justify left</HorizontalAlignment>"},
    {0x1B7E, Int(5), "<HorizontalAlignment>justify center</HorizontalAlignment>"},
    {0x1B7E, Int(6), "<HorizontalAlignment>justify right</HorizontalAlignment>"},
    {0x1B7E, Int(7), "!<HorizontalAlignment>"},
    {0x1B7E, Int(8), "!<HorizontalAlignment>"},
    {0x1B11, Int(0), "<Case>Normal</Case>"},
    {0x1B11, Int(1), "<Case>SmallLowerCase</Case>"},
    {0x1B11, Int(2), "<Case>All</Case>"},
    {0x1B11, Int(3), "<Case>SmallEverything</Case>"},
    {0x1B11, Int(4), "<Case>Normal</Case>"},
    {0x1B3C, Int(0), "<Position>Normal</Position>"},
    {0x1B3C, Int(3), "<Position>Superior</Position>"},
    {0x1B3C, Int(4), "<Position>Inferior</Position>"},
    {0x1B3C, Int(5), "<Position>Numerator</Position>"},
    {0x1B3C, Int(6), "<Position>Denominator</Position>"},
    {0x1B3C, Int(7), "!<Position>"},
    {0x1B1F, Int(0), " Mode=\"Off\" />"},
    {0x1B1F, Int(3), " Mode=\"Algorithm\" />"},
    {0x1B1F, Int(4), " Mode=\"\" />"},
    {0x1B37, Int(0), " StartParagraph=\"Anywhere\" />"},
    {0x1B37, Int(1), " StartParagraph=\"In Next Column\" />"},
    {0x1B37, Int(2), " StartParagraph=\"On Next Page\" />"},
    {0x1B37, Int(3), " StartParagraph=\"In Next Frame\" />"},
    {0x1B37, Int(4), " StartParagraph=\"On Next Odd Page\" />"},
    {0x1B37, Int(5), " StartParagraph=\"On Next Even Page\" />"},
    {0x1B37, Int(6), " StartParagraph=\"\" />"},
    {0x1B59, Int(0), " Width=\"\" Offset=\"\" LeftIndent=\"\" RightIndent=\"\" />"},
    {0x1B59, Int(1), " Width=\"Column\" Offset=\"\" LeftIndent=\"\" RightIndent=\"\" />"},
    {0x1B59, Int(2), " Width=\"Text\" Offset=\"\" LeftIndent=\"\" RightIndent=\"\" />"},
    {0x1B6B, Int(6), " SingleWordJustification=\"justify right\" />"},
    {0x1B6B, Int(9), " SingleWordJustification=\"\" />"},
    {0x1A40B, AttrValue::Class(ClassID(0x1A477)), "<Bullets BulletChar=\"1\" "},
    {0x1A40B, AttrValue::Class(ClassID(0x1A497)), "<Bullets BulletChar=\"01\" "},
    {0x1A40B, AttrValue::Class(ClassID(0x1A478)), "<Bullets BulletChar=\"I\" "},
    {0x1A40B, AttrValue::Class(ClassID(0x1A479)), "<Bullets BulletChar=\"i\" "},
    {0x1A40B, AttrValue::Class(ClassID(0x1A47A)), "<Bullets BulletChar=\"A\" "},
    {0x1A40B, AttrValue::Class(ClassID(0x1A47B)), "<Bullets BulletChar=\"a\" "},
};

class TextWordExportTest : public ExportTest, public ::testing::WithParamInterface<WordCase> {};

// Sets the raw value instead of its word, so the test covers the step from number to word alone,
// without relying on the import to read the word back.
TEST_P(TextWordExportTest, WritesTheWord) {
    const WordCase& c = GetParam();
    // A numbered list, so that the numbering format is written.
    const StyleCase built = {"word", "<Bullets>Numbered</Bullets>", c.expected, {{c.cls, c.value}}};
    // The "!" of the word table means the same as in a StyleCase, so the expected text is handed
    // on unchanged and checked in the same way.
    CheckStyleCase(ExportStyleCase(doc, kCharacterKind, built), built);
}

// Named after the attribute class and the value: "Class1B7E_Value7".
INSTANTIATE_TEST_SUITE_P(Words, TextWordExportTest, ::testing::ValuesIn(kWordCases),
                         [](const ::testing::TestParamInfo<WordCase>& info) {
                             // The longest name is 27 characters, "Class" and "_Value" with eight
                             // hex digits each, so it fits with its terminator.
                             char name[48];
                             // Class and value together must be unique in the table, since
                             // GoogleTest refuses duplicate names. The row for the class 0x1A477
                             // becomes "Class1A40B_Value1A477".
                             std::snprintf(name, sizeof name, "Class%X_Value%X", info.param.cls,
                                           static_cast<unsigned>(info.param.value.GetKind() == AttrValue::kClass
                                                                     ? info.param.value.GetClass().Get()
                                                                     : static_cast<uint32>(info.param.value.GetInt())));
                             return std::string(name);
                         });

}  // namespace
