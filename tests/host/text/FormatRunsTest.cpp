// A story's paragraph and character formatting held as runs, and its text
// held with a gap: every change of the runs or the text, and every edit of
// a story in mixed formats, gives per character what a plain array (one
// index per character) or a plain string gives.
#include "TextStore.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "TextTestSupport.h"

using textmodel::SetRuns;

namespace {

// ---------------------------------------------------------------- the runs alone

// Indices written as letters: "aab" is two characters of 0, one of 1.
std::vector<uint32> Plain(const std::string& letters) {
    std::vector<uint32> out;
    for (char c : letters) out.push_back(static_cast<uint32>(c - 'a'));
    return out;
}

SetRuns RunsOf(const std::vector<uint32>& plain) {
    SetRuns runs;
    for (uint32 v : plain) runs.Append(1, v);
    return runs;
}

// The runs are as few as they can be: none empty, the first at 0, no two
// neighbours of one index, the last ending at the size.
void ExpectWellFormed(const SetRuns& runs) {
    if (runs.empty()) {
        EXPECT_EQ(0u, runs.RunCount());
        return;
    }
    ASSERT_GT(runs.RunCount(), 0u);
    EXPECT_EQ(0, runs.RunAt(0).start);
    for (size_t r = 0; r < runs.RunCount(); ++r) {
        EXPECT_LT(static_cast<size_t>(runs.RunAt(r).start), runs.RunEnd(r)) << "run " << r << " is empty";
        if (r > 0) {
            EXPECT_NE(runs.RunAt(r - 1).set, runs.RunAt(r).set) << "runs " << r - 1 << " and " << r;
        }
    }
    EXPECT_EQ(runs.size(), runs.RunEnd(runs.RunCount() - 1));
}

void ExpectSame(const std::vector<uint32>& plain, const SetRuns& runs) {
    ExpectWellFormed(runs);
    ASSERT_EQ(plain.size(), runs.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], runs[i]) << "character " << i;
    EXPECT_TRUE(RunsOf(plain) == runs);
    for (size_t from = 0; from < plain.size(); ++from)
        for (size_t to = from; to <= plain.size(); ++to) {
            const bool all = std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(from),
                                         plain.begin() + static_cast<std::ptrdiff_t>(to),
                                         [&](uint32 v) { return v == plain[from]; });
            EXPECT_EQ(all, runs.IsAll(from, to, plain[from])) << "[" << from << ", " << to << ")";
        }
}

enum class RunOp { kInsert, kErase, kAssign, kReplace };

struct RunsCase {
    const char* name;
    const char* before;
    RunOp op;
    size_t from;
    size_t to;            // kInsert: the count
    const char* letters;  // kInsert, kAssign: one letter; kReplace: the characters put
};

const RunsCase kRunsCases[] = {
    {"InsertAtTheStartInTheFirstRunsIndex", "aabbbcc", RunOp::kInsert, 0, 3, "a"},
    {"InsertAtTheStartInANewIndex", "aabbbcc", RunOp::kInsert, 0, 2, "d"},
    {"InsertInsideARunInItsIndex", "aabbbcc", RunOp::kInsert, 3, 4, "b"},
    {"InsertInsideARunInAnotherIndexSplitsIt", "aabbbcc", RunOp::kInsert, 3, 1, "a"},
    {"InsertAtABoundaryInTheIndexBefore", "aabbbcc", RunOp::kInsert, 2, 2, "a"},
    {"InsertAtABoundaryInTheIndexAfter", "aabbbcc", RunOp::kInsert, 2, 2, "b"},
    {"InsertAtABoundaryInANewIndex", "aabbbcc", RunOp::kInsert, 5, 1, "d"},
    {"InsertAtTheEndInTheLastIndex", "aabbbcc", RunOp::kInsert, 7, 2, "c"},
    {"InsertAtTheEndInANewIndex", "aabbbcc", RunOp::kInsert, 7, 2, "a"},
    {"InsertIntoNothing", "", RunOp::kInsert, 0, 3, "b"},
    {"EraseWithinARun", "aabbbbcc", RunOp::kErase, 3, 5, ""},
    {"EraseTheStartOfARun", "aabbbbcc", RunOp::kErase, 2, 4, ""},
    {"EraseTheEndOfARun", "aabbbbcc", RunOp::kErase, 4, 6, ""},
    {"EraseAWholeRunJoiningItsNeighbours", "aabbbaa", RunOp::kErase, 2, 5, ""},
    {"EraseAWholeRunBetweenOthers", "aabbbcc", RunOp::kErase, 2, 5, ""},
    {"EraseAcrossRunsJoiningWhatIsLeft", "aabbccaa", RunOp::kErase, 1, 7, ""},
    {"EraseTheFirstRun", "aabbbcc", RunOp::kErase, 0, 2, ""},
    {"EraseTheLastRun", "aabbbcc", RunOp::kErase, 5, 7, ""},
    {"EraseEverything", "aabbbcc", RunOp::kErase, 0, 7, ""},
    {"EraseNothing", "aabbbcc", RunOp::kErase, 3, 3, ""},
    {"AssignInsideARun", "aaaaaaa", RunOp::kAssign, 2, 4, "b"},
    {"AssignTheIndexARunHas", "aabbbcc", RunOp::kAssign, 2, 4, "b"},
    {"AssignAcrossRuns", "aabbbccdd", RunOp::kAssign, 1, 8, "e"},
    {"AssignTheNeighboursIndexJoinsThem", "aabbbaa", RunOp::kAssign, 2, 5, "a"},
    {"AssignAtTheStart", "aabbbcc", RunOp::kAssign, 0, 3, "c"},
    {"AssignAtTheEnd", "aabbbcc", RunOp::kAssign, 4, 7, "b"},
    {"AssignEverything", "aabbbcc", RunOp::kAssign, 0, 7, "d"},
    {"ReplaceByMixedRuns", "aabbbcc", RunOp::kReplace, 1, 6, "cdda"},
    {"ReplaceByRunsOfTheNeighboursIndices", "aabbbcc", RunOp::kReplace, 2, 5, "aacc"},
    {"ReplaceByRunsOfOneIndexInTurn", "abcabc", RunOp::kReplace, 1, 5, "aabbcc"},
    {"ReplaceByNothing", "aabbbcc", RunOp::kReplace, 1, 6, ""},
};

class RunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RunsTest, GiveWhatAnArrayOfIndicesGives) {
    const RunsCase& c = GetParam();
    std::vector<uint32> plain = Plain(c.before);
    SetRuns runs = RunsOf(plain);
    ExpectSame(plain, runs);
    const auto at = [&](size_t i) { return plain.begin() + static_cast<std::ptrdiff_t>(i); };
    switch (c.op) {
        case RunOp::kInsert:
            plain.insert(at(c.from), c.to, Plain(c.letters)[0]);
            runs.Insert(c.from, c.to, Plain(c.letters)[0]);
            break;
        case RunOp::kErase:
            plain.erase(at(c.from), at(c.to));
            runs.Erase(c.from, c.to);
            break;
        case RunOp::kAssign:
            std::fill(at(c.from), at(c.to), Plain(c.letters)[0]);
            runs.Assign(c.from, c.to, Plain(c.letters)[0]);
            break;
        case RunOp::kReplace: {
            const std::vector<uint32> put = Plain(c.letters);
            std::vector<SetRuns::Run> pieces;
            for (size_t i = 0; i < put.size(); ++i)
                if (i == 0 || put[i] != put[i - 1]) pieces.push_back(SetRuns::Run{static_cast<int32>(c.from + i), put[i]});
            plain.erase(at(c.from), at(c.to));
            plain.insert(at(c.from), put.begin(), put.end());
            runs.Replace(c.from, c.to, pieces, put.size());
            break;
        }
    }
    ExpectSame(plain, runs);
}

INSTANTIATE_TEST_SUITE_P(Changes, RunsTest, ::testing::ValuesIn(kRunsCases), CaseNameOf<&RunsCase::name>());

// ---------------------------------------------------------------- the text alone

// Edits of a text one after another: at `at` (negative: counted back from
// the end, -1 before the last character) `erase` characters go and `put`
// comes in.
struct TextStep {
    int at;
    size_t erase;
    const char32_t* put;
};

struct TextCase {
    const char* name;
    const char32_t* before;
    std::vector<TextStep> steps;
};

const TextCase kTextCases[] = {
    {"TypingAtTheEnd", U"ab\r", {{-1, 0, U"c"}, {-1, 0, U"de"}, {-1, 0, U"\rf"}}},
    {"TypingAtTheStart", U"ab\r", {{0, 0, U"x"}, {0, 0, U"yz"}, {1, 0, U"\r"}}},
    {"TypingInTheMiddleThenDeletingIt", U"abcdef\r", {{3, 0, U"XY"}, {3, 2, U""}, {3, 0, U"Z"}, {3, 1, U""}}},
    {"EditsAtPlacesFarApart", U"0123456789\r", {{8, 0, U"A"}, {1, 0, U"B"}, {10, 1, U""}, {0, 2, U""}, {-1, 0, U"C"}}},
    {"DeletingBehindTheLastEdit", U"abcdefgh\r", {{6, 0, U"x"}, {2, 3, U""}, {5, 1, U""}}},
    {"DeletingAcrossTheLastEdit", U"abcdefgh\r", {{4, 0, U"xy"}, {2, 6, U""}}},
    {"ReplacingEverything", U"ab\rcd\r", {{0, 5, U""}, {0, 0, U"new\rtext"}}},
    {"GrowingPastTheRoomHeld", U"\r", {{0, 0, U"a long run of text that outgrows the block"}, {5, 0, U"and more\r"},
                                       {-1, 0, U"and yet more text at the end of it all"}}},
};

void ExpectSameText(const std::u32string& plain, const textmodel::StoryText& text) {
    ASSERT_EQ(plain.size(), text.size());
    EXPECT_EQ(plain.empty(), text.empty());
    EXPECT_LE(text.size(), text.capacity());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], text[i]) << "character " << i;
    for (size_t from = 0; from <= plain.size(); ++from) {
        EXPECT_EQ(plain.find(U'\r', from), text.find(U'\r', from)) << "from " << from;
        for (size_t to = from; to <= plain.size(); ++to) {
            EXPECT_EQ(plain.substr(from, to - from), text.substr(from, to - from)) << "[" << from << ", " << to << ")";
            std::u32string copied = U"held before";
            text.CopyTo(from, to, &copied);
            EXPECT_EQ(plain.substr(from, to - from), copied);
        }
    }
    EXPECT_EQ(static_cast<size_t>(std::count(plain.begin(), plain.end(), U'\r')), text.count(U'\r'));
}

// Makes the edit in both; returns where it was made.
size_t Apply(const TextStep& step, std::u32string* plain, textmodel::StoryText* text) {
    const size_t at = step.at < 0 ? plain->size() - static_cast<size_t>(-step.at) : static_cast<size_t>(step.at);
    plain->erase(at, step.erase);
    plain->insert(at, step.put);
    text->erase(at, step.erase);
    text->insert(at, step.put);
    return at;
}

class StoryTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoryTextTest, ReadsAsAPlainStringAfterEachEdit) {
    std::u32string plain = GetParam().before;
    textmodel::StoryText text{plain};
    ExpectSameText(plain, text);
    for (const TextStep& step : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(Apply(step, &plain, &text)));
        ExpectSameText(plain, text);
        // A copy reads the same, and so does the whole text in one piece,
        // after which the text still reads and edits as before.
        const textmodel::StoryText copy = text;
        ExpectSameText(plain, copy);
        EXPECT_EQ(copy.size(), copy.capacity());  // the text alone, no gap
        textmodel::StoryText source(text);
        textmodel::StoryText moved(std::move(source));
        ExpectSameText(plain, moved);
        EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): a moved-from text reads as empty
        source = std::move(moved);
        ExpectSameText(plain, source);
        EXPECT_EQ(plain, std::u32string(text.View()));
        ExpectSameText(plain, text);
    }
    // Room made ahead keeps the block where it is while the text fills it.
    std::u32string block;
    block.reserve(text.size() + 64);
    text.MoveInto(std::move(block));
    ExpectSameText(plain, text);
    const char32_t* at = text.data();
    for (int i = 0; i < 8; ++i) {
        text.insert(static_cast<size_t>(i * 3) % text.size(), U"12345678");
        plain.insert(static_cast<size_t>(i * 3) % plain.size(), U"12345678");
    }
    EXPECT_EQ(at, text.data());
    ExpectSameText(plain, text);
    text.clear();
    EXPECT_TRUE(text.empty());
    text.append(U"again\r");
    ExpectSameText(U"again\r", text);
}

// The same edits in a block with room made ahead (less than some of them
// need): the text takes the room as it grows, wherever it goes in, and
// the block stays where it is while the room holds it.
TEST_P(StoryTextTest, ReadsAsAPlainStringAfterEachEditInRoomMadeAhead) {
    std::u32string plain = GetParam().before;
    textmodel::StoryText text{plain};
    std::u32string block;
    block.reserve(plain.size() + 12);
    text.MoveInto(std::move(block));
    const size_t room = text.capacity();
    EXPECT_GE(room, plain.size() + 12);
    const char32_t* const at = text.data();
    bool held = true;
    for (const TextStep& step : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(Apply(step, &plain, &text)));
        held = held && plain.size() <= room;
        ExpectSameText(plain, text);
        if (held) {
            EXPECT_EQ(at, text.data());
            EXPECT_EQ(room, text.capacity());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, StoryTextTest, ::testing::ValuesIn(kTextCases), CaseNameOf<&TextCase::name>());

// ---------------------------------------------------------------- stories

// One edit of a story: `length` characters at `at` replaced by `text`
// (insert: no length; delete: no text). Negative positions count from the
// story's end: -1 is its final return.
struct StoryEdit {
    const char* name;
    int32 at;
    int32 length;
    const char* text;
};

// The story as a plain array per character: its text, paragraph style and
// character style, changed by the rules the text model keeps: inserted
// text takes the character formatting before it (at a paragraph's start,
// the one after it) and its paragraph's formatting; a deleted return
// joins the paragraph after it into the one before it, whose formatting
// it takes.
struct PlainStory {
    std::u32string text;
    std::vector<UID> para;
    std::vector<UID> chars;

    int32 Length() const { return static_cast<int32>(text.size()); }
    UID InsertCharStyle(int32 at) const {
        if (at > 0 && text[static_cast<size_t>(at - 1)] != U'\r') return chars[static_cast<size_t>(at - 1)];
        return chars[static_cast<size_t>(std::min(at, Length() - 1))];
    }
    void Insert(int32 at, const std::u32string& s, UID charStyle) {
        const UID paraStyle = para[static_cast<size_t>(std::min(at, Length() - 1))];
        text.insert(static_cast<size_t>(at), s);
        para.insert(para.begin() + at, s.size(), paraStyle);
        chars.insert(chars.begin() + at, s.size(), charStyle);
    }
    void Delete(int32 at, int32 length) {
        text.erase(static_cast<size_t>(at), static_cast<size_t>(length));
        para.erase(para.begin() + at, para.begin() + at + length);
        chars.erase(chars.begin() + at, chars.begin() + at + length);
        if (at >= Length()) return;
        int32 start = at, end = at;
        while (start > 0 && text[static_cast<size_t>(start - 1)] != U'\r') --start;
        while (end < Length() && text[static_cast<size_t>(end)] != U'\r') ++end;
        std::fill(para.begin() + start, para.begin() + std::min(end + 1, Length()), para[static_cast<size_t>(start)]);
    }
};

const StoryEdit kStoryEdits[] = {
    {"TypingAtTheStart", 0, 0, "New "},
    {"TypingInsideAStyledWord", 5, 0, "xyz"},
    {"TypingRightAfterAStyledWord", 9, 0, "!"},
    {"TypingRightBeforeAStyledWord", 3, 0, "--"},
    {"TypingAtAParagraphStart", 22, 0, "Lead "},
    {"TypingBeforeTheFinalReturn", -1, 0, " tail"},
    {"TypingAReturnInsideAStyledRun", 18, 0, "\r"},
    {"TypingParagraphsAtAStyleBoundary", 15, 0, "one\rtwo\r"},
    {"DeletingAtTheStart", 0, 4, ""},
    {"DeletingInsideAStyledWord", 4, 3, ""},
    {"DeletingAStyledWordWhole", 3, 6, ""},
    {"DeletingAParagraphReturn", 21, 1, ""},
    {"DeletingAcrossAParagraphReturn", 12, 17, ""},
    {"DeletingAcrossTwoParagraphReturns", 5, 42, ""},
    {"DeletingAWholeParagraph", 22, 23, ""},
    {"DeletingTheLastCharacterBeforeTheFinalReturn", -2, 1, ""},
    {"DeletingAllButTheFinalReturn", 0, -1, ""},
    {"ReplacingInsideAStyledWord", 4, 2, "ZZZ"},
    {"ReplacingAcrossAParagraphReturn", 16, 10, "joined"},
    {"ReplacingAWordByParagraphs", 30, 4, "a\rb\rc"},
};

class StoryFormatRunsTest : public TextTest, public ::testing::WithParamInterface<StoryEdit> {
public:
    UIDRef story;
    PlainStory plain;

    void SetUp() override {
        TextTest::SetUp();
        story = StoryOf(Frame(10, 10, 300, 400));
        // Paragraphs: [0, 22) [22, 44) [44, 59) [59, 70), the last with the final return.
        Put(story, "First paragraph here.\rSecond one with words\rThird is short\rLast words");
        plain.text = HostText::GetText(story).GetText();
        ASSERT_EQ(70, plain.Length());
        plain.para.assign(plain.text.size(), HostText::GetParagraphStyle(story, 0));
        plain.chars.assign(plain.text.size(), HostText::GetCharacterStyle(story, 0));
        const UID head = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, PMString("Head"));
        const UID body = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, PMString("Body"));
        const UID em = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, PMString("Em"));
        const UID strong = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, PMString("Strong"));
        ParagraphStyle(0, 22, head);
        ParagraphStyle(44, 15, body);
        ParagraphStyle(59, 11, head);
        CharacterStyle(3, 6, em);        // "st par"
        CharacterStyle(15, 12, strong);  // across the first return
        CharacterStyle(40, 2, em);
        CharacterStyle(50, 14, strong);  // across the third return
        ASSERT_FALSE(HasFatalFailure());
        ExpectAsPlain();
    }
    void ParagraphStyle(int32 at, int32 length, UID style) {
        ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, at, length, style));
        std::fill(plain.para.begin() + at, plain.para.begin() + at + length, style);
    }
    void CharacterStyle(int32 at, int32 length, UID style) {
        ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, at, length, style));
        std::fill(plain.chars.begin() + at, plain.chars.begin() + at + length, style);
    }
    int32 At(const StoryEdit& e) const { return e.at < 0 ? plain.Length() + e.at : e.at; }
    int32 LengthOf(const StoryEdit& e) const { return e.length < 0 ? plain.Length() + e.length - At(e) : e.length; }
    // Whether the edit applies to the story as it is now (the final return stays).
    bool Fits(const StoryEdit& e) const {
        return At(e) >= 0 && LengthOf(e) >= 0 && At(e) + LengthOf(e) <= plain.Length() - 1 &&
               (LengthOf(e) > 0 || At(e) < plain.Length());
    }
    void Edit(const StoryEdit& e) {
        const int32 at = At(e);
        const int32 length = LengthOf(e);
        const std::u32string text = WideString(e.text).GetText();
        const UID charStyle = length > 0 ? plain.chars[static_cast<size_t>(at)] : plain.InsertCharStyle(at);
        if (length > 0 && text.empty()) {
            ASSERT_EQ(kSuccess, HostText::DeleteText(story, at, length));
        } else if (length == 0) {
            ASSERT_EQ(kSuccess, HostText::InsertText(story, at, WideString(e.text)));
        } else {
            ASSERT_EQ(kSuccess, HostText::ReplaceText(story, at, length, WideString(e.text)));
        }
        plain.Delete(at, length);
        if (!text.empty()) plain.Insert(at, text, charStyle);
    }
    // The story, read per character and by runs, is the plain one.
    void ExpectAsPlain() {
        ASSERT_EQ(plain.text, HostText::GetText(story).GetText());
        const int32 n = plain.Length();
        for (int32 i = 0; i < n; ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            const size_t k = static_cast<size_t>(i);
            int32 run = 0;
            EXPECT_EQ(plain.para[k], HostText::GetParagraphStyle(story, i));
            EXPECT_EQ(plain.chars[k], HostText::GetCharacterStyle(story, i, &run));
            int32 same = 0;
            while (i + same < n && plain.chars[k + static_cast<size_t>(same)] == plain.chars[k]) ++same;
            EXPECT_EQ(same, run);
        }
        int32 covered = 0;
        for (const TextRun& r : HostText::GetCharacterRuns(story, 0, -1)) {
            EXPECT_EQ(covered, r.start);
            EXPECT_EQ(plain.chars[static_cast<size_t>(r.start)], r.style);
            covered += r.length;
        }
        EXPECT_EQ(n, covered);
        const textmodel::StoryData* s = textmodel::StoryOf(story);
        ASSERT_TRUE(s);
        EXPECT_EQ(static_cast<size_t>(n), s->para.size());
        EXPECT_EQ(static_cast<size_t>(n), s->chars.size());
        ExpectWellFormed(s->para);
        ExpectWellFormed(s->chars);
    }
};

TEST_P(StoryFormatRunsTest, EditsKeepTheFormattingOfAPlainArray) {
    ASSERT_TRUE(Fits(GetParam()));
    Edit(GetParam());
    ExpectAsPlain();
    // And again at the same place, on the text the first edit left.
    if (Fits(GetParam()) && (LengthOf(GetParam()) > 0 || *GetParam().text)) {
        Edit(GetParam());
        ExpectAsPlain();
    }
    // The document file holds the same formatting.
    const UID storyUID = story.GetUID();
    SaveAndReopen("runs.indd");
    story = Ref(storyUID);
    ExpectAsPlain();
}

INSTANTIATE_TEST_SUITE_P(Edits, StoryFormatRunsTest, ::testing::ValuesIn(kStoryEdits), CaseNameOf<&StoryEdit::name>());

}  // namespace
