// Footnote references and footnote frames of a page (see Footnotes.h).
#include "Footnotes.h"

#include "Composition.h"
#include "Layers.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextIDs.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

constexpr const char* kReferencePrefix = "FN_";
constexpr const char* kFootnotesLayer = "footnotes";

// An item without a valid document layer gets an empty name, which cannot match the footnotes
// layer.
PMString LayerNameOf(const UIDRef& item) {
    const UID layer = HostLayers::GetDocumentLayer(item);
    return layer.IsValid() ? HostLayers::GetName(UIDRef(item.GetDataBase(), layer)) : PMString();
}

}  // namespace

namespace HostFootnotes {

// The prefix has to stand at the very start: "FN_1" gives index 0 and counts, "aFN_1" gives index
// 1 and doesn't.
bool16 IsReferenceName(const PMString& variableName) {
    return variableName.IndexOfString(PMString(kReferencePrefix)) == 0;
}

// References are text variable instances anchored in the story whose variable name carries the
// prefix. They come out in the order GetOwnedItems lists them; something that is not a story gives
// none.
std::vector<FootnoteReference> GetReferences(const UIDRef& story, int32 start, int32 end) {
    std::vector<FootnoteReference> out;
    if (!HostText::IsStory(story)) return out;
    for (const OwnedItem& owned : HostText::GetOwnedItems(story, start, end)) {
        if (owned.kind != kTextVariableInstanceBoss) continue;
        const UIDRef instance(story.GetDataBase(), owned.uid);
        FootnoteReference reference;
        reference.name = HostTextVariables::GetInstanceVariableName(instance);
        // Tested before the frame and the mark are looked up, so other variables cost no more than
        // their name.
        if (!IsReferenceName(reference.name)) continue;
        reference.instance = instance;
        reference.story = story;
        reference.position = owned.position;
        reference.frame = HostComposition::GetFrameShowing(story, owned.position);
        const UID variable = HostTextVariables::GetInstanceVariable(instance);
        // The mark is the text of the variable, not of the instance. Without a valid variable it
        // keeps its default, and the reference is still listed.
        if (variable.IsValid()) reference.mark = HostTextVariables::GetText(UIDRef(story.GetDataBase(), variable));
        out.push_back(reference);
    }
    return out;
}

// A frame without a text range, or with an empty one such as 5 to 5, has no references, and its
// story is then not asked for.
std::vector<FootnoteReference> GetReferencesShownBy(const UIDRef& frame) {
    int32 start = 0, end = 0;
    if (!HostComposition::GetFrameTextRange(frame, &start, &end) || start >= end) return {};
    return GetReferences(UIDRef(frame.GetDataBase(), HostStories::GetStory(frame)), start, end);
}

// The order follows the page's items first and the text within each frame second, so it need not
// be reading order across frames.
std::vector<FootnoteReference> GetReferencesOnPage(const UIDRef& page) {
    std::vector<FootnoteReference> out;
    const UIDList items = HostPages::GetItemsOnPage(page);
    for (int32 i = 0; i < items.Length(); ++i) {
        if (!HostPageItems::IsTextFrame(items.GetRef(i))) continue;
        for (const FootnoteReference& r : GetReferencesShownBy(items.GetRef(i))) out.push_back(r);
    }
    return out;
}

// The layer alone makes a text frame a footnote frame; its content is not looked at, so an empty
// frame on that layer counts too.
UIDList GetFootnoteFrames(const UIDRef& page) {
    UIDList out(page.GetDataBase());
    const UIDList items = HostPages::GetItemsOnPage(page);
    for (int32 i = 0; i < items.Length(); ++i)
        if (HostPageItems::IsTextFrame(items.GetRef(i)) &&
            LayerNameOf(items.GetRef(i)).IsEqual(PMString(kFootnotesLayer), kFalse))
            out.Append(items[i]);
    return out;
}

}  // namespace HostFootnotes
