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

// A source on a tree node widget: the node's server ID, also written into
// dragItemId (false, and nothing written, for no node or another type; the
// trees whose root may not be dragged refuse it too).
template <bool kRootRefused>
class MTTreeNodeDragSource : public CDragDropSource {
public:
    explicit MTTreeNodeDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 GetDragItemId(PMString& id) const;
    // A drag starts for a node with an ID.
    bool16 WillDrag(IEvent*) const override {
        PMString id;
        return GetDragItemId(id) && !id.IsEmpty();
    }
};

class MTDragSource : public MTTreeNodeDragSource<false> {
public:
    using MTTreeNodeDragSource::MTTreeNodeDragSource;
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};

class CBFieldsTreeNodeDragSource : public MTTreeNodeDragSource<false> {
public:
    using MTTreeNodeDragSource::MTTreeNodeDragSource;
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};

class CBTreeNodeDragSource : public MTTreeNodeDragSource<true> {
public:
    using MTTreeNodeDragSource::MTTreeNodeDragSource;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};

class EBTreeNodeDragSource : public MTTreeNodeDragSource<true> {
public:
    using MTTreeNodeDragSource::MTTreeNodeDragSource;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};

class IVListBoxItemDragSource : public CDragDropSource {
public:
    explicit IVListBoxItemDragSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool16 WillDrag(IEvent* e) const override;
    bool16 DoAddDragContent(IDragDropController* controller) override;
};
