// Owned items (text variables, anchored objects), copies and deletes of
// frames and stories, and the dump.
#include <nlohmann/json.hpp>

#include "AnchoredObjects.h"
#include "CaseName.h"
#include "Hyperlinks.h"
#include "TextDump.h"
#include "TextTestSupport.h"
#include "TextVariables.h"

namespace {

// Exercises the objects a story owns through a single character, such as variable instances and
// inline objects, and follows them through edits, deletes, frame copies and saves. The tests build
// a frame, fill its story, attach items and check both sides: the text, and the object standing at
// a position. Two tests read the JSON dump, from an open document and from a saved file. The two
// table-driven fixtures at the end cover stories edited between saves, and inserts into a story
// with many items and sources.
class TextItemsTest : public TextTest {};

TEST_F(TextItemsTest, VariablesAreUniqueByNameAndInstancesShowTheirText) {
    UseFixedPitch();
    UID v = HostTextVariables::CreateVariable(fDoc, "Chapter", "Intro");
    ASSERT_TRUE(v.IsValid());
    EXPECT_FALSE(HostTextVariables::CreateVariable(fDoc, "Chapter", "Other").IsValid());
    EXPECT_FALSE(HostTextVariables::CreateVariable(fDoc, "", "x").IsValid());
    EXPECT_EQ(v, HostTextVariables::FindVariable(fDoc, "Chapter"));
    // Names are compared with their case, so "chapter" does not find "Chapter".
    EXPECT_FALSE(HostTextVariables::FindVariable(fDoc, "chapter").IsValid());
    EXPECT_EQ(kCustomTextVariableBoss, HostTextVariables::GetKind(Ref(v)));
    // The two refused creations above ran no create command; the count holds just the one that
    // worked.
    EXPECT_EQ(1, CountCommands(kCreateTextVariableCmdBoss));

    UIDRef frame = Frame(10, 10, 100, 50);
    UIDRef story = StoryOf(frame);
    Put(story, "ab");
    // An instance can be inserted only for a variable that exists; the insert does not create one.
    EXPECT_FALSE(HostTextVariables::InsertInstance(story, 1, "Nope").IsValid());
    EXPECT_FALSE(HostTextVariables::InsertInstance(story, 3, "Chapter").IsValid());  // after the final return
    UIDRef instance = Ref(HostTextVariables::InsertInstance(story, 1, "Chapter"));
    ASSERT_TRUE(HostTextVariables::IsInstance(instance));
    EXPECT_EQ(v, HostTextVariables::GetInstanceVariable(instance));
    EXPECT_EQ(1u, HostTextVariables::GetInstances(fDoc).size());
    // An instance is as wide as its text and never breaks: "Intro" is 5
    // characters, so a + 5 + b fit on one line of 100 pt (16 characters);
    // with 15 characters b wraps; with 17 the instance takes a line alone.
    EXPECT_EQ(1, HostComposition::CountFrameLines(frame));
    ASSERT_EQ(kSuccess, HostTextVariables::SetText(Ref(v), PMString("abcdefghijklmno")));
    EXPECT_EQ(2, HostComposition::CountFrameLines(frame));
    ASSERT_EQ(kSuccess, HostTextVariables::SetText(Ref(v), PMString("abcdefghijklmnopq")));
    EXPECT_EQ(3, HostComposition::CountFrameLines(frame));
    // Converting puts the text in place of the instance.
    ASSERT_EQ(kSuccess, HostTextVariables::SetText(Ref(v), PMString("Intro")));
    ASSERT_EQ(kSuccess, HostTextVariables::ConvertInstanceToText(instance));
    EXPECT_EQ("aIntrob\r", Text(story));
    // Converting uses the instance up: its reference is no longer an instance, a second conversion
    // fails, and the document lists none.
    EXPECT_FALSE(HostTextVariables::IsInstance(instance));
    EXPECT_EQ(kFailure, HostTextVariables::ConvertInstanceToText(instance));
    EXPECT_EQ(0u, HostTextVariables::GetInstances(fDoc).size());
}

TEST_F(TextItemsTest, AnchoredFramesLiveUnderTheirTextFrame) {
    UIDRef frame = Frame(10, 10, 200, 200);
    UIDRef story = StoryOf(frame);
    Put(story, "ab");
    AnchoredFrameData data;
    data.content = kContentText;
    data.width = 30;
    data.height = 20;
    data.settings.position = 1;
    data.settings.anchorTypeVertical = 6;
    // The anchor character has to be in the text first; CreateAnchoredFrame attaches to it and
    // does not insert it. Position 0 holds "a", so this fails, and the insert below makes position
    // 1 usable.
    EXPECT_FALSE(HostAnchoredObjects::CreateAnchoredFrame(story, 0, data).IsValid());  // not an anchor character
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 1, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    UIDRef in = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data));
    ASSERT_TRUE(HostAnchoredObjects::IsAnchoredObject(in));
    EXPECT_FALSE(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data).IsValid());  // already owns one
    EXPECT_EQ(1, CountCommands(kNewAnchoredFrameCmdBoss));
    UIDRef item = HostAnchoredObjects::GetAnchoredItem(in);
    ASSERT_TRUE(HostPageItems::IsTextFrame(item));
    // The anchored item hangs under the text frame that shows its anchor, not directly on the
    // page. That is why the page's item list below must not contain it.
    EXPECT_EQ(frame.GetUID(), HostPageItems::GetParent(item));
    EXPECT_EQ(in, HostAnchoredObjects::GetInlineOfItem(item));
    EXPECT_FALSE(HostPages::GetItemsOnPage(Page()).Contains(item.GetUID()));
    EXPECT_EQ(kInlineBoss, HostText::GetOwnedItemAt(story, 1).kind);
    AnchoredObjectSettings s;
    ASSERT_TRUE(HostAnchoredObjects::GetSettings(in, &s));
    EXPECT_EQ(1, s.position);
    EXPECT_EQ(6, s.anchorTypeVertical);
    // The settings are written back as a whole, so they are read first and one field is changed.
    s.lockPosition = kTrue;
    ASSERT_EQ(kSuccess, HostAnchoredObjects::SetSettings(in, s));
    ASSERT_TRUE(HostAnchoredObjects::GetSettings(in, &s));
    EXPECT_TRUE(s.lockPosition);
    // Deleting the anchor character deletes the inline object and the item.
    ASSERT_EQ(kSuccess, HostText::DeleteText(story, 1, 1));
    // The item was never deleted by itself; it goes because its anchor character went.
    EXPECT_FALSE(item.ExistsInDB());
    EXPECT_FALSE(HostAnchoredObjects::IsAnchoredObject(in));
}

TEST_F(TextItemsTest, AnchoredObjectsSurviveSaveAndOpen) {
    UIDRef frame = Frame(10, 10, 200, 200);
    UIDRef story = StoryOf(frame);
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.content = kContentGraphic;
    data.width = 30;
    data.height = 20;
    data.settings.anchorTypeHorizontal = 3;
    // Plain UIDs are kept here because the document is closed and opened again. The references are
    // built anew from them afterwards, and the checks rely on the file keeping the same UIDs.
    UID in = HostAnchoredObjects::CreateAnchoredFrame(story, 0, data);
    ASSERT_TRUE(in.IsValid());
    UID item = HostAnchoredObjects::GetAnchoredItem(Ref(in)).GetUID();
    SaveAndReopen("anchored.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    EXPECT_EQ(Ref(item), HostAnchoredObjects::GetAnchoredItem(Ref(in)));
    EXPECT_EQ(frame.GetUID(), HostPageItems::GetParent(Ref(item)));
    AnchoredObjectSettings s;
    ASSERT_TRUE(HostAnchoredObjects::GetSettings(Ref(in), &s));
    EXPECT_EQ(3, s.anchorTypeHorizontal);
    // The anchor position has to lead to the same inline object as before, so the link from the
    // text to its owned item is checked as well as the object.
    EXPECT_EQ(in, HostText::GetOwnedItemAt(Ref(story.GetUID()), 0).uid);
}

TEST_F(TextItemsTest, DeletingTheFrameDropsItsAnchoredObjectAndStory) {
    UIDRef frame = Frame(10, 10, 200, 200);
    UIDRef story = StoryOf(frame);
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.width = data.height = 10;
    UIDRef in = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 0, data));
    ASSERT_TRUE(in.ExistsInDB());
    UIDList items(fDoc.GetDataBase());
    // Only the frame is listed. It is the story's one frame, so the story goes with it, and with
    // the story the inline object it owns.
    items.Append(frame.GetUID());
    ASSERT_EQ(kSuccess, HostPageItems::Delete(items));
    EXPECT_FALSE(in.ExistsInDB());
    EXPECT_FALSE(HostText::IsStory(story));
}

TEST_F(TextItemsTest, DuplicatedFrameGetsACopyOfTheText) {
    UIDRef frame = Frame(10, 10, 200, 200);
    UIDRef story = StoryOf(frame);
    Put(story, "copy me");
    UID head = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Head");
    // A length of 0 still styles the paragraph that holds the position, as the check at position 3
    // of the copy shows.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, head));
    ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, "V", "v").IsValid());
    UIDRef instance = Ref(HostTextVariables::InsertInstance(story, 0, "V"));
    UIDRef copy = Ref(HostPageItems::Duplicate(frame, 0, 300));
    UIDRef copyStory = StoryOf(copy);
    ASSERT_NE(story, copyStory);
    EXPECT_EQ(HostText::GetText(story), HostText::GetText(copyStory));
    EXPECT_EQ(head, HostText::GetParagraphStyle(copyStory, 3));
    std::vector<OwnedItem> owned = HostText::GetOwnedItems(copyStory);
    ASSERT_EQ(1u, owned.size());
    // The copy owns an instance of its own, but that instance refers to the same variable "V"; the
    // variable is not copied.
    EXPECT_NE(instance.GetUID(), owned[0].uid);
    EXPECT_EQ(PMString("V"), HostTextVariables::GetInstanceVariableName(Ref(owned[0].uid)));
    // The copies are independent.
    ASSERT_EQ(kSuccess, HostText::DeleteText(copyStory, 0, 3));
    // Seven letters, the instance and the final return make 9. The delete took three characters
    // out of the copy and must leave this length alone.
    EXPECT_EQ(9, HostText::GetLength(story));
}

TEST_F(TextItemsTest, DuplicatedFrameTakesItsAnchoredObjectsAlong) {
    UIDRef frame = Frame(10, 10, 200, 200);
    UIDRef story = StoryOf(frame);
    Put(story, "ab");
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 1, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.width = 20;
    data.height = 10;
    data.settings.position = 2;
    UIDRef in = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data));
    ASSERT_TRUE(in.ExistsInDB());
    UIDRef copy = Ref(HostPageItems::Duplicate(frame, 0, 300));
    UIDRef copyStory = StoryOf(copy);
    OwnedItem owned = HostText::GetOwnedItemAt(copyStory, 1);
    ASSERT_EQ(kInlineBoss, owned.kind);
    // The copied anchor character must own a new inline object with a new item. Sharing the old
    // one would let a delete in one story take away the other story's item.
    ASSERT_NE(in.GetUID(), owned.uid);
    UIDRef copyItem = HostAnchoredObjects::GetAnchoredItem(Ref(owned.uid));
    ASSERT_TRUE(copyItem.ExistsInDB());
    EXPECT_NE(HostAnchoredObjects::GetAnchoredItem(in), copyItem);
    // The new item hangs under the copied frame, not under the frame it was copied from.
    EXPECT_EQ(copy.GetUID(), HostPageItems::GetParent(copyItem));
    AnchoredObjectSettings s;
    ASSERT_TRUE(HostAnchoredObjects::GetSettings(Ref(owned.uid), &s));
    EXPECT_EQ(2, s.position);
}

TEST_F(TextItemsTest, DumpNamesStoriesFramesStylesAndVariables) {
    // At 15 pt high the frame has room for one line. It shows "Hello" and its return, positions 0
    // to 5, so textEnd is 6 below and the story is overset.
    UIDRef frame = Frame(10, 10, 100, 15);
    UIDRef story = StoryOf(frame);
    Put(story, "Hello\rWorld");
    UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "Em",
                                         OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(9)));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 6, 5, em));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, 1,
                                                           OneAttr(kTextAttrStrikethruBoss, AttrValue::Bool(kTrue))));
    ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, "V", "value").IsValid());

    // The parse throws on malformed JSON, which fails the test.
    nlohmann::json j = nlohmann::json::parse(HostTextDump::DumpTextAsJSON(fDoc));
    // The sizes are asserted before an element is read, so that a short array stops the test there
    // and is not indexed past its end.
    ASSERT_EQ(1u, j["stories"].size());
    const nlohmann::json& s = j["stories"][0];
    EXPECT_EQ("Hello\rWorld\r", s["text"]);
    EXPECT_EQ(true, s["overset"]);
    ASSERT_EQ(2u, s["paragraphs"].size());
    EXPECT_EQ("[Basic Paragraph]", s["paragraphs"][0]["style"]);
    // The formatting splits twelve characters into four runs: the struck-through "H", then "ello"
    // with its return, then "World" in Em, then the final return, which the style does not reach.
    // Em is therefore the run at index 2.
    ASSERT_EQ(4u, s["runs"].size());
    // Attributes are keyed by a hex string; this key belongs to the strikethrough set on the first
    // character.
    EXPECT_EQ(true, s["runs"][0]["attributes"]["0x1B3D"]);
    EXPECT_EQ("Em", s["runs"][2]["style"]);
    ASSERT_EQ(1u, j["textFrames"].size());
    EXPECT_EQ(frame.GetUID().Get(), j["textFrames"][0]["uid"]);
    EXPECT_EQ(story.GetUID().Get(), j["textFrames"][0]["story"]);
    EXPECT_EQ(1, j["textFrames"][0]["columns"]);
    EXPECT_EQ(0, j["textFrames"][0]["textStart"]);
    EXPECT_EQ(6, j["textFrames"][0]["textEnd"]);
    EXPECT_EQ(true, j["textFrames"][0]["storyOverset"]);
    const nlohmann::json& chars = j["styles"]["character"];
    ASSERT_EQ(2u, chars.size());
    // The root style comes first in the list, so the one made here stands at index 1 and names the
    // root "[None]" as its base.
    EXPECT_EQ("Em", chars[1]["name"]);
    EXPECT_EQ("[None]", chars[1]["basedOn"]);
    EXPECT_EQ(9.0, chars[1]["attributes"]["0x1B03"]);
    EXPECT_EQ(true, j["styles"]["paragraph"][0]["root"]);
    EXPECT_EQ("[Basic Table]", j["styles"]["table"][1]["name"]);
    ASSERT_EQ(1u, j["textVariables"].size());
    EXPECT_EQ("0xCAA3", j["textVariables"][0]["kind"]);
    EXPECT_EQ("value", j["textVariables"][0]["text"]);
}

TEST_F(TextItemsTest, FileDumpGainsTheTextPart) {
    UIDRef frame = Frame(10, 10, 100, 100);
    Put(StoryOf(frame), "saved text");
    std::string path = fDir->File("dumped.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    // The document is closed first, so the dump has to work from the file alone and the count of
    // open documents below can be 0.
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    std::string out;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &out));
    // The text part is added to the JSON already in the string, so DumpFile has to fill it first.
    HostTextDump::AddTextToFileDump(IDFile(path), &out);
    nlohmann::json j = nlohmann::json::parse(out);
    ASSERT_TRUE(j.contains("text"));
    EXPECT_EQ("saved text\r", j["text"]["stories"][0]["text"]);
    EXPECT_EQ(0, HostDocuments::GetDocumentCount());  // opened for the dump, closed again
    // Not a document: the dump stays as it is.
    std::string other = "{\"x\": 1}";
    // No file of this name was saved here. The failure shows only in the string, which must come
    // back unchanged to the last character.
    HostTextDump::AddTextToFileDump(IDFile(fDir->File("nothing.indd")), &other);
    EXPECT_EQ("{\"x\": 1}", other);
}

// A story saved, edited and saved again reads back as edited: a file
// leaves out a story's text only when it is a new story's (its return
// alone), and tells every other text from it without writing it first.
struct SavedEditCase {
    const char* name;
    int32 start;
    int32 length;
    // UTF-32 lets a row hold a lone surrogate, which a UTF-8 literal could not state properly.
    std::u32string replacement;
    const char* expected;  // UTF-8, before the final return
};

// Each row replaces a range of "abcdef"; a length of 0 makes it an insert, and an empty
// replacement a delete. AllOfIt leaves the return alone, the same text a new story has, though the
// earlier save held six letters. The lone surrogate 0xD800 reads back as U+FFFD, the bytes EF BF
// BD. Some expected strings are split in two because a hex escape takes every hex digit that
// follows: "\xA9def" would be read as one escape.
const SavedEditCase kSavedEdits[] = {
    {"FirstCharacter", 0, 1, U"x", "xbcdef"},
    {"MiddleCharacter", 3, 1, U"x", "abcxef"},
    {"LastCharacter", 5, 1, U"x", "abcdex"},
    {"ForNonASCII", 2, 1, U"\u00e9",
     "ab\xC3\xA9"
     "def"},
    {"ForTheSame", 2, 1, U"c", "abcdef"},
    {"Longer", 2, 0, U"yy", "abyycdef"},
    {"Shorter", 1, 2, U"", "adef"},
    {"AllOfIt", 0, 6, U"", ""},
    {"NoneForAReplacementCharacter", 4, 1, std::u32string(1, 0xD800),
     "abcd\xEF\xBF\xBD"
     "f"},
};

class SavedStoryEdits : public TextTest, public ::testing::WithParamInterface<SavedEditCase> {};

TEST_P(SavedStoryEdits, ReadBackAsEdited) {
    const SavedEditCase& c = GetParam();
    // The story is held by its UID, and each use builds a reference for the document open at that
    // moment, since the test reopens it twice.
    const UID story = StoryOf(Frame(10, 10, 100, 100)).GetUID();
    Put(Ref(story), "abcdef");
    SaveAndReopen("edited.indd");
    // The edit positions assume this text, so a first save that lost it ends the test before the
    // edit.
    ASSERT_EQ("abcdef\r", Text(Ref(story)));
    ASSERT_EQ(kSuccess, HostText::ReplaceText(Ref(story), c.start, c.length, WideString(c.replacement)));
    // The second save uses the same name, and it is the edited text that has to come back.
    SaveAndReopen("edited.indd");
    EXPECT_EQ(std::string(c.expected) + "\r", Text(Ref(story)));
}

INSTANTIATE_TEST_SUITE_P(Edits, SavedStoryEdits, ::testing::ValuesIn(kSavedEdits), CaseNameOf<&SavedEditCase::name>());

// Text inserted into a story with many owned items and sources: the items
// from the insert position on and the sources that start there or later
// move by the text's length, a source the position falls inside widens,
// and all else stays, wherever the text goes in.
struct ManyItemsInsertCase {
    const char* name;
    int32 position;  // where the text goes in; -1 before the final return
    const char* text;
};

// Items stand at multiples of 7, so 14 is the third item's position and 15 the one after it. The
// source of 30 and length 4 covers 30 to 33, which makes 30 its start, 31 inside and 34 just past
// its end. At 61 an empty source starts while the source of 50 and length 20 is open around it, so
// one insert has to move the first and widen the second.
const ManyItemsInsertCase kManyItemsInserts[] = {
    {"AtTheStart", 0, "xyz"},
    {"AtAnItem", 14, "xyz"},
    {"JustAfterAnItem", 15, "x"},
    {"AtASourcesStart", 30, "xy"},
    {"InsideASource", 31, "xy"},
    {"AtASourcesEnd", 34, "xy"},
    {"InTheMiddle", 61, "some text"},
    {"AtTheEnd", -1, "xyz"},
};

class ManyItemsInserts : public TextTest, public ::testing::WithParamInterface<ManyItemsInsertCase> {};

TEST_P(ManyItemsInserts, MoveTheItemsAndSourcesAfterThePosition) {
    const ManyItemsInsertCase& c = GetParam();
    ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, "V", "v").IsValid());
    const UIDRef story = StoryOf(Frame(10, 10, 300, 300));
    std::string text;
    // 120 letters and 20 items give 140 characters before the final return, so every range below
    // fits.
    for (int i = 0; i < 120; ++i) text += static_cast<char>('a' + i % 26);
    Put(story, text);
    // An item before every sixth letter, put in from the end back so that
    // item k stands at 7 * k, and sources of several lengths (an empty one
    // among them), made out of text order.
    for (int32 at = 114; at >= 0; at -= 6) ASSERT_TRUE(HostTextVariables::InsertInstance(story, at, "V").IsValid());
    ASSERT_EQ(14, HostText::GetOwnedItems(story)[2].position);
    struct Range {
        int32 start, length;
    };
    const Range ranges[] = {{90, 5}, {30, 4}, {0, 2}, {61, 0}, {50, 20}, {12, 1}, {110, 9}, {29, 1}};
    std::vector<UID> sources;
    for (const Range& r : ranges) {
        sources.push_back(HostHyperlinks::CreateTextSource(story, r.start, r.length, PMString(""), kInvalidUID, kTrue));
        ASSERT_TRUE(sources.back().IsValid()) << r.start;
    }
    // For -1 the position is that of the final return, 140 here, the last place where text can go
    // in.
    const int32 position = c.position < 0 ? HostText::GetLength(story) - 1 : c.position;
    // The size is in bytes, which equals the number of characters only as long as the table's
    // texts are ASCII.
    const int32 n = static_cast<int32>(std::string(c.text).size());

    // The expected positions come from what the story reports before the insert. An item exactly
    // at the position moves too, since the text goes in front of it.
    std::vector<int32> expectedItems;
    for (const OwnedItem& o : HostText::GetOwnedItems(story))
        expectedItems.push_back(o.position >= position ? o.position + n : o.position);
    // The start is tested before the inside, so a source starting at the position moves and does
    // not widen. With nine characters at 61, the empty source goes to 70, the source at 50 grows
    // from 20 to 29, and the one at 30 stays.
    std::vector<std::pair<int32, int32>> expectedRanges;
    for (UID source : sources) {
        UID in;
        int32 start = 0, length = 0;
        ASSERT_TRUE(HostHyperlinks::GetTextSourceRange(Ref(source), &in, &start, &length));
        if (position <= start)
            start += n;
        else if (position < start + length)
            length += n;
        expectedRanges.emplace_back(start, length);
    }
    // The order in which the story lists its sources is taken before the insert; moving and
    // widening them must not change it.
    const std::vector<UID> order = HostHyperlinks::GetTextSourcesOf(story);

    ASSERT_EQ(kSuccess, HostText::InsertText(story, position, WideString(c.text)));

    std::vector<int32> items;
    for (const OwnedItem& o : HostText::GetOwnedItems(story)) {
        items.push_back(o.position);
        // The recorded position must still hold a variable character. This catches positions that
        // moved by a different amount than the text did.
        EXPECT_EQ(TextChars::kTextVariable, HostText::GetChar(story, o.position)) << o.position;
    }
    EXPECT_EQ(expectedItems, items);
    std::vector<std::pair<int32, int32>> got;
    for (UID source : sources) {
        UID in;
        int32 start = 0, length = 0;
        ASSERT_TRUE(HostHyperlinks::GetTextSourceRange(Ref(source), &in, &start, &length));
        // Both lists follow the order in which the sources were made, so each source is compared
        // with its own expected range.
        got.emplace_back(start, length);
    }
    EXPECT_EQ(expectedRanges, got);
    EXPECT_EQ(order, HostHyperlinks::GetTextSourcesOf(story));
}

// The name field of each row becomes part of the test's name; googletest wants these unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inserts, ManyItemsInserts, ::testing::ValuesIn(kManyItemsInserts),
                         CaseNameOf<&ManyItemsInsertCase::name>());

}  // namespace
