// Story text: insert, delete and replace; paragraph and character
// formatting; runs; effective attributes; owned items.
#include "TextModel.h"
#include "TextStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "PageItems.h"
#include "Stories.h"

namespace {

using namespace textmodel;

// Edits and reads a story: text, paragraph and character formatting, formatting runs and owned
// items. Text, formatting runs, owned items and source ranges share one set of character
// positions, so InsertChars and EraseChars shift them together and report the change through
// NoteChange. The runs hold indexes into tables of formatting sets, and ChangeSets gives a range
// new indexes instead of altering a set that other text may use. Editing functions check their
// arguments first and mostly do the work in a lambda passed to RunCommand. Deletions spare the
// story's last character, and public inserts go in before it.
bool InRange(const StoryData* s, int32 start, int32 length) {
    return start >= 0 && length >= 0 && start <= s->Length() && length <= s->Length() - start;
}

// The character formatting that text inserted at `position` takes.
uint32 InsertCharSet(const StoryData* s, int32 position) {
    // Text continues the formatting of the character before it, except at a paragraph's start,
    // where it takes that of the character it pushes along. In "ab\rcd\r", position 2 follows "b"
    // and position 3 takes after "c". The story must not be empty, as the last line reads an
    // existing character.
    if (position > 0 && s->text[static_cast<size_t>(position - 1)] != TextChars::kParagraphEnd)
        return s->chars[static_cast<size_t>(position - 1)];
    return s->chars[static_cast<size_t>(std::min(position, s->Length() - 1))];
}

// A long story's text is new memory each time it grows, and the system's
// first touch of each small page of it cost more than filling it: the
// whole large pages inside such a block are asked for as such, before
// anything is written to them.
constexpr size_t kLargePage = 2 * 1024 * 1024;

void AskLargePages(const void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // A smaller block can't hold a whole large page.
    if (bytes < kLargePage) return;
    // The start is rounded up and the end down to a 2 MB boundary, so memory outside the block is
    // not touched. A 4 MB block at address 3 MB ends at 7 MB, and the range from 4 to 6 MB is
    // asked for.
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (start + bytes) & ~uintptr_t(kLargePage - 1);
    // A block of 2 MB or more may still hold no aligned large page: 2 MB at address 1 MB rounds to
    // 2 and 2. The result of madvise is ignored because this is a hint, and ordinary pages work as
    // well.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Room for `n` characters in a block of its own, asked for in large pages
// before the text moves in; a large block runs on past the large page its
// last character falls in. The formatting runs grow with changes of
// formatting, not with the text.
void ReserveStory(StoryData* s, size_t n) {
    // A block that is big enough is kept, so this never shrinks a story's room.
    if (n <= s->text.capacity()) return;
    std::u32string grown;
    // The limit is 2 MB / 4 bytes = 524288 characters. A request for 600000 reserves 1124288, one
    // for 1000 reserves 1000. If the memory can't be had, this throws before the story's own text
    // is touched.
    grown.reserve(n >= kLargePage / sizeof(char32_t) ? n + kLargePage / sizeof(char32_t) : n);
    AskLargePages(grown.data(), grown.capacity() * sizeof(char32_t));
    s->text.MoveInto(std::move(grown));
}

// The caller picks the character formatting; the paragraph formatting comes from the place of the
// insert. `position` must lie between 0 and the story's length.
void InsertChars(StoryData* s, int32 position, const std::u32string& text, uint32 charSet) {
    size_t at = static_cast<size_t>(position);
    // At least doubling the room keeps a long series of small inserts from moving the whole text
    // each time.
    if (s->text.size() + text.size() > s->text.capacity())
        ReserveStory(s, std::max(2 * s->text.capacity(), s->text.size() + text.size()));
    // Read before the insert shifts the runs. The clamp serves an insert at the very end, where no
    // character stands at `at`.
    uint32 paraSet = s->para[std::min(at, s->para.size() - 1)];
    s->text.insert(at, text);
    s->para.Insert(at, text.size(), paraSet);
    s->chars.Insert(at, text.size(), charSet);
    int32 n = static_cast<int32>(text.size());
    // The arguments are the position, the characters removed and the characters added.
    s->NoteChange(position, 0, n);
    // The owned items stand in ascending position: those from the insert
    // position on move, found by a search rather than a look at every item,
    // as a long story takes many inserts at its end.
    auto moved = std::lower_bound(s->owned.begin(), s->owned.end(), position,
                                  [](const OwnedItem& o, int32 p) { return o.position < p; });
    for (; moved != s->owned.end(); ++moved) moved->position += n;
    // A source moves when the text goes in before it and widens when the
    // text goes in inside it.
    for (SourceRange& r : s->sources) {
        // For a source of 5 characters at 10, inserting 3 at 10 moves it to 13, at 12 widens it to
        // 8, and at 15 leaves it alone.
        if (position <= r.start)
            r.start += n;
        else if (position < r.start + r.length)
            r.length += n;
    }
    // Every inserted character took the formatting of the paragraph it
    // lands in, so each paragraph still has one formatting.
}

// Removes the characters; the owned items among them go with their objects.
void EraseChars(TextDoc* t, StoryData* s, int32 start, int32 length) {
    if (length <= 0) return;
    // Positions here are still those before the deletion, so this precedes the shift below. After
    // a drop the index stays, since the next item then stands at i.
    for (size_t i = 0; i < s->owned.size();) {
        if (s->owned[i].position >= start && s->owned[i].position < start + length)
            DropOwnedItem(t, s, i, true);
        else
            ++i;
    }
    for (OwnedItem& o : s->owned)
        if (o.position >= start + length) o.position -= length;
    for (SourceRange& r : s->sources) {
        // Maps a position before the deletion to one after it; positions inside the deleted part
        // fall to `start`. Deleting 4 characters at 10 turns a source from 12 to 20 into one from
        // 10 to 16. A source wholly inside the deletion ends with length 0.
        auto moved = [start, length](int32 p) { return p <= start ? p : std::max(start, p - length); };
        // The end is worked out first, because it needs the old start.
        int32 end = moved(r.start + r.length);
        r.start = moved(r.start);
        r.length = end - r.start;
    }
    size_t a = static_cast<size_t>(start), b = static_cast<size_t>(start + length);
    s->text.erase(a, b - a);
    s->para.Erase(a, b);
    s->chars.Erase(a, b);
    s->NoteChange(start, length, 0);
    // A deleted return joins the following text into the paragraph at start.
    if (start < s->Length()) {
        // Deleting the return in "ab\rcd\r" leaves "abcd\r", whose halves may differ in paragraph
        // formatting. Once they are made one, the whole paragraph from 0 to 5 is reported as
        // changed, not just the place of the deletion.
        const int32 from = s->ParagraphStart(start), to = s->ParagraphEnd(start);
        s->NormalizeParagraphAt(start);
        s->NoteChange(from, to - from, to - from);
    }
}

// Widens a range to whole paragraphs; a length of 0 is the paragraph at start.
void ParagraphSpan(const StoryData* s, int32 start, int32 length, int32* from, int32* to) {
    *from = s->ParagraphStart(start);
    *to = s->ParagraphEnd(length > 0 ? start + length - 1 : start);
}

// Keeps a character style from being applied to paragraphs and the other way round; an unknown
// style fails too.
bool StyleOfKind(TextDoc* t, UID style, int32 kind) {
    auto it = t->styles.find(style.Get());
    return it != t->styles.end() && it->second.kind == kind;
}

// Changes the formatting sets of a range, one set at a time.
template <class Fn>
void ChangeSets(StoryData* s, SetRuns& indices, std::vector<FmtSet>& sets, int32 from, int32 to, Fn change) {
    if (to <= from) return;
    // Removed and added counts are equal, as formatting changes move no text.
    s->NoteChange(from, to - from, to - from);
    // Old set index to new one, so a set shared by many runs in the range is changed and looked up
    // once.
    std::map<uint32, uint32> mapped;
    std::vector<SetRuns::Run> changed;
    for (size_t r = indices.RunOf(static_cast<size_t>(from)); r < indices.RunCount(); ++r) {
        // The first run may begin before the range and is cut to it. With runs at 0, 5 and 12 and
        // a range from 3 to 8, the new runs start at 3 and 5, and the run at 12 ends the loop.
        const int32 start = std::max(from, indices.RunAt(r).start);
        if (start >= to) break;
        const uint32 idx = indices.RunAt(r).set;
        auto it = mapped.find(idx);
        if (it == mapped.end()) {
            // A copy is changed, so text outside the range that uses the same set keeps its
            // formatting.
            FmtSet f = sets[idx];
            change(f);
            it = mapped.emplace(idx, Intern(sets, f)).first;
        }
        changed.push_back(SetRuns::Run{start, it->second});
    }
    // The new stretch is as long as the old one, so runs after it stay where they are.
    indices.Replace(static_cast<size_t>(from), static_cast<size_t>(to), changed, static_cast<size_t>(to - from));
}

}  // namespace

namespace HostText {

bool16 IsStory(const UIDRef& ref) { return StoryOf(ref) != nil; }

UIDRef GetDocument(const UIDRef& story) { return IsStory(story) ? DocRef(DocOf(story)) : UIDRef::gNull; }

int32 GetLength(const UIDRef& story) {
    StoryData* s = StoryOf(story);
    return s ? s->Length() : 0;
}

WideString GetText(const UIDRef& story, int32 start, int32 length) {
    StoryData* s = StoryOf(story);
    if (!s || start < 0 || start > s->Length()) return WideString();
    // A negative or too great length means "to the end": in a story of 10 characters, start 4 and
    // length -1 give 6. Start 10 is accepted and gives an empty text.
    if (length < 0 || length > s->Length() - start) length = s->Length() - start;
    return WideString(s->text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

UTF32TextChar GetChar(const UIDRef& story, int32 index) {
    StoryData* s = StoryOf(story);
    if (!s || index < 0 || index >= s->Length()) return 0;
    return s->text[static_cast<size_t>(index)];
}

ErrorCode InsertText(const UIDRef& story, int32 position, const WideString& text) {
    StoryData* s = StoryOf(story);
    // The position must be below the length, so the last character of the story stays last.
    if (!s || position < 0 || position >= s->Length()) return kFailure;
    if (text.IsEmpty()) return kSuccess;
    return RunCommand(
        kInsertTextCmdBoss, UIDList(story),
        [s, position, text]() -> ErrorCode {
            InsertChars(s, position, text.GetText(), InsertCharSet(s, position));
            return kSuccess;
        },
        story);
}

ErrorCode DeleteText(const UIDRef& story, int32 start, int32 length) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    // In a story of 6 characters, 3 can be deleted from position 2, but not 4, as that would take
    // the last one. InRange runs first, so the sum can't overflow.
    if (!s || !InRange(s, start, length) || start + length > s->Length() - 1) return kFailure;
    if (length == 0) return kSuccess;
    return RunCommand(
        kDeleteTextCmdBoss, UIDList(story),
        [t, story, start, length]() -> ErrorCode {
            // The story is looked up again when the command runs; if it is gone by then, the
            // command fails.
            StoryData* sd = StoryOf(story);
            if (!sd) return kFailure;
            EraseChars(t, sd, start, length);
            return kSuccess;
        },
        story);
}

ErrorCode ReplaceText(const UIDRef& story, int32 start, int32 length, const WideString& text) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || !InRange(s, start, length) || start + length > s->Length() - 1) return kFailure;
    return RunCommand(
        kReplaceTextCmdBoss, UIDList(story),
        [t, story, start, length, text]() -> ErrorCode {
            StoryData* sd = StoryOf(story);
            if (!sd) return kFailure;
            // Chosen before the deletion, while the first replaced character is still there to
            // take the formatting from. With a length of 0 this is a plain insert and follows its
            // rule.
            uint32 set = length > 0 ? sd->chars[static_cast<size_t>(start)] : InsertCharSet(sd, start);
            EraseChars(t, sd, start, length);
            // Erasing can drop owned items together with their objects, so the story is looked up
            // afresh before the insert.
            sd = StoryOf(story);
            if (!sd) return kFailure;
            if (!text.IsEmpty()) InsertChars(sd, start, text.GetText(), set);
            return kSuccess;
        },
        story);
}

ErrorCode InsertBreak(const UIDRef& story, int32 position, int32 kind) {
    StoryData* s = StoryOf(story);
    // An unknown kind becomes 0, which the check below refuses.
    UTF32TextChar c = kind == kColumnBreakKind  ? TextChars::kColumnBreak
                      : kind == kFrameBreakKind ? TextChars::kFrameBreak
                      : kind == kPageBreakKind  ? TextChars::kPageBreak
                                                : 0;
    if (!s || c == 0 || position < 0 || position >= s->Length()) return kFailure;
    return RunCommand(
        kInsertBreakCharacterCmdBoss, UIDList(story),
        [s, position, c]() -> ErrorCode {
            // A break is one ordinary character of the text, so it shifts positions and takes
            // formatting as inserted text does.
            InsertChars(s, position, std::u32string(1, c), InsertCharSet(s, position));
            return kSuccess;
        },
        story);
}

void ReserveText(const UIDRef& story, int32 length) {
    StoryData* s = StoryOf(story);
    // A length the story already has, or a negative one, asks for nothing.
    if (!s || length <= s->Length()) return;
    try {
        // ReserveStory allocates before it touches the text, so a failure leaves the story as it
        // was.
        ReserveStory(s, static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        // No room to be had ahead: the text grows as it goes in.
    }
}

bool16 GetInsertLock(const UIDRef& story) {
    StoryData* s = StoryOf(story);
    return s ? s->insertLock : kFalse;
}

ErrorCode SetInsertLock(const UIDRef& story, bool16 locked) {
    StoryData* s = StoryOf(story);
    if (!s) return kFailure;
    return RunCommand(
        kSetStoryLockCmdBoss, UIDList(story),
        [s, locked]() -> ErrorCode {
            s->insertLock = locked ? kTrue : kFalse;
            return kSuccess;
        },
        story);
}

int32 CountParagraphs(const UIDRef& story) {
    StoryData* s = StoryOf(story);
    if (!s) return 0;
    // Counts returns, so "a\rb\r" has two paragraphs.
    return static_cast<int32>(s->text.count(TextChars::kParagraphEnd));
}

bool16 GetParagraphRange(const UIDRef& story, int32 index, int32* start, int32* length) {
    StoryData* s = StoryOf(story);
    // `index` is a character position, not a paragraph number. In "ab\rcd\r", index 4 gives start
    // 3 and length 3, the return included. Either out pointer may be null, and on failure both
    // targets are left alone.
    if (!s || index < 0 || index >= s->Length()) return kFalse;
    int32 a = s->ParagraphStart(index), b = s->ParagraphEnd(index);
    if (start) *start = a;
    if (length) *length = b - a;
    return kTrue;
}

ErrorCode ApplyParagraphStyle(const UIDRef& story, int32 start, int32 length, UID style, bool16 clearOverrides) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    // The start must be on a character, even with a length of 0, because that length stands for
    // the paragraph at `start`.
    if (!s || !InRange(s, start, length) || start >= s->Length() || !StyleOfKind(t, style, kParagraphStyleKind))
        return kFailure;
    return RunCommand(
        kApplyTextStyleCmdBoss, UIDList(story),
        [s, start, length, style, clearOverrides]() -> ErrorCode {
            int32 from = 0, to = 0;
            // Paragraph formatting covers whole paragraphs: in "ab\rcd\r", start 1 and length 3
            // widen to 0 through 6.
            ParagraphSpan(s, start, length, &from, &to);
            ChangeSets(s, s->para, s->paraSets, from, to, [&](FmtSet& f) {
                f.style = style;
                // Without this the local overrides stay and go on hiding the new style's values.
                if (clearOverrides) f.overrides.ClearAll();
            });
            return kSuccess;
        },
        story);
}

ErrorCode ApplyCharacterStyle(const UIDRef& story, int32 start, int32 length, UID style, bool16 clearOverrides) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || !InRange(s, start, length) || !StyleOfKind(t, style, kCharacterStyleKind)) return kFailure;
    return RunCommand(
        kApplyTextStyleCmdBoss, UIDList(story),
        [s, start, length, style, clearOverrides]() -> ErrorCode {
            // Exactly the given characters change. A length of 0 passes the checks, but ChangeSets
            // then does nothing.
            ChangeSets(s, s->chars, s->charSets, start, start + length, [&](FmtSet& f) {
                f.style = style;
                if (clearOverrides) f.overrides.ClearAll();
            });
            return kSuccess;
        },
        story);
}

ErrorCode ApplyParagraphAttributes(const UIDRef& story, int32 start, int32 length,
                                   const AttributeBossList& attributes) {
    StoryData* s = StoryOf(story);
    if (!s || !InRange(s, start, length) || start >= s->Length()) return kFailure;
    return RunCommand(
        kApplyTextAttrCmdBoss, UIDList(story),
        [s, start, length, attributes]() -> ErrorCode {
            int32 from = 0, to = 0;
            ParagraphSpan(s, start, length, &from, &to);
            // The attributes go into the overrides and the style stays. The lambda holds its own
            // copy of the list, so it doesn't depend on the caller's.
            ChangeSets(s, s->para, s->paraSets, from, to, [&](FmtSet& f) { f.overrides.ApplyAttributes(&attributes); });
            return kSuccess;
        },
        story);
}

ErrorCode ApplyCharacterAttributes(const UIDRef& story, int32 start, int32 length,
                                   const AttributeBossList& attributes) {
    StoryData* s = StoryOf(story);
    if (!s || !InRange(s, start, length)) return kFailure;
    return RunCommand(
        kApplyTextAttrCmdBoss, UIDList(story),
        [s, start, length, attributes]() -> ErrorCode {
            // Unlike the paragraph form, the range is not widened.
            ChangeSets(s, s->chars, s->charSets, start, start + length,
                       [&](FmtSet& f) { f.overrides.ApplyAttributes(&attributes); });
            return kSuccess;
        },
        story);
}

ErrorCode ClearParagraphOverrides(const UIDRef& story, int32 start, int32 length) {
    StoryData* s = StoryOf(story);
    if (!s || !InRange(s, start, length) || start >= s->Length()) return kFailure;
    return RunCommand(
        kClearTextOverridesCmdBoss, UIDList(story),
        [s, start, length]() -> ErrorCode {
            int32 from = 0, to = 0;
            ParagraphSpan(s, start, length, &from, &to);
            // Drops local formatting only; the paragraphs keep their style and so fall back to its
            // values.
            ChangeSets(s, s->para, s->paraSets, from, to, [](FmtSet& f) { f.overrides.ClearAll(); });
            return kSuccess;
        },
        story);
}

ErrorCode ClearCharacterOverrides(const UIDRef& story, int32 start, int32 length) {
    StoryData* s = StoryOf(story);
    if (!s || !InRange(s, start, length)) return kFailure;
    return RunCommand(
        kClearTextOverridesCmdBoss, UIDList(story),
        [s, start, length]() -> ErrorCode {
            ChangeSets(s, s->chars, s->charSets, start, start + length, [](FmtSet& f) { f.overrides.ClearAll(); });
            return kSuccess;
        },
        story);
}

namespace {
// The set at the index; *run counts the characters from the index on that
// share it (by value), up to `limit` (-1: the story's end).
const FmtSet* SetAt(const SetRuns& idx, const std::vector<FmtSet>& sets, int32 index, int32* run,
                    int32 limit = -1) {
    size_t r = idx.RunOf(static_cast<size_t>(index));
    const FmtSet& f = sets[idx.RunAt(r).set];
    if (run) {
        const size_t last = limit < 0 ? idx.size() : std::min(idx.size(), static_cast<size_t>(limit));
        // Suppose runs end at 5, 9 and 14 and the first two hold equal sets. From index 3 the
        // count is 9 - 3 = 6; with a limit of 7 it is 7 - 3 = 4.
        size_t end = idx.RunEnd(r);
        while (end < last && sets[idx.RunAt(++r).set] == f) end = idx.RunEnd(r);
        *run = last > static_cast<size_t>(index) ? static_cast<int32>(std::min(end, last) - static_cast<size_t>(index)) : 0;
    }
    return &f;
}

// A bad index gives a run of 0 and whatever `pick` makes of an empty set. `pick` has to return a
// value, not a reference, since that empty set is gone when the call ends.
template <class Pick>
auto AtIndex(const UIDRef& story, int32 index, int32* run, bool paragraph, Pick pick) -> decltype(pick(FmtSet())) {
    StoryData* s = StoryOf(story);
    if (run) *run = 0;
    if (!s || index < 0 || index >= s->Length()) return pick(FmtSet());
    if (paragraph) return pick(*SetAt(s->para, s->paraSets, index, run));
    return pick(*SetAt(s->chars, s->charSets, index, run));
}

// Whole paragraphs or character runs between start and end.
std::vector<TextRun> Runs(const UIDRef& story, int32 start, int32 end, bool paragraphs) {
    std::vector<TextRun> out;
    StoryData* s = StoryOf(story);
    if (!s) return out;
    if (end < 0 || end > s->Length()) end = s->Length();
    start = std::max(start, 0);
    if (paragraphs) {
        // Paragraphs are given whole, so the first may begin before `start` and the last may pass
        // `end`. For "ab\rcd\r" from 1 to 4, the runs are 0 to 3 and 3 to 6.
        for (int32 i = s->ParagraphStart(start); i < end && i < s->Length();) {
            int32 b = s->ParagraphEnd(i);
            // The first character speaks for its paragraph, as a paragraph has one formatting.
            const FmtSet& f = s->paraSets[s->para[static_cast<size_t>(i)]];
            out.push_back(TextRun{i, b - i, f.style, f.overrides});
            i = b;
        }
        return out;
    }
    // Character runs, unlike paragraphs, are cut to the range at both ends.
    for (int32 i = start; i < end;) {
        int32 run = 0;
        // A run is counted no further than the end asked for, so walking a
        // story range by range costs its length, not the story's.
        const FmtSet* f = SetAt(s->chars, s->charSets, i, &run, end);
        run = std::min(run, end - i);
        out.push_back(TextRun{i, run, f->style, f->overrides});
        i += run;
    }
    return out;
}
}  // namespace

// The run ends where the style or the overrides change, because whole sets are compared.
UID GetParagraphStyle(const UIDRef& story, int32 index, int32* runLength) {
    return AtIndex(story, index, runLength, true, [](const FmtSet& f) { return f.style; });
}

// Compares styles alone, so its run goes on across changes of overrides. If characters 0 to 4 and
// 4 to 9 share a style but differ in overrides, the run from 0 is 9 here and 4 in
// GetCharacterOverrides.
UID GetCharacterStyle(const UIDRef& story, int32 index, int32* runLength) {
    StoryData* s = StoryOf(story);
    if (runLength) *runLength = 0;
    if (!s || index < 0 || index >= s->Length()) return kInvalidUID;
    size_t r = s->chars.RunOf(static_cast<size_t>(index));
    UID style = s->charSets[s->chars.RunAt(r).set].style;
    if (runLength) {
        size_t end = s->chars.RunEnd(r);
        while (end < s->chars.size() && s->charSets[s->chars.RunAt(++r).set].style == style) end = s->chars.RunEnd(r);
        *runLength = static_cast<int32>(end - static_cast<size_t>(index));
    }
    return style;
}

// Local overrides alone, without the style's values; GetEffectiveAttributes gives the combined
// result.
AttributeBossList GetParagraphOverrides(const UIDRef& story, int32 index, int32* runLength) {
    return AtIndex(story, index, runLength, true, [](const FmtSet& f) { return f.overrides; });
}

AttributeBossList GetCharacterOverrides(const UIDRef& story, int32 index, int32* runLength) {
    return AtIndex(story, index, runLength, false, [](const FmtSet& f) { return f.overrides; });
}

std::vector<TextRun> GetParagraphRuns(const UIDRef& story, int32 start, int32 end) {
    return Runs(story, start, end, true);
}
std::vector<TextRun> GetCharacterRuns(const UIDRef& story, int32 start, int32 end) {
    return Runs(story, start, end, false);
}

AttributeBossList GetEffectiveAttributes(const UIDRef& story, int32 index) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    AttributeBossList out;
    if (!s || index < 0 || index >= s->Length()) return out;
    return EffectiveAttributesOf(t, s, s->para[static_cast<size_t>(index)], s->chars[static_cast<size_t>(index)]);
}

bool16 GetEffectiveAttribute(const UIDRef& story, int32 index, ClassID attribute, AttrValue* value) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || index < 0 || index >= s->Length()) return kFalse;
    const FmtSet& p = s->paraSets[s->para[static_cast<size_t>(index)]];
    const FmtSet& c = s->charSets[s->chars[static_cast<size_t>(index)]];
    // The nearest source wins: character overrides, character style, paragraph overrides,
    // paragraph style. A size of 9 in the character style beats 12 in the paragraph's overrides.
    // If none of them has the attribute, the result is false and `value` is untouched.
    const AttrValue* v = c.overrides.FindValue(attribute);
    if (!v) v = StyleAttributeValue(t, c.style, attribute);
    if (!v) v = p.overrides.FindValue(attribute);
    if (!v) v = StyleAttributeValue(t, p.style, attribute);
    if (!v) return kFalse;
    if (value) *value = *v;
    return kTrue;
}

std::vector<OwnedItem> GetOwnedItems(const UIDRef& story, int32 start, int32 end) {
    std::vector<OwnedItem> out;
    StoryData* s = StoryOf(story);
    if (!s) return out;
    // The range excludes `end`, and a negative `end` means the story's end.
    if (end < 0) end = s->Length();
    for (const OwnedItem& o : s->owned)
        if (o.position >= start && o.position < end) out.push_back(o);
    return out;
}

OwnedItem GetOwnedItemAt(const UIDRef& story, int32 index) {
    StoryData* s = StoryOf(story);
    if (s)
        for (const OwnedItem& o : s->owned)
            if (o.position == index) return o;
    // Nothing found still returns the index, so callers must test the class or UID, not the
    // position.
    return OwnedItem{index, kInvalidClass, kInvalidUID};
}

ErrorCode AttachOwnedItem(const UIDRef& story, int32 index, ClassID kind, UID item) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    // The last character can't carry an item, since it can't be deleted with it. The item must
    // exist in the document's database with exactly the class given, and inline and
    // variable-instance items are refused here.
    if (!s || index < 0 || index >= s->Length() - 1 || kind == kInlineBoss || kind == kTextVariableInstanceBoss ||
        !item.IsValid() || !t->db->IsValidUID(item) || t->db->GetClass(item) != kind)
        return kFailure;
    // Inserting at the search position keeps the list ascending, which the search in InsertChars
    // depends on. A position holds at most one item.
    auto at = std::lower_bound(s->owned.begin(), s->owned.end(), index,
                               [](const OwnedItem& o, int32 i) { return o.position < i; });
    if (at != s->owned.end() && at->position == index) return kFailure;
    s->owned.insert(at, OwnedItem{index, kind, item});
    // No text or formatting changed, so the revision is raised directly instead of through
    // NoteChange.
    s->revision = NextRevision();
    return kSuccess;
}

UIDRef GetOwnerStory(const UIDRef& ownedItem) {
    TextDoc* t = DocOf(ownedItem);
    if (!t) return UIDRef::gNull;
    uint32 uid = ownedItem.GetUID().Get();
    // Inlines and variable instances record their story in tables of the document. An item found
    // in neither gives a null reference, and GetOwnedItemPosition then answers -1 for it.
    if (auto it = t->Extras().inlines.find(uid); it != t->Extras().inlines.end())
        return UIDRef(t->db, it->second.story);
    if (auto it = t->Extras().instances.find(uid); it != t->Extras().instances.end())
        return UIDRef(t->db, it->second.story);
    return UIDRef::gNull;
}

int32 GetOwnedItemPosition(const UIDRef& ownedItem) {
    UIDRef story = GetOwnerStory(ownedItem);
    StoryData* s = StoryOf(story);
    if (!s) return -1;
    // Compares UIDs item by item, as the list is ordered by position and can't be searched by UID.
    for (const OwnedItem& o : s->owned)
        if (o.uid == ownedItem.GetUID()) return o.position;
    return -1;
}

ITextFrameColumn* QueryTextFrameColumn(const UIDRef& frame) {
    // A reference to anything but a text frame gives nil without asking for the interface.
    if (!HostPageItems::IsTextFrame(frame)) return nil;
    return static_cast<ITextFrameColumn*>(frame.Instantiate(IID_ITEXTFRAMECOLUMN));
}

}  // namespace HostText
