// The layout's flavour helpers: each takes one private flavour of the
// panels' drags and runs the drop road around its drop's own work. The
// road: one command sequence named "ProcessDragDropCommand"; the drop
// point made a pasteboard point of the spread under it, which becomes the
// view's current spread; the drag internalised into the flavour's handler
// and its payload read; then the drop. A failure of the road is the
// result (1, or the host's code) and the sequence's global error code, so
// the host undoes the sequence. Once the road has reached the drop, the
// drop's own work does not fail the sequence: whatever it does or refuses
// (its alerts say why) the result is 0, but for the master snippet's,
// whose result is the error code of its move.
#include "CAlert.h"
#include "Cursors.h"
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
// The host's cursor resource 372, the cue of a drag the layout does not take.
constexpr CursorKind kRefusedDragCue = kNoDropCursor;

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
// Whether a drag that comes without its payload is a failure of the road,
// or ends the drop without effect and without error (the master snippet's).
enum MissingPayload { kPayloadRequired, kPayloadOptional };

// Runs the drop road around the work, which gets the place and the
// payload (nil when it is optional and missing) and gives the result of
// the drop. A road that fails tells the user that nothing can be dropped
// there.
template <class Work>
ErrorCode RunDropRoad(IDragDropTarget* target, IDragDropController* controller, DragDrop::eCommandType type,
                      PMFlavor flavor, DragItemKey key, MissingPayload missing, Work work) {
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    if (!sequence) return MTDropResult::Warn(MTDropAlerts::kRefused);
    sequence->SetName(PMString(kSequenceName));
    ErrorCode result = kFailure;
    bool16 roadFailed = kTrue;
    MTDropPlace place;
    if (type == DragDrop::kDropCommand && target && FindDropPlace(target, controller, &place)) {
        result = controller->InternalizeDrag(kNoFlavor, flavor);
        InterfacePtr<IDataExchangeHandler> handler(result == kSuccess ? controller->QueryTargetHandler() : nil);
        InterfacePtr<IMTDragData> payload(handler, UseDefaultIID());
        if (payload || (handler && missing == kPayloadOptional)) {
            roadFailed = kFalse;
            place.client = MTDocumentContext::GetClient();
            place.useHighRes = MTDocumentContext::UseHighRes();
            place.modifiers = static_cast<int32>(GetKBSCModifierKeys());
            result = work(place, payload.get());
        } else if (result == kSuccess) {
            result = kFailure;
        }
    }
    if (roadFailed) CAlert::WarningAlert(PMString(MTDropAlerts::kRefused));
    if (result != kSuccess) ErrorUtils::PMSetGlobalErrorCode(result);
    CmdUtils::EndCommandSequence(sequence);
    if (key == kEmptiesDragItemId) {
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        if (facade) facade->SetKeyValuePair(PMString("dragItemId"), PMString());
    }
    return result;
}

// A helper that accepts its one flavour and runs the drop through the road.
template <PMFlavor Flavor, DragItemKey Key, ErrorCode (*Drop)(const MTDropPlace&, IMTDragData*),
          MissingPayload Missing = kPayloadRequired>
class FlavorHelper : public CDragDropTargetFlavorHelper {
public:
    explicit FlavorHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator* it, const IDragDropSource*,
                                              const IDragDropController*) const override {
        return AcceptFlavor(it, Flavor);
    }
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::eCommandType type) override {
        return RunDropRoad(target, controller, type, Flavor, Key, Missing, Drop);
    }
};

ErrorCode DropField(const MTDropPlace& place, IMTDragData* payload) {
    const MTFieldDrag drag{payload->GetDragItemID(), payload->GetItemFieldName(), payload->GetItemReferenceID(),
                           payload->GetItemReferenceDisplayName()};
    const PMString kind =
        ProjectTVHelper::GetItemsMasterName(drag.fieldNodeID, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    (void)MTFieldDrop().Drop(place, drag, kind);
    return kSuccess;  // whatever the drop did or refused
}

ErrorCode DropOntoGroup(const MTDropPlace& place, IMTDragData* payload) {
    (void)MTGroupDrop().Drop(place, payload->GetDragItemID(), payload->GetItemReferenceDisplayName());
    return kSuccess;
}

ErrorCode DropMedia(const MTDropPlace& place, IMTDragData* payload) {
    (void)MTMediaDrop().Drop(place, payload->GetDragItemID());
    return kSuccess;
}

ErrorCode DropRendering(const MTDropPlace& place, IMTDragData* payload) {
    (void)MTRenderingDrop().Drop(place, payload->GetDragItemID());
    return kSuccess;
}

ErrorCode DropMasterSnippet(const MTDropPlace& place, IMTDragData* payload) {
    return MTSnippetDrop().Drop(place, payload ? payload->GetDragItemID() : PMString(), kLBPanelWidgetID,
                                kLBTreeViewWidgetID);
}

using CBFieldFlavorHelper = FlavorHelper<kCBFieldDragFlavor, kEmptiesDragItemId, &DropField>;
using IVCustomFlavorHelper = FlavorHelper<kIVThumbnailDragFlavor, kKeepsDragItemId, &DropMedia>;
using EBFlavorHelper = FlavorHelper<kEBRenderingDragFlavor, kEmptiesDragItemId, &DropRendering>;

// A master snippet goes onto free space; a drag of anything else shows the
// host's cue (its cursor resource 372, the no-drop cursor) while it passes
// over the layout. A drag that brings no payload places nothing, without
// an error.
class MTProjectFlavorHelper
    : public FlavorHelper<kMTProjectNodeDragFlavor, kKeepsDragItemId, &DropMasterSnippet, kPayloadOptional> {
public:
    explicit MTProjectFlavorHelper(IPMUnknown* boss) : FlavorHelper(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* it,
                                              const IDragDropSource* source,
                                              const IDragDropController* controller) const override {
        const DragDrop::TargetResponse response = FlavorHelper::CouldAcceptTypes(target, it, source, controller);
        if (!response.CanAccept()) HostCursors::SetCursor(kRefusedDragCue);
        return response;
    }
};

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
