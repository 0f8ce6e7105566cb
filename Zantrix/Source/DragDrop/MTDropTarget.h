// MTDropTarget: the drop target on the project tree's node widgets. Page
// items dragged from the layout onto a page or snippet node are added to
// it on the server; a server item dragged from a tree (its ID in the
// session key dragItemId) onto a node is sent with the node to the server,
// which answers with a result code that the target acts on (kReactions in
// the source: one row per code).
#pragma once
#include "DragDrop.h"
#include "PMString.h"

class MTDropTarget : public CDragDropTarget {
public:
    explicit MTDropTarget(IPMUnknown* boss) : CDragDropTarget(boss) {}
    DragDrop::HiliteRegion DoMakeDropHiliteRegion() const override { return DragDrop::HiliteRegion(); }
    DragDrop::TargetResponse CouldAcceptTypes(DataObjectIterator* it, const IDragDropSource* source,
                                              const IDragDropController* controller) const override;
    void DoDragEnter() override;
    ErrorCode ProcessDragDropCommand(IDragDropController* controller, DragDrop::eCommandType type) override;
    bool16 IsDragFromPage(IDragDropController* controller);

private:
    ErrorCode DropPageItems(const PMString& target);
    ErrorCode DropServerItem(const PMString& target);
};
