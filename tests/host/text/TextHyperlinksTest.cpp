// Hyperlinks: text sources that move with their text, URL destinations,
// hyperlinks, their names, and their survival in the document file.
#include "CaseName.h"
#include "Hyperlinks.h"
#include "TextTestSupport.h"

namespace {

// Checks that a hyperlink's text source keeps to its characters while the story around it changes.
// The tests make a source over a range, a URL destination and a hyperlink joining the two, then
// read them back through the look-ups. SourceText turns a source into the text it covers at that
// moment, so edits, the linking of frames and a save can be judged by text instead of by offsets.
// A table of edits runs through the derived fixture SourceEditTest.
class TextHyperlinksTest : public TextTest {
protected:
    std::string SourceText(const UIDRef& source) const {
        UID story;
        int32 start = 0, length = 0;
        if (!HostHyperlinks::GetTextSourceRange(source, &story, &start, &length) || !story.IsValid()) return "<none>";
        return HostText::GetText(Ref(story), start, length).GetUTF8String();
    }
};

TEST_F(TextHyperlinksTest, SourceDestinationAndHyperlinkWithTheirNames) {
    const UIDRef story = StoryOf(Frame(0, 0, 300, 300));
    Put(story, "see here now");
    const UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, PMString("Em"));
    // "here" takes positions 4 to 7 of "see here now". The style given to the source is applied to
    // the text it covers, so position 5 has it and the space at 8 does not.
    const UIDRef source = Ref(HostHyperlinks::CreateTextSource(story, 4, 4, PMString("n"), em, kTrue));
    ASSERT_TRUE(source.GetUID().IsValid());
    EXPECT_EQ(1, CountCommands(kNewHyperlinkTextSourceCmdBoss));
    EXPECT_EQ(em, HostText::GetCharacterStyle(story, 5));
    EXPECT_NE(em, HostText::GetCharacterStyle(story, 8));
    const UIDRef destination =
        Ref(HostHyperlinks::CreateURLDestination(fDoc, PMString("http://a/"), PMString("n"), kTrue, kFalse));
    const UIDRef link =
        Ref(HostHyperlinks::CreateHyperlink(fDoc, source.GetUID(), destination.GetUID(), PMString("n")));
    ASSERT_TRUE(link.GetUID().IsValid());
    EXPECT_EQ(source.GetUID(), HostHyperlinks::GetSource(link));
    EXPECT_EQ(PMString("http://a/"), HostHyperlinks::GetURL(destination));
    EXPECT_EQ("here", SourceText(source));
    // a second hyperlink of the same name is made; the look-up gives the first
    const UIDRef again =
        Ref(HostHyperlinks::CreateHyperlink(fDoc, source.GetUID(), destination.GetUID(), PMString("n")));
    EXPECT_TRUE(again.GetUID().IsValid());
    EXPECT_EQ(link.GetUID(), HostHyperlinks::FindHyperlink(fDoc, PMString("n")));
    // One source can serve several hyperlinks: both links of the name "n" are listed for it.
    EXPECT_EQ(2u, HostHyperlinks::GetHyperlinksOfSource(source).size());
    // A new hyperlink does not count as having the default appearance; it has to be applied.
    EXPECT_FALSE(HostHyperlinks::HasDefaultAppearance(link));
    EXPECT_EQ(kSuccess, HostHyperlinks::ApplyDefaultAppearance(link));
    EXPECT_TRUE(HostHyperlinks::HasDefaultAppearance(link));
}

TEST_F(TextHyperlinksTest, BadRequestsFail) {
    const UIDRef story = StoryOf(Frame(0, 0, 300, 300));
    Put(story, "abc");
    // The story is "abc" and its final return, four characters in all. A source may not cover that
    // return, so from 0 the longest length is 3 and a length of 4 fails.
    const struct {
        const char* name;
        int32 start, length;
    } ranges[] = {
        {"negative start", -1, 1}, {"negative length", 0, -1}, {"over the final return", 0, 4}, {"past the end", 9, 1}};
    for (const auto& r : ranges)
        EXPECT_FALSE(
            HostHyperlinks::CreateTextSource(story, r.start, r.length, PMString("x"), kInvalidUID, kTrue).IsValid())
            << r.name;
    EXPECT_FALSE(HostHyperlinks::CreateTextSource(UIDRef(), 0, 1, PMString("x"), kInvalidUID, kTrue).IsValid());
    // The style of a source must be a character style; a valid style of the paragraph kind is
    // refused.
    const UID paragraphStyle = HostTextStyles::GetDefaultStyle(fDoc, kParagraphStyleKind);
    EXPECT_FALSE(HostHyperlinks::CreateTextSource(story, 0, 1, PMString("x"), paragraphStyle, kTrue).IsValid());
    EXPECT_FALSE(HostHyperlinks::CreateHyperlink(fDoc, UID(9999), UID(9998), PMString("x")).IsValid());
    // A reference to an existing object of the wrong kind is refused as well: the story is no
    // hyperlink, so applying the appearance fails and its name reads as empty.
    EXPECT_EQ(kFailure, HostHyperlinks::ApplyDefaultAppearance(story));
    EXPECT_EQ(PMString(), HostHyperlinks::GetName(story));
    // None of the refused requests above may leave a source behind in the document.
    EXPECT_EQ(0, HostHyperlinks::CountTextSources(fDoc));
    // an insert past the story's end fails and changes nothing
    EXPECT_NE(kSuccess, HostText::InsertText(story, 10, WideString("x")));
    EXPECT_NE(kSuccess, HostText::InsertText(story, -1, WideString("x")));
    EXPECT_EQ("abc\r", Text(story));
}

// One edit and the text the source should cover after it. The rows use either the insert or the
// delete; with both set, the insert would run first and the delete's position would count from the
// changed text.
struct EditCase {
    const char* name;
    int32 insertAt;  // -1: no insert
    const char* inserted;
    int32 deleteAt, deleteLength;  // deleteLength 0: no delete
    const char* sourceText;
};

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SourceEditTest : public TextHyperlinksTest, public ::testing::WithParamInterface<EditCase> {};

// The source starts as "cde" in "abcdefg".
TEST_P(SourceEditTest, SourceMovesWithItsText) {
    const UIDRef story = StoryOf(Frame(0, 0, 300, 300));
    Put(story, "abcdefg");
    const UIDRef source = Ref(HostHyperlinks::CreateTextSource(story, 2, 3, PMString("s"), kInvalidUID, kTrue));
    if (GetParam().insertAt >= 0) {
        ASSERT_EQ(kSuccess, HostText::InsertText(story, GetParam().insertAt, WideString(GetParam().inserted)));
    }
    if (GetParam().deleteLength > 0) {
        ASSERT_EQ(kSuccess, HostText::DeleteText(story, GetParam().deleteAt, GetParam().deleteLength));
    }
    EXPECT_EQ(GetParam().sourceText, SourceText(source));
}

// The source covers positions 2 to 4. An insert at 2 pushes it along and one at 5 stays outside
// it, so only an insert strictly inside, as at 3, widens it. A delete takes away what it shares
// with the source: two characters from 1 remove "bc" and leave "de".
const EditCase kEditCases[] = {
    {"InsertBefore", 0, "XY", 0, 0, "cde"},   {"InsertAtStart", 2, "XY", 0, 0, "cde"},
    {"InsertInside", 3, "XY", 0, 0, "cXYde"}, {"InsertAtEnd", 5, "XY", 0, 0, "cde"},
    {"DeleteBefore", -1, "", 0, 2, "cde"},    {"DeleteOverlappingStart", -1, "", 1, 2, "de"},
    {"DeleteInside", -1, "", 3, 1, "ce"},     {"DeleteAll", -1, "", 1, 5, ""},
    {"DeleteAfter", -1, "", 5, 2, "cde"},
};

INSTANTIATE_TEST_SUITE_P(Edits, SourceEditTest, ::testing::ValuesIn(kEditCases), CaseNameOf<&EditCase::name>());

TEST_F(TextHyperlinksTest, LinkingCarriesSourcesIntoTheJoinedStory) {
    const UIDRef first = Frame(0, 0, 300, 300), second = Frame(0, 400, 300, 300);
    Put(StoryOf(first), "one");
    Put(StoryOf(second), "two");
    const UIDRef source =
        Ref(HostHyperlinks::CreateTextSource(StoryOf(second), 0, 3, PMString("s"), kInvalidUID, kTrue));
    // Linking joins the second story to the first, and the first story's UID is the one that
    // stays. The source made in the second story must now name the first one and still cover
    // "two", though its text has a new position there.
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    UID story;
    int32 start = 0, length = 0;
    ASSERT_TRUE(HostHyperlinks::GetTextSourceRange(source, &story, &start, &length));
    EXPECT_EQ(StoryOf(first).GetUID(), story);
    EXPECT_EQ("two", SourceText(source));
    EXPECT_EQ(1u, HostHyperlinks::GetTextSourcesOf(StoryOf(first)).size());
}

TEST_F(TextHyperlinksTest, HyperlinksSurviveSaveAndOpen) {
    const UIDRef story = StoryOf(Frame(0, 0, 300, 300));
    Put(story, "go there");
    const UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, PMString("Em"));
    const UID source = HostHyperlinks::CreateTextSource(story, 3, 5, PMString("src"), em, kTrue);
    const UID destination =
        HostHyperlinks::CreateURLDestination(fDoc, PMString("http://b/"), PMString("dst"), kTrue, kFalse);
    HyperlinkSettings settings;
    settings.borderWidth = 2;
    const UID link = HostHyperlinks::CreateHyperlink(fDoc, source, destination, PMString("lnk"), settings);
    HostHyperlinks::ApplyDefaultAppearance(Ref(link));
    fDoc = SaveAndReopen("links.indd");
    ASSERT_EQ(1, HostHyperlinks::CountHyperlinks(fDoc));
    // After the reopen the checks start from the document's first hyperlink and follow it to its
    // source, style and destination, so no UID from before the save is used.
    const UIDRef l = Ref(HostHyperlinks::GetNthHyperlink(fDoc, 0));
    EXPECT_EQ(PMString("lnk"), HostHyperlinks::GetName(l));
    EXPECT_TRUE(HostHyperlinks::HasDefaultAppearance(l));
    HyperlinkSettings read;
    ASSERT_TRUE(HostHyperlinks::GetSettings(l, &read));
    // The border width was given when the link was made, before the default appearance was
    // applied, and has to outlast both that call and the save.
    EXPECT_EQ(2, read.borderWidth);
    const UIDRef s = Ref(HostHyperlinks::GetSource(l));
    EXPECT_EQ(PMString("src"), HostHyperlinks::GetName(s));
    EXPECT_EQ("there", SourceText(s));
    EXPECT_EQ(PMString("Em"), HostTextStyles::GetName(Ref(HostHyperlinks::GetTextSourceStyle(s))));
    EXPECT_EQ(PMString("http://b/"), HostHyperlinks::GetURL(Ref(HostHyperlinks::GetDestination(l))));
}

}  // namespace
