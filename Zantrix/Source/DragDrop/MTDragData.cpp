/*
 * Puts promised data on a drag. Write has a callback fill the payload held by the flavor's
 * exchange handler and then promises that flavor, while AddPageItemDrag only promises the page
 * item flavor. Both add a new drag item rather than reuse one, so their calls can be combined on
 * one controller.
 */
#include "MTDragData.h"

#include "IDataBase.h"
#include "InterfaceFactory.h"

HOST_REGISTER_IMPL(MTDragData, kMTDragDataImpl)
HOST_REGISTER_IMPL(IVCustomDataExchangeHandler, kIVCustomDataExchangeHandlerImpl)
HOST_REGISTER_IMPL(CBFieldDataExchangeHandler, kCBFieldDataExchangeHandlerImpl)
HOST_REGISTER_IMPL(MTProjectDataExchangeHandler, kMTProjectDataExchangeHandlerImpl)
HOST_REGISTER_IMPL(CBTreeNodeDataExchangeHandler, kCBTreeNodeDataExchangeHandlerImpl)
HOST_REGISTER_IMPL(EBTreeNodeDataExchangeHandler, kEBTreeNodeDataExchangeHandlerImpl)

namespace MTDragPayload {

bool Write(IDragDropController* controller, PMFlavor flavor, bool (*fill)(IMTDragData*, void*), void* context) {
    if (!controller) return false;
    InterfacePtr<IDataExchangeHandler> handler(controller->QueryHandler(flavor));
    InterfacePtr<IMTDragData> payload(handler, UseDefaultIID());
    InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
    if (!handler || !payload || !scrap) return false;
    IDataBase* db = scrap->GetRootNode().GetDataBase();
    // The transaction is closed before the result of fill is looked at, so a failed fill does not
    // leave it open.
    if (db) db->BeginTransaction();
    const bool filled = fill(payload, context);
    if (db) db->EndTransaction();
    if (!filled) return false;
    handler->Clear();
    controller->SetSourceHandler(handler);
    // Numbers run one past the current count: with two items on the drag the new one is 3.
    const uint32 item = static_cast<uint32>(controller->CountDragItems()) + 1;
    controller->AddDragItem(item);
    controller->PromiseFlavor(item, flavor, 0);
    return true;
}

bool AddPageItemDrag(IDragDropController* controller) {
    if (!controller) return false;
    const uint32 item = static_cast<uint32>(controller->CountDragItems()) + 1;
    controller->AddDragItem(item);
    controller->PromiseFlavor(item, kPageItemFlavor, 0);
    return true;
}

}  // namespace MTDragPayload
