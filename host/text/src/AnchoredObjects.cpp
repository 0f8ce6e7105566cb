// Anchored objects: an inline object owned by an anchor character, whose
// child is the anchored page item.
#include "AnchoredObjects.h"
#include "TextStore.h"

#include <algorithm>

#include "Appearance.h"
#include "DocStore.h"
#include "PageItems.h"
#include "Stories.h"

namespace {

using namespace textmodel;

// Makes the anchored item a child of the text frame, out of its spread
// layer, so that it is no item of the page itself.
bool MoveUnderFrame(const UIDRef& item, const UIDRef& frame) {
    // Each lookup is done before anything moves, so a failure here leaves the item where it was.
    docmodel::Doc* d = docmodel::FindDoc(item);
    docmodel::ItemRec* rec = docmodel::ItemOf(item);
    if (!d || !rec || !docmodel::ItemOf(frame)) return false;
    // The old parent lets go first; otherwise the item would stay listed there as well as under
    // the frame.
    if (rec->parent.IsValid()) docmodel::DetachChild(d, rec->parent, item.GetUID());
    docmodel::AttachChild(d, frame.GetUID(), item.GetUID());
    return true;
}

InlineData* Inline(const UIDRef& inlineObject, TextDoc** doc = nil) {
    return RecordOf(&TextExtras::inlines, inlineObject, doc);
}

}  // namespace

namespace HostAnchoredObjects {

// The anchor character must already stand at the position: this builds the page item, hangs it
// under a frame and ties both to that character through an inline record.
UID CreateAnchoredFrame(const UIDRef& story, int32 position, const AnchoredFrameData& data) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || position < 0 || position >= s->Length() ||
        s->text[static_cast<size_t>(position)] != TextChars::kAnchoredObject)
        return kInvalidUID;
    // One character owns at most one object, so a second call for the same position makes nothing.
    if (HostText::GetOwnedItemAt(story, position).uid.IsValid()) return kInvalidUID;
    // The parent is the first frame of the thread, even when a later frame shows the anchor.
    const UIDRef frame = HostStories::ThreadView(story).GetRef(0);
    if (!frame.GetUID().IsValid()) return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(
        kNewAnchoredFrameCmdBoss, UIDList(story),
        [&]() -> ErrorCode {
            UIDRef layer(t->db, HostPageItems::GetSpreadLayerOf(frame));
            PMRect fb = HostGeometry::GetUntransformedPasteboardBounds(frame);
            PMReal w = std::max<PMReal>(data.width, 0), h = std::max<PMReal>(data.height, 0);
            // The corner is provisional: GetAnchoredPlacement later gives the offset from these
            // bounds to where the composed line puts the item. Negative sizes become 0, so -5 by
            // 20 gives a box 0 wide and 20 high.
            PMRect bounds(fb.Left(), fb.Top(), fb.Left() + w, fb.Top() + h);
            UID item = data.content == kContentText ? HostPageItems::CreateTextFrame(layer, bounds, 1)
                                                    : HostPageItems::CreateRectangle(layer, bounds, data.content);
            if (!item.IsValid()) return kFailure;
            UIDRef itemRef(t->db, item);
            if (data.objectStyle.IsValid()) {
                UIDList items(t->db);
                items.Append(item);
                HostAppearance::ApplyObjectStyle(items, UIDRef(t->db, data.objectStyle));
            }
            if (data.content == kContentText) {
                UIDRef inner(t->db, HostStories::GetStory(itemRef));
                UID para = data.paragraphStyle.IsValid() ? data.paragraphStyle : t->defaults[kParagraphStyleKind];
                HostText::ApplyParagraphStyle(inner, 0, HostText::GetLength(inner), para);
            }
            // An item that can't be put under the frame is deleted again, or it would stay on the
            // page with no anchor.
            if (!MoveUnderFrame(itemRef, frame)) {
                UIDList items(t->db);
                items.Append(item);
                HostPageItems::Delete(items);
                return kFailure;
            }
            made = NewObject(t, kInlineBoss);
            if (!made.IsValid()) return kFailure;
            t->EditExtras().inlines[made.Get()] = InlineData{story.GetUID(), item, data.settings};
            // The story is looked up again because a text item made above has a story of its own.
            StoryData* sd = StoryOf(story);
            // Keeps the owned items sorted by position, which the binary searches in
            // Composition.cpp depend on. With items at 2 and 9, a new one at 5 goes before 9; one
            // at 12 goes to the end.
            auto at = std::find_if(sd->owned.begin(), sd->owned.end(),
                                   [&](const OwnedItem& o) { return o.position > position; });
            sd->owned.insert(at, OwnedItem{position, kInlineBoss, made});
            return kSuccess;
        },
        story);
    // The UID may already be set when the command fails, so the error code decides.
    return e == kSuccess ? made : kInvalidUID;
}

bool16 IsAnchoredObject(const UIDRef& ref) { return Inline(ref) != nil; }

UIDRef GetAnchoredItem(const UIDRef& inlineObject) {
    TextDoc* t = nil;
    InlineData* in = Inline(inlineObject, &t);
    if (!in || !in->item.IsValid() || !t->db->IsValidUID(in->item)) return UIDRef::gNull;
    return UIDRef(t->db, in->item);
}

UIDRef GetInlineOfItem(const UIDRef& pageItem) {
    TextDoc* t = DocOf(pageItem);
    if (!t || !pageItem.GetUID().IsValid()) return UIDRef::gNull;
    // Inline records are keyed by their own UID, so finding one by page item walks through them.
    for (const auto& e : t->Extras().inlines)
        if (e.second.item == pageItem.GetUID()) return UIDRef(t->db, UID(e.first));
    return UIDRef::gNull;
}

bool16 GetSettings(const UIDRef& inlineObject, AnchoredObjectSettings* settings) {
    InlineData* in = Inline(inlineObject);
    if (!in) return kFalse;
    // A nil pointer is allowed and makes the call a plain test for an inline object.
    if (settings) *settings = in->settings;
    return kTrue;
}

ErrorCode SetSettings(const UIDRef& inlineObject, const AnchoredObjectSettings& settings) {
    InlineData* in = Inline(inlineObject);
    if (!in) return kFailure;
    // Composition registers this command as layout neutral, so it must not change a page item's
    // geometry.
    return RunCommand(
        kAnchoredObjectSettingsCmdBoss, UIDList(inlineObject),
        [in, settings]() -> ErrorCode {
            in->settings = settings;
            return kSuccess;
        },
        inlineObject);
}

}  // namespace HostAnchoredObjects
