// The plug-in's selection suite: the page items of the active selection.
// It sits on the abstract selection (what callers query, through the
// host's selection utilities) and on the layout selection. Ask
// SelectionIsEmpty first; a false answer may still come with an empty
// list when no concrete selection offers the suite.
#pragma once
#include "IPMUnknown.h"
#include "UIDRef.h"
#include "ZantrixID.h"

class ISelectionSuite : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x01 };
    // The selected page items, text-wrap standoffs left out.
    virtual UIDList GetSelection() = 0;
    virtual bool16 SelectionIsEmpty() = 0;
};
