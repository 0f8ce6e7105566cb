// MTDragData: the payload of the plug-in's drags (IMTDragData), on the
// boss of each flavour's data-exchange handler; and the five handlers,
// alike but for the flavour they answer.
#pragma once
#include "DragDrop.h"
#include "IMTDragData.h"

class MTDragData : public CPMUnknown<IMTDragData> {
public:
    explicit MTDragData(IPMUnknown* boss) : CPMUnknown<IMTDragData>(boss) {}
    void SetDragItemID(const PMString& id) override { fDragItemID = id; }
    PMString GetDragItemID() override { return fDragItemID; }
    PMString GetItemReferenceID() override { return fItemReferenceID; }
    void SetItemReferenceID(const PMString& id) override { fItemReferenceID = id; }
    PMString GetItemFieldName() override { return fItemFieldName; }
    void SetItemFieldName(const PMString& name) override { fItemFieldName = name; }
    PMString GetItemReferenceDisplayName() override { return fItemReferenceDisplayName; }
    void SetItemReferenceDisplayName(const PMString& name) override { fItemReferenceDisplayName = name; }

private:
    PMString fDragItemID, fItemReferenceID, fItemFieldName, fItemReferenceDisplayName;
};

// A data-exchange handler of one of the private flavours.
template <PMFlavor kFlavor>
class MTFlavorHandler : public CDataExchangeHandlerFor {
public:
    explicit MTFlavorHandler(IPMUnknown* boss) : CDataExchangeHandlerFor(boss) {}
    PMFlavor GetFlavor() const override { return kFlavor; }
};

class IVCustomDataExchangeHandler : public MTFlavorHandler<kIVThumbnailDragFlavor> {
    using MTFlavorHandler::MTFlavorHandler;
};
class CBFieldDataExchangeHandler : public MTFlavorHandler<kCBFieldDragFlavor> {
    using MTFlavorHandler::MTFlavorHandler;
};
class MTProjectDataExchangeHandler : public MTFlavorHandler<kMTProjectNodeDragFlavor> {
    using MTFlavorHandler::MTFlavorHandler;
};
class CBTreeNodeDataExchangeHandler : public MTFlavorHandler<kCBItemDragFlavor> {
    using MTFlavorHandler::MTFlavorHandler;
};
class EBTreeNodeDataExchangeHandler : public MTFlavorHandler<kEBRenderingDragFlavor> {
    using MTFlavorHandler::MTFlavorHandler;
};

namespace MTDragPayload {
// Writes a drag of the private flavour: the flavour's handler with its
// payload and page-item scrap (false when one is missing), the payload's
// fields set by fill inside one transaction of the scrap database (false
// when fill says so: what it set stays), the page-item scrap cleared, the
// handler made the source handler, and one drag item promising the flavour.
bool Write(IDragDropController* controller, PMFlavor flavor, bool (*fill)(IMTDragData*, void*), void* context);
// One drag item promising the host's page items, without data.
bool AddPageItemDrag(IDragDropController* controller);
}  // namespace MTDragPayload
