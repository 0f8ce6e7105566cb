// The layout's flavour helpers: each takes one private flavour of the
// panels' drags and runs the drop road around its drop's own work. The
// road: one command sequence named "ProcessDragDropCommand"; the drop
// point made a pasteboard point of the spread under it, which becomes the
// view's current spread; the drag internalised into the flavour's handler
// and its payload read; then the drop. A failure of the road is the
// result (1, or the host's code) and the sequence's global error code, so
// the host undoes the sequence.
#include "CAlert.h"
#include "DragDrop.h"
#include "ICommand.h"
#include "IControlView.h"
#include "IMTDragData.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "InterfaceFactory.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "LocaleSetting.h"
#include "MTDocumentContext.h"
#include "MTFieldDrop.h"
#include "MTItemDrops.h"
#include "ProjectTVHelper.h"
#include "ZantrixID.h"

namespace {

const char kSequenceName[] = "ProcessDragDropCommand";

DragDrop::TargetResponse Accept(const DataExchangeResponse& response) {
    return response.CanDo() ? DragDrop::TargetResponse(response, DragDrop::kDropWillCopy, 0)
                            : DragDrop::kWontAcceptTargetResponse;
}

DragDrop::TargetResponse AcceptFlavor(DataObjectIterator* it, PMFlavor flavor) {
    return it ? Accept(it->FlavorExistsWithPriorityInAllObjects(flavor)) : DragDrop::kWontAcceptTargetResponse;
}

// The drag's point as a pasteboard point of the spread under it, that
// spread made the view's current one; false without a layout view on the
// target or a spread at the point, or when the spread cannot be made
// current.
bool16 FindDropPlace(const IDragDropTarget* target, const IDragDropController* controller, MTDropPlace* place) {
    InterfacePtr<const IControlView> view(target, UseDefaultIID());
    InterfacePtr<ILayoutControlData> layout(const_cast<IDragDropTarget*>(target), UseDefaultIID());
    if (!view || !layout || !controller) return kFalse;
    place->point = HostLayoutGeometry::GlobalToPasteboard(view, controller->GetDragMouseLocation());
    const UID spread = HostLayoutGeometry::GetSpreadAtPoint(layout, place->point);
    if (!spread.IsValid()) return kFalse;
    place->document = layout->GetDocument();
    if (spread != layout->GetSpread()) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetSpreadCmdBoss));
        InterfacePtr<ILayoutCmdData> data(command, UseDefaultIID());
        if (!command || !data) return kFalse;
        data->Set(place->document, layout);
        command->SetItemList(UIDList(UIDRef(place->document.GetDataBase(), spread)));
        if (CmdUtils::ProcessCommand(command) != kSuccess) return kFalse;
    }
    place->layout = layout;
    place->spread = UIDRef(place->document.GetDataBase(), spread);
    place->page = layout->GetPageRef();
    place->spreadLayer = HostLayoutGeometry::GetActiveSpreadLayer(layout);
    return kTrue;
}

enum DragItemKey { kKeepsDragItemId, kEmptiesDragItemId };

// Runs the drop road around the work, which gets the place and the
// payload and gives the result of the drop.
template <class Work>
ErrorCode RunDropRoad(IDragDropTarget* target, IDragDropController* controller, DragDrop::eCommandType type,
                      PMFlavor flavor, DragItemKey key, Work work) {
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    if (!sequence) return kFailure;
    sequence->SetName(PMString(kSequenceName));
    ErrorCode result = kFailure;
    MTDropPlace place;
    if (type == DragDrop::kDropCommand && target && FindDropPlace(target, controller, &place)) {
        result = controller->InternalizeDrag(kNoFlavor, flavor);
        if (result == kSuccess) {
            InterfacePtr<IDataExchangeHandler> handler(controller->QueryTargetHandler());
            InterfacePtr<IMTDragData> payload(handler, UseDefaultIID());
            if (payload) {
                place.client = MTDocumentContext::GetClient();
                place.useHighRes = MTDocumentContext::UseHighRes();
                place.modifiers = static_cast<int32>(GetKBSCModifierKeys());
                result = work(place, payload.get());
            } else {
                result = kFailure;
            }
        }
    }
    if (result != kSuccess) ErrorUtils::PMSetGlobalErrorCode(result);
    CmdUtils::EndCommandSequence(sequence);
    if (key == kEmptiesDragItemId) {
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        if (facade) facade->SetKeyValuePair(PMString("dragItemId"), PMString());
    }
    return result;
}

// A helper that accepts its one flavour and runs the drop through the road.
template <PMFlavor Flavor, DragItemKey Key, ErrorCode (*Drop)(const MTDropPlace&, IMTDragData*)>
class FlavorHelper : public CDragDropTargetFlavorHelper {
public:
    explicit FlavorHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator* it, const IDragDropSource*,
                                              const IDragDropController*) const override {
        return AcceptFlavor(it, Flavor);
    }
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::eCommandType type) override {
        return RunDropRoad(target, controller, type, Flavor, Key, Drop);
    }
};

ErrorCode DropField(const MTDropPlace& place, IMTDragData* payload) {
    const MTFieldDrag drag{payload->GetDragItemID(), payload->GetItemFieldName(), payload->GetItemReferenceID(),
                           payload->GetItemReferenceDisplayName()};
    const PMString kind =
        ProjectTVHelper::GetItemsMasterName(drag.fieldNodeID, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    MTFieldDrop().Drop(place, drag, kind);
    return kSuccess;
}

ErrorCode DropOntoGroup(const MTDropPlace& place, IMTDragData* payload) {
    MTGroupDrop().Drop(place, payload->GetDragItemID(), payload->GetItemReferenceDisplayName());
    return kSuccess;
}

ErrorCode DropMedia(const MTDropPlace& place, IMTDragData* payload) {
    MTMediaDrop().Drop(place, payload->GetDragItemID());
    return kSuccess;
}

ErrorCode DropRendering(const MTDropPlace& place, IMTDragData* payload) {
    MTRenderingDrop().Drop(place, payload->GetDragItemID());
    return kSuccess;
}

ErrorCode DropMasterSnippet(const MTDropPlace& place, IMTDragData* payload) {
    return MTSnippetDrop().Drop(place, payload->GetDragItemID(), kLBPanelWidgetID, kLBTreeViewWidgetID);
}

using CBFieldFlavorHelper = FlavorHelper<kCBFieldDragFlavor, kEmptiesDragItemId, &DropField>;
using IVCustomFlavorHelper = FlavorHelper<kIVThumbnailDragFlavor, kKeepsDragItemId, &DropMedia>;
using EBFlavorHelper = FlavorHelper<kEBRenderingDragFlavor, kEmptiesDragItemId, &DropRendering>;
using MTProjectFlavorHelper = FlavorHelper<kMTProjectNodeDragFlavor, kKeepsDragItemId, &DropMasterSnippet>;

// A content item is taken only over a group; the spread under the pointer
// becomes current as the pointer moves over the layout.
class CBGroupFlavorHelper : public FlavorHelper<kCBItemDragFlavor, kEmptiesDragItemId, &DropOntoGroup> {
public:
    explicit CBGroupFlavorHelper(IPMUnknown* boss) : FlavorHelper(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* it,
                                              const IDragDropSource*,
                                              const IDragDropController* controller) const override {
        if (LocaleSetting::IsProductClass(kInCopyProductFS) || !it) return DragDrop::kWontAcceptTargetResponse;
        const DataExchangeResponse response = it->FlavorExistsWithPriorityInAllObjects(kCBItemDragFlavor);
        MTDropPlace place;
        if (!target || !FindDropPlace(target, controller, &place)) return DragDrop::kWontAcceptTargetResponse;
        return MTGroupDrop::IsGroupAt(place) ? Accept(response) : DragDrop::kWontAcceptTargetResponse;
    }
};

}  // namespace

HOST_REGISTER_IMPL(CBFieldFlavorHelper, kCBFieldFlavorHelperImpl)
HOST_REGISTER_IMPL(CBGroupFlavorHelper, kCBGroupFlavorHelperImpl)
HOST_REGISTER_IMPL(IVCustomFlavorHelper, kIVCustomFlavorHelperImpl)
HOST_REGISTER_IMPL(EBFlavorHelper, kEBFlavorHelperImpl)
HOST_REGISTER_IMPL(MTProjectFlavorHelper, kMTProjectFlavorHelperImpl)
