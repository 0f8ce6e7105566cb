/*
 * Keeps the actions and menu entries of the user interface and runs an action on request. The two
 * managers hold no data of their own: they read and change the shared UI state and report
 * additions, removals and renames as events. To run an action, its component is first asked for
 * the current state through a one-entry list, and only an enabled action goes on to the
 * component's DoAction. Callers reach the managers through the application object, by the query
 * functions at the end.
 */
#include "Actions.h"

#include <algorithm>

#include "HostUI.h"
#include "UIEvents.h"
#include "UIRegistry.h"
#include "UIResources.h"
#include "UIState.h"

namespace {

// Carries states to a component and its answers back. A position out of range reads as disabled,
// and a write there is ignored, so a component cannot write past the entries.
class ActionStateList : public IActionStateList {
public:
    void Add(ActionID id, int16 state) { fEntries.emplace_back(id, state); }
    int32 Length() const override { return static_cast<int32>(fEntries.size()); }
    ActionID GetNthAction(int32 n) const override {
        return InRange(n) ? fEntries[static_cast<size_t>(n)].first : ActionID();
    }
    int16 GetNthActionState(int32 n) const override {
        return InRange(n) ? fEntries[static_cast<size_t>(n)].second : int16(kDisabled_Unselected);
    }
    void SetNthActionState(int32 n, int16 state) override {
        if (InRange(n)) fEntries[static_cast<size_t>(n)].second = state;
    }

private:
    bool InRange(int32 n) const { return n >= 0 && n < Length(); }
    std::vector<std::pair<ActionID, int16>> fEntries;
};

// While the quiet flag is set the event is dropped, but the caller's change to the state still
// stands.
void Report(UIEvent event) {
    if (!GetUIState().quiet) HostUIEvents::Report(event);
}

class ActionManager : public CPMUnknown<IActionManager> {
public:
    explicit ActionManager(IPMUnknown* boss) : CPMUnknown<IActionManager>(boss) {}

    ErrorCode AddAction(IActionComponent* component, ActionID actionID, const PMString& name, const PMString& area,
                        int32 actionType, uint32 enablingType, const PMIID& selectionIID,
                        bool16 userEditable) override {
        if (!component || !actionID.IsValid()) return kFailure;
        // An ID added again reuses its entry: the info and the component are replaced, and
        // action-added is reported again.
        UIActionEntry& e = GetUIState().actions[actionID.Get()];
        bool16 declared = kTrue;  // the resource file's state, else enabled
        for (const ActionDecl& d : HostUIResources::GetActions())
            if (d.id == actionID) declared = d.enabled;
        e.info = ActionInfo{actionID,     name,         area,     actionType,         enablingType,
                            selectionIID, userEditable, declared, GetClass(component)};
        // The entry owns this reference. It is taken before reset, so that adding the same
        // component again cannot free it when the old pointer is let go.
        component->AddRef();
        e.component.reset(component);
        Report(UIEvent("action-added").AddID("action", actionID.Get()).AddText("name", name).AddText("area", area));
        return kSuccess;
    }
    void RemoveAction(ActionID actionID) override {
        // erase returns the number removed, so an unknown ID reports nothing.
        if (GetUIState().actions.erase(actionID.Get()))
            Report(UIEvent("action-removed").AddID("action", actionID.Get()));
    }
    bool16 IsValidAction(ActionID actionID) const override { return GetUIState().actions.count(actionID.Get()) != 0; }
    void SetActionName(ActionID actionID, const PMString& name) override {
        auto it = GetUIState().actions.find(actionID.Get());
        if (it == GetUIState().actions.end()) return;
        it->second.info.name = name;
        Report(UIEvent("action-renamed").AddID("action", actionID.Get()).AddText("name", name));
    }
    PMString GetActionName(ActionID actionID) const override {
        auto it = GetUIState().actions.find(actionID.Get());
        return it == GetUIState().actions.end() ? PMString() : it->second.info.name;
    }
    IActionComponent* QueryActionComponent(ActionID actionID) const override {
        auto it = GetUIState().actions.find(actionID.Get());
        if (it == GetUIState().actions.end() || !it->second.component) return nil;
        // The caller receives its own reference and must release it.
        it->second.component->AddRef();
        return it->second.component.get();
    }
    std::vector<ActionInfo> GetActions() const override {
        std::vector<ActionInfo> out;
        for (const auto& [id, e] : GetUIState().actions) out.push_back(e.info);
        return out;
    }
    int16 GetActionState(ActionID actionID) override {
        auto it = GetUIState().actions.find(actionID.Get());
        if (it == GetUIState().actions.end()) return IActionStateList::kDisabled_Unselected;
        // The component may drop the action while it is asked: hold it.
        InterfacePtr<IActionComponent> component = it->second.component;
        ActionStateList list;
        // The declared state is the starting value: it is the result when the component leaves the
        // entry untouched.
        list.Add(actionID, it->second.info.declaredEnabled ? int16(IActionStateList::kEnabledAction)
                                                           : int16(IActionStateList::kDisabled_Unselected));
        // The component may remove the action during this call, so the iterator must not be used
        // after it; the result comes from the list.
        component->UpdateActionStates(HostUI::GetActiveContext(), &list, kInvalidMousePoint, nil);
        return list.GetNthActionState(0);
    }
    ErrorCode PerformAction(IActiveContext* ac, ActionID actionID) override {
        // Only the enabled bit is tested, so an enabled action that is also marked selected still
        // runs. An unknown ID comes back disabled and fails here.
        if ((GetActionState(actionID) & IActionStateList::kEnabledAction) == 0) return kFailure;
        // Looked up again because the state check may have removed the action. The reference held
        // here keeps the component alive through DoAction, even if that removes the action.
        InterfacePtr<IActionComponent> component(QueryActionComponent(actionID));
        if (!component) return kFailure;
        component->DoAction(ac, actionID, kInvalidMousePoint, nil);
        return kSuccess;
    }
};

class MenuManager : public CPMUnknown<IMenuManager> {
public:
    explicit MenuManager(IPMUnknown* boss) : CPMUnknown<IMenuManager>(boss) {}

    void AddMenuItem(ActionID actionID, const PMString& menuPath, PMReal position, bool16, bool16) override {
        std::vector<MenuItemInfo>& menu = GetUIState().menu;
        auto it = Find(menuPath, actionID);
        // One entry is kept for each pair of path and action: adding a pair at 10 and then at 20
        // leaves one entry, at 20. The action may still appear under other paths.
        if (it != menu.end()) menu.erase(it);
        menu.push_back(MenuItemInfo{actionID, menuPath, position});
        Report(UIEvent("menu-added")
                   .AddID("action", actionID.Get())
                   .AddText("path", menuPath)
                   .AddReal("position", position));
    }
    void RemoveMenuItem(const PMString& menuPath, ActionID actionID) override {
        auto it = Find(menuPath, actionID);
        if (it == GetUIState().menu.end()) return;
        GetUIState().menu.erase(it);
        Report(UIEvent("menu-removed").AddID("action", actionID.Get()).AddText("path", menuPath));
    }
    bool16 HasMenuItem(const PMString& menuPath, ActionID actionID) const override {
        return Find(menuPath, actionID) != GetUIState().menu.end();
    }
    std::vector<MenuItemInfo> GetMenuItems() const override {
        std::vector<MenuItemInfo> items = GetUIState().menu;
        // Sorts a copy by path, then position; the stored order stays that of adding. The sort is
        // stable, so positions 10, 5, 10 under one path give 5, then the two 10s in the order they
        // were added.
        std::stable_sort(items.begin(), items.end(), [](const MenuItemInfo& a, const MenuItemInfo& b) {
            return a.menuPath != b.menuPath ? a.menuPath < b.menuPath : a.position < b.position;
        });
        return items;
    }

private:
    // The iterator points into the live menu list, so adding or erasing an entry can invalidate
    // it; the list's end means no match.
    static std::vector<MenuItemInfo>::iterator Find(const PMString& path, ActionID action) {
        std::vector<MenuItemInfo>& menu = GetUIState().menu;
        return std::find_if(menu.begin(), menu.end(),
                            [&](const MenuItemInfo& m) { return m.action == action && m.menuPath == path; });
    }
};

}  // namespace

namespace ActionUtils {

// Gives nil while there is no application.
IActionManager* QueryActionManager() {
    const InterfacePtr<IPMUnknown>& app = GetUIState().application;
    return app ? static_cast<IActionManager*>(app->QueryInterface(IID_IACTIONMANAGER)) : nil;
}

IMenuManager* QueryMenuManager() {
    const InterfacePtr<IPMUnknown>& app = GetUIState().application;
    return app ? static_cast<IMenuManager*>(app->QueryInterface(IID_IMENUMANAGER)) : nil;
}

}  // namespace ActionUtils

namespace UIRegistry {
// Both classes are local to this source file, so registering them under their implementation IDs
// is what lets other code have them made.
void RegisterActionImpls() {
    RegisterHostImpl<ActionManager>(kActionManagerImpl);
    RegisterHostImpl<MenuManager>(kMenuManagerImpl);
}
}  // namespace UIRegistry
