// Paragraph and character style settings (TStyleBuilder::GetAttributes):
// one table of cases per attribute table and per value grammar.
#include <cctype>
#include <cstdio>
#include "AttributeExpect.h"
#include "TStyleBuilder.h"

namespace {

// The base of the suites below: it turns a piece of style XML into the list of attributes that the
// style builder reads from it.
class TextAttributesTest : public BuilderTest {
protected:
    // The children are wrapped in a Style element and imported, and GetAttributes fills a list
    // that starts out empty. Whatever the list holds therefore comes from these children alone,
    // which lets the tables state exact totals.
    AttributeBossList Read(const std::string& children) {
        const XMLReference style = Import("<Style Stylename='S'>" + children + "</Style>");
        AttributeBossList list;
        TStyleBuilder::GetAttributes(style, &list);
        return list;
    }
};

// ---------------------------------------------------------------- settings read from the child's text

const AttrCase kTextSettingCases[] = {
    {"FontSize", "<FontSize>12</FontSize>", {{0x1B03, kNumber, 12}}, 1},
    {"FontSize empty still sets", "<FontSize/>", {{0x1B03, kNumber, 0}}, 1},
    {"FontSize later child wins", "<FontSize>12</FontSize><FontSize>14</FontSize>", {{0x1B03, kNumber, 14}}, 1},
    {"FontColor names a swatch", "<FontColor>Black</FontColor>", {{0x1B01, kSwatch, 0, "Black"}}, 1},
    {"FontColor makes a swatch", "<FontColor>Brand</FontColor>", {{0x1B01, kSwatch, 0, "Brand"}}, 1},
    {"FontColor empty sets no swatch", "<FontColor></FontColor>", {{0x1B01, kNoUID}}, 1},
    {"LetterSpacing", "<LetterSpacing>-20</LetterSpacing>", {{0x1B30, kNumber, -20}}, 1},
    {"LineHeight", "<LineHeight>14.5</LineHeight>", {{0x1B1B, kNumber, 14.5}}, 1},
    {"LeftIndent in points", "<LeftIndent>5</LeftIndent>", {{0x1B16, kNumber, 5}}, 1},
    {"RightIndent", "<RightIndent>6</RightIndent>", {{0x1B17, kNumber, 6}}, 1},
    {"FirstLineIndent", "<FirstLineIndent>-3</FirstLineIndent>", {{0x1B18, kNumber, -3}}, 1},
    {"LastLineIndent", "<LastLineIndent>2.5</LastLineIndent>", {{0x1B65, kNumber, 2.5}}, 1},
    {"HorizontalAlignment", "<HorizontalAlignment>center</HorizontalAlignment>", {{0x1B7E, kNumber, 1}}, 1},
    {"Case", "<Case>All</Case>", {{0x1B11, kNumber, 2}}, 1},
    {"Position", "<Position>Superior</Position>", {{0x1B3C, kNumber, 3}}, 1},
    {"BulletAlignment", "<BulletAlignment>right</BulletAlignment>", {{0x1A421, kNumber, 2}}, 1},
    {"NumberAlignment", "<NumberAlignment>justify full</NumberAlignment>", {{0x1A422, kNumber, 3}}, 1},
    {"HorizontalScale", "<HorizontalScale>1.5</HorizontalScale>", {{0x1B06, kNumber, 1.5}}, 1},
    {"HorizontalScale empty", "<HorizontalScale/>", {{0x1B06, kAbsent}}, 0},
    {"VerticalScale", "<VerticalScale>0.8</VerticalScale>", {{0x1B15, kNumber, 0.8}}, 1},
    {"VerticalScale empty", "<VerticalScale></VerticalScale>", {}, 0},
    {"BaselineShift", "<BaselineShift>-2</BaselineShift>", {{0x1B10, kNumber, -2}}, 1},
    {"BaselineShift empty", "<BaselineShift/>", {}, 0},
    {"SkewAngle", "<SkewAngle>10</SkewAngle>", {{0x1B4B, kNumber, 10}}, 1},
    {"SkewAngle empty", "<SkewAngle/>", {}, 0},
    {"BalanceLines true any case", "<BalanceLines>tRUE</BalanceLines>", {{0x1B73, kFlag, 1}}, 1},
    {"BalanceLines other word", "<BalanceLines>yes</BalanceLines>", {{0x1B73, kFlag, 0}}, 1},
    {"BalanceLines empty", "<BalanceLines/>", {}, 0},
    {"FontStyle", "<FontStyle>Bold Italic</FontStyle>", {{0x1B02, kText, 0, "Bold Italic"}}, 1},
    {"FontStyle empty still sets", "<FontStyle/>", {{0x1B02, kText, 0, ""}}, 1},
    {"FontFamily", "<FontFamily>Minion Pro</FontFamily>", {{0x1B2B, kFamily, 0, "Minion Pro"}}, 1},
    {"Hyphenate", "<Hyphenate>Manual</Hyphenate>", {{0x1B1F, kNumber, 1}}, 1},
    {"unknown and misspelt children", "<Kerning>5</Kerning><fontsize>3</fontsize><Tracking>4</Tracking>", {}, 0},
    {"LetterSpacing then LetterspaceDes",
     "<LetterSpacing>3</LetterSpacing><Justification LetterspaceDes='7'/>",
     {{0x1B30, kNumber, 7}},
     1},
    {"LetterspaceDes then LetterSpacing",
     "<Justification LetterspaceDes='7'/><LetterSpacing>3</LetterSpacing>",
     {{0x1B30, kNumber, 3}},
     1},
    {"Hyphenate then Mode", "<Hyphenate>Off</Hyphenate><Hyphenation Mode='Dictionary'/>", {{0x1B1F, kNumber, 2}}, 1},
};

// ---------------------------------------------------------------- compound settings: XML attributes

const AttrCase kCompoundCases[] = {
    {"Underline on alone", "<Underline>On</Underline>", {{0x1B2A, kNumber, 1}}, 1},
    {"Underline off", "<Underline Weight='2'>Off</Underline>", {}, 0},
    {"Underline on in lower case", "<Underline Weight='2'>on</Underline>", {}, 0},
    {"Underline every attribute",
     "<Underline Weight='0.5' Type='Dashed' Offset='2' Color='Black' Tint='50' StrokeOverprint='true' "
     "GapColor='Paper' GapTint='20' GapOverprint='False'>On</Underline>",
     {{0x1B2A, kNumber, 1},
      {0x1B94, kNumber, 0.5},
      {0x1B95, kStroke, 0, "Dashed"},
      {0x1B91, kNumber, 2},
      {0x1B8D, kSwatch, 0, "Black"},
      {0x1B93, kNumber, 50},
      {0x1B92, kFlag, 1},
      {0x1B8E, kSwatch, 0, "Paper"},
      {0x1B90, kNumber, 20},
      {0x1B8F, kFlag, 0}},
     10},
    {"Underline unknown stroke type",
     "<Underline Type='No Such Stroke' Weight='1'>On</Underline>",
     {{0x1B95, kAbsent}, {0x1B94, kNumber, 1}},
     2},
    {"Underline empty attributes", "<Underline Weight='' Color=''>On</Underline>", {}, 1},
    {"Strikethrough every attribute",
     "<Strikethrough Weight='1.5' Type='Dotted' Offset='3' Color='Cyan' Tint='60' StrokeOverprint='TRUE' "
     "GapColor='Magenta' GapTint='10' GapOverprint='true'>On</Strikethrough>",
     {{0x1B3D, kFlag, 1},
      {0x1B9E, kNumber, 1.5},
      {0x1B9D, kStroke, 0, "Dotted"},
      {0x1B9A, kNumber, 3},
      {0x1B96, kSwatch, 0, "Cyan"},
      {0x1B9C, kNumber, 60},
      {0x1B9B, kFlag, 1},
      {0x1B97, kSwatch, 0, "Magenta"},
      {0x1B99, kNumber, 10},
      {0x1B98, kFlag, 1}},
     10},
    {"Strikethrough off", "<Strikethrough>OFF</Strikethrough>", {}, 0},
    {"Hyphenation every attribute",
     "<Hyphenation Capitalized='True' Ladder='3' LastWord='false' Limit='2' Zone='36' CrossColumn='TRUE' "
     "AfterFirst='2' BeforeLast='3' ShortestWord='5' Mode='Manual'/>",
     {{0x1B22, kFlag, 1},
      {0x1B14, kNumber, 3},
      {0x1B68, kFlag, 0},
      {0x1B83, kNumber, 2},
      {0x1B25, kNumber, 36},
      {0x1B85, kFlag, 1},
      {0x1B21, kNumber, 2},
      {0x1B20, kNumber, 3},
      {0x1B23, kNumber, 5},
      {0x1B1F, kNumber, 1}},
     10},
    {"Hyphenation empty Mode", "<Hyphenation Mode='' Ladder=''/>", {}, 0},
    {"Justification every attribute",
     "<Justification WordspaceMin='80' WordspaceMax='133' WordspaceDes='100' GlyphscaleMin='98' "
     "GlyphscaleMax='102' GlyphscaleDes='100.5' LetterspaceMin='-5' LetterspaceMax='5' LetterspaceDes='1' "
     "AutoLeading='120' SingleWordJustification='justify left'/>",
     {{0x1B2F, kNumber, 80},
      {0x1B2E, kNumber, 133},
      {0x1B2D, kNumber, 100},
      {0x1B35, kNumber, 98},
      {0x1B34, kNumber, 102},
      {0x1B33, kNumber, 100.5},
      {0x1B32, kNumber, -5},
      {0x1B31, kNumber, 5},
      {0x1B30, kNumber, 1},
      {0x1B1A, kNumber, 120},
      {0x1B6B, kNumber, 4}},
     11},
    {"SingleWordJustification case-sensitive", "<Justification SingleWordJustification='Left'/>", {}, 0},
    {"CharacterColor every attribute",
     "<CharacterColor FillTint='50' FillOverprint='true' StrokeColor='Black' StrokeTint='30' "
     "StrokeOverprint='False' StrokeWeight='0.25'/>",
     {{0x1B42, kNumber, 50},
      {0x1B44, kFlag, 1},
      {0x1B12, kSwatch, 0, "Black"},
      {0x1B41, kNumber, 30},
      {0x1B43, kFlag, 0},
      {0x1B0A, kNumber, 0.25}},
     6},
    {"Bulleted without attributes", "<Bullets>Bulleted</Bullets>", {{0x1A401, kNumber, 1}, {0x1A406, kNumber, 1}}, 2},
    {"Bulleted every attribute",
     "<Bullets BulletChar='8226' TextAfter='^t' CharStyle='No Such Style' Number='x' StartAt='4'>Bulleted</Bullets>",
     {{0x1A401, kNumber, 1},
      {0x1A406, kNumber, 8226},
      {0x1A424, kText, 0, "^t"},
      {0x1A41F, kCharStyle, 0, ""},
      {0x1A423, kAbsent},
      {0x1A407, kAbsent}},
     4},
    {"Bulleted empty BulletChar", "<Bullets BulletChar=''>Bulleted</Bullets>", {{0x1A406, kNumber, 0}}, 2},
    {"Numbered without attributes",
     "<Bullets>Numbered</Bullets>",
     {{0x1A401, kNumber, 2}, {0x1A40B, kClassValue, 0x1A477}, {0x1A407, kAbsent}},
     2},
    {"Numbered every attribute",
     "<Bullets BulletChar='i' Number='^#.' CharStyle='No Such Style' ContinueFromPrevious='True' StartAt='5' "
     "TextAfter='x'>Numbered</Bullets>",
     {{0x1A401, kNumber, 2},
      {0x1A40B, kClassValue, 0x1A479},
      {0x1A423, kText, 0, "^#."},
      {0x1A420, kCharStyle, 0, ""},
      {0x1A419, kFlag, 1},
      {0x1A407, kNumber, 5},
      {0x1A424, kAbsent}},
     6},
    {"Bullets other list type", "<Bullets BulletChar='1'>bulleted</Bullets>", {}, 0},
    {"RuleAbove with RuleOn only", "<RuleAbove RuleOn='True'/>", {{0x1B5C, kFlag, 1}, {0x1B52, kNumber, 0}}, 2},
    {"RuleAbove every attribute",
     "<RuleAbove Width='column' RuleOn='True' StrokeWeight='1' StrokeType='Solid' StrokeColor='Black' "
     "StrokeTint='100' StrokeOverprint='true' GapColor='Paper' GapTint='10' GapOverprint='False' Offset='4' "
     "LeftIndent='1' RightIndent='2' KeepInFrame='TRUE'/>",
     {{0x1B52, kNumber, 1},
      {0x1B5C, kFlag, 1},
      {0x1B4D, kNumber, 1},
      {0x1B71, kStroke, 0, "Solid"},
      {0x1B4C, kSwatch, 0, "Black"},
      {0x1B4E, kNumber, 100},
      {0x1B5A, kFlag, 1},
      {0x1B77, kSwatch, 0, "Paper"},
      {0x1B78, kNumber, 10},
      {0x1B79, kFlag, 0},
      {0x1B4F, kNumber, 4},
      {0x1B50, kNumber, 1},
      {0x1B51, kNumber, 2},
      {0x1B86, kFlag, 1}},
     14},
    {"RuleAbove unknown stroke type",
     "<RuleAbove StrokeType='Nope' StrokeWeight='2'/>",
     {{0x1B71, kAbsent}, {0x1B4D, kNumber, 2}, {0x1B52, kNumber, 0}},
     2},
    {"RuleBelow every attribute",
     "<RuleBelow Width='TEXT' RuleOn='true' StrokeWeight='0.5' StrokeType='Dashed' StrokeColor='Cyan' "
     "StrokeTint='80' StrokeOverprint='True' GapColor='Yellow' GapTint='15' GapOverprint='true' Offset='-1' "
     "LeftIndent='3' RightIndent='4' KeepInFrame='True'/>",
     {{0x1B59, kNumber, 2},
      {0x1B5D, kFlag, 1},
      {0x1B54, kNumber, 0.5},
      {0x1B72, kStroke, 0, "Dashed"},
      {0x1B53, kSwatch, 0, "Cyan"},
      {0x1B55, kNumber, 80},
      {0x1B5B, kFlag, 1},
      {0x1B7B, kSwatch, 0, "Yellow"},
      {0x1B7C, kNumber, 15},
      {0x1B7D, kFlag, 1},
      {0x1B56, kNumber, -1},
      {0x1B57, kNumber, 3},
      {0x1B58, kNumber, 4},
      {0x1B86, kAbsent}},
     13},
    {"Keep every attribute",
     "<Keep FirstLines='2' LastLines='3' KeepAllLines='true' Together='False' WithNext='1' "
     "StartParagraph='On Next Page'/>",
     {{0x1B3A, kNumber, 2},
      {0x1B3B, kNumber, 3},
      {0x1B40, kFlag, 1},
      {0x1B38, kFlag, 0},
      {0x1B39, kNumber, 1},
      {0x1B37, kNumber, 2}},
     6},
    {"Keep empty attributes", "<Keep FirstLines='' StartParagraph=''/>", {}, 0},
    {"Tabs",
     "<Tabs><Tab LeaderCount='0' Position='36' Alignment='1' AlignToChar='46'/></Tabs>",
     {{0x1B29, kTabCount, 1}},
     1},
};

// Runs the rows of both tables above. A row holds a label, the XML children, the attributes
// expected by ClassID, and the total number of attributes the XML sets. The total also counts
// attributes that the row does not list: "Underline empty attributes" lists none but expects 1,
// for the underline switch itself. A new row needs the full total, not the length of its list.
class TextSettingTest : public TextAttributesTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(TextSettingTest, FillsTheList) {
    const AttributeBossList list = Read(GetParam().xml);
    // The document goes along with the list because rows expect swatches, strokes and character
    // styles by name, and such names belong to the document.
    CheckCase(doc, list, GetParam());
}

// These rows show that empty text is not treated alike everywhere: FontSize and FontStyle are
// still set, while HorizontalScale, BaselineShift and BalanceLines are left out. One class holds
// one value, so a later child replaces an earlier one, even across elements. LetterSpacing and
// LetterspaceDes share 0x1B30, and Hyphenate and Mode share 0x1B1F. Labels contain spaces, which
// test names may not, so they pass through CaseName.
INSTANTIATE_TEST_SUITE_P(Settings, TextSettingTest, ::testing::ValuesIn(kTextSettingCases),
                         [](const ::testing::TestParamInfo<AttrCase>& info) { return CaseName(info.param.label); });
// In the compound rows the element's text can act as a switch: Underline and Strikethrough need
// exactly 'On', and otherwise their attributes are ignored too. An unknown stroke type drops only
// the type. A rule gets its width class even without a Width attribute, so RuleOn alone gives two
// attributes. Bulleted ignores Number and StartAt, while Numbered ignores TextAfter. KeepInFrame
// is read for RuleAbove but not for RuleBelow, hence 14 attributes against 13.
INSTANTIATE_TEST_SUITE_P(Compound, TextSettingTest, ::testing::ValuesIn(kCompoundCases),
                         [](const ::testing::TestParamInfo<AttrCase>& info) { return CaseName(info.param.label); });

// Every ClassID of the text style tables is set by some case above.
TEST(TextAttributeTablesTest, CasesCoverEveryClass) {
    // The classes from both tables are merged into one set, so it does not matter which table
    // covers a class or whether several rows do.
    std::set<uint32> covered = ClassesSetBy(kTextSettingCases);
    const std::set<uint32> compound = ClassesSetBy(kCompoundCases);
    covered.insert(compound.begin(), compound.end());
    // Language has no table row because its value depends on the languages the host offers. The
    // entry is made by hand, so it holds true only as long as the named test exists.
    covered.insert(0x1B1D);  // Language: LanguageKnownToTheApplicationIsAddedToTheDocument
    // Gaps from all three attribute tables are gathered before the check, so one failure names
    // every uncovered class at once. Adding a class to one of those tables without a case here
    // makes the test fail.
    std::vector<std::string> missing;
    CollectUncovered(TStyleAttr::kTextStyleAttributes, covered, &missing);
    CollectUncovered(TStyleAttr::kBulletedAttributes, covered, &missing);
    CollectUncovered(TStyleAttr::kNumberedAttributes, covered, &missing);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// ---------------------------------------------------------------- value grammars

struct WordCase {
    const char* pattern;  // '@' stands for the word
    // Only this class is looked up in the result. Other attributes set by the same XML do not
    // matter, such as the list type that comes with every numbering format.
    uint32 cls;
    const char* word;
    int32 value;  // TStyleAttr::kNoValue: nothing is set
};

// Puts the word in place of the first '@': kCase with "All" becomes "<Case>All</Case>". The word
// goes into the XML as it is, without escaping, so table words must not contain markup characters
// or, in attribute patterns, a single quote.
std::string Fill(const char* pattern, const char* word) {
    std::string text(pattern);
    const size_t at = text.find('@');
    // A pattern without the mark is returned unchanged. The check is needed because replacing at
    // npos would throw.
    if (at != std::string::npos) text.replace(at, 1, word);
    return text;
}

// Expected where a word must leave the class out of the list altogether, as opposed to setting it
// to 0.
constexpr int32 kNone = TStyleAttr::kNoValue;
constexpr const char* kAlign = "<HorizontalAlignment>@</HorizontalAlignment>";
constexpr const char* kCase = "<Case>@</Case>";
constexpr const char* kPosition = "<Position>@</Position>";
// This pattern and the next lead to the same class by different routes, and they disagree on empty
// input: empty Hyphenate text gives 3, an empty Mode attribute sets nothing.
constexpr const char* kHyphenate = "<Hyphenate>@</Hyphenate>";
constexpr const char* kMode = "<Hyphenation Mode='@'/>";
// An empty StartParagraph sets nothing, whereas an unknown word such as "Elsewhere" sets 0.
constexpr const char* kStart = "<Keep StartParagraph='@'/>";
// The width is written even for an empty attribute, so no row with this pattern expects kNone.
constexpr const char* kRuleWidth = "<RuleBelow Width='@'/>";
// In a numbered list BulletChar selects the number format, and the value found is a class rather
// than a character code.
constexpr const char* kNumbering = "<Bullets BulletChar='@'>Numbered</Bullets>";
// The list type is the element's text. An unrecognised word sets nothing, so a misspelt type loses
// the whole list setting.
constexpr const char* kListType = "<Bullets>@</Bullets>";

// Each group fixes three things for one setting: the accepted words, whether case matters, and
// what an unknown or empty word does. That last point varies: alignment sets nothing, Case and
// Position fall back to 0, the hyphenation mode to 3, and the numbering format to the class of
// "1", so that "iv" gives 0x1A477 just as "1" does.
const WordCase kWordCases[] = {
    // alignment names, case-sensitive; 7 has no name
    {kAlign, 0x1B7E, "left", 0},
    {kAlign, 0x1B7E, "center", 1},
    {kAlign, 0x1B7E, "right", 2},
    {kAlign, 0x1B7E, "justify full", 3},
    {kAlign, 0x1B7E, "justify left", 4},
    {kAlign, 0x1B7E, "justify center", 5},
    {kAlign, 0x1B7E, "justify right", 6},
    {kAlign, 0x1B7E, "towards spine", 8},
    {kAlign, 0x1B7E, "away from spine", 9},
    {kAlign, 0x1B7E, "Center", kNone},
    {kAlign, 0x1B7E, "justify", kNone},
    {kAlign, 0x1B7E, "", kNone},
    // capitalisation, case-sensitive, anything else 0
    {kCase, 0x1B11, "Normal", 0},
    {kCase, 0x1B11, "SmallLowerCase", 1},
    {kCase, 0x1B11, "All", 2},
    {kCase, 0x1B11, "SmallEverything", 3},
    {kCase, 0x1B11, "all", 0},
    {kCase, 0x1B11, "", 0},
    // position, case-sensitive, anything else 0
    {kPosition, 0x1B3C, "Normal", 0},
    {kPosition, 0x1B3C, "Superscript", 1},
    {kPosition, 0x1B3C, "Subscript", 2},
    {kPosition, 0x1B3C, "Superior", 3},
    {kPosition, 0x1B3C, "Inferior", 4},
    {kPosition, 0x1B3C, "Numerator", 5},
    {kPosition, 0x1B3C, "Denominator", 6},
    {kPosition, 0x1B3C, "superscript", 0},
    {kPosition, 0x1B3C, "", 0},
    // hyphenation mode as the Hyphenate text: ignoring case, empty and other text 3
    {kHyphenate, 0x1B1F, "", 3},
    {kHyphenate, 0x1B1F, "Off", 0},
    {kHyphenate, 0x1B1F, "OFF", 0},
    {kHyphenate, 0x1B1F, "manual", 1},
    {kHyphenate, 0x1B1F, "Dictionary", 2},
    {kHyphenate, 0x1B1F, "Algorithm", 3},
    {kHyphenate, 0x1B1F, "sometimes", 3},
    // hyphenation mode as the Mode attribute: empty sets nothing
    {kMode, 0x1B1F, "", kNone},
    {kMode, 0x1B1F, "off", 0},
    {kMode, 0x1B1F, "DICTIONARY", 2},
    {kMode, 0x1B1F, "other", 3},
    // start of paragraph, ignoring case, anything else 0
    {kStart, 0x1B37, "Anywhere", 0},
    {kStart, 0x1B37, "in next column", 1},
    {kStart, 0x1B37, "On Next Page", 2},
    {kStart, 0x1B37, "IN NEXT FRAME", 3},
    {kStart, 0x1B37, "On Next Odd Page", 4},
    {kStart, 0x1B37, "on next even page", 5},
    {kStart, 0x1B37, "Elsewhere", 0},
    {kStart, 0x1B37, "", kNone},
    // rule width, ignoring case; anything else (also empty) the initial value
    {kRuleWidth, 0x1B59, "Column", 1},
    {kRuleWidth, 0x1B59, "text", 2},
    {kRuleWidth, 0x1B59, "Page", 0},
    {kRuleWidth, 0x1B59, "", 0},
    // numbering format, case-sensitive; anything else 1, 2, 3
    {kNumbering, 0x1A40B, "1", 0x1A477},
    {kNumbering, 0x1A40B, "01", 0x1A497},
    {kNumbering, 0x1A40B, "I", 0x1A478},
    {kNumbering, 0x1A40B, "i", 0x1A479},
    {kNumbering, 0x1A40B, "A", 0x1A47A},
    {kNumbering, 0x1A40B, "a", 0x1A47B},
    {kNumbering, 0x1A40B, "iv", 0x1A477},
    {kNumbering, 0x1A40B, "", 0x1A477},
    // list type, case-sensitive
    {kListType, 0x1A401, "Bulleted", 1},
    {kListType, 0x1A401, "Numbered", 2},
    {kListType, 0x1A401, "numbered", kNone},
    {kListType, 0x1A401, "", kNone},
};

class TextWordTest : public TextAttributesTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(TextWordTest, MapsTheWord) {
    const WordCase& c = GetParam();
    // For kStart and "IN NEXT FRAME" the style contains <Keep StartParagraph='IN NEXT FRAME'/>,
    // and class 0x1B37 must then hold 3.
    ExpectWordValue(Read(Fill(c.pattern, c.word)), c.cls, c.value);
}

// Without a name function the cases are named by their index in the table, so a row inserted in
// the middle renames all the rows after it. The words themselves would not serve as names, since
// some are empty and many repeat.
INSTANTIATE_TEST_SUITE_P(Grammars, TextWordTest, ::testing::ValuesIn(kWordCases));

// ---------------------------------------------------------------- tab stops

using TabsTest = TextAttributesTest;

// Covers three rules of the tab reader: stops come out sorted by position, a child of Tabs counts
// as a stop whatever its element name, and the leader text is put together from the Leader
// children.
TEST_F(TabsTest, BuildsStopsWithLeaders) {
    const AttributeBossList list = Read(
        "<Tabs><Tab LeaderCount='2' Position='72.5' Alignment='2' AlignToChar='44'>"
        "<Leader CharValue='46'/><Note CharValue='45'/><Leader/><Leader CharValue='65582'/></Tab>"
        "<Stop LeaderCount='0' Position='36' Alignment='0' AlignToChar='0'/></Tabs>");
    // FindValue gives a null pointer for a class that was not set, so the pointer is asserted
    // before it is used.
    const AttrValue* value = list.FindValue(ClassID(0x1B29));
    ASSERT_NE(nullptr, value);
    const TabStopTable& tabs = value->GetTabs();
    ASSERT_EQ(2, tabs.size());
    // The stop at 36 comes second in the XML and is a Stop element, yet it is first in the table.
    EXPECT_EQ(36, tabs[0].position);
    EXPECT_EQ(72.5, tabs[1].position);
    EXPECT_EQ(2, tabs[1].alignment);
    EXPECT_EQ(44u, tabs[1].alignToChar);
    // 65582 is cut to its low 16 bits: 46.
    EXPECT_EQ(PMString(".."), tabs[1].leader);
}

// A stop needs all four attributes. The first one here lacks AlignToChar and the second
// LeaderCount, so both are dropped.
TEST_F(TabsTest, IncompleteStopsGiveAnEmptyListAndNoChildrenNothing) {
    const AttributeBossList incomplete = Read(
        "<Tabs><Tab LeaderCount='0' Position='36' Alignment='0'/><Tab Position='9' Alignment='0' "
        "AlignToChar='0'/></Tabs>");
    const AttrValue* value = incomplete.FindValue(ClassID(0x1B29));
    ASSERT_NE(nullptr, value);
    // The attribute itself is still set, with an empty table. Only a Tabs element without children
    // leaves it out, as the last check shows.
    EXPECT_EQ(0, value->GetTabs().size());
    EXPECT_EQ(0, Read("<Tabs/>").CountBosses());
}

// ---------------------------------------------------------------- names resolved in the document

TEST_F(TextAttributesTest, CharStyleNamesAnExistingCharacterStyle) {
    // The style must exist before the XML is read, because the name is looked up during the
    // reading. The table rows with 'No Such Style' show the other outcome: the attribute is set
    // but names no style.
    const UID emphasis = HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Emphasis"));
    ASSERT_NE(kInvalidUID, emphasis);
    const AttributeBossList list = Read("<Bullets CharStyle='Emphasis'>Numbered</Bullets>");
    // Numbered lists keep their character style under 0x1A420; bulleted ones use 0x1A41F.
    const AttrValue* value = list.FindValue(ClassID(0x1A420));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(emphasis, value->GetUID());
}

TEST_F(TextAttributesTest, LanguageKnownToTheApplicationIsAddedToTheDocument) {
    const std::vector<PMString> languages = HostLanguages::GetApplicationLanguages();
    ASSERT_FALSE(languages.empty());
    // Looks for a language that the application offers but the new document lacks. The loop does
    // not stop at the first match, so the last one found is used; any match would serve.
    PMString wanted;
    for (const PMString& name : languages)
        if (HostLanguages::FindLanguage(doc, name) == kInvalidUID) wanted = name;
    // If every language were already present, the test could not show that one is added, so it
    // fails here with an explanation instead of passing without proof.
    ASSERT_FALSE(wanted.IsEmpty()) << "every application language is already in a new document";
    // FontSize follows Language on purpose: finding it in the list at the end shows that the walk
    // continues after a language has been added.
    const AttributeBossList list = Read("<Language>" + wanted.GetUTF8String() + "</Language><FontSize>9</FontSize>");
    const UID added = HostLanguages::FindLanguage(doc, wanted);
    // The document did not have this language before Read, so finding it now means that reading
    // the style changed the document, not just the list.
    ASSERT_NE(kInvalidUID, added);
    const AttrValue* value = list.FindValue(ClassID(0x1B1D));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(added, value->GetUID());
    EXPECT_NE(nullptr, list.FindValue(ClassID(0x1B03)));
}

TEST_F(TextAttributesTest, UnknownOrEmptyLanguageAddsNothingAndTheWalkGoesOn) {
    // The count is taken first, since a wrongly added language would show up in the document and
    // not necessarily in the list.
    const int32 before = HostLanguages::CountLanguages(doc);
    const AttributeBossList list = Read("<Language>Klingon (Qo'noS)</Language><Language/><FontSize>9</FontSize>");
    EXPECT_EQ(before, HostLanguages::CountLanguages(doc));
    // Neither the unknown name nor the empty element sets the class, and the FontSize behind them
    // is still read.
    EXPECT_EQ(nullptr, list.FindValue(ClassID(0x1B1D)));
    EXPECT_NE(nullptr, list.FindValue(ClassID(0x1B03)));
}

TEST_F(TextAttributesTest, AnUnresolvedElementAddsNothing) {
    AttributeBossList list;
    // GetAttributes is called directly because Read would import a valid element. An invalid
    // reference must leave the list as it was, here empty.
    TStyleBuilder::GetAttributes(kInvalidXMLReference, &list);
    EXPECT_EQ(0, list.CountBosses());
}

}  // namespace
