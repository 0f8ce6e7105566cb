// Actions and menus. An action (ActionID) is run by its action component;
// the action manager keeps the actions with their names, areas, types and
// enabling types and asks each component which of its actions are enabled
// (UpdateActionStates) before one runs or the menu is shown. The menu
// manager (an interface of the action manager's boss) keeps the menu
// entries: an action under a menu path at a real-number position.
#pragma once
#include <string>
#include <vector>
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIIDs.h"

class IActiveContext;  // the layout side's context (LayoutContext.h)

struct SysPoint {
    int32 h = 0;
    int32 v = 0;
};
constexpr SysPoint kInvalidMousePoint = SysPoint{-1, -1};

// The actions whose states a component is asked for, each with its state.
class IActionStateList {
public:
    enum { kDisabled_Unselected = 0, kEnabledAction = 1, kSelectedAction = 2 };
    virtual ~IActionStateList() = default;
    virtual int32 Length() const = 0;
    virtual ActionID GetNthAction(int32 n) const = 0;
    virtual int16 GetNthActionState(int32 n) const = 0;
    virtual void SetNthActionState(int32 n, int16 state) = 0;
};

class IActionComponent : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130F };
    virtual void DoAction(IActiveContext* ac, ActionID actionID, SysPoint mousePoint, IPMUnknown* widget) = 0;
    virtual void UpdateActionStates(IActiveContext* ac, IActionStateList* listToUpdate, SysPoint mousePoint,
                                    IPMUnknown* widget) = 0;
};

// The host's base of action components: it runs nothing and leaves every
// state as declared.
class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    explicit CActionComponent(IPMUnknown* boss) : CPMUnknown<IActionComponent>(boss) {}
    void DoAction(IActiveContext*, ActionID, SysPoint, IPMUnknown*) override {}
    void UpdateActionStates(IActiveContext*, IActionStateList*, SysPoint, IPMUnknown*) override {}
};

// An action as the action manager keeps it.
struct ActionInfo {
    ActionID id;
    PMString name;  // the display name (a string key, or a plain text)
    PMString area;
    int32 actionType = 0;
    uint32 enablingType = 0;
    PMIID selectionIID;
    bool16 userEditable = kFalse;
    bool16 declaredEnabled = kTrue;  // the state when the component leaves it
    ClassID componentClass;          // the boss whose IActionComponent runs it
};

class IActionManager : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130D };

    // Adds (or replaces) an action run by the component (the manager keeps
    // a reference to it). kFailure for an invalid ID or a nil component.
    virtual ErrorCode AddAction(IActionComponent* component, ActionID actionID, const PMString& name,
                                const PMString& area, int32 actionType, uint32 enablingType, const PMIID& selectionIID,
                                bool16 userEditable) = 0;
    virtual void RemoveAction(ActionID actionID) = 0;
    virtual bool16 IsValidAction(ActionID actionID) const = 0;
    virtual void SetActionName(ActionID actionID, const PMString& name) = 0;
    virtual PMString GetActionName(ActionID actionID) const = 0;
    // The component that runs the action, AddRef'd; nil for an unknown one.
    virtual IActionComponent* QueryActionComponent(ActionID actionID) const = 0;
    virtual std::vector<ActionInfo> GetActions() const = 0;  // by ActionID

    // Asks the components: the action's state now (kEnabledAction or
    // kDisabled_Unselected); kDisabled_Unselected for an unknown action.
    virtual int16 GetActionState(ActionID actionID) = 0;
    // Runs the action when it is known and enabled; kFailure otherwise.
    virtual ErrorCode PerformAction(IActiveContext* ac, ActionID actionID) = 0;
};

struct MenuItemInfo {
    ActionID action;
    PMString menuPath;  // the popup path (a string key)
    PMReal position = 0;
};

class IMenuManager : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130E };
    // One entry per action and path: adding it again moves it.
    virtual void AddMenuItem(ActionID actionID, const PMString& menuPath, PMReal position, bool16 isDynamic = kFalse,
                             bool16 ignoreSeparators = kFalse) = 0;
    virtual void RemoveMenuItem(const PMString& menuPath, ActionID actionID) = 0;
    virtual bool16 HasMenuItem(const PMString& menuPath, ActionID actionID) const = 0;
    // Every entry, by path and position (declaration order among equals).
    virtual std::vector<MenuItemInfo> GetMenuItems() const = 0;
};

namespace ActionUtils {
// The action manager of the running application, AddRef'd; nil before start.
IActionManager* QueryActionManager();
IMenuManager* QueryMenuManager();
}  // namespace ActionUtils
