// The payload of the plug-in's own drags: what a drag source of a panel
// writes and a drop reads, carried by the data-exchange handler of the
// drag's flavour (one handler object per flavour). All four strings are
// empty when the payload is made; nothing of it is saved.
#pragma once
#include "DragDrop.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "ZantrixID.h"

// The five private flavours, in the order of their codes.
constexpr PMFlavor kIVThumbnailDragFlavor = 0x414F4C31;    // 'AOL1': an image viewer thumbnail
constexpr PMFlavor kCBFieldDragFlavor = 0x414F4C32;        // 'AOL2': a field of the content browser
constexpr PMFlavor kMTProjectNodeDragFlavor = 0x414F4C33;  // 'AOL3': a library master snippet
constexpr PMFlavor kCBItemDragFlavor = 0x414F4C34;         // 'AOL4': a content item
constexpr PMFlavor kEBRenderingDragFlavor = 0x414F4C35;    // 'AOL5': an XML rendering

class IMTDragData : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x0B };
    virtual void SetDragItemID(const PMString& id) = 0;
    virtual PMString GetDragItemID() = 0;
    virtual PMString GetItemReferenceID() = 0;
    virtual void SetItemReferenceID(const PMString& id) = 0;
    virtual PMString GetItemFieldName() = 0;
    virtual void SetItemFieldName(const PMString& name) = 0;
    virtual PMString GetItemReferenceDisplayName() = 0;
    virtual void SetItemReferenceDisplayName(const PMString& name) = 0;
    virtual ~IMTDragData() = default;
};
