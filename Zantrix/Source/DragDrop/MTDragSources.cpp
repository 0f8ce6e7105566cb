/*
 * Decides when a tree node or thumbnail may be dragged and what the drag carries. WillDrag checks
 * the widget, and for tree nodes GetDragItemId also puts the ID into a session key.
 * DoAddDragContent then reads the widget again and either has MTDragPayload::Write fill a private
 * flavour through a callback, or promises page items without data. The session key is the link to
 * the project tree's drop target, which reads the source ID from it and not from the payload.
 */
#include "MTDragSources.h"

#include "IControlView.h"
#include "IMTDragData.h"
#include "IPanelControlData.h"
#include "IProjectTVDataModel.h"
#include "ITreeViewHierarchyAdapter.h"
#include "InterfaceFactory.h"
#include "MTDragData.h"
#include "MTSessionKeys.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "ProjectTVNodeID.h"
#include "ProjectTVTree.h"
#include "TreeViewIDs.h"
#include "TreeViewWidgetMgr.h"
#include "WidgetData.h"

HOST_REGISTER_IMPL(MTDragSource, kPnlTrvDragDropSourceImpl)
HOST_REGISTER_IMPL(CBFieldsTreeNodeDragSource, kCBFieldsTreeNodeDragSourceImpl)
HOST_REGISTER_IMPL(CBTreeNodeDragSource, kCBTreeNodeDragSourceImpl)
HOST_REGISTER_IMPL(EBTreeNodeDragSource, kEBTreeNodeDragSourceImpl)
HOST_REGISTER_IMPL(IVListBoxItemDragSource, kIVListBoxItemDragSourceImpl)

namespace {

// The drop target reads the same key text, so the two constants must change together.
const PMString kDragItemKey("dragItemId");
// The interface a thumbnail widget carries (the thumbnail grid's).
constexpr PMIID kThumbnailIID = PMIID(0x607);

// The node's ID unless it is the root of its tree's model; false then, or
// without a model.
bool GetNonRootID(const IPMUnknown* widget, PMString* id) {
    PMString node;
    if (!MTDragNodes::GetNodeID(widget, &node)) return false;
    InterfacePtr<IProjectTVDataModel> model(MTDragNodes::FindTree(widget), IID_IPROJECTTVDATAMODEL);
    if (!model || model->GetRootItemID() == node) return false;
    *id = node;
    return true;
}

// Callback for Write when the ID is the whole payload. The context must point to a PMString, since
// the cast from void* checks nothing.
bool SetDragItem(IMTDragData* payload, void* id) {
    payload->SetDragItemID(*static_cast<const PMString*>(id));
    return true;
}

}  // namespace

// ---------------------------------------------------------------- nodes

namespace MTDragNodes {

bool GetNodeID(const IPMUnknown* nodeWidget, PMString* id) {
    InterfacePtr<ITreeNodeIDData> data(nodeWidget, UseDefaultIID());
    // Node IDs of another class are turned away before ItemOf reads them, and id is left untouched
    // on failure.
    if (!data || !ProjectTVNodeID::From(data->Get())) return false;
    *id = ProjectTVNodes::ItemOf(data->Get());
    return true;
}

IControlView* FindTree(const IPMUnknown* nodeWidget) {
    InterfacePtr<IWidgetParent> parent(nodeWidget, UseDefaultIID());
    if (!parent) return nil;
    // The ancestor that carries the hierarchy adapter is the tree; its control view is then asked
    // from that same object.
    InterfacePtr<IPMUnknown> adapter(parent->QueryParentFor(IID_ITREEVIEWHIERARCHYADAPTER));
    InterfacePtr<IControlView> tree(adapter, UseDefaultIID());
    return tree.get();  // the panel holds the tree
}

}  // namespace MTDragNodes

// ---------------------------------------------------------------- tree nodes

template <bool kRootRefused>
bool16 MTTreeNodeDragSource<kRootRefused>::GetDragItemId(PMString& id) const {
    PMString node;
    if (!(kRootRefused ? GetNonRootID(this, &node) : MTDragNodes::GetNodeID(this, &node))) return kFalse;
    id = node;
    // Written as early as WillDrag, because CouldAcceptTypes of the drop target needs the source
    // ID while the drag is still hovering.
    MTSessionKeys::SetValue(kDragItemKey, id);
    return kTrue;
}

// GetDragItemId is defined here and not in the header, so both instantiations must stand here or
// other sources that use it fail to link.
template class MTTreeNodeDragSource<false>;
template class MTTreeNodeDragSource<true>;

// ---------------------------------------------------------------- the project tree's source

bool16 MTDragSource::WillDrag(IEvent*) const {
    IControlView* tree = MTDragNodes::FindTree(this);
    // Tested before GetDragItemId, so a refused workbox drag leaves the session key as it was.
    if (!tree || tree->GetWidgetID() == kWBTreeViewWidgetID) return kFalse;
    PMString id;
    return GetDragItemId(id) && !id.IsEmpty();
}

bool16 MTDragSource::DoAddDragContent(IDragDropController* controller) {
    PMString id;
    if (!MTDragNodes::GetNodeID(this, &id)) return kFalse;
    // A library master snippet goes into the layout; anything else only
    // onto the project tree's nodes.
    const PMString master = ProjectTVHelper::GetItemsMasterName(id, kLBPanelWidgetID, kLBTreeViewWidgetID);
    // Compare returns 0 for equal text, and kFalse makes it ignore case. Any other master name, an
    // empty one too, takes the page-item path; the drop target then works from the ID that
    // WillDrag stored.
    if (master.Compare(kFalse, PMString("P_MasterSnippet")) != 0)
        return MTDragPayload::AddPageItemDrag(controller) ? kTrue : kFalse;
    if (!MTDragPayload::Write(controller, kMTProjectNodeDragFlavor, &SetDragItem, &id)) return kFalse;
    MTSessionKeys::SetValue(kDragItemKey, id);
    return kTrue;
}

// ---------------------------------------------------------------- the content browser's fields

bool16 CBFieldsTreeNodeDragSource::WillDrag(IEvent*) const {
    PMString field;
    if (!GetDragItemId(field) || field.IsEmpty()) return kFalse;
    // A field is dragged together with the item selected in the items tree, so no selection means
    // no drag.
    const PMString item = ProjectTVHelper::GetSelectedTreeItemId(kCBPanelWidgetID, kCBTreeViewWidgetID);
    if (item.IsEmpty()) return kFalse;
    const PMString master = ProjectTVHelper::GetItemsMasterName(field, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (master.Compare(kFalse, PMString("Template Section")) == 0) return kFalse;
    MTSessionKeys::SetValue(PMString("SelectedItemID"), item);
    return kTrue;
}

namespace {
struct FieldDrag {
    PMString field, item;
};

bool FillField(IMTDragData* payload, void* context) {
    const FieldDrag& drag = *static_cast<const FieldDrag*>(context);
    payload->SetDragItemID(drag.field);
    payload->SetItemReferenceID(drag.item);
    // Looked up in the fields tree by the field's ID. When there is no such node, false makes
    // Write give up, and DoAddDragContent then does not touch the session key.
    ProjectTVDataNode* node = ProjectTVHelper::GetDataNode(drag.field, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (!node) return false;
    payload->SetItemReferenceDisplayName(
        ProjectTVHelper::GetItemsDisplayName(drag.item, kCBPanelWidgetID, kCBTreeViewWidgetID));
    payload->SetItemFieldName(node->GetName());
    return true;
}
}  // namespace

bool16 CBFieldsTreeNodeDragSource::DoAddDragContent(IDragDropController* controller) {
    FieldDrag drag;
    if (!MTDragNodes::GetNodeID(this, &drag.field) || drag.field.IsEmpty()) return kFalse;
    // The selection is read afresh here rather than taken from the key SelectedItemID.
    drag.item = ProjectTVHelper::GetSelectedTreeItemId(kCBPanelWidgetID, kCBTreeViewWidgetID);
    if (!MTDragPayload::Write(controller, kCBFieldDragFlavor, &FillField, &drag)) return kFalse;
    MTSessionKeys::SetValue(kDragItemKey, drag.field);
    return kTrue;
}

// ---------------------------------------------------------------- the content browser's items

namespace {
struct ItemDrag {
    PMString id, displayName;
};

bool FillItem(IMTDragData* payload, void* context) {
    const ItemDrag& drag = *static_cast<const ItemDrag*>(context);
    payload->SetDragItemID(drag.id);
    payload->SetItemReferenceDisplayName(drag.displayName);
    return true;
}
}  // namespace

bool16 CBTreeNodeDragSource::DoAddDragContent(IDragDropController* controller) {
    ItemDrag drag;
    if (!MTDragNodes::GetNodeID(this, &drag.id)) return kFalse;
    InterfacePtr<IProjectTVDataModel> model(MTDragNodes::FindTree(this), IID_IPROJECTTVDATAMODEL);
    ProjectTVDataNode* node = model ? model->GetNode(drag.id) : nullptr;
    // The name is taken from the model before Write is called, so a missing node ends the drag
    // before the payload is touched, and FillItem has nothing left that can fail.
    if (!node) return kFalse;
    drag.displayName = node->GetDisplayName();
    if (!MTDragPayload::Write(controller, kCBItemDragFlavor, &FillItem, &drag)) return kFalse;
    MTSessionKeys::SetValue(kDragItemKey, drag.id);
    return kTrue;
}

// ---------------------------------------------------------------- the extensions browser

bool16 EBTreeNodeDragSource::DoAddDragContent(IDragDropController* controller) {
    PMString id;
    if (!MTDragNodes::GetNodeID(this, &id)) return kFalse;
    const PMString master = ProjectTVHelper::GetItemsMasterName(id, kEBPanelWidgetID, kEBTreeViewWidgetID);
    // Only an "Xml Rendering" gets the private flavour; a "Task", for instance, goes out as a
    // page-item promise, a form the project tree accepts.
    if (master.Compare(kFalse, PMString("Xml Rendering")) != 0)
        return MTDragPayload::AddPageItemDrag(controller) ? kTrue : kFalse;
    if (!MTDragPayload::Write(controller, kEBRenderingDragFlavor, &SetDragItem, &id)) return kFalse;
    // The value stored is the item's ID, not a flavour; dragItemId keeps what WillDrag put there.
    MTSessionKeys::SetValue(PMString("dragSrcFlavor"), id);
    return kTrue;
}

// ---------------------------------------------------------------- the image viewer's thumbnails

bool16 IVListBoxItemDragSource::WillDrag(IEvent*) const {
    // Unlike the tree nodes, nothing is written to the session here; the ID goes into dragItemId
    // only after Write has succeeded.
    InterfacePtr<IStringData> media(this, UseDefaultIID());
    InterfacePtr<IPMUnknown> thumbnail(this, kThumbnailIID);
    return media && thumbnail && !media->GetString().IsEmpty();
}

bool16 IVListBoxItemDragSource::DoAddDragContent(IDragDropController* controller) {
    InterfacePtr<IDataExchangeHandler> handler(controller ? controller->QueryHandler(kIVThumbnailDragFlavor) : nil);
    if (!handler) return kFalse;
    InterfacePtr<IStringData> media(this, UseDefaultIID());
    InterfacePtr<IPMUnknown> thumbnail(this, kThumbnailIID);
    if (!media || !thumbnail) return kFalse;
    PMString id = media->GetString();
    if (!MTDragPayload::Write(controller, kIVThumbnailDragFlavor, &SetDragItem, &id)) return kFalse;
    MTSessionKeys::SetValue(kDragItemKey, id);
    return kTrue;
}
