// The plug-in's selection suite (ISelectionSuite) on the host's abstract
// selection (SelectionSuiteASB: what callers query) and on the layout
// selection (SelectionSuiteCSB: reads the layout target).
#pragma once
#include "ISelectionSuite.h"

class SelectionSuiteASB : public CPMUnknown<ISelectionSuite> {
public:
    explicit SelectionSuiteASB(IPMUnknown* boss) : CPMUnknown<ISelectionSuite>(boss) {}
    // The one concrete selection's items; empty for none or several.
    UIDList GetSelection() override;
    // True when one of the concrete selections is empty; false for none.
    bool16 SelectionIsEmpty() override;
};

class SelectionSuiteCSB : public CPMUnknown<ISelectionSuite> {
public:
    explicit SelectionSuiteCSB(IPMUnknown* boss) : CPMUnknown<ISelectionSuite>(boss) {}
    UIDList GetSelection() override;
    bool16 SelectionIsEmpty() override;
};
