/*
 * Lists, filters, selects and changes page items, using the labels on them as the link to the
 * server. The listing methods walk spreads or pages into flat UID lists, and the filters narrow
 * such a list while keeping its order. Lookups of items by ID go through MTQuorvaneIndex, and the
 * ID filters read labels only for items it does not cover. Several methods find an item by
 * selecting it in the front document, so they change what the user has selected. The tree walk at
 * the end depends on functions installed through SetTreeLookup.
 */
#include "MTGeneralFunctions.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "Appearance.h"
#include "ISelectionSuite.h"
#include "ISession.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "Links.h"
#include "MTDocumentContext.h"
#include "MTObject.h"
#include "MTQuorvaneIndex.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TextModel.h"
#include "WideString.h"

namespace {

const PMString kQuorvaneIDKey("QuorvaneID");
const PMString kFlowNameKey("FlowName");
const PMString kFlowOrderKey("FlowOrder");
const PMString kFitFrameKey("FitFrame");
const PMString kFieldnameKey("QuorvaneFieldname");
const PMString kItemReferenceKey("ItemReferenceID");

PMString LabelOf(const UIDRef& item, const PMString& key) { return MTObject().GetScriptTagValue(item, key); }

// The database is tested first, so a null reference counts as unlabelled and the host is not
// asked.
bool HasLabels(const UIDRef& item) { return item.GetDataBase() && HostLabels::HasLabels(item); }

// Appends the item, or a group's members.
void AppendExpanded(UIDList& list, const UIDRef& item, bool expandGroups) {
    // The group itself is not listed, only its members. GetGroupItems has already flattened nested
    // groups, so no further recursion is needed here.
    if (expandGroups && HostPageItems::IsGroup(item)) {
        UIDList members = MTGeneralFunctions().GetGroupItems(item);
        for (int32 i = 0; i < members.Length(); ++i) list.Append(members[i]);
    } else {
        list.Append(item.GetUID());
    }
}

// Goes depth first in child order: a group holding A, a group of B and C, and D gives A, B, C, D.
void AppendGroupMembers(UIDList& list, const UIDRef& group) {
    for (int32 i = 0; i < HostPageItems::CountChildren(group); ++i) {
        UIDRef child(group.GetDataBase(), HostPageItems::GetNthChild(group, i));
        if (HostPageItems::IsGroup(child))
            AppendGroupMembers(list, child);
        else
            list.Append(child.GetUID());
    }
}

// Listing reads only: the counts hold for the whole walk. A spread layer
// without items is passed over before its layer is looked up.
void AppendSpreadItems(UIDList& list, const UIDRef& spread, bool allLayers) {
    IDataBase* db = spread.GetDataBase();
    const int32 spreadLayers = HostPageItems::CountChildren(spread);
    for (int32 l = 0; l < spreadLayers; ++l) {
        UIDRef spreadLayer(db, HostPageItems::GetNthChild(spread, l));
        const int32 items = HostPageItems::CountChildren(spreadLayer);
        if (items == 0) continue;
        if (!allLayers) {
            // Visibility belongs to the document layer, so the spread layer is first mapped to it.
            // A spread layer that maps to none is skipped like a hidden one; with allLayers
            // neither test is made.
            UIDRef layer(db, HostLayers::GetDocumentLayer(spreadLayer));
            if (!layer.GetUID().IsValid() || !HostLayers::IsVisible(layer)) continue;
        }
        for (int32 i = 0; i < items; ++i)
            AppendExpanded(list, UIDRef(db, HostPageItems::GetNthChild(spreadLayer, i)), true);
    }
}

// Keeps the items whose label satisfies keep, in order.
// The front document's layout view; nil when it has no layout window.
ILayoutControlData* GetFrontLayoutView() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextView() : nil;
}

template <class Keep>
UIDList FilterByLabel(const UIDList* items, const PMString& key, Keep keep) {
    UIDList out(items ? items->GetDataBase() : nil);
    if (!items) return out;
    for (int32 i = 0; i < items->Length(); ++i) {
        UIDRef item = items->GetRef(i);
        // Items without any labels drop out before keep is asked. An empty string passed to keep
        // therefore comes from an item that has labels, but no value for this key.
        if (!HasLabels(item)) continue;
        if (keep(HostLabels::GetLabel(item, key))) out.Append(item.GetUID());
    }
    return out;
}

// Keeps the items whose "QuorvaneID" keep accepts, in order (its second
// argument: whether the ID is one of the wanted, or not empty when no IDs
// are wanted). The document's listed items are answered by its index; the
// labels of others are read.
template <class Keep>
UIDList FilterByQuorvaneID(const UIDList* items, const K2Vector<PMString>* wanted, Keep keep) {
    UIDList out(items ? items->GetDataBase() : nil);
    if (!items) return out;
    // A nil wanted list means that an item with any non-empty ID matches; an empty list means that
    // none does.
    MTQuorvaneIndex::IDFilter filter(HostDocuments::GetDocumentOf(items->GetDataBase()), wanted);
    std::unordered_set<std::u16string> wantedSet;  // made only when an item is not indexed
    bool madeSet = false;
    static const PMString kNoID, kOtherID("-");  // not empty, not wanted
    // Declared outside the loop because id may point to it until keep has been called.
    PMString label;
    for (int32 i = 0; i < items->Length(); ++i) {
        const PMString* id = &kNoID;
        bool match = false;
        switch (filter.Classify(items->At(i), &id)) {
            case MTQuorvaneIndex::IDFilter::kNoID:
                break;
            case MTQuorvaneIndex::IDFilter::kOtherID:
                // The real ID is not needed: the predicates in use either test it for emptiness or
                // turn the item down because it is no match.
                id = &kOtherID;
                break;
            case MTQuorvaneIndex::IDFilter::kWantedID:
                // The switch does not set id here, so keep receives what Classify stored through
                // the pointer.
                match = true;
                break;
            case MTQuorvaneIndex::IDFilter::kNotIndexed: {
                UIDRef item = items->GetRef(i);
                // An unindexed item without labels is left out before keep is asked, so
                // FilterNoneQuorvaneFrames does not return it either.
                if (!HasLabels(item)) continue;
                label = HostLabels::GetLabel(item, kQuorvaneIDKey);
                id = &label;
                // The set is built once, at the first unindexed item, and spares a scan of the
                // wanted list for each later one. With wanted nil it stays empty and is not
                // consulted.
                if (!madeSet && wanted)
                    for (const PMString& w : *wanted) wantedSet.insert(w.GrabUTF16Buffer());
                madeSet = true;
                match = !label.IsEmpty() && (!wanted || wantedSet.count(label.GrabUTF16Buffer()) > 0);
                break;
            }
        }
        if (keep(*id, match)) out.Append(items->At(i));
    }
    return out;
}

// Clears the selection and selects the items, replacing it.
void ReplaceSelection(const UIDList& items, bool scroll) {
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    if (!utils) return;
    if (ISelectionManager* manager = utils->GetActiveSelection()) manager->DeselectAll();
    // Tested after the deselection, so an empty list clears the selection.
    if (items.IsEmpty()) return;
    InterfacePtr<ILayoutSelectionSuite> layout(utils->QuerySuite<ILayoutSelectionSuite>());
    if (layout)
        layout->SelectPageItems(items, kReplaceSelection, scroll ? kScrollIntoViewIfNecessary : kDontScrollSelection);
}

// The one selected item through the plug-in's suite; UIDRef::gNull for
// none or several.
UIDRef TheSelectedItem() {
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    if (!utils) return UIDRef::gNull;
    InterfacePtr<ISelectionSuite> suite(utils->QuerySuite<ISelectionSuite>());
    if (!suite || suite->SelectionIsEmpty()) return UIDRef::gNull;
    UIDList selection = suite->GetSelection();
    return selection.Length() == 1 ? selection.GetRef(0) : UIDRef::gNull;
}

// Both entries are nil until SetTreeLookup is called; GetParentOfMaster tests them before use.
MTTreeLookup gTreeLookup = {nil, nil};

}  // namespace

void SetTreeLookup(const MTTreeLookup& lookup) { gTreeLookup = lookup; }

// Returns the live table, so a reference kept by a caller shows later changes; copy it to alter
// one entry and set it back.
const MTTreeLookup& GetTreeLookup() { return gTreeLookup; }

// ---------------------------------------------------------------- lists

UIDList MTGeneralFunctions::GetListOfAllItems(const UIDRef& document, int16 allLayers) {
    // Document spreads come first, then master spreads, with groups replaced by their members. An
    // allLayers of 0 leaves out items on hidden layers, and any other value takes them in. A
    // reference that is not a document gives an empty list.
    UIDList list(document.GetDataBase());
    if (!HostDocuments::IsDocument(document)) return list;
    IDataBase* db = document.GetDataBase();
    const int32 spreads = HostSpreads::CountSpreads(document);
    for (int32 s = 0; s < spreads; ++s)
        AppendSpreadItems(list, UIDRef(db, HostSpreads::GetNthSpread(document, s)), allLayers != 0);
    const int32 masters = HostMasters::CountMasterSpreads(document);
    for (int32 m = 0; m < masters; ++m)
        AppendSpreadItems(list, UIDRef(db, HostMasters::GetNthMasterSpread(document, m)), allLayers != 0);
    return list;
}

// Unlike GetListOfAllItems, this adds no layer test of its own. With expandGroups 0 a group is
// listed as one item; otherwise its members take its place.
UIDList MTGeneralFunctions::GetListOfItemsOnPage(UID page, UIDRef document, int16 expandGroups) {
    UIDList list(document.GetDataBase());
    if (!page.IsValid() || !document.GetDataBase()) return list;
    UIDList onPage = HostPages::GetItemsOnPage(UIDRef(document.GetDataBase(), page));
    for (int32 i = 0; i < onPage.Length(); ++i) AppendExpanded(list, onPage.GetRef(i), expandGroups != 0);
    return list;
}

UIDList MTGeneralFunctions::GetListOfItemsOnPage(UID page, UIDRef document) {
    return GetListOfItemsOnPage(page, document, 1);
}

// An item that is no group gives an empty list, not a list of itself, which is why AppendExpanded
// tests for a group first.
UIDList MTGeneralFunctions::GetGroupItems(const UIDRef& group) {
    UIDList list(group.GetDataBase());
    if (HostPageItems::IsGroup(group)) AppendGroupMembers(list, group);
    return list;
}

K2Vector<PMString> MTGeneralFunctions::GetAllPagesOnDocument(IDocument* document) {
    K2Vector<PMString> ids;
    if (!document) return ids;
    UIDRef doc = document->GetDocumentRef();
    for (int32 p = 0; p < HostPages::CountPages(doc); ++p) {
        PMString id = LabelOf(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, p)), kQuorvaneIDKey);
        // Pages without an ID are skipped, so a position in the result is not a page number: IDs
        // "a", "" and "c" give two entries, with "c" at 1 although its page index is 2.
        if (!id.IsEmpty()) ids.push_back(id);
    }
    return ids;
}

// Positions count from 0, duplicates give the first one, and -1 means not found.
int32 MTGeneralFunctions::GetIndex(K2Vector<PMString> list, PMString value) {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int32>(it - list.begin());
}

// ---------------------------------------------------------------- filters

UIDList MTGeneralFunctions::FilterQuorvaneFrames(UIDList* items, K2Vector<PMString>* ids) {
    return FilterQuorvaneFrames(items, ids, nil);
}

UIDList MTGeneralFunctions::FilterQuorvaneFrames(UIDList* items, K2Vector<PMString>* ids, K2Vector<PMString>* found) {
    // Stands in for nil ids, because FilterByQuorvaneID would read nil as any non-empty ID. Here
    // nil has to match nothing.
    static const K2Vector<PMString> kNone;
    return FilterByQuorvaneID(items, ids ? ids : &kNone, [&](const PMString& id, bool wanted) {
        if (!wanted) return false;
        // One ID is appended for each frame kept, so two frames with the same ID give two entries.
        // The list is not cleared first; it runs parallel to the result only if it was empty at
        // the start.
        if (found) found->push_back(id);
        return true;
    });
}

UIDList MTGeneralFunctions::FilterQuorvaneFrames(UIDList* items) {
    return FilterByQuorvaneID(items, nil, [](const PMString& id, bool) { return !id.IsEmpty(); });
}

UIDList MTGeneralFunctions::FilterNoneQuorvaneFrames(UIDList* items) {
    return FilterByQuorvaneID(items, nil, [](const PMString& id, bool) { return id.IsEmpty(); });
}

// An empty flow name matches nothing; otherwise all labelled items outside a flow would count as
// one flow.
UIDList MTGeneralFunctions::FilterConnectedFrames(UIDList* items, PMString flowName) {
    return FilterByLabel(items, kFlowNameKey,
                         [&](const PMString& flow) { return !flow.IsEmpty() && flow == flowName; });
}

// ---------------------------------------------------------------- selection and view

void MTGeneralFunctions::ActivatePointerTool() {
    InterfacePtr<IToolBoxUtils> tools(UtilsBoss::QueryUtils<IToolBoxUtils>());
    if (tools && tools->HasTool(kPointerToolType)) tools->SetActiveTool(kPointerToolType);
}

UIDList MTGeneralFunctions::CheckSelection() {
    UIDList selection;
    // The tool is switched before the selection is read, and stays switched even when nothing is
    // selected.
    ActivatePointerTool();
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    if (!utils) return selection;
    InterfacePtr<ISelectionSuite> suite(utils->QuerySuite<ISelectionSuite>());
    if (suite && !suite->SelectionIsEmpty()) selection = suite->GetSelection();
    return selection;
}

void MTGeneralFunctions::DeselectAll() {
    if (!MTDocumentContext::GetFrontDocument().GetDataBase()) return;
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    if (!utils) return;
    if (ISelectionManager* manager = utils->GetActiveSelection()) manager->DeselectAll();
}

void MTGeneralFunctions::SelectPageItemByUIDRef(const UIDList& items, int16 scroll) {
    if (!MTDocumentContext::GetFrontDocument().GetDataBase()) return;
    ReplaceSelection(items, scroll != 0);
}

// Nil ids, or ids without a match, clear the selection. Only a scroll of exactly 1 scrolls here,
// while SelectPageItemByUIDRef does so for any value but 0.
void MTGeneralFunctions::SelectPageItems(K2Vector<PMString>* ids, int16 scroll) {
    UIDRef front = MTDocumentContext::GetFrontDocument();
    if (!front.GetDataBase()) return;
    UIDList matched(front.GetDataBase());
    if (ids) matched = MTQuorvaneIndex::FindItems(front, *ids);
    ReplaceSelection(matched, scroll == 1);
}

// Finds the item by selecting it, so the previous selection is lost and the item stays selected.
// If two items carry the ID, both are selected and the result is the null reference, because
// TheSelectedItem accepts exactly one.
UIDRef MTGeneralFunctions::GetQvPageItemUidRef(PMString itemID) {
    K2Vector<PMString> ids{itemID};
    SelectPageItems(&ids, 0);
    return TheSelectedItem();
}

UID MTGeneralFunctions::GetActivePageUID() {
    ILayoutControlData* view = GetFrontLayoutView();
    return view ? view->GetPage() : kInvalidUID;
}

UID MTGeneralFunctions::SelectPageByItemId(PMString itemID) {
    UIDRef front = MTDocumentContext::GetFrontDocument();
    if (!front.GetDataBase()) return kInvalidUID;
    for (int32 p = 0; p < HostPages::CountPages(front); ++p) {
        UID page = HostPages::GetNthPage(front, p);
        if (LabelOf(UIDRef(front.GetDataBase(), page), kQuorvaneIDKey) == itemID) {
            // SelectPage does nothing without a layout view; the page is returned all the same, so
            // a valid result does not prove that it is shown.
            SelectPage(front, page);
            return page;
        }
    }
    return kInvalidUID;
}

void MTGeneralFunctions::SelectPage(const UIDRef& document, UID page) {
    if (!page.IsValid() || !document.GetDataBase() || !GetFrontLayoutView()) return;
    HostLayout::ShowPage(UIDRef(document.GetDataBase(), page));
}

// ---------------------------------------------------------------- text frames

void MTGeneralFunctions::ConnectTextFrames(PMString itemID, IDocument* document) {
    // The ID serves only to find the flow name. Its frame is looked up in the front document,
    // while the frames to link come from the document passed in, so both should be the same
    // document.
    UIDRef frame = GetQvPageItemUidRef(itemID);
    if (!frame.GetDataBase() || !document) return;
    PMString flow = LabelOf(frame, kFlowNameKey);
    if (flow.IsEmpty()) return;
    UIDList all = GetListOfAllItems(document->GetDocumentRef(), 0);
    UIDList frames = FilterConnectedFrames(&all, flow);
    // A single frame has nothing to link to, and returns before the fitting below as well.
    if (frames.Length() < 2) return;
    struct Placed {
        int32 order;
        UID uid;
    };
    std::vector<Placed> sorted;
    for (int32 i = 0; i < frames.Length(); ++i)
        sorted.push_back({TGeneric::ToInt32(WideString(LabelOf(frames.GetRef(i), kFlowOrderKey))), frames[i]});
    // Sorts by the order's number, with the UID breaking ties so that the sequence does not depend
    // on the listing. Orders 2, 1, 2 on UIDs 50, 60, 40 give 60, 40, 50.
    std::sort(sorted.begin(), sorted.end(),
              [](const Placed& a, const Placed& b) { return a.order != b.order ? a.order < b.order : a.uid < b.uid; });
    IDataBase* db = frames.GetDataBase();
    TCommands commands;
    for (size_t j = 0; j < sorted.size(); ++j) {
        UIDRef current(db, sorted[j].uid);
        // Each frame is linked to its successor: A, B, C gives A to B and B to C, and the last has
        // no onward link. A frame is fitted only after its own onward link is made.
        if (j + 1 < sorted.size()) commands.LinkFrames(current, UIDRef(db, sorted[j + 1].uid));
        if (LabelOf(current, kFitFrameKey).IsEqual(PMString("True"), kFalse))
            TFunctions().ApplyFittingAction(current, PMString("Fit Frame to Content"));
    }
}

void MTGeneralFunctions::DisconnectTextFrames(PMString itemID) {
    UIDRef frame = GetQvPageItemUidRef(itemID);
    TCommands commands;
    if (frame.GetDataBase() && commands.CanUnlinkTextFrame(frame)) commands.UnlinkFrames(frame);
}

bool16 MTGeneralFunctions::DeleteTextContent(const UIDRef& frame) {
    if (!frame.GetDataBase() || !HostPageItems::IsTextFrame(frame)) return kFalse;
    // Linked text frames share one story, so the deletion reaches the text of the whole chain, not
    // just what this frame shows.
    UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
    if (!story.GetUID().IsValid()) return kFalse;
    int32 length = HostText::GetLength(story);
    // The story's last character is left in place: a length of 12 deletes 11, and lengths 1 and 0
    // give a count of 0.
    int32 count = length > 0 ? length - 1 : 0;
    return HostText::DeleteText(story, 0, count) == kSuccess;
}

// ---------------------------------------------------------------- frames

void MTGeneralFunctions::DeleteFrames(UIDList* items) {
    if (!items || items->IsEmpty()) return;
    // Each item is deleted by a call of its own and the results are not collected. The caller's
    // list is not changed, so afterwards it still holds the UIDs passed for deletion.
    for (int32 i = 0; i < items->Length(); ++i) HostPageItems::Delete(UIDList(items->GetRef(i)));
}

// The result does not report whether locking worked: it is true only for a text frame with a valid
// story, so a rectangle is locked and still gives kFalse.
bool16 MTGeneralFunctions::SetInsertLock(const UIDRef& item, int16 lock, int16 setOpacity, PMReal opacity) {
    if (!item.GetDataBase() || !HostPageItems::IsPageItem(item)) return kFalse;
    // Only the low byte of lock counts: 1 locks, while 256 has a zero low byte and unlocks. The
    // opacity is left alone unless setOpacity is exactly 1.
    HostAppearance::SetLocked(UIDList(item), (lock & 0xFF) != 0);
    if (setOpacity == 1) TFunctions().SetOpacity(item, opacity);
    // The host keeps no lock of a story's own: a text frame's lock holds its
    // text as well.
    return HostPageItems::IsTextFrame(item) && HostStories::GetStory(item).IsValid();
}

bool16 MTGeneralFunctions::RelinkGraphicFrame(const UIDRef& frame, IDFile file) {
    if (!frame.GetDataBase()) return kFalse;
    // The link belongs to the content inside the frame, so an empty frame has nothing to relink
    // and gives kFalse.
    UIDRef content(frame.GetDataBase(), HostImages::GetFrameContent(frame));
    if (!content.GetUID().IsValid()) return kFalse;
    UIDRef link(frame.GetDataBase(), HostLinks::GetLinkOf(content));
    ErrorCode result = kFailure;
    // A normal link that already points to this file is only updated. Another file, a missing link
    // or any other link state goes through Relink, whose result then decides the return value.
    if (link.GetUID().IsValid() && HostLinks::GetURI(link) == URI::FromFile(file) &&
        HostLinks::GetState(link) == kLinkNormal) {
        HostLinks::UpdateLink(link);
        result = kSuccess;
    } else {
        result = HostLinks::Relink(content, file);
    }
    return result == kSuccess;
}

// Copies the whole list. The pointer is dereferenced untested, so RetrieveSharedTags has to return
// a list even when there are no records; callers that only read can use the shared one directly.
K2Vector<MTDataRefItem> MTGeneralFunctions::RetrieveTags(IDocument* document) { return *RetrieveSharedTags(document); }

std::shared_ptr<const K2Vector<MTDataRefItem>> MTGeneralFunctions::RetrieveSharedTags(IDocument* document) {
    static const auto kNone = std::make_shared<const K2Vector<MTDataRefItem>>();
    if (!document) return kNone;
    const UIDRef doc = document->GetDocumentRef();
    // A document without labels of its own is answered with the shared empty list, and its pages
    // are not walked.
    if (!doc.GetDataBase() || !HostLabels::HasLabels(doc)) return kNone;
    // Read again only when the document has changed: the panel asks at
    // every refresh.
    return MTQuorvaneIndex::GetTaggedRecords(doc, [](const UIDRef& doc) {
        K2Vector<MTDataRefItem> records;
        IDataBase* db = doc.GetDataBase();
        MTGeneralFunctions functions;
        // Goes by spread and page, so records come in page order, with group members listed
        // singly. Master spreads are not visited.
        for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) {
            UIDRef spread(db, HostSpreads::GetNthSpread(doc, s));
            for (int32 p = 0; p < HostSpreads::CountPages(spread); ++p) {
                UIDList items = functions.GetListOfItemsOnPage(HostSpreads::GetNthPage(spread, p), doc, 1);
                for (int32 i = 0; i < items.Length(); ++i) {
                    MTDataRefItem record(items.GetRef(i));
                    // Both the field name and the reference must be set; a frame with only one of
                    // them is not recorded.
                    if (!record.ItemField.IsEmpty() && !record.ItemReference.IsEmpty())
                        records.push_back(std::move(record));
                }
            }
        }
        return records;
    });
}

// ---------------------------------------------------------------- trees

PMString MTGeneralFunctions::GetParentOfMaster(PMString itemID, PMString templateName, WidgetID panel, WidgetID tree) {
    // Without the installed lookups the tree cannot be climbed, and the ID comes back unchanged.
    if (!gTreeLookup.getItemsMasterName || !gTreeLookup.getParentID) return itemID;
    // Climbs from the item towards the root until a node's master name equals templateName. If
    // item 7 has master A and its parent 3 has master B, asking for B gives 3.
    PMString master = gTreeLookup.getItemsMasterName(itemID, panel, tree);
    // A tree is finite: a walk longer than this has met a loop in the data.
    for (int32 steps = 0; !master.IsEmpty() && master != templateName; ++steps) {
        // The empty result is given by this limit; an unsuccessful climb ends differently, at a
        // node without a master name.
        if (steps > 100000) return PMString();
        itemID = gTreeLookup.getParentID(itemID, panel, tree);
        master = gTreeLookup.getItemsMasterName(itemID, panel, tree);
    }
    // This is the matching node, or the node with an empty master name where the climb stopped, so
    // a non-empty result alone does not prove a match.
    return itemID;
}
