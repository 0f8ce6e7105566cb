/*
 * Finds, shows, hides and resizes the panels held in the shared UI state, and registers the
 * manager that offers this to others. The manager keeps no list of its own: its methods read the
 * shared one at each call. Showing and hiding act on the panel first and then tell it and the
 * widgets below it, so a widget is told once the panel's state has changed. The two PanelUtils
 * queries hand out a counted reference, while the manager's own lookups give a borrowed pointer.
 */
#include "Panels.h"

#include <vector>

#include "Application.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "PendingTrees.h"
#include "UIRegistry.h"
#include "UIState.h"

namespace {

// The reference stays with the list in the UI state. Of two panels with the same ID the first in
// the list is given.
IControlView* FindPanel(const WidgetID& id) {
    for (const InterfacePtr<IControlView>& p : GetUIState().panels)
        if (p->GetWidgetID() == id) return p.get();
    return nil;
}

// Calls fn on every widget below the top, parents before their children;
// the widgets are gathered first (and held), so fn may change the tree.
template <class Fn>
void ForEachWidgetBelow(IControlView* top, Fn fn) {
    std::vector<InterfacePtr<IControlView>> all;
    std::vector<IControlView*> stack{top};
    while (!stack.empty()) {
        IControlView* w = stack.back();
        stack.pop_back();
        if (w != top) all.emplace_back(w, IID_ICONTROLVIEW);
        InterfacePtr<IPanelControlData> data(w, IID_IPANELCONTROLDATA);
        // Pushed from last to first, so the stack gives the first child and what lies below it
        // before the second. Without panel data the loop starts at -1 and pushes nothing.
        for (int32 i = data ? data->Length() - 1 : -1; i >= 0; --i) stack.push_back(data->GetWidget(i));
    }
    for (const InterfacePtr<IControlView>& w : all) fn(w.get());
}

class PanelMgr : public CPMUnknown<IPanelMgr> {
public:
    explicit PanelMgr(IPMUnknown* boss) : CPMUnknown<IPanelMgr>(boss) {}

    IControlView* GetVisiblePanel(const WidgetID& id) const override { return FindPanel(id); }
    // Also takes the ID of a widget inside a panel, at any depth, and gives the panel around it.
    IControlView* GetPanelFromWidgetID(const WidgetID& id) const override {
        for (const InterfacePtr<IControlView>& p : GetUIState().panels) {
            if (p->GetWidgetID() == id) return p.get();
            InterfacePtr<IPanelControlData> data(p, IID_IPANELCONTROLDATA);
            if (data && data->FindWidget(id, IPanelControlData::kSearchAllLevels)) return p.get();
        }
        return nil;
    }
    std::vector<WidgetID> GetPanelIDs() const override {
        std::vector<WidgetID> ids;
        for (const InterfacePtr<IControlView>& p : GetUIState().panels) ids.push_back(p->GetWidgetID());
        return ids;
    }
    bool16 IsPanelWithWidgetIDShown(const WidgetID& id) const override {
        IControlView* p = FindPanel(id);
        return p && p->IsVisible();
    }
    ErrorCode ShowPanelByWidgetID(const WidgetID& id) override {
        IControlView* p = FindPanel(id);
        if (!p) return kFailure;
        // Must come before the walk below gathers the widgets, or waiting rows would miss being
        // told.
        HostPendingTrees::LayOutBelow(p);
        p->Show();
        p->WindowShown();
        ForEachWidgetBelow(p, [](IControlView* w) { w->WindowShown(); });
        return kSuccess;
    }
    ErrorCode HidePanelByWidgetID(const WidgetID& id) override {
        IControlView* p = FindPanel(id);
        if (!p) return kFailure;
        p->Hide();
        p->WindowHidden();
        ForEachWidgetBelow(p, [](IControlView* w) { w->WindowHidden(); });
        return kSuccess;
    }
    ErrorCode ResizePanel(const WidgetID& id, const PMPoint& desired) override {
        IControlView* p = FindPanel(id);
        // Negated comparisons refuse what does not compare, such as a NaN, along with negative
        // sizes; zero passes.
        if (!p || !(desired.X() >= 0) || !(desired.Y() >= 0)) return kFailure;
        p->Resize(p->ConstrainDimensions(desired), kTrue);
        return kSuccess;
    }
};

}  // namespace

namespace PanelUtils {

IPanelMgr* QueryPanelMgr() {
    const InterfacePtr<IPMUnknown>& app = GetUIState().application;
    return app ? static_cast<IPanelMgr*>(app->QueryInterface(IID_IPANELMGR)) : nil;
}

IControlView* QueryPanelByWidgetID(const WidgetID& panelWidgetID) {
    IControlView* p = FindPanel(panelWidgetID);
    // The caller owns this reference and must release it.
    if (p) p->AddRef();
    return p;
}

}  // namespace PanelUtils

namespace UIRegistry {
void RegisterPanelMgrImpl() { RegisterHostImpl<PanelMgr>(kPanelMgrImpl); }
}  // namespace UIRegistry
