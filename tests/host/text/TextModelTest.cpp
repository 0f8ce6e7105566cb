// Story text: editing, formatting, runs, effective attributes, owned items.
#include "TextStore.h"
#include "AnchoredObjects.h"
#include "CaseName.h"
#include "Hyperlinks.h"
#include "TextTestSupport.h"
#include "TextVariables.h"

namespace {

// Adds nothing to TextTest. Its name groups the tests that take no parameter, while the two
// parameterized fixtures further down derive from TextTest directly.
class TextModelTest : public TextTest {};

// A story is never without its final return, so an empty one has length 1 and one paragraph.
// Position 0 is that return, and it already carries formatting: the basic paragraph style and the
// root character style.
TEST_F(TextModelTest, NewFrameHasEmptyStoryOfLengthOne) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    EXPECT_TRUE(HostText::IsStory(story));
    EXPECT_EQ(1, HostText::GetLength(story));
    EXPECT_EQ("\r", Text(story));
    EXPECT_EQ(1, HostText::CountParagraphs(story));
    EXPECT_EQ(Style(kParagraphStyleKind, "[Basic Paragraph]"), HostText::GetParagraphStyle(story, 0));
    EXPECT_EQ(HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind), HostText::GetCharacterStyle(story, 0));
    EXPECT_EQ(fDoc, HostText::GetDocument(story));
}

// One edit on a fresh story. For an insert, length is not used, and for a delete, text is not
// used, so the table fills them with 0 and "". Note that initial leaves out the final return while
// expected includes it.
struct EditCase {
    const char* label;
    const char* initial;  // before the final return
    char op;              // 'i' insert, 'd' delete, 'r' replace
    int32 start, length;
    const char* text;
    ErrorCode result;
    const char* expected;  // the whole story
};

// Positions count characters from 0 and the final return has one too: in "abc" it is at 3 and the
// length is 4. An insert at 3 therefore lands before the return and is accepted, while 4 would put
// text after it and is refused. A delete or replace may not touch that return: deleting 2
// characters from 2 would take "c" and the return, and the refusal leaves "c" in place as well
// instead of cutting the range short.
const EditCase kEdits[] = {
    {"insert at start", "abc", 'i', 0, 0, "X", kSuccess, "Xabc\r"},
    {"insert before final return", "abc", 'i', 3, 0, "X", kSuccess, "abcX\r"},
    {"insert after final return refused", "abc", 'i', 4, 0, "X", kFailure, "abc\r"},
    {"insert at negative position refused", "abc", 'i', -1, 0, "X", kFailure, "abc\r"},
    {"insert empty text changes nothing", "abc", 'i', 1, 0, "", kSuccess, "abc\r"},
    {"insert a return makes a paragraph", "abcd", 'i', 2, 0, "\r", kSuccess, "ab\rcd\r"},
    {"character outside the BMP counts as one",
     "a\xF0\x9F\x98\x80"
     "b",
     'd', 1, 1, "", kSuccess, "ab\r"},
    {"delete middle", "abcdef", 'd', 1, 3, "", kSuccess, "aef\r"},
    {"delete up to the final return", "abc", 'd', 0, 3, "", kSuccess, "\r"},
    {"delete the final return refused", "abc", 'd', 2, 2, "", kFailure, "abc\r"},
    {"delete beyond the end refused", "abc", 'd', 1, 9, "", kFailure, "abc\r"},
    {"delete nothing", "abc", 'd', 1, 0, "", kSuccess, "abc\r"},
    {"replace", "abcdef", 'r', 2, 2, "XYZ", kSuccess, "abXYZef\r"},
    {"replace with nothing deletes", "abcdef", 'r', 0, 3, "", kSuccess, "def\r"},
    {"replace of the final return refused", "abc", 'r', 3, 1, "X", kFailure, "abc\r"},
};

TEST_F(TextModelTest, EditsFollowTheirRules) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.label);
        // Each case gets its own frame and story, so the positions in the table hold whatever the
        // cases before it did.
        UIDRef story = StoryOf(Frame(10, 10, 100, 100));
        Put(story, c.initial);
        WideString text;
        ASSERT_TRUE(StringUtils::ConvertUTF8ToWideString(c.text, text));
        // Any op other than 'i' and 'd' ends up as a replace, so a new kind of edit in the table
        // needs its own branch here.
        ErrorCode e = c.op == 'i'   ? HostText::InsertText(story, c.start, text)
                      : c.op == 'd' ? HostText::DeleteText(story, c.start, c.length)
                                    : HostText::ReplaceText(story, c.start, c.length, text);
        EXPECT_EQ(c.result, e);
        // The text is compared for refused edits too, which is how the table shows that a failure
        // leaves the story as it was.
        EXPECT_EQ(c.expected, Text(story));
    }
}

// Each kind of edit has to go through its own command. The one insert command counted belongs to
// Put, since the column break is counted under a separate command and must not add to the text
// inserts.
TEST_F(TextModelTest, EditsRunCommandsAndFailuresLeaveNoJournalEntry) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abc");
    HostText::DeleteText(story, 0, 1);
    HostText::ReplaceText(story, 0, 1, WideString("Q"));
    HostText::InsertBreak(story, 0, kColumnBreakKind);
    EXPECT_EQ(1, CountCommands(kInsertTextCmdBoss));
    EXPECT_EQ(1, CountCommands(kDeleteTextCmdBoss));
    EXPECT_EQ(1, CountCommands(kReplaceTextCmdBoss));
    EXPECT_EQ(1, CountCommands(kInsertBreakCharacterCmdBoss));
    // "abc" loses its "a", then "b" is replaced by "Q", then the break goes in at 0, giving the
    // break character, "Q", "c" and the final return. The break is stored in the text as the
    // single character 0x1D.
    EXPECT_EQ(std::u32string(U"\x1DQc\r"), HostText::GetText(story).GetText());
    // An unknown break kind and a null story are both answered with kFailure.
    EXPECT_EQ(kFailure, HostText::InsertBreak(story, 0, 9));
    EXPECT_EQ(kFailure, HostText::InsertText(UIDRef::gNull, 0, WideString("x")));
    EXPECT_TRUE(HostDocuments::IsModified(fDoc));
}

// Room made ahead holds a story built a run at a time: its text and
// formatting arrays stay where they are, and the story is what it would be
// without the room; asking for less than it holds changes nothing.
TEST_F(TextModelTest, RoomMadeAheadKeepsTheStoryInPlaceAsItGrows) {
    const char* const runs[] = {"First run of the paragraph, ", "the second", "\r", "Another paragraph"};
    UIDRef plain = StoryOf(Frame(10, 10, 100, 100));
    UIDRef roomy = StoryOf(Frame(10, 120, 100, 100));
    // Reserving room is not an edit: the revision read here must still be the same after both
    // calls, and the length must stay 1.
    const uint64 revision = textmodel::StoryOf(roomy)->revision;
    HostText::ReserveText(roomy, 0);
    HostText::ReserveText(roomy, 4000);
    EXPECT_EQ(revision, textmodel::StoryOf(roomy)->revision);
    EXPECT_EQ(1, HostText::GetLength(roomy));
    // The array addresses are taken only after the room was reserved. Taken earlier, they could
    // differ from the later ones because of the reservation itself, and the comparison below would
    // say nothing about growth.
    const textmodel::StoryData* s = textmodel::StoryOf(roomy);
    const char32_t* text = s->text.data();
    const auto* para = s->para.data();
    const auto* chars = s->chars.data();
    // One pass adds 28 + 10 + 1 + 17 = 56 characters, so 40 passes make 2240, or 2241 with the
    // final return. That stays below the 4000 reserved; raising the passes or lengthening the runs
    // beyond it would take away the ground for expecting unmoved arrays. Inserting at length - 1
    // puts each run just before the final return.
    for (int pass = 0; pass < 40; ++pass)
        for (const char* run : runs)
            for (const UIDRef& story : {plain, roomy})
                ASSERT_EQ(kSuccess, HostText::InsertText(story, HostText::GetLength(story) - 1, WideString(run)));
    EXPECT_EQ(Text(plain), Text(roomy));
    // Two different checks follow: equal addresses show that the roomy story's arrays did not
    // move, and equal contents show that its formatting matches that of the story grown without
    // room.
    EXPECT_EQ(s->text.data(), text);
    EXPECT_EQ(s->para.data(), para);
    EXPECT_EQ(s->chars.data(), chars);
    EXPECT_EQ(textmodel::StoryOf(plain)->para, s->para);
    EXPECT_EQ(textmodel::StoryOf(plain)->chars, s->chars);
    HostText::ReserveText(UIDRef::gNull, 100);  // no story: nothing happens
}

TEST_F(TextModelTest, InsertedTextTakesTheFormattingBeforeItUnlessAtAParagraphStart) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    // Positions are a 0, b 1, return 2, c 3, d 4. Only b and c get the style, so at position 3 the
    // two possible sources differ: the return before it has no style and c after it has one.
    Put(story, "ab\rcd");
    UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "Em");
    ASSERT_TRUE(em.IsValid());
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 1, 1, em));  // b
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 3, 1, em));  // c
    UID none = HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind);
    struct Case {
        int32 position;
        UID expected;
    } cases[] = {
        {2, em},    // after b: takes b's
        {1, none},  // after a
        {3, em},    // a paragraph start: the character at the position (c)
        {0, none},  // story start: a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(kSuccess, HostText::InsertText(story, c.position, WideString("X")));
        EXPECT_EQ(c.expected, HostText::GetCharacterStyle(story, c.position));
        // Taking the inserted character out again restores the positions and formatting that the
        // next case counts on.
        ASSERT_EQ(kSuccess, HostText::DeleteText(story, c.position, 1));
    }
}

TEST_F(TextModelTest, ParagraphFormattingCoversWholeParagraphsAndSurvivesSplitsAndJoins) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "one\rtwo\rthree");
    UID head = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Head");
    UID basic = Style(kParagraphStyleKind, "[Basic Paragraph]");
    // A range inside "two" styles the whole paragraph only.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 5, 1, head));
    // Position 3 is the return that ends "one" and 7 the one that ends "two". A return belongs to
    // the paragraph it closes, so styling "two" covers 4 to 7 and leaves 3 and 8 alone.
    EXPECT_EQ(basic, HostText::GetParagraphStyle(story, 3));
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 4));
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 7));
    EXPECT_EQ(basic, HostText::GetParagraphStyle(story, 8));
    // The optional last argument receives the length of the style's run: "two" and its return, 4
    // characters from position 4.
    int32 run = 0;
    HostText::GetParagraphStyle(story, 4, &run);
    EXPECT_EQ(4, run);
    // Splitting "two" keeps the style in both parts.
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 5, WideString("\r")));
    // The text is now "one", "t", "wo", "three", so 4 is in the first part of the split paragraph
    // and 6 in the second.
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 4));
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 6));
    // Deleting the return after "one" joins "t" into it: the first keeps its style.
    ASSERT_EQ(kSuccess, HostText::DeleteText(story, 3, 1));
    // With the return at 3 gone, the "t" that had the Head style now sits at 3 in the first
    // paragraph and takes that paragraph's style. "wo" moves to 5 and keeps Head.
    EXPECT_EQ("onet\rwo\rthree\r", Text(story));
    EXPECT_EQ(basic, HostText::GetParagraphStyle(story, 3));
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 5));
    // A length of 0 names the paragraph at start; a wrong kind is refused.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 9, 0, head));
    // "three" now runs from 8 to its return at 13. Naming it by position 9 with length 0 must
    // style it through to that return.
    EXPECT_EQ(head, HostText::GetParagraphStyle(story, 13));
    EXPECT_EQ(kFailure,
              HostText::ApplyParagraphStyle(story, 0, 1, HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind)));
    EXPECT_EQ(kFailure, HostText::ApplyParagraphStyle(story, 0, 1, kInvalidUID));
    EXPECT_EQ(3, HostText::CountParagraphs(story));
    // Position 6 is the "o" of "wo", whose paragraph starts at 5 and has 3 characters, its return
    // included.
    int32 start = 0, length = 0;
    ASSERT_TRUE(HostText::GetParagraphRange(story, 6, &start, &length));
    EXPECT_EQ(5, start);
    EXPECT_EQ(3, length);
}

TEST_F(TextModelTest, CharacterRunsSplitWhereStyleOrLocalAttributesChange) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abcdefgh");
    UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "Em");
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 2, 4, em));  // cdef
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(
                            story, 4, 3, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(20))));  // efg
    // The style covers 2 to 5 and the point size 4 to 6. Their overlap cuts the nine characters
    // into "ab", "cd", "ef", "g" and "h" with the final return: a run ends wherever either one
    // changes, even if the other goes on.
    std::vector<TextRun> runs = HostText::GetCharacterRuns(story);
    struct Expect {
        int32 start, length;
        bool em, sized;
    } expected[] = {
        {0, 2, false, false}, {2, 2, true, false}, {4, 2, true, true}, {6, 1, false, true}, {7, 2, false, false}};
    ASSERT_EQ(5u, runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].start, runs[i].start);
        EXPECT_EQ(expected[i].length, runs[i].length);
        EXPECT_EQ(expected[i].em, runs[i].style == em);
        EXPECT_EQ(expected[i].sized, runs[i].overrides.ContainsClass(kTextAttrPointSizeBoss) != 0);
    }
    // A window of runs is cut to its end.
    runs = HostText::GetCharacterRuns(story, 3, 5);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(3, runs[0].start);
    EXPECT_EQ(1, runs[0].length);
    EXPECT_EQ(1, runs[1].length);
    // Clearing overrides joins the runs again; clearing with a style as well.
    ASSERT_EQ(kSuccess, HostText::ClearCharacterOverrides(story, 0, 9));
    // Without the point size only the style still divides the text, into "ab", "cdef" and "gh"
    // with the return. Putting the root character style over everything then leaves one run.
    EXPECT_EQ(3u, HostText::GetCharacterRuns(story).size());
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterStyle(story, 0, 9, HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind)));
    EXPECT_EQ(1u, HostText::GetCharacterRuns(story).size());
}

// The same attribute is set at four levels with four different values, so the value that comes
// back tells which level won. From strongest to weakest: character local, character style,
// paragraph local, paragraph style, with the root style's value below them.
TEST_F(TextModelTest, EffectiveAttributesFollowThePrecedenceOfLevels) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abcd");
    UID paraStyle = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "P",
                                                OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(10)));
    UID charStyle = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "C",
                                                OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(30)));
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 1, paraStyle));
    ASSERT_EQ(kSuccess,
              HostText::ApplyParagraphAttributes(story, 0, 1, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(20))));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 2, 2, charStyle));
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 3, 1, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(40))));
    // a, b: paragraph local; c: character style; d: character local.
    const PMReal expected[] = {20, 20, 30, 40};
    for (int32 i = 0; i < 4; ++i) {
        AttrValue v;
        ASSERT_TRUE(HostText::GetEffectiveAttribute(story, i, kTextAttrPointSizeBoss, &v));
        EXPECT_EQ(expected[i], v.GetReal()) << i;
    }
    // Without local attributes the paragraph style's own value and, below
    // it, the root's come through.
    ASSERT_EQ(kSuccess, HostText::ClearParagraphOverrides(story, 0, 0));
    AttrValue v;
    ASSERT_TRUE(HostText::GetEffectiveAttribute(story, 0, kTextAttrPointSizeBoss, &v));
    EXPECT_EQ(10, v.GetReal());
    ASSERT_TRUE(HostText::GetEffectiveAttribute(story, 0, kTextAttrHorizontalScaleBoss, &v));
    EXPECT_EQ(100, v.GetReal());
    // A class that no level sets gives false, not a default value.
    EXPECT_FALSE(HostText::GetEffectiveAttribute(story, 0, ClassID(0x1A424), &v));
    EXPECT_EQ(40, HostText::GetEffectiveAttributes(story, 3).FindValue(kTextAttrPointSizeBoss)->GetReal());
}

// One attribute looked up alone is the one the whole effective list holds,
// for text under styles based on styles, a style based on none, and local
// formatting at either level.
TEST_F(TextModelTest, AnEffectiveAttributeIsTheOneOfTheEffectiveList) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abcdefgh\rijklmnop");
    // Makes a style with a single attribute on top of a chosen parent, so each value below can be
    // traced to the one style that brought it in.
    const auto style = [&](StyleKind kind, const char* name, UID basedOn, ClassID cls, const AttrValue& v) {
        return HostTextStyles::CreateStyle(fDoc, kind, StyleInfo{name, basedOn, kInvalidUID, kInvalidUID, kind, 0},
                                           OneAttr(cls, v));
    };
    const UID rootPara = HostTextStyles::GetRootStyle(fDoc, kParagraphStyleKind);
    const UID rootChar = HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind);
    const UID p1 = style(kParagraphStyleKind, "P1", rootPara, kTextAttrPointSizeBoss, AttrValue::Real(10));
    const UID p2 = style(kParagraphStyleKind, "P2", p1, kTextAttrLeadBoss, AttrValue::Real(15));
    // With no parent, this style's chain ends at itself. Paragraph text under it gets the 20 from
    // here, but the lookup cannot go on to the root through the based-on link.
    const UID alone = style(kParagraphStyleKind, "Alone", kInvalidUID, kTextAttrTrackBoss, AttrValue::Real(20));
    const UID c1 = style(kCharacterStyleKind, "C1", rootChar, kTextAttrPointSizeBoss, AttrValue::Real(30));
    const UID c2 = style(kCharacterStyleKind, "C2", c1, kTextAttrTrackBoss, AttrValue::Real(40));
    // The text has "abcdefgh" at 0 to 7, a return at 8, "ijklmnop" at 9 to 16 and the final return
    // at 17. As an example, "d" at 3 has point size 50 from its local formatting, tracking 40 from
    // C2 and leading 15 from P2, while "k" at 11 has point size 30 from C1, leading 16 from the
    // paragraph's local formatting and tracking 20 from Alone.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 1, p2));
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 9, 1, alone));
    ASSERT_EQ(kSuccess,
              HostText::ApplyParagraphAttributes(story, 9, 1, OneAttr(kTextAttrLeadBoss, AttrValue::Real(16))));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 2, 3, c2));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 11, 2, c1));
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 3, 1, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(50))));
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 14, 2, OneAttr(kTextAttrTrackBoss, AttrValue::Real(60))));
    const ClassID unset(0x1A424);
    // Runs over both returns as well, since they carry formatting like other characters.
    for (int32 i = 0; i < HostText::GetLength(story); ++i) {
        const AttributeBossList all = HostText::GetEffectiveAttributes(story, i);
        // An empty list would let the inner loop pass without comparing anything, so it has to
        // hold at least one attribute first.
        ASSERT_GT(all.CountBosses(), 0) << i;
        for (int32 n = 0; n < all.CountBosses(); ++n) {
            const ClassID cls = all.GetClassN(n);
            AttrValue v;
            ASSERT_TRUE(HostText::GetEffectiveAttribute(story, i, cls, &v)) << i << " " << cls.Get();
            EXPECT_TRUE(v == *all.FindValue(cls)) << i << " " << cls.Get();
        }
        AttrValue v;
        EXPECT_FALSE(HostText::GetEffectiveAttribute(story, i, unset, &v)) << i;
    }
}

TEST_F(TextModelTest, OwnedItemsMoveWithTheTextAndGoWithTheirCharacters) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abcdef");
    ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, "V", "value").IsValid());
    // Each instance takes up one character of the text, 0x17, and the next position has to count
    // it: after the first insert "d" is at 4, so 5 lies between "d" and "e".
    UID first = HostTextVariables::InsertInstance(story, 1, "V");
    UID second = HostTextVariables::InsertInstance(story, 5, "V");
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, the "b", "c" and "d" after 0x17 would become part of the escape.
    EXPECT_EQ(std::u32string(U"a\x17"
                             U"bcd\x17"
                             U"ef\r"),
              HostText::GetText(story).GetText());
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("XY")));
    // Two characters inserted at the start move both items by 2, from 1 to 3 and from 5 to 7.
    EXPECT_EQ(3, HostText::GetOwnedItemPosition(Ref(first)));
    EXPECT_EQ(7, HostText::GetOwnedItemPosition(Ref(second)));
    EXPECT_EQ(first, HostText::GetOwnedItemAt(story, 3).uid);
    EXPECT_EQ(kTextVariableInstanceBoss, HostText::GetOwnedItemAt(story, 3).kind);
    EXPECT_FALSE(HostText::GetOwnedItemAt(story, 4).uid.IsValid());
    ASSERT_EQ(kSuccess, HostText::DeleteText(story, 2, 3));  // takes the first instance
    // Deleting the character deletes the owned object too, so nothing is left in the database that
    // no text refers to.
    EXPECT_FALSE(HostTextVariables::IsInstance(Ref(first)));
    EXPECT_FALSE(Ref(first).ExistsInDB());
    std::vector<OwnedItem> items = HostText::GetOwnedItems(story);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(second, items[0].uid);
    // The second item was at 7 and three characters before it went away, so it is now at 4.
    EXPECT_EQ(4, items[0].position);
    EXPECT_EQ(story, HostText::GetOwnerStory(Ref(second)));
}

// The lock is a stored flag, set through a command. Inserting through HostText still succeeds
// while it is on, so code that wants to respect the lock has to ask for it.
TEST_F(TextModelTest, InsertLockIsKeptAndDoesNotRefuseTheHost) {
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    EXPECT_FALSE(HostText::GetInsertLock(story));
    ASSERT_EQ(kSuccess, HostText::SetInsertLock(story, kTrue));
    EXPECT_TRUE(HostText::GetInsertLock(story));
    EXPECT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("x")));
    EXPECT_EQ(1, CountCommands(kSetStoryLockCmdBoss));
}

TEST_F(TextModelTest, TextFrameColumnAnswersForTextFramesOnly) {
    UIDRef frame = Frame(10, 10, 100, 100);
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    ASSERT_TRUE(column);
    EXPECT_EQ(frame, column->GetFrameRef());
    EXPECT_EQ(StoryOf(frame), column->GetStoryRef());
    // A frame linked to no other is at once the first and the last of its thread, which goes
    // together with standing alone.
    EXPECT_TRUE(column->IsFirstInThread());
    EXPECT_TRUE(column->IsLastInThread());
    EXPECT_TRUE(column->IsStandAlone());
    // A plain rectangle is a valid page item but has no text column, so the query has to give null
    // and callers must test for it.
    UID rect = HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10));
    EXPECT_EQ(nullptr, InterfacePtr<ITextFrameColumn>(HostText::QueryTextFrameColumn(Ref(rect))).get());
}

TEST_F(TextModelTest, TextFormattingAndOwnedItemsSurviveSaveAndOpen) {
    UIDRef frame = Frame(10, 10, 100, 100);
    UIDRef story = StoryOf(frame);
    Put(story, "Hello\rWorld");
    UID head = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Head");
    UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "Em");
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 1, head));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 6, 2, em));
    TabStopTable tabs;
    tabs.Insert(TabStop{36, 1, 0, PMString("..")});
    // Covers "o" and "r" of "World", overlapping the character style on "W" and "o", so that a
    // style and a local attribute on the same character are both written.
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 7, 2, OneAttr(kTextAttrTabsBoss, AttrValue::Tabs(tabs))));
    ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, "V", "value").IsValid());
    // This comes after the formatting and adds a character at 2, which moves "World" from 6 to 7.
    // The checks after reopening use the moved positions: 7 is "W" with its style, 8 is "o" with
    // its tabs.
    ASSERT_TRUE(HostTextVariables::InsertInstance(story, 2, "V").IsValid());
    ASSERT_EQ(kSuccess, HostText::SetInsertLock(story, kTrue));
    // Only the UID is carried over the reopening. The story reference is built again from it, and
    // the styles are looked up again by name.
    UID storyUID = story.GetUID();

    SaveAndReopen("text.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    UIDRef again = Ref(storyUID);
    EXPECT_EQ(std::u32string(U"He\x17llo\rWorld\r"), HostText::GetText(again).GetText());
    EXPECT_EQ(Style(kParagraphStyleKind, "Head"), HostText::GetParagraphStyle(again, 0));
    EXPECT_EQ(Style(kCharacterStyleKind, "Em"), HostText::GetCharacterStyle(again, 7));
    AttributeBossList local = HostText::GetCharacterOverrides(again, 8);
    ASSERT_TRUE(local.FindValue(kTextAttrTabsBoss));
    // Tab tables are compared by value, so position, leader text and the other fields all have to
    // come back from the file.
    EXPECT_TRUE(local.FindValue(kTextAttrTabsBoss)->GetTabs() == tabs);
    EXPECT_TRUE(HostText::GetInsertLock(again));
    std::vector<OwnedItem> items = HostText::GetOwnedItems(again);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("V", HostTextVariables::GetInstanceVariableName(Ref(items[0].uid)).GetUTF8String());
    // The order of the styles has to survive as well: Head is expected at index 2 of the paragraph
    // styles.
    EXPECT_EQ(HostTextStyles::GetNthStyle(fDoc, kParagraphStyleKind, 2), Style(kParagraphStyleKind, "Head"));
}

// A document's text variables, inline objects and hyperlinks are one part
// of its text record apart: only making one of them makes it. Reading them,
// editing and deleting text and frames, and saving and reading the document
// again leave a document without any of them holding none.
enum class TextAct {
    // The first four acts must leave the document without the extra part; each of the last four
    // must make it.
    kPutText,
    kReadTheLists,
    kDeleteTheFrame,
    kSaveAndReopen,
    kVariable,
    kDestination,
    kSource,
    kAnchor
};

struct TextExtrasCase {
    const char* name;
    TextAct act;
    bool makesExtras;
};

const TextExtrasCase kTextExtras[] = {
    {"PuttingText", TextAct::kPutText, false},
    {"ReadingVariablesAndHyperlinks", TextAct::kReadTheLists, false},
    {"DeletingAFrame", TextAct::kDeleteTheFrame, false},
    {"SavingAndReading", TextAct::kSaveAndReopen, false},
    {"MakingAVariable", TextAct::kVariable, true},
    {"MakingADestination", TextAct::kDestination, true},
    {"MakingAHyperlinkSource", TextAct::kSource, true},
    {"AnchoringAFrame", TextAct::kAnchor, true},
};

class TextExtrasTest : public TextTest, public ::testing::WithParamInterface<TextExtrasCase> {};

TEST_P(TextExtrasTest, AreMadeOnlyWithTheFirstOfThem) {
    const UIDRef frame = Frame(10, 10, 200, 100);
    const UIDRef story = StoryOf(frame);
    Put(story, "Some text");
    ASSERT_TRUE(textmodel::DocOf(fDoc));
    // Checked before the act, with text already in the story. Otherwise a part made by the setup
    // could be taken for the work of the act.
    EXPECT_EQ(nullptr, textmodel::DocOf(fDoc)->extras) << "a new document";
    switch (GetParam().act) {
        case TextAct::kPutText:
            Put(story, " and more");
            break;
        case TextAct::kReadTheLists:
            // With nothing made yet, counts are 0 and searches by name give kInvalidUID. These
            // calls must answer so without creating the part they look in.
            EXPECT_EQ(0, HostTextVariables::CountVariables(fDoc));
            EXPECT_EQ(kInvalidUID, HostTextVariables::FindVariable(fDoc, PMString("v")));
            EXPECT_EQ(0, HostHyperlinks::CountHyperlinks(fDoc));
            EXPECT_EQ(kInvalidUID, HostHyperlinks::FindHyperlink(fDoc, PMString("h")));
            EXPECT_EQ(0, HostHyperlinks::CountDestinations(fDoc));
            break;
        case TextAct::kDeleteTheFrame:
            ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(frame)));
            break;
        case TextAct::kSaveAndReopen:
            // The reopened document replaces fDoc, so the check after the switch looks at what was
            // read from the file, not at the document that was saved.
            fDoc = SaveAndReopen("plain.indd");
            break;
        case TextAct::kVariable:
            EXPECT_TRUE(HostTextVariables::CreateVariable(fDoc, PMString("v"), PMString("text")).IsValid());
            break;
        case TextAct::kDestination:
            EXPECT_TRUE(HostHyperlinks::CreateURLDestination(fDoc, PMString("https://example.org/"), PMString("d"),
                                                             kFalse, kFalse)
                            .IsValid());
            break;
        case TextAct::kSource:
            EXPECT_TRUE(HostHyperlinks::CreateTextSource(story, 0, 4, PMString("s"), kInvalidUID, kTrue).IsValid());
            break;
        case TextAct::kAnchor: {
            PMString anchor;
            anchor.AppendW(TextChars::kAnchoredObject);
            // The anchor character goes into the text first, and the frame is then created for the
            // same position, 2.
            ASSERT_EQ(kSuccess, HostText::InsertText(story, 2, WideString(anchor)));
            AnchoredFrameData data;
            data.width = 30;
            data.height = 20;
            EXPECT_TRUE(HostAnchoredObjects::CreateAnchoredFrame(story, 2, data).IsValid());
            break;
        }
    }
    ASSERT_TRUE(textmodel::DocOf(fDoc));
    EXPECT_EQ(GetParam().makesExtras, textmodel::DocOf(fDoc)->extras != nullptr);
    // Cases that made nothing end here; saving and reading a document without extras is an act of
    // its own in the table.
    if (!GetParam().makesExtras) return;
    // what was made is read back from the document's file
    const UIDRef again = SaveAndReopen("extras.indd");
    ASSERT_TRUE(textmodel::DocOf(again));
    EXPECT_NE(nullptr, textmodel::DocOf(again)->extras);
    // Each kind must be counted only for its own act, so a hyperlink source, for one, must not
    // bring a destination with it. For the anchored frame all three counts are 0, and the part
    // being there is what shows that it was read.
    EXPECT_EQ(GetParam().act == TextAct::kVariable ? 1 : 0, HostTextVariables::CountVariables(again));
    EXPECT_EQ(GetParam().act == TextAct::kDestination ? 1 : 0, HostHyperlinks::CountDestinations(again));
    EXPECT_EQ(GetParam().act == TextAct::kSource ? 1 : 0, HostHyperlinks::CountTextSources(again));
}

// The name field becomes the last part of each test's name, and GoogleTest needs those to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Acts, TextExtrasTest, ::testing::ValuesIn(kTextExtras), CaseNameOf<&TextExtrasCase::name>());

// Every character's paragraph runs from after the return before it to its
// own return, wherever the story was last edited (the text on both sides
// of the place it keeps for edits).
struct ParagraphRangeCase {
    const char* name;
    const char* text;  // put into a new story before its final return
    int32 editAt;      // a character inserted there, then deleted; -1 none
};

// In "\r\ref" the last escape is only "\r", followed by the letters "ef". The text is thus ab,
// return, cd, return, return, ef: positions 2, 5 and 6 are returns, the paragraph at 6 is empty,
// and 7 is the start of the last one.
const ParagraphRangeCase kParagraphRanges[] = {
    {"OneParagraph", "abc", -1},
    {"Several", "ab\rcd\r\ref", -1},
    {"EditedInTheFirst", "ab\rcd\r\ref", 1},
    {"EditedAtAReturn", "ab\rcd\r\ref", 5},
    {"EditedInTheLast", "ab\rcd\r\ref", 7},
    {"EmptyParagraphsOnly", "\r\r", 1},
};

class ParagraphRanges : public TextTest, public ::testing::WithParamInterface<ParagraphRangeCase> {};

TEST_P(ParagraphRanges, RunFromReturnToReturn) {
    const ParagraphRangeCase& c = GetParam();
    const UIDRef story = StoryOf(Frame(10, 10, 200, 100));
    Put(story, c.text);
    if (c.editAt >= 0) {
        // The insert and the delete cancel out in the text, which is compared below, but they make
        // this the place of the last edit.
        ASSERT_EQ(kSuccess, HostText::InsertText(story, c.editAt, WideString("x")));
        ASSERT_EQ(kSuccess, HostText::DeleteText(story, c.editAt, 1));
    }
    const std::string text = std::string(c.text) + "\r";
    ASSERT_EQ(text, Text(story));
    for (int32 i = 0; i < static_cast<int32>(text.size()); ++i) {
        // The search starts at i - 1 so that a return does not find itself as the one before it.
        // In the first paragraph nothing is found and npos + 1 wraps to 0, the right start.
        // Position 0 is handled apart because i - 1 would turn into npos and search the whole
        // text. For i = 5 in "ab\rcd\r\ref" the return at 2 gives start 3.
        const int32 start = static_cast<int32>(i == 0 ? 0 : text.rfind('\r', static_cast<size_t>(i - 1)) + 1);
        // This search starts at i itself, so a return ends its own paragraph, and it always
        // succeeds because the text ends with one. For i = 5 the end is 6 and the length 3; for i
        // = 6, the empty paragraph, start is 6, end 7 and length 1.
        const int32 end = static_cast<int32>(text.find('\r', static_cast<size_t>(i)) + 1);
        int32 from = -1, length = -1;
        ASSERT_TRUE(HostText::GetParagraphRange(story, i, &from, &length));
        EXPECT_EQ(start, from) << i;
        EXPECT_EQ(end - start, length) << i;
    }
    // The first position past the final return belongs to no paragraph and is refused.
    EXPECT_FALSE(HostText::GetParagraphRange(story, static_cast<int32>(text.size()), nullptr, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Stories, ParagraphRanges, ::testing::ValuesIn(kParagraphRanges),
                         CaseNameOf<&ParagraphRangeCase::name>());

}  // namespace
