/*
 * Keeps the tree of a document's linked frames and the document's own selection in step, and loads
 * server content into the frames. LoadItem turns a node into a list of frame nodes, has
 * LoadFrameContent render text or fetch an image for each, and records the outcome in the node's
 * icon through SetIcon. SelectFrameInTree goes from the page to the tree, SelectNodeFrames from
 * the tree to the page. The front document and the panel's tree are looked up anew in each call,
 * so either may be missing.
 */
#include "RVButtonEvents.h"

#include <vector>

#include "CAlert.h"
#include "Cursors.h"
#include "IDFile.h"
#include "IDocument.h"
#include "ISelectionSuite.h"
#include "ISubject.h"
#include "LayoutContext.h"
#include "MTCachePath.h"
#include "MTDocumentContext.h"
#include "MTDataRefItem.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "PageItems.h"
#include "ProjectTVTree.h"
#include "RVDataModel.h"
#include "RVDataNode.h"
#include "RVWidgetHelper.h"
#include "TFunctions.h"
#include "TQuorvane.h"
#include "ISession.h"

namespace {

// A frame whose update failed shows the failure variant of its icon.
constexpr int32 kFailedIconOffset = 30;

bool IsTextFrame(const RVDataNode& node) { return node.ObjectType.IsEqual(PMString("P_TextFrame"), kFalse); }

// An empty image frame counts too, since loading is what fills it.
bool IsImageFrame(const RVDataNode& node) {
    return node.ObjectType.IsEqual(PMString("P_ImageFrame"), kFalse) ||
           node.ObjectType.IsEqual(PMString("P_EmptyImageFrame"), kFalse);
}

// A media ID names a file of the cache folder only when it cannot reach
// past it.
bool IsSafeMediaID(const PMString& id) { return !MTCachePath::MakeMediaFileBase(id, "").IsEmpty(); }

// An empty path is how a search without a hit arrives here, so it is ruled out before the disk is
// asked.
bool FileExists(const PMString& path) { return !path.IsEmpty() && AFile::Exists(IDFile(path)); }

// The document observer is detached while a load changes the document and
// attached again however the load ends.
class DocumentObserverPause {
public:
    explicit DocumentObserverPause(const UIDRef& document) : fDocument(document) {
        InterfacePtr<IObserver> observer(fDocument, IID_IMTDOCUMENTOBSERVER);
        // Remembered for LoadItem, which changes nothing in a document that has no such observer.
        fFound = observer != nil;
        if (observer) observer->AutoDetach();
    }
    ~DocumentObserverPause() {
        // The observer is queried again and not kept from the constructor, so no reference to it
        // is held while the document changes.
        InterfacePtr<IObserver> observer(fDocument, IID_IMTDOCUMENTOBSERVER);
        if (observer) observer->AutoAttach();
    }
    bool Found() const { return fFound; }

private:
    UIDRef fDocument;
    bool fFound = false;
};

// Loads one frame's content; false when its rendering or image did not
// arrive (the frame then keeps what it shows).
bool LoadFrameContent(TQuorvane& client, const UIDRef& document, const RVDataNode& node, const PMString& serverID) {
    const UIDRef frame = node.ItemUIDRef;
    // The tree can still list a frame that has since been deleted from the document.
    if (!HostPageItems::IsPageItem(frame)) return false;
    if (IsTextFrame(node)) {
        const PMString path = client.RenderItem(serverID, node.RenderingID, node.ObjectType, node.GetItemReference(),
                                                node.GetItemField(), MTDocumentContext::UseHighRes());
        if (!FileExists(path)) return false;
        return MTObject().LoadFrameContent(document, frame, IDFile(path)) != kFalse;
    }
    if (!IsImageFrame(node)) return true;  // nothing to load into other kinds
    const PMString mediaID = client.GetMediaItemIDByFieldName(node.GetItemReference(), node.GetItemField());
    // A fault or a lost connection tells nothing of the field: the frame
    // keeps its image.
    if (!client.LastCallAnswered()) return false;
    // The frame's first child is its graphic. Whether there is one decides below between deleting,
    // relinking and importing.
    const bool hasContent = HostPageItems::CountChildren(frame) > 0;
    if (mediaID.IsEmpty()) {
        // The server says the field holds no image: the frame shows none
        // either.
        if (hasContent) {
            // Only the graphic inside is deleted; the frame itself stays, ready for a later image.
            UIDList graphic(frame.GetDataBase());
            graphic.Append(HostPageItems::GetNthChild(frame, 0));
            MTGeneralFunctions().DeleteFrames(&graphic);
        }
        return true;
    }
    // The cache folder is ProjectFolder, then the server's host name made fit for a path, then
    // "ImageViewer", the name the download below is given as well. Without a ProjectFolder the
    // path stays empty, and no folder is made up from the host alone.
    PMString folder = MTSessionKeys::GetValue("ProjectFolder");
    if (!folder.IsEmpty()) {
        IDFile cache(folder);
        FileUtils::AppendPath(&cache, MTCachePath::MakeSafeComponent(MTSessionKeys::GetValue("ServerHost")));
        FileUtils::AppendPath(&cache, PMString("ImageViewer"));
        folder = PMString(cache.GetPath().c_str());
    }
    // The cache is asked first, which saves a download for an image fetched before. An ID unfit
    // for a file name is not downloaded, so the frame counts as failed.
    PMString path = RVButtonEvents::FindCachedImage(folder, mediaID);
    if (path.IsEmpty() && IsSafeMediaID(mediaID))
        path = client.DownloadImageByFieldName(node.GetItemReference(), node.GetItemField(), mediaID,
                                               PMString("ImageViewer"));
    if (!FileExists(path)) return false;
    // A graphic already there is given the new file as its link; an empty frame has nothing to
    // relink and needs an import.
    if (hasContent) return MTGeneralFunctions().RelinkGraphicFrame(frame, IDFile(path)) != kFalse;
    return TFunctions().ImportResourceToFrame(frame, IDFile(path));
}

}  // namespace

// The reference is the caller's to release; the callers here put it into an InterfacePtr.
IDocument* RVButtonEvents::QueryFrontDocument() {
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    return front.GetDataBase() ? HostDocuments::QueryDocument(front) : nil;
}

PMString RVButtonEvents::FindCachedImage(const PMString& folder, const PMString& mediaID) {
    return PMString(MTCachePath::FindMediaImage(IDFile(folder), mediaID).GetPath().c_str());
}

void RVButtonEvents::RefreshProjectContext(IDocument* document) {
    AcquireWaitCursor wait;
    ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
    if (!tree.IsComplete()) return;
    // The model comes first, as the view reads it when its root changes. The buttons come last,
    // since they depend on what is selected after that.
    tree.model->Rebuild(document);
    tree.view->ChangeRoot(kTrue);
    RVWidgetHelper::EnableControlsOfSelectedItem();
}

void RVButtonEvents::SetIcon(RVDataNode* node, ITreeViewMgr* view, bool16 success) {
    if (!node) return;
    const bool text = IsTextFrame(*node);
    // The two failure icons lie 30 above their normal ones, so a successful load later brings the
    // plain icon back.
    node->IconID = (text ? kMTIconTextFrame : kMTIconImageFrame) + (success ? 0 : kFailedIconOffset);
    if (view) view->NodeChanged(ProjectTVNodes::Make(node->ID()), kFalse, kFalse);
}

void RVButtonEvents::SelectFrameInTree() {
    ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
    if (!tree.IsComplete()) return;
    // The old selection goes before the frame is looked for, so a frame without a node leaves no
    // unrelated node selected.
    tree.selection->DeselectAll(kTrue);
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionSuite> suite(utils ? utils->QuerySuite<ISelectionSuite>() : nil);
    if (!suite) {
        CAlert::InformationAlert(PMString("0x149700kNoSelectedFrameInDocStringKey"));
        return;
    }
    // An empty selection ends silently; the message above is for a missing selection suite only.
    if (suite->SelectionIsEmpty()) return;
    const UIDList selected = suite->GetSelection();
    if (selected.IsEmpty()) return;
    // The frame's own node, whatever ID it took.
    const auto* model = dynamic_cast<const RVDataModel*>(tree.model.get());
    // Of several selected page items only the first is looked up.
    const RVDataNode* node = model ? model->FindFrameNode(selected.GetRef(0)) : nullptr;
    if (!node) return;
    const NodeID nodeID = ProjectTVNodes::Make(node->ID());
    tree.selection->Select(nodeID, kTrue, kTrue, kFalse);
    tree.view->ScrollToNode(nodeID);
}

void RVButtonEvents::SelectNodeFrames(const PMString& nodeID) {
    ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
    if (!tree.model) return;
    const auto* node = dynamic_cast<const RVDataNode*>(tree.model->GetNode(nodeID));
    InterfacePtr<IDocument> document(QueryFrontDocument());
    if (!node || !document) return;
    // The list holds bare UIDs of this one database. A UID from another document would point to
    // some other object here, which is why add compares databases first.
    UIDList frames(document->GetDocumentRef().GetDataBase());
    const auto add = [&](const RVDataNode* frame) {
        // Only a page item of the front document (the tree may show
        // another one for a moment).
        if (frame && frame->ItemUIDRef.GetDataBase() == frames.GetDataBase() &&
            HostPageItems::IsPageItem(frame->ItemUIDRef))
            frames.Append(frame->ItemUIDRef.GetUID());
    };
    // A node with a database in its UIDRef is a frame; an item node has none and stands for its
    // children.
    if (node->ItemUIDRef.GetDataBase()) {
        add(node);
    } else {
        // An item node: the frames of its frame nodes (the root's children
        // are items, which have none).
        const int32 count = tree.model->GetChildCount(nodeID);
        for (int32 i = 0; i < count; ++i)
            add(dynamic_cast<const RVDataNode*>(tree.model->GetNode(tree.model->GetNthChildItemID(nodeID, i))));
    }
    MTGeneralFunctions().SelectPageItemByUIDRef(frames, 1);
}

void RVButtonEvents::LoadItem(const PMString& nodeID) {
    InterfacePtr<IDocument> document(QueryFrontDocument());
    if (!document) return;
    const UIDRef doc = document->GetDocumentRef();
    // Made before anything is changed and destroyed on leaving the method, so each return below
    // attaches the observer again.
    DocumentObserverPause pause(doc);
    if (!pause.Found() || nodeID.IsEmpty()) return;
    ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
    if (!tree.IsComplete()) return;
    RVDataNode* node = dynamic_cast<RVDataNode*>(tree.model->GetNode(nodeID));
    if (!node) return;
    if (MTSessionKeys::GetValue("Username").IsEmpty()) return;
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return;
    AcquireWaitCursor wait;

    // IDs are collected, not node pointers, and each node is looked up again when its turn comes.
    std::vector<PMString> frames;
    // Items are the root's direct children, so the parent alone tells an item node from a frame
    // node.
    const bool itemNode = tree.model->GetParentItemID(nodeID) == tree.model->GetRootItemID();
    if (itemNode) {
        if (!client->CheckIfItemExist(nodeID)) {
            CAlert::WarningAlert(PMString("0x149700kMTContentItemDoesNotExistsItemStringKey"));
            return;
        }
        tree.view->ExpandNode(ProjectTVNodes::Make(nodeID), kFalse);
        const int32 count = tree.model->GetChildCount(nodeID);
        for (int32 i = 0; i < count; ++i) frames.push_back(tree.model->GetNthChildItemID(nodeID, i));
    } else {
        frames.push_back(nodeID);
    }

    UIDList loaded(doc.GetDataBase());
    std::vector<PMString> failed;
    for (const PMString& id : frames) {
        RVDataNode* frame = dynamic_cast<RVDataNode*>(tree.model->GetNode(id));
        // A node gone from the model ends the loading, but the frames handled so far still get
        // their icons, message and selection below.
        if (!frame) break;
        const PMString item = frame->GetItemReference();
        const PMString field = frame->GetItemField();
        // The order matters: the empty tests spare calls to the server, and the field is asked for
        // only once its item is known to exist. One failing frame does not stop the others.
        if (item.IsEmpty() || field.IsEmpty() || !client->CheckIfItemExist(item) || !client->HasField(item, field)) {
            failed.push_back(id);
            continue;
        }
        // An ID containing "tempID" is not one the server knows, so rendering gets an empty ID and
        // has the item reference and field to go by.
        const PMString serverID = id.Contains(PMString("tempID")) ? PMString() : id;
        if (!LoadFrameContent(*client, doc, *frame, serverID)) {
            failed.push_back(id);
            continue;
        }
        SetIcon(frame, tree.view, kTrue);
        loaded.Append(frame->ItemUIDRef.GetUID());
    }
    // SetIcon ignores nil, so a node that has left the model meanwhile does no harm.
    for (const PMString& id : failed) SetIcon(dynamic_cast<RVDataNode*>(tree.model->GetNode(id)), tree.view, kFalse);
    if (!failed.empty()) {
        // The message follows what was asked for: a single frame node takes key 2, an item with
        // one failed frame key 3, an item with more key 1. An item with five frames of which two
        // fail gets key 1, once, and not a message per frame.
        const char* key = !itemNode            ? "0x149700kMTFieldDoesNotExistsItemStringKey2"
                          : failed.size() == 1 ? "0x149700kMTFieldDoesNotExistsItemStringKey3"
                                               : "0x149700kMTFieldDoesNotExistsItemStringKey1";
        CAlert::WarningAlert(PMString(key));
    }
    // Only the frames that took their content end up selected; failed ones are told by their
    // icons.
    MTGeneralFunctions().SelectPageItemByUIDRef(loaded, 1);
}
