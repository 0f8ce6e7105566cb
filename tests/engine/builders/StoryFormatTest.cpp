// Local formatting of story text (Format elements), text variables,
// anchor characters and hyperlinks, built into text frames.
#include "CaseName.h"
#include <sstream>
#include "Fonts.h"
#include "Hyperlinks.h"
#include "TextBuilderTestSupport.h"
#include "TextVariables.h"

namespace {

// The local character attributes as "class=value" in class order; a font
// family shows as its name.
std::string Render(const UIDRef& doc, const AttributeBossList& list) {
    // An empty list renders as an empty string, which is how the tests state that a character has
    // no local formatting. Two entries come out as, for example, "1B02=Bold 1B03=9".
    std::ostringstream out;
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        const ClassID cls = list.GetClassN(i);
        const AttrValue& v = *list.FindValue(cls);
        out << (i ? " " : "") << std::hex << std::uppercase << cls.Get() << std::dec << "=";
        // The font is picked out by class before the kind is looked at, because its value is a UID
        // that has to be resolved in the document's own database to give a readable name.
        if (cls == kTextAttrFontUIDBoss)
            out << HostFonts::GetFamilyName(UIDRef(doc.GetDataBase(), v.GetUID())).GetUTF8String();
        else if (v.GetKind() == AttrValue::kString)
            out << v.GetString().GetUTF8String();
        else if (v.GetKind() == AttrValue::kBool)
            out << (v.GetBool() ? "true" : "false");
        else
            out << v.GetReal();
    }
    return out.str();
}

// One row of the table: attributes is pasted as it stands into the Format start tag, and overrides
// is the exact Render string expected for both characters inside it.
struct FormatCase {
    const char* name;
    const char* attributes;
    const char* overrides;  // the Format's range afterwards
};

// The parameter comes through WithParamInterface because TextBuilderTest already brings in the
// gtest fixture base; TestWithParam would add a second one.
class FormatTest : public TextBuilderTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, AppliesItsAttributesOverItsRangeOnly) {
    TPagesBuilder builder(1, 0, PMString());  // millimetres: Format numbers stay as they stand
    // The Format encloses "bc", so positions 1 and 2 are inside it, and positions 0 and 3 are the
    // neighbours that must stay untouched.
    const UIDRef story = StoryOf(BuildFrame(
        builder, std::string("<TextFrame X='100' Y='100' Width='180' Height='250'><ParagraphStyle>a<Format ") +
                     GetParam().attributes + ">bc</Format>d</ParagraphStyle></TextFrame>"));
    ASSERT_EQ("abcd\r", Text(story));
    EXPECT_EQ(GetParam().overrides, Render(doc, HostText::GetCharacterOverrides(story, 1)));
    EXPECT_EQ(GetParam().overrides, Render(doc, HostText::GetCharacterOverrides(story, 2)));
    EXPECT_EQ("", Render(doc, HostText::GetCharacterOverrides(story, 0)));
    EXPECT_EQ("", Render(doc, HostText::GetCharacterOverrides(story, 3)));
}

// Expected strings follow class order, not attribute order: "Everything" names Font first, yet
// 1B2B comes near the end. Some attributes share one class, so they merge or one wins: Bold and
// Italic give the single value "Bold Italic" under 1B02, SubScript beats SuperScript under 1B3C,
// and SCaps beats ACaps under 1B11. A boolean counts as true when it contains "True" in exactly
// that case, so 'xTruex' is true and 'true' is false. Font sizes of 0.5, 0 and -3 all become 1,
// while an empty one sets nothing.
const FormatCase kFormatCases[] = {
    {"NoAttributes", "", ""},
    {"Font", "Font='Arial'", "1B2B=Arial"},
    {"EmptyFont", "Font=''", ""},
    {"Bold", "Bold='True'", "1B02=Bold"},
    {"Italic", "Italic='True'", "1B02=Italic"},
    {"BoldItalic", "Bold='True' Italic='True'", "1B02=Bold Italic"},
    {"BooleanInLowerCaseIsFalse", "Bold='true' Strike='true'", ""},
    {"BooleanContainingTrue", "Strike='xTruex'", "1B3D=true"},
    {"FontSize", "FontSize='14.5'", "1B03=14.5"},
    {"FontSizeBelowOneIsOne", "FontSize='0.5'", "1B03=1"},
    {"FontSizeZeroIsOne", "FontSize='0'", "1B03=1"},
    {"NegativeFontSizeIsOne", "FontSize='-3'", "1B03=1"},
    {"EmptyFontSize", "FontSize=''", ""},
    {"Underline", "Underline='True'", "1B2A=1"},
    {"SuperScript", "SuperScript='True'", "1B3C=1"},
    {"SubScript", "SubScript='True'", "1B3C=2"},
    {"SubScriptWinsOverSuperScript", "SuperScript='True' SubScript='True'", "1B3C=2"},
    {"Track", "Track='20'", "1B0B=20"},
    {"LetterSpacing", "LSpacing='5'", "1B30=5"},
    {"Skew", "Skew='12'", "1B4B=12"},
    {"BaselineShiftNotConverted", "BLShift='3'", "1B10=3"},
    {"LeadingNotConverted", "Leading='18'", "1B1B=18"},
    {"HorizontalScale", "HScale='90'", "1B06=90"},
    {"VerticalScale", "VScale='110'", "1B15=110"},
    {"Strike", "Strike='True'", "1B3D=true"},
    {"AllCaps", "ACaps='True'", "1B11=2"},
    {"SmallCaps", "SCaps='True'", "1B11=1"},
    {"SmallCapsWinOverAllCaps", "ACaps='True' SCaps='True'", "1B11=1"},
    {"Everything", "Font='Verdana' Bold='True' FontSize='9' Underline='True' Track='1' Strike='True'",
     "1B02=Bold 1B03=9 1B0B=1 1B2A=1 1B2B=Verdana 1B3D=true"},
};

// The name field becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Attributes, FormatTest, ::testing::ValuesIn(kFormatCases), CaseNameOf<&FormatCase::name>());

// Positions in these tests count from zero in the built story text, where a special character, a
// variable and an inline anchor each take one place.
class StoryItemsTest : public TextBuilderTest {};

TEST_F(StoryItemsTest, FormatsOfParagraphAndRunApplyAfterTheParagraphAtTheirPositions) {
    // The letters a to f land on positions 0 to 5, so the first Format covers position 1 and the
    // one inside the run covers position 3.
    const UIDRef story = BuildStory(
        "<ParagraphStyle>a<Format FontSize='20'>b</Format><CharacterStyle Style='C'>c<Format Track='5'>d</Format>e"
        "</CharacterStyle>f</ParagraphStyle>");
    ASSERT_EQ("abcdef\r", Text(story));
    EXPECT_EQ("1B03=20", Render(doc, HostText::GetCharacterOverrides(story, 1)));
    EXPECT_EQ("1B0B=5", Render(doc, HostText::GetCharacterOverrides(story, 3)));
    // Also checks c and e, which share the run with d: formatting inside a run must not spread to
    // the rest of it. The streamed index tells which position failed.
    for (int32 i : {0, 2, 4, 5}) EXPECT_EQ("", Render(doc, HostText::GetCharacterOverrides(story, i))) << i;
    // the Format inside the run keeps the run's style
    EXPECT_EQ("C", CharacterStyleAt(story, 3));
}

TEST_F(StoryItemsTest, SpecialCharacterInsideAFormatTakesTheFormat) {
    const UIDRef story = BuildStory(
        "<ParagraphStyle Style='P'>a<Format Bold='True'>b<SpecialCharacter Type='8212'/></Format></ParagraphStyle>");
    ASSERT_EQ(WideString(U"ab\U00002014\r"), HostText::GetText(story));
    // Position 2 is the dash, which has to carry the same override as the b before it.
    EXPECT_EQ("1B02=Bold", Render(doc, HostText::GetCharacterOverrides(story, 2)));
    EXPECT_EQ("P", ParagraphStyleAt(story, 2));
}

TEST_F(StoryItemsTest, AFormatAfterARunTakesTheParagraphsRunStyleNotTheRunsBefore) {
    const UIDRef story = BuildStory(
        "<ParagraphStyle>a<CharacterStyle Style='C'>b</CharacterStyle><Format FontSize='9'>c</Format></ParagraphStyle>");
    ASSERT_EQ("abc\r", Text(story));
    EXPECT_EQ("C", CharacterStyleAt(story, 1));
    // The c directly follows the run styled C, so taking over the attributes of the preceding
    // character would show up here as "C".
    EXPECT_EQ("[None]", CharacterStyleAt(story, 2));
    EXPECT_EQ("1B03=9", Render(doc, HostText::GetCharacterOverrides(story, 2)));
}

TEST_F(StoryItemsTest, TextAfterAFormattedLinkTakesNoneOfItsFormatting) {
    // The Format ends together with the link and the run around it. The plain c at position 2
    // shows that the size 20 stops there, and the d at position 3 that a later Format starts from
    // the paragraph's own style with only its Track value.
    const UIDRef story = BuildStory(
        "<ParagraphStyle><CharacterStyle Style='L'><HyperlinkTextSource URL='u' Style='L'>a<Format FontSize='20'>b"
        "</Format></HyperlinkTextSource></CharacterStyle>c<Format Track='5'>d</Format></ParagraphStyle>");
    ASSERT_EQ("abcd\r", Text(story));
    EXPECT_EQ("1B03=20", Render(doc, HostText::GetCharacterOverrides(story, 1)));
    EXPECT_EQ("", Render(doc, HostText::GetCharacterOverrides(story, 2)));
    EXPECT_EQ("1B0B=5", Render(doc, HostText::GetCharacterOverrides(story, 3)));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 3));
}

// ---------------------------------------------------------------- variables

TEST_F(StoryItemsTest, VariableIsOneCharacterFollowedByItsText) {
    const UIDRef story = BuildStory(
        "<ParagraphStyle Style='P'>a<CharacterStyle Style='C'><InsertVar Name='Issue' Value='42'>tail</InsertVar>"
        "</CharacterStyle>b</ParagraphStyle>");
    // U+0017 is the character that stands for the variable in the story text. It sits at position
    // 1, with "tail" at 2 to 5 and b at 6.
    ASSERT_EQ(WideString(U"a\U00000017tailb\r"), HostText::GetText(story));
    // Two objects are involved: the document's variable, which holds the text "42", and the item
    // owned by the character at position 1, which refers to that variable by name.
    const UID variable = HostTextVariables::FindVariable(doc, PMString("Issue"));
    ASSERT_NE(kInvalidUID, variable);
    EXPECT_EQ(PMString("42"), HostTextVariables::GetText(Ref(variable)));
    const OwnedItem item = HostText::GetOwnedItemAt(story, 1);
    EXPECT_EQ(PMString("Issue"), HostTextVariables::GetInstanceVariableName(Ref(item.uid)));
    EXPECT_EQ("C", CharacterStyleAt(story, 1));
    EXPECT_EQ("C", CharacterStyleAt(story, 2));  // the text after it takes the attributes there
}

TEST_F(StoryItemsTest, AnExistingVariableIsReusedWithItsOldText) {
    // The variable has to exist before the story is built. The Value 'new' is then ignored: the
    // count stays at 1 and the text stays "old", while the story still gets its variable
    // character.
    HostTextVariables::CreateVariable(doc, PMString("Issue"), PMString("old"));
    const UIDRef story = BuildStory("<ParagraphStyle><InsertVar Name='Issue' Value='new'/></ParagraphStyle>");
    EXPECT_EQ(1, HostTextVariables::CountVariables(doc));
    EXPECT_EQ(PMString("old"),
              HostTextVariables::GetText(Ref(HostTextVariables::FindVariable(doc, PMString("Issue")))));
    EXPECT_EQ(WideString(U"\U00000017\r"), HostText::GetText(story));
}

TEST_F(StoryItemsTest, VariableWithoutNameInsertsNothing) {
    // Covers both a missing Name and an empty one. The x inside the first element is dropped along
    // with it, so only a and b remain.
    EXPECT_EQ("ab\r", Text(BuildStory("<ParagraphStyle>a<InsertVar Value='v'>x</InsertVar><InsertVar Name=''/>b"
                                      "</ParagraphStyle>")));
    EXPECT_EQ(0, HostTextVariables::CountVariables(doc));
}

TEST_F(StoryItemsTest, InlineTakesExactlyOneAnchorCharacter) {
    const UIDRef story = BuildStory(
        "<ParagraphStyle>a<Inline Type='TextFrame'><ParagraphStyle>x</ParagraphStyle>"
        "</Inline>b</ParagraphStyle>");
    // The x of the inline's own paragraph must not appear here; the outer story holds just the
    // anchor between a and b.
    EXPECT_EQ(WideString(U"a\U0000FFFCb\r"), HostText::GetText(story));
}

// ---------------------------------------------------------------- hyperlinks

struct LinkView {
    // A hyperlink flattened into plain values. The style is that of the link's text source, and it
    // is empty when the source has none.
    std::string name, url, text, style;
    bool defaultAppearance = false;
};

class HyperlinkTest : public TextBuilderTest {
protected:
    // Follows each link to its text source, which gives the covered story range and the style, and
    // to its destination, which gives the URL. Links come in the document's index order, which the
    // tests below expect to match the order of building.
    std::vector<LinkView> Links() const {
        std::vector<LinkView> out;
        for (int32 i = 0; i < HostHyperlinks::CountHyperlinks(doc); ++i) {
            const UIDRef link = Ref(HostHyperlinks::GetNthHyperlink(doc, i));
            const UIDRef source = Ref(HostHyperlinks::GetSource(link));
            UID story;
            int32 start = 0, length = 0;
            HostHyperlinks::GetTextSourceRange(source, &story, &start, &length);
            LinkView v;
            v.name = HostHyperlinks::GetName(link).GetUTF8String();
            v.url = HostHyperlinks::GetURL(Ref(HostHyperlinks::GetDestination(link))).GetUTF8String();
            v.text = HostText::GetText(Ref(story), start, length).GetUTF8String();
            v.style = StyleName(HostHyperlinks::GetTextSourceStyle(source));
            v.defaultAppearance = HostHyperlinks::HasDefaultAppearance(link) != 0;
            // Checked here so that each test using Links also confirms that a link and its source
            // carry the same name. A mismatch fails the test without cutting the list short.
            EXPECT_EQ(v.name, HostHyperlinks::GetName(source).GetUTF8String());
            out.push_back(v);
        }
        return out;
    }
};

TEST_F(HyperlinkTest, SourceNamedAfterTheURLWhenNameIsAbsent) {
    HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Hyperlink"));
    const UIDRef story = BuildStory(
        "<ParagraphStyle>see <HyperlinkTextSource URL='http://x.test/'>here</HyperlinkTextSource>.</ParagraphStyle>");
    EXPECT_EQ("see here.\r", Text(story));
    const auto links = Links();
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ("http://x.test/", links[0].name);
    EXPECT_EQ("http://x.test/", links[0].url);
    EXPECT_EQ("here", links[0].text);
    EXPECT_EQ("Hyperlink", links[0].style);
    EXPECT_FALSE(links[0].defaultAppearance);
    // "see " takes positions 0 to 3, so the link covers 4 to 7, and position 8 is the full stop,
    // which must not take the link's style.
    EXPECT_EQ("Hyperlink", CharacterStyleAt(story, 4));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 8));
}

TEST_F(HyperlinkTest, EmptyNameNamesEverythingEmpty) {
    BuildStory("<ParagraphStyle><HyperlinkTextSource URL='u' Name=''>t</HyperlinkTextSource></ParagraphStyle>");
    const auto links = Links();
    ASSERT_EQ(1u, links.size());
    // The URL stands in for the name only when Name is absent; a Name that is present but empty is
    // kept, for the source as well.
    EXPECT_EQ("", links[0].name);
}

TEST_F(HyperlinkTest, WithoutURLTheTextStaysWithoutALink) {
    EXPECT_EQ("t\r", Text(BuildStory("<ParagraphStyle><HyperlinkTextSource URL='' Name='n'>t</HyperlinkTextSource>"
                                     "</ParagraphStyle>")));
    EXPECT_EQ(0, HostHyperlinks::CountHyperlinks(doc));
    // Text sources are counted too, so that a source left behind without its link would be
    // noticed.
    EXPECT_EQ(0, HostHyperlinks::CountTextSources(doc));
}

TEST_F(HyperlinkTest, StyleFallsBackToHyperlinkThenToTheDefaultAppearance) {
    // Built before either style exists, so neither 'Missing' nor the fallback "Hyperlink" can be
    // found. The styles are created after this step on purpose: made earlier, they would hide the
    // default appearance case.
    BuildStory("<ParagraphStyle><HyperlinkTextSource URL='u' Style='Missing'>a</HyperlinkTextSource></ParagraphStyle>");
    HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Hyperlink"));
    HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Link"));
    BuildStory(
        "<ParagraphStyle><HyperlinkTextSource URL='u' Style='Missing'>b</HyperlinkTextSource>"
        "<HyperlinkTextSource URL='u' Style='Link'>c</HyperlinkTextSource></ParagraphStyle>");
    const auto links = Links();
    // The list covers the whole document, so index 0 is the link from the first story and 1 and 2
    // are those from the second.
    ASSERT_EQ(3u, links.size());
    EXPECT_EQ("", links[0].style);
    EXPECT_TRUE(links[0].defaultAppearance);
    EXPECT_EQ("Hyperlink", links[1].style);
    EXPECT_FALSE(links[1].defaultAppearance);
    EXPECT_EQ("Link", links[2].style);
    // no style is made for a link
    EXPECT_EQ(kInvalidUID, Style(kCharacterStyleKind, "Missing"));
}

TEST_F(HyperlinkTest, RepeatedNamesAreKeptAsGiven) {
    BuildStory(
        "<ParagraphStyle><HyperlinkTextSource URL='u' Name='Same'>a</HyperlinkTextSource> "
        "<HyperlinkTextSource URL='v' Name='Same'>b</HyperlinkTextSource></ParagraphStyle>");
    const auto links = Links();
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ("Same", links[0].name);
    EXPECT_EQ("Same", links[1].name);
    EXPECT_EQ("u", links[0].url);
    EXPECT_EQ("v", links[1].url);
    // The shared name does not merge the links: each URL keeps its own destination.
    EXPECT_EQ(2, HostHyperlinks::CountDestinations(doc));
}

// What the story export writes inside a linked run is read back whole, and
// the link covers all of it.
TEST_F(HyperlinkTest, ChildrenOfALinkAreReadAndTheSourceCoversThemAll) {
    const UIDRef story = BuildStory(
        "<ParagraphStyle><CharacterStyle Style='C'><HyperlinkTextSource URL='u' Name='n'>one"
        "<SpecialCharacter Type='8212'/>two<Format Bold='True'>three</Format><InsertVar Name='V' Value='v'/>four"
        "</HyperlinkTextSource></CharacterStyle>!</ParagraphStyle>");
    ASSERT_EQ(WideString(U"one\U00002014twothree\U00000017four!\r"), HostText::GetText(story));
    const auto links = Links();
    ASSERT_EQ(1u, links.size());
    // The link runs from position 0 to 16, with the dash at 3 and the variable at 12, and leaves
    // out the exclamation mark at 17.
    EXPECT_EQ(WideString(U"one\U00002014twothree\U00000017four"), WideString(links[0].text));
    // Position 7 is the first letter of "three", after "one", the dash and "two".
    EXPECT_EQ("1B02=Bold", Render(doc, HostText::GetCharacterOverrides(story, 7)));
}

}  // namespace
