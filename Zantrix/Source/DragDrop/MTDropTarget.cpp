/*
 * Judges and carries out drops on project tree nodes. While a drag hovers, CouldAcceptTypes
 * compares flavours and template names; on the drop, ProcessDragDropCommand sends page items to
 * DropPageItems and the rest to DropServerItem. The latter takes the source ID from the session
 * key that the drag sources wrote, runs its checks, and only then has the server do the drop. The
 * result code it gets back selects a row of kReactions, which React plays step by step; code 26 is
 * handled apart by PlaceAndRethread.
 */
#include "MTDropTarget.h"

#include "CAlert.h"
#include "Cursors.h"
#include "IControlView.h"
#include "IMTDragData.h"
#include "InterfaceFactory.h"
#include "LocaleSetting.h"
#include "MTButtonEvents.h"
#include "Documents.h"
#include "IDocument.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "ScriptLabels.h"
#include "MTDragSources.h"
#include "MTPage.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "MTSnippet.h"
#include "MTTreeClient.h"
#include "ProjectTVHelper.h"
#include "TQuorvane.h"

HOST_REGISTER_IMPL(MTDropTarget, kPnlTrvDropTargetImpl)

namespace {

const PMString kDragItemKey("dragItemId");
const char kRefusedKey[] = "0x149700kMTDropHandler1StringKey";
const char kNoPermissionKey[] = "0x149700kNoPermissionStringKey";
constexpr int16 kProductClass0x200 = 0x200;
// The host's own cursor resource a drag shows over a node.
constexpr CursorKind kDropCursor = kDragCopyCursor;

// Compare gives 0 for equal text, and kFalse ignores case, so "p_page" matches "P_Page".
bool Is(const PMString& text, const char* name) { return text.Compare(kFalse, PMString(name)) == 0; }

bool IsOneOf(const PMString& text, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (Is(text, n)) return true;
    return false;
}

PMString TargetTemplate(const PMString& id) {
    return ProjectTVHelper::GetItemsMasterName(id, kMTPanelWidgetID, kMTTreeViewWidgetID);
}
// Callers take a non-empty answer from this and the next two as the sign that the item belongs to
// that tree.
PMString CBTemplate(const PMString& id) {
    return ProjectTVHelper::GetItemsMasterName(id, kCBPanelWidgetID, kCBTreeViewWidgetID);
}
PMString LBTemplate(const PMString& id) {
    return ProjectTVHelper::GetItemsMasterName(id, kLBPanelWidgetID, kLBTreeViewWidgetID);
}
PMString EBTemplate(const PMString& id) {
    return ProjectTVHelper::GetItemsMasterName(id, kEBPanelWidgetID, kEBTreeViewWidgetID);
}

void RefreshProject(const PMString& target) { MTButtonEvents::RefreshProjectContext(target); }
void RefreshLibrary(const PMString& target) { MTPanelRegistry::RefreshProjectContext(kLBPanelWidgetID, target); }
void RefreshLinks() { MTPanelRegistry::RefreshProjectContext(kRVPanelWidgetID, PMString()); }

// ---------------------------------------------------------------- the result codes

// What the target does for a result code, step by step. A snapshot that
// is not made ends its row: what follows it is done only on success.
enum class Step {
    // Must stay first: a row with fewer than three steps is filled up with zeros, and zero is
    // kNone. {Step::kWarning} thus becomes kWarning, kNone, kNone.
    kNone,
    kRefreshProject,
    kRefreshLibrary,
    kInfo,
    kWarning,
    kLoadSnippet,
    kLoadPage,
    kOpenProject,
    kSnapshotOfPage,   // the active page
    kSnapshotOfItems,  // all page items of the front document
};

struct Reaction {
    int32 first, last;  // the codes of the row
    Step steps[3];
    const char* key;  // the alert's
};

// React stops at the first matching row, so ranges must not overlap. Order within a row matters:
// code 3 refreshes the tree before its message, code 10 shows the message first. The key may be
// null only in a row without kInfo or kWarning, as for code 9.
constexpr Reaction kReactions[] = {
    {0, 0, {Step::kWarning}, kRefusedKey},
    {2, 2, {Step::kRefreshProject, Step::kRefreshLibrary, Step::kInfo}, "0x149700kMTDropHandler13StringKey"},
    {3, 3, {Step::kRefreshProject, Step::kInfo}, "0x149700kMTDropHandler4StringKey"},
    {4, 4, {Step::kRefreshLibrary, Step::kInfo}, "0x149700kMTDropHandler5StringKey"},
    {5, 5, {Step::kLoadSnippet, Step::kRefreshProject, Step::kInfo}, "0x149700kMTDropHandler6StringKey"},
    {6, 6, {Step::kInfo}, "0x149700kMTDropHandler7StringKey"},
    {7, 7, {Step::kInfo}, "0x149700kMTDropHandler8StringKey"},
    {9, 9, {Step::kOpenProject}, nullptr},
    {10, 10, {Step::kInfo, Step::kRefreshProject, Step::kRefreshLibrary}, "0x149700kMTDropHandler10StringKey"},
    {11, 11, {Step::kInfo, Step::kRefreshProject, Step::kRefreshLibrary}, "0x149700kMTDropHandler11StringKey"},
    {13, 13, {Step::kInfo, Step::kRefreshProject, Step::kRefreshLibrary}, "0x149700kMTDropHandler13StringKey"},
    {14, 15, {Step::kSnapshotOfPage, Step::kRefreshLibrary, Step::kInfo}, "0x149700kMTDropHandler14StringKey"},
    {16, 18, {Step::kSnapshotOfItems, Step::kRefreshLibrary, Step::kInfo}, "0x149700kMTDropHandler14StringKey"},
    {22, 22, {Step::kInfo}, "0x149700kMTDropHandler18StringKey"},
    {23, 24, {Step::kInfo}, "0x149700kMTDropHandler19StringKey"},
    {27, 27, {Step::kRefreshProject, Step::kInfo}, "0x149700kMTDropHandler21StringKey"},
    {45, 46, {Step::kWarning}, kRefusedKey},
    {48, 48, {Step::kInfo}, "0x149700kMTDropHandler34StringKey"},
    {49, 49, {Step::kRefreshProject, Step::kInfo}, "0x149700kMTDropHandler35StringKey"},
    {52, 52, {Step::kLoadPage, Step::kRefreshProject, Step::kInfo}, "0x149700kMTDropHandler43StringKey"},
};

// Codes without a row, such as 1 or 8, pass through the loop without effect. For code 17 the row
// 16 to 18 matches: the snapshot of all items is tried, then the library is refreshed with the
// target and the message appears; a failed snapshot leaves by return, so neither follows.
void React(int32 code, const PMString& source, const PMString& target) {
    for (const Reaction& r : kReactions) {
        if (code < r.first || code > r.last) continue;
        for (Step step : r.steps) {
            switch (step) {
                case Step::kNone:
                    break;
                case Step::kRefreshProject:
                    RefreshProject(target);
                    break;
                case Step::kRefreshLibrary:
                    RefreshLibrary(target);
                    break;
                case Step::kInfo:
                    CAlert::InformationAlert(PMString(r.key));
                    break;
                case Step::kWarning:
                    CAlert::WarningAlert(PMString(r.key));
                    break;
                case Step::kLoadSnippet:
                    MTSnippet().Load(target, kMTPanelWidgetID, kMTTreeViewWidgetID);
                    break;
                case Step::kLoadPage:
                    MTPage().LoadPage(target, kMTPanelWidgetID, kMTTreeViewWidgetID);
                    break;
                case Step::kOpenProject:
                    MTSessionKeys::SetValue(PMString("ProjectItemID"), source);
                    MTButtonEvents::RefreshProjectContext(PMString());
                    MTButtonEvents::ExpandTreeItems(kMTPanelWidgetID, kMTTreeViewWidgetID, source, PMString("P_Page"));
                    break;
                case Step::kSnapshotOfPage:
                case Step::kSnapshotOfItems:
                    // The target folder receives the picture; the source
                    // gets it as its preview.
                    if (!MTButtonEvents::CreateSnapshot(kMTPanelWidgetID, kMTTreeViewWidgetID, target,
                                                        step == Step::kSnapshotOfItems ? 1 : 0, source))
                        return;
                    break;
            }
        }
        return;
    }
}

// Shows the page the item lies on (the item itself or its nearest "P_Page"
// in the project tree); false when the front document has no such page.
bool ShowPageOf(const PMString& item) {
    MTGeneralFunctions functions;
    const PMString page = functions.GetParentOfMaster(item, PMString("P_Page"), kMTPanelWidgetID, kMTTreeViewWidgetID);
    return functions.SelectPageByItemId(page).IsValid();
}

// Code 26: the source frame, the target and every frame of the source's
// text flow loaded again, then the flow threaded again. False when a step
// finds nothing to work on.
bool PlaceAndRethread(const UIDRef& document, const PMString& source, const PMString& target) {
    MTObject object;
    MTGeneralFunctions functions;
    // The page is shown before each load. The source's page is required, while a target whose page
    // is not in the document is merely skipped.
    if (!ShowPageOf(source)) return false;
    object.LoadFrame(document, source);
    if (ShowPageOf(target)) object.LoadFrame(document, target);
    // The frame's FlowName label gives the name by which the flow's frames are picked out of all
    // items of the document. A false return from here on does not take back the loads already
    // done.
    const UIDRef frame = functions.GetQvPageItemUidRef(source);
    if (frame == UIDRef::gNull) return false;
    const PMString flow = HostLabels::GetLabel(frame, PMString("FlowName"));
    UIDList items = functions.GetListOfAllItems(document, 0);
    const UIDList flowFrames = functions.FilterConnectedFrames(&items, flow);
    if (flowFrames.IsEmpty()) return false;
    // The source and the target can come up again here as members of the flow and are then loaded
    // a second time; frames whose page cannot be shown are passed over.
    for (int32 i = 0; i < flowFrames.Length(); ++i) {
        const PMString id = object.GetQuorvaneID(flowFrames.GetRef(i));
        if (ShowPageOf(id)) object.LoadFrame(document, id);
    }
    InterfacePtr<IDocument> front(HostDocuments::QueryDocument(document));
    functions.ConnectTextFrames(target, front);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the target

void MTDropTarget::DoDragEnter() { HostCursors::SetCursor(kDropCursor); }

DragDrop::TargetResponse MTDropTarget::CouldAcceptTypes(DataObjectIterator* it, const IDragDropSource*,
                                                        const IDragDropController*) const {
    if (!it) return DragDrop::kWontAcceptTargetResponse;
    DataExchangeResponse found;
    // Tried in this order, page items first. The flavours of fields, Xml renderings and thumbnails
    // are not in the list, so those drags are refused here.
    for (PMFlavor flavor : {kPageItemFlavor, kCBItemDragFlavor, kMTProjectNodeDragFlavor}) {
        found = it->FlavorExistsWithPriorityInAllObjects(flavor);
        if (found.CanDo()) break;
    }
    if (!found.CanDo()) return DragDrop::kWontAcceptTargetResponse;
    PMString target;
    if (!MTDragNodes::GetNodeID(this, &target)) return DragDrop::kWontAcceptTargetResponse;
    const DragDrop::TargetResponse accept(found, DragDrop::kDropWillCopy);
    const PMString source = MTSessionKeys::GetValue(kDragItemKey);
    // An empty key means that no tree item is known, as with page items from the layout. The
    // flavour and the node are then enough here, and DropPageItems tests the template on the drop.
    if (source.IsEmpty()) return accept;
    const PMString targetTemplate = TargetTemplate(target);
    // Each test below is skipped when its name is empty, so a source that has no name in these
    // three trees is accepted.
    const PMString cb = CBTemplate(source), lb = LBTemplate(source), eb = EBTemplate(source);
    // Content items go onto pages and snippets only.
    if (!cb.IsEmpty() && !IsOneOf(targetTemplate, {"P_Page", "P_Snippet"})) return DragDrop::kWontAcceptTargetResponse;
    if (!eb.IsEmpty() && !IsOneOf(eb, {"ContentMerge", "Task", "Pattern", "P_MasterScript", "P_Script"}))
        return DragDrop::kWontAcceptTargetResponse;
    // Library items are kept off nodes for single layout objects, scripts and the like: a
    // "P_Snippet" onto a "P_Page" is accepted, onto a "P_TextFrame" it is not.
    if (!lb.IsEmpty() && IsOneOf(targetTemplate, {"P_TextFrame", "P_ImageFrame", "P_Line", "P_Ellipse", "P_Rectangle",
                                                  "P_Path", "P_Script", "P_Pattern", "P_Image", "P_Polygon",
                                                  "P_StickyNote", "P_ContentMerge", "ContentMerge", "P_Text"}))
        return DragDrop::kWontAcceptTargetResponse;
    return accept;
}

bool16 MTDropTarget::IsDragFromPage(IDragDropController* controller) {
    // The drag's data has to be brought in before the target handler's scrap can be counted. Trees
    // also promise the page-item flavour but without data, so the flavour alone does not tell the
    // two apart; an empty scrap sends the drop to DropServerItem.
    if (!controller || controller->InternalizeDrag(kPageItemFlavor, kPageItemFlavor) != kSuccess) return kFalse;
    InterfacePtr<IDataExchangeHandler> handler(controller->QueryTargetHandler());
    InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
    return scrap && scrap->GetList().Length() > 0;
}

ErrorCode MTDropTarget::ProcessDragDropCommand(IDragDropController* controller, DragDrop::eCommandType) {
    AcquireWaitCursor wait;
    InterfacePtr<IControlView> view(this, UseDefaultIID());
    // A drop on a widget with another ID is ignored and reported as success, while a node without
    // a readable ID is a failure.
    if (!view || view->GetWidgetID() != kMTTreeNodeWidgetID) return kSuccess;
    PMString target;
    if (!MTDragNodes::GetNodeID(this, &target)) return kFailure;
    if (IsDragFromPage(controller)) return DropPageItems(target);
    return DropServerItem(target);
}

ErrorCode MTDropTarget::DropPageItems(const PMString& target) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    const PMString targetTemplate = TargetTemplate(target);
    // CouldAcceptTypes lets layout items hover over nodes of any template when the session key is
    // empty, so the template is tested here.
    if (!IsOneOf(targetTemplate, {"P_Snippet", "P_Page"})) {
        CAlert::WarningAlert(PMString(kRefusedKey));
        return kFailure;
    }
    // New items of a server page or snippet need the right to create there,
    // asked before the server is.
    TQuorvane* client = MTTreeClient::Get();
    if (!client || !client->CheckRequestedPrivelege(target, PMString("create"))) {
        CAlert::ErrorAlert(PMString(kNoPermissionKey));
        return kFailure;
    }
    bool added = false;
    if (Is(targetTemplate, "P_Snippet")) {
        added = MTSnippet().AddSelectedPageItems(target) > 0;
        if (added) RefreshProject(target);
    } else {
        added = MTPage().AddSelectedPageItems(target) != 0;
        // The page branch reports the outcome either way, while the snippet branch shows no
        // message of its own. Both refresh the tree only when something was added.
        CAlert::InformationAlert(
            PMString(added ? "0x149700kItemsSavedRemindMasterStringKey" : "0x149700kMTButtonEvents28StringKey"));
        if (added) RefreshProject(target);
    }
    (void)document;
    // Done even when nothing was added, unlike the project refresh.
    RefreshLinks();
    return added ? kSuccess : kFailure;
}

ErrorCode MTDropTarget::DropServerItem(const PMString& target) {
    const PMString source = MTSessionKeys::GetValue(kDragItemKey);
    if (source.IsEmpty()) return kFailure;
    const PMString lb = LBTemplate(source), targetTemplate = TargetTemplate(target), cb = CBTemplate(source);
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return kFailure;
    if (LocaleSetting::IsProductClass(kProductClass0x200)) {
        const PMString serverTemplate = client->GetItemTemplateName(source);
        // A project passes this test on any node, and any source passes on a snippet. Otherwise
        // the target must be a page and the source none of the four names: "P_Image" onto "P_Page"
        // goes on, while "P_Snippet" onto "P_Page" or "P_Image" onto "P_TextFrame" is refused.
        if (!Is(serverTemplate, "P_Project") && !Is(targetTemplate, "P_Snippet")) {
            if (!Is(targetTemplate, "P_Page") ||
                IsOneOf(serverTemplate, {"Workflow", "State", "P_MasterSnippet", "P_Snippet"})) {
                CAlert::InformationAlert(PMString(kRefusedKey));
                return kFailure;
            }
        }
        if (IsOneOf(targetTemplate, {"P_Page", "P_Snippet"}) && !cb.IsEmpty() &&
            !client->CheckItemIsCheckedOut(target)) {
            CAlert::InformationAlert(PMString("0x149700kItemWasNotCheckedOutBefore"));
            return kFailure;
        }
    }
    // The right on the target is asked whatever the source: a project of the
    // library makes new items there (create), anything else changes it (write).
    const PMString right(Is(lb, "P_Project") ? "create" : "write");
    if (!client->CheckRequestedPrivelege(target, right)) {
        CAlert::ErrorAlert(PMString(kNoPermissionKey));
        return kFailure;
    }
    // The local tests come first: && stops at the first false, so the server is asked about the
    // source only for content dropped on a page.
    if (Is(targetTemplate, "P_Page") && !IsOneOf(lb, {"P_Snippet", "P_MasterSnippet"}) && !cb.IsEmpty() &&
        client->CheckIfContentItem(source)) {
        if (!client->CheckIfItemCanBeEdited(target)) {
            CAlert::InformationAlert(PMString("0x149700kItemCantBeEdited"));
            return kFailure;
        }
        // Button 2 is Cancel and also the default, so pressing Enter stops the drop; any other
        // answer goes on.
        if (CAlert::ModalAlert(PMString("0x149700kMTDropHandler42StringKey"), PMString("OK"), PMString("Cancel"),
                               PMString(""), 2, 4) == 2)
            return kFailure;
    }
    if (Is(targetTemplate, "P_TextFrame")) {
        // The source is looked up in the project tree too, so this is one text frame dropped onto
        // another. The target must then have neither an item field nor children; the first child's
        // template only picks the message.
        if (Is(TargetTemplate(source), "P_TextFrame")) {
            if (!client->GetDataFieldValue(target, PMString("Item Field")).IsEmpty()) {
                CAlert::InformationAlert(PMString("0x149700kMTDropHandler44StringKey"));
                return kFailure;
            }
            if (ProjectTVHelper::GetChildCount(target, kMTPanelWidgetID, kMTTreeViewWidgetID) > 0) {
                const PMString child = ProjectTVHelper::GetNthChildID(target, 0, kMTPanelWidgetID, kMTTreeViewWidgetID);
                CAlert::InformationAlert(PMString(Is(TargetTemplate(child), "P_Text")
                                                      ? "0x149700kMTDropHandler45StringKey"
                                                      : "0x149700kMTDropHandler46StringKey"));
                return kFailure;
            }
        }
        const PMString flow = client->GetDataFieldValue(target, PMString("FlowName"));
        if (IsOneOf(EBTemplate(source), {"P_MasterScript", "ContentMerge"}) && !flow.IsEmpty()) {
            CAlert::InformationAlert(PMString("0x149700kMTDropHandler44StringKey"));
            return kFailure;
        }
    }
    // Everything above can stop the drop before it is sent; a failure return below comes after the
    // server has processed it.
    const int32 code = client->ProcessDragAndDropCommand(source, target);
    // Code 26 calls for work in the layout, so it needs a front document. It has no row in
    // kReactions, so React then does nothing for it.
    if (code == 26) {
        const UIDRef document = MTDocumentContext::GetFrontDocument();
        if (document == UIDRef::gNull) {
            CAlert::InformationAlert(PMString("0x149700kOpenMasterFirstStringKey"));
            return kFailure;
        }
        if (!PlaceAndRethread(document, source, target)) return kFailure;
    }
    React(code, source, target);
    // Clearing the key keeps the next layout drag from being judged by this source in
    // CouldAcceptTypes. Only a drop that got this far clears it.
    MTSessionKeys::SetValue(kDragItemKey, PMString());
    return kSuccess;
}
