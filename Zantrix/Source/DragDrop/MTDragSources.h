// The drag sources of the panels, each on a widget: the project, library
// and workbox trees' node widgets (MTDragSource; the workbox's drags never
// start), the content browser's fields and items trees, the extensions
// browser tree and the image viewer's thumbnails. Each writes the dragged
// server ID into the session key dragItemId and, for drags into the
// layout, into the payload of its private flavour.
#pragma once
#include "DragDrop.h"
#include "PMString.h"

// The server item of a tree node widget and the tree that shows it.
namespace MTDragNodes {
// The node's server ID; false when the widget has no node or a node of
// another type.
bool GetNodeID(const IPMUnknown* nodeWidget, PMString* id);
// The tree widget that shows the node widget (not AddRef'd); nil when none.
IControlView* FindTree(const IPMUnknown* nodeWidget);
}  // namespace MTDragNodes

class MTDragSource : public CDragDropSource {
public:
    explicit MTDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
    bool16 GetDragItemId(PMString& id) const;
};

class CBFieldsTreeNodeDragSource : public CDragDropSource {
public:
    explicit CBFieldsTreeNodeDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
    bool16 GetDragItemId(PMString& id) const;
};

class CBTreeNodeDragSource : public CDragDropSource {
public:
    explicit CBTreeNodeDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
    bool16 GetDragItemId(PMString& id) const;
};

class EBTreeNodeDragSource : public CDragDropSource {
public:
    explicit EBTreeNodeDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
    bool16 GetDragItemId(PMString& id) const;
};

class IVListBoxItemDragSource : public CDragDropSource {
public:
    explicit IVListBoxItemDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};
