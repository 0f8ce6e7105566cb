/*
 * Answers what is selected in two layers. The suite on the abstract selection collects the
 * concrete selections' suites through the integrator target and passes the question on to them,
 * while the suite on the layout selection asks its layout target. No result is kept between calls,
 * so each call queries the targets again.
 */
#include "MTSelectionSuites.h"

#include <vector>

#include "InterfaceFactory.h"
#include "LayoutContext.h"

namespace {

// The suites of the concrete selections behind the abstract one, each held.
std::vector<InterfacePtr<ISelectionSuite>> ConcreteSuites(const IPMUnknown* abstractSelection) {
    std::vector<InterfacePtr<ISelectionSuite>> suites;
    InterfacePtr<IIntegratorTarget> target(abstractSelection, UseDefaultIID());
    if (!target) return suites;
    for (IPMUnknown* suite : target->QueryConcreteSuites(PMIID(ISelectionSuite::kDefaultIID)))
        suites.emplace_back(static_cast<ISelectionSuite*>(suite));
    return suites;
}

UIDList LayoutItems(const IPMUnknown* layoutSelection, StandoffStrip standoffs) {
    InterfacePtr<ILayoutTarget> target(layoutSelection, UseDefaultIID());
    // Without a layout target the list is empty, which SelectionIsEmpty then reports as true.
    return target ? target->GetUIDList(standoffs, kDontStripIfParentLocked) : UIDList();
}

}  // namespace

UIDList SelectionSuiteASB::GetSelection() {
    auto suites = ConcreteSuites(this);
    return suites.size() == 1 && suites[0] ? suites[0]->GetSelection() : UIDList();
}

bool16 SelectionSuiteASB::SelectionIsEmpty() {
    auto suites = ConcreteSuites(this);
    for (auto it = suites.rbegin(); it != suites.rend(); ++it)
        if (*it && (*it)->SelectionIsEmpty()) return kTrue;
    return kFalse;
}

UIDList SelectionSuiteCSB::GetSelection() { return LayoutItems(this, kStripStandoffs); }

// Standoffs count here but are stripped in GetSelection, so that list can be empty while this
// returns false.
bool16 SelectionSuiteCSB::SelectionIsEmpty() { return LayoutItems(this, kDontStripStandoffs).IsEmpty(); }

HOST_REGISTER_IMPL(SelectionSuiteASB, kSelectionSuiteASBImpl)
HOST_REGISTER_IMPL(SelectionSuiteCSB, kSelectionSuiteCSBImpl)
