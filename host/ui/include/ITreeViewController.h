// The selection of a tree: the selected nodes in the order selected. Every
// change made with notifyOfChange tells the tree widget's observers at
// once (ISubject::Change with kTreeSelectionChangedMessage on the protocol
// IID_ITREEVIEWCONTROLLER, the controller as changedBy), an emptying too;
// a call that changes nothing tells nobody.
#pragma once
#include "IPMUnknown.h"
#include "NodeID.h"
#include "TreeViewIDs.h"

class ITreeViewController : public IPMUnknown {
public:
    enum { kDefaultIID = 0x66A };

    enum SelectResult : int32 {
        kSelectionChanged = 0,   // the node is now the selection
        kAlreadySelected = 1,    // it was already: nothing changed
        kSelectionRefused = -1,  // the invalid node ID
    };

    virtual NodeIDList GetSelectedItems() const = 0;
    virtual bool16 IsSelected(const NodeID& node) const = 0;
    // Makes the node the selection (extend: adds it to the selection);
    // scrollToSelection scrolls the view to it.
    virtual int32 Select(const NodeID& node, bool16 notifyOfChange = kTrue, bool16 scrollToSelection = kTrue,
                         bool16 extend = kFalse) = 0;
    virtual void Deselect(const NodeIDList& nodes, bool16 notifyOfChange = kTrue) = 0;
    virtual void DeselectAll(bool16 notifyOfChange = kTrue) = 0;
};
