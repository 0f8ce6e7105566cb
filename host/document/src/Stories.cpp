// Text frames' stories, threads, columns and insets.
#include "Stories.h"
#include "DocStore.h"

#include <algorithm>
#include <cmath>

using namespace docmodel;

namespace {
// Reads and changes a document's text frames and the stories that thread them, working on the
// frame and story records held in Doc. Each frame record names its story and each story record
// lists its frames in thread order, so joining and splitting threads must change both sides
// together. Reads look the record up afresh and answer with a neutral value, such as 0 or
// kInvalidUID, when the reference does not fit. Changes run inside RunCommand, those to a single
// frame through ChangeFrame, and find their records again by UID there.
ItemRec* TextFrame(const UIDRef& ref, Doc** doc = nil) {
    ItemRec* r = ItemOf(ref, doc);
    return (r && r->kind == kSplineItem && r->content == kContentText) ? r : nil;
}

// A reference that is no text frame fails before a command is run. The callback cannot report
// failure, so callers check their values first.
ErrorCode ChangeFrame(ClassID cmd, const UIDRef& frame, const std::function<void(ItemRec&)>& fn) {
    Doc* d = nil;
    if (!TextFrame(frame, &d)) return kFailure;
    return RunCommand(cmd, UIDList(frame), [&](UIDList&) -> ErrorCode {
        ItemRec* r = Find(d->itemRecs, frame.GetUID());
        if (!r) return kFailure;
        fn(*r);
        Touch(d);
        return kSuccess;
    });
}
}  // namespace

namespace HostStories {

int32 CountStories(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->stories.size()) : 0;
}

UID GetNthStory(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    // Only the document's root UID is accepted. An index does not stay good across LinkFrames,
    // which takes the removed story out of the list and moves later ones down by one.
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->stories.size()))
        return kInvalidUID;
    return d->stories[index];
}

bool16 IsStory(const UIDRef& ref) { return StoryOf(ref) != nil; }

UID GetStory(const UIDRef& textFrame) {
    ItemRec* r = TextFrame(textFrame);
    return r ? r->story : kInvalidUID;
}

UIDList GetThread(const UIDRef& story) {
    StoryRec* s = StoryOf(story);
    UIDList out(story.GetDataBase());
    if (s)
        for (UID f : s->frames) out.Append(f);
    return out;
}

// The pointer leads into the story's record, so it must not be kept across a change of the
// records. Nil means the document or the story was not found.
const std::vector<UID>* ThreadView::Frames() const {
    Doc* d = FindDoc(fStory);
    if (!d) return nil;
    const uint32 uid = fStory.GetUID().Get();
    auto& records = d->storyRecs;
    // The slot found last time is used only if it still holds this UID. Records added or erased
    // before it shift the slot; the binary search over the UID-sorted records then finds it again.
    if (fSlot < records.size() && records.begin()[fSlot].first == uid) return &records.begin()[fSlot].second.frames;
    auto it = std::lower_bound(records.begin(), records.end(), uid,
                               [](const std::pair<uint32, StoryRec>& e, uint32 u) { return e.first < u; });
    if (it == records.end() || it->first != uid) return nil;
    fSlot = static_cast<size_t>(it - records.begin());
    return &it->second.frames;
}

const std::vector<UID>& ThreadView::GetFrames() const {
    // Gives the returned reference an empty list to refer to when the story is not found.
    static const std::vector<UID> none;
    const std::vector<UID>* frames = Frames();
    return frames ? *frames : none;
}

int32 ThreadView::Length() const {
    const std::vector<UID>* frames = Frames();
    return frames ? static_cast<int32>(frames->size()) : 0;
}

UID ThreadView::operator[](int32 index) const {
    const std::vector<UID>* frames = Frames();
    if (!frames || index < 0 || index >= static_cast<int32>(frames->size())) return kInvalidUID;
    return (*frames)[static_cast<size_t>(index)];
}

// Places count from 0; -1 stands for a reference that is no text frame as well as for a frame its
// story does not list.
int32 GetIndexInThread(const UIDRef& textFrame) {
    Doc* d = nil;
    ItemRec* r = TextFrame(textFrame, &d);
    if (!r) return -1;
    StoryRec* s = Find(d->storyRecs, r->story);
    auto it = std::find(s->frames.begin(), s->frames.end(), textFrame.GetUID());
    return it == s->frames.end() ? -1 : static_cast<int32>(it - s->frames.begin());
}

UID GetPreviousFrame(const UIDRef& textFrame) {
    Doc* d = nil;
    ItemRec* r = TextFrame(textFrame, &d);
    int32 i = GetIndexInThread(textFrame);
    if (!r || i <= 0) return kInvalidUID;
    return Find(d->storyRecs, r->story)->frames[i - 1];
}

UID GetNextFrame(const UIDRef& textFrame) {
    Doc* d = nil;
    ItemRec* r = TextFrame(textFrame, &d);
    int32 i = GetIndexInThread(textFrame);
    // Without this test -1 would become 0 below, and the thread's first frame would pass for the
    // next one.
    if (!r || i < 0) return kInvalidUID;
    StoryRec* s = Find(d->storyRecs, r->story);
    return i + 1 < static_cast<int32>(s->frames.size()) ? s->frames[i + 1] : kInvalidUID;
}

// Appends the whole thread of second's story to first's story, whichever of their frames are
// given: with [a, b] and [c, d], linking a to d gives [a, b, c, d].
ErrorCode LinkFrames(const UIDRef& first, const UIDRef& second) {
    Doc* d = nil;
    ItemRec* a = TextFrame(first, &d);
    ItemRec* b = TextFrame(second);
    // Both frames are later looked up in the one Doc found for first, so they must share a
    // database. Frames of one story are refused, as the join would append that story to itself and
    // then delete it.
    if (!a || !b || first.GetDataBase() != second.GetDataBase() || a->story == b->story) return kFailure;
    return RunCommand(kLinkTextFramesCmdBoss, UIDList(first), [&](UIDList&) -> ErrorCode {
        UID kept = Find(d->itemRecs, first.GetUID())->story;
        UID removed = Find(d->itemRecs, second.GetUID())->story;
        StoryRec* ks = Find(d->storyRecs, kept);
        StoryRec* rs = Find(d->storyRecs, removed);
        if (!ks || !rs) return kFailure;
        // Modules hear of the join while both stories still list their own frames.
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            m->StoriesJoined(UIDRef(d->db.get(), kept), UIDRef(d->db.get(), removed));
        // The modules' calls may have changed the story records, so the pointers taken before them
        // are fetched again.
        ks = Find(d->storyRecs, kept);
        rs = Find(d->storyRecs, removed);
        for (UID f : rs->frames) {
            ks->frames.push_back(f);
            if (ItemRec* fr = Find(d->itemRecs, f)) fr->story = kept;
        }
        rs->frames.clear();
        DeleteObject(d, removed);
        d->storyRecs.erase(removed.Get());
        d->stories.erase(std::remove(d->stories.begin(), d->stories.end(), removed), d->stories.end());
        return kSuccess;
    });
}

// Moves all frames after this one into a new story: in [a, b, c], unlinking after a gives index 1,
// leaves [a] and makes [b, c]. The last frame of a thread has nothing to split off and fails.
ErrorCode UnlinkAfter(const UIDRef& textFrame) {
    Doc* d = nil;
    ItemRec* r = TextFrame(textFrame, &d);
    if (!r || !GetNextFrame(textFrame).IsValid()) return kFailure;
    return RunCommand(kUnlinkTextFramesCmdBoss, UIDList(textFrame), [&](UIDList&) -> ErrorCode {
        UID original = Find(d->itemRecs, textFrame.GetUID())->story;
        int32 index = GetIndexInThread(textFrame) + 1;
        UID split = NewStory(d);
        if (!split.IsValid()) return kFailure;
        // Fetched only after NewStory, as adding a record can move the others.
        StoryRec* os = Find(d->storyRecs, original);
        StoryRec* ns = Find(d->storyRecs, split);
        ns->frames.assign(os->frames.begin() + index, os->frames.end());
        os->frames.erase(os->frames.begin() + index, os->frames.end());
        for (UID f : ns->frames)
            if (ItemRec* fr = Find(d->itemRecs, f)) fr->story = split;
        // Unlike in LinkFrames, modules are told once the frames have moved; index is the number
        // of frames the original story kept.
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            m->StorySplit(UIDRef(d->db.get(), original), UIDRef(d->db.get(), split), index);
        return kSuccess;
    });
}

int32 GetColumnCount(const UIDRef& textFrame) {
    ItemRec* r = TextFrame(textFrame);
    return r ? r->columns : 0;
}

PMReal GetColumnGutter(const UIDRef& textFrame) {
    ItemRec* r = TextFrame(textFrame);
    return r ? r->gutter : 0;
}

bool16 GetColumnBalance(const UIDRef& textFrame) {
    ItemRec* r = TextFrame(textFrame);
    return r && r->balance;
}

ErrorCode SetColumns(const UIDRef& textFrame, int32 count, PMReal gutter) {
    // The finite test also catches NaN, which gutter < 0 would let through. A gutter of 0 is
    // accepted.
    if (count < 1 || count > 216 || !std::isfinite(gutter) || gutter < 0) return kFailure;
    return ChangeFrame(kTextFrameColumnsCmdBoss, textFrame, [&](ItemRec& r) {
        r.columns = count;
        r.gutter = gutter;
    });
}

ErrorCode SetColumnBalance(const UIDRef& textFrame, bool16 balance) {
    return ChangeFrame(kTextFrameColumnsCmdBoss, textFrame, [&](ItemRec& r) { r.balance = balance ? kTrue : kFalse; });
}

bool16 GetTextInset(const UIDRef& textFrame, PMReal insets[4]) {
    ItemRec* r = TextFrame(textFrame);
    if (!r || !insets) return kFalse;
    std::copy(r->insets, r->insets + 4, insets);
    return kTrue;
}

ErrorCode SetTextInset(const UIDRef& textFrame, const PMReal insets[4]) {
    if (!insets) return kFailure;
    // Testing all four values before the command starts means one bad value leaves every inset as
    // it was. Negative insets are accepted.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(insets[i])) return kFailure;
    return ChangeFrame(kSetTextInsetCmdBoss, textFrame, [&](ItemRec& r) { std::copy(insets, insets + 4, r.insets); });
}

int32 GetVerticalJustification(const UIDRef& textFrame) {
    ItemRec* r = TextFrame(textFrame);
    return r ? r->vj : kVJTop;
}

ErrorCode SetVerticalJustification(const UIDRef& textFrame, int32 value) {
    return ChangeFrame(kTextFrameColumnsCmdBoss, textFrame, [&](ItemRec& r) { r.vj = value; });
}

}  // namespace HostStories
