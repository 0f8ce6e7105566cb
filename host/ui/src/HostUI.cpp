/*
 * Drives the user interface from code: it starts and quits it, acts on widgets as a user would,
 * and describes panels, dialogs and the menu as event records. An act on a widget ID first finds
 * the widget, then climbs its parents to check that it is shown and enabled, and then calls the
 * widget's own data, controller or event handler. A widget that cannot take the act yields a
 * refusal that is both returned and reported as an event. Start builds the panels hidden and then
 * shows those declared as shown, so panel widgets can be found after it has run. Quit undoes this,
 * dialogs first. Panels, open dialogs and the running flag live in the shared UIState.
 */
#include "HostUI.h"

#include "Actions.h"
#include "Application.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "HostSession.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "MouseEvents.h"
#include "Panels.h"
#include "PendingTrees.h"
#include "StringTables.h"
#include "UIRegistry.h"
#include "UIResources.h"
#include "UIReach.h"
#include "UIState.h"
#include "WidgetBuilder.h"
#include "WidgetData.h"

namespace {

// Stays nil until SetActiveContextSource is called, and GetActiveContext then returns nil, so
// actions can be performed with a nil context.
HostUI::ActiveContextSource gContextSource = nil;

void RegisterUI() {
    UIRegistry::RegisterWidgetImpls();
    UIRegistry::RegisterApplicationImpls();
    UIRegistry::RegisterTreeViewImpls();
}

// Built during static initialisation, which hands over RegisterUI without a call from the rest of
// this code.
const HostModuleRegistrar gUIRegistrar(&RegisterUI);

// The folder chooser's layout: a path field with OK and Cancel.
void DeclareFolderChooser() {
    // Start comes through here each time it sets up, so a chooser that is already declared is left
    // as it is. Quit clears the resources, and the next Start then declares it again.
    if (HostUIResources::FindDialog(kHostPluginID, kFolderChooserDialogView)) return;
    DialogDecl d;
    d.plugin = kHostPluginID;
    d.view = kFolderChooserDialogView;
    d.title = PMString("Choose a folder");
    d.title.SetTranslatable(kFalse);
    d.size = PMPoint(400, 120);
    d.defaultWidget = kFolderChooserPathWidgetID;
    WidgetDecl path;
    path.id = kFolderChooserPathWidgetID;
    path.kind = WidgetKind::kEditBox;
    path.frame = PMRect(10, 10, 390, 40);
    path.translatable = kFalse;
    WidgetDecl ok;
    ok.id = kOKButtonWidgetID;
    ok.kind = WidgetKind::kButton;
    ok.frame = PMRect(220, 80, 300, 110);
    ok.text = PMString("OK");
    ok.translatable = kFalse;
    // Copied from ok to keep the kind and the translatable flag, so the ID, frame and text must
    // each be replaced below. Both buttons are 80 wide: 220 to 300 and 310 to 390, the latter
    // ending level with the path field.
    WidgetDecl cancel = ok;
    cancel.id = kCancelButtonWidgetID;
    cancel.frame = PMRect(310, 80, 390, 110);
    cancel.text = PMString("Cancel");
    d.widgets = {path, ok, cancel};
    std::string error;
    HostUIResources::DeclareDialog(d, &error);
}

// The widget with the ID in the root (the root itself included), or in the
// shown panels when root is nil; nil when there is none.
IControlView* FindWidget(const WidgetID& id, IControlView* root) {
    // Compares the top itself before asking its panel data. A widget without panel data has
    // nothing further to search and gives nil.
    auto findIn = [&](IControlView* top) -> IControlView* {
        if (top->GetWidgetID() == id) return top;
        InterfacePtr<IPanelControlData> data(top, IID_IPANELCONTROLDATA);
        return data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nil;
    };
    if (root) return findIn(root);
    // Hidden panels are passed over, so a widget in one is reported as not found, not as hidden.
    // When an ID occurs in two shown panels, the one earlier in state.panels wins.
    for (const InterfacePtr<IControlView>& p : GetUIState().panels)
        if (p->IsVisible())
            if (IControlView* w = findIn(p)) return w;
    return nil;
}

// The root serves just to word the reason. Unlike Refuse, this reports no event.
UIResult NotFound(const WidgetID& id, IControlView* root) {
    return UIResult{UIResult::kNotFound,
                    "no widget " + FormatID(id.Get()) + (root ? " in the dialog" : " in a shown panel")};
}

// The reason is the widget's ID followed by why, so why must read as a predicate, such as "is
// hidden". The event and the returned result carry the same text.
UIResult Refuse(const char* act, const WidgetID& id, const std::string& why) {
    UIResult r{UIResult::kRefused, "widget " + FormatID(id.Get()) + " " + why};
    HostUIEvents::Report(UIEvent("refused").AddText("act", act).AddID("widget", id.Get()).AddText("reason", r.reason));
    return r;
}

// Checks that the user can reach the widget.
UIResult ReachView(const char* act, const WidgetID& id, IControlView* w) {
    // The nearest reason: the widget's own state, then its parents'.
    InterfacePtr<IControlView> view(w, IID_ICONTROLVIEW);
    // Visibility is tested before the enabled state, so a widget that is both hidden and disabled
    // is called hidden. For an enabled button in a disabled panel, the first turn passes the
    // button and the second gives "is in a disabled panel".
    while (view) {
        if (!view->IsVisible())
            return Refuse(act, id,
                          view.get() == w ? "is hidden"
                                          : "is in a hidden " + std::string(GetWidgetKindName(view->GetWidgetKind())));
        if (!view->IsEnabled())
            return Refuse(act, id,
                          view.get() == w
                              ? "is disabled"
                              : "is in a disabled " + std::string(GetWidgetKindName(view->GetWidgetKind())));
        InterfacePtr<IWidgetParent> parent(view, IID_IWIDGETPARENT);
        IPMUnknown* up = parent ? parent->GetParent() : nil;
        // At the top, up is nil and so is the new view, which ends the loop. A parent without a
        // control view ends it too, and counts as no obstacle.
        view = InterfacePtr<IControlView>(up, IID_ICONTROLVIEW);
    }
    return UIResult::Done();
}

// Finds the widget and checks that the user can reach it.
UIResult Reach(const char* act, const WidgetID& id, IControlView* root, IControlView** found) {
    IControlView* w = FindWidget(id, root);
    if (!w) return NotFound(id, root);
    UIResult r = ReachView(act, id, w);
    if (r.IsDone()) *found = w;
    return r;
}

// The widgets below the top, breadth first.
std::vector<IControlView*> WidgetsBelow(IControlView* top) {
    std::vector<IControlView*> out;
    std::vector<IControlView*> level{top};
    while (!level.empty()) {
        std::vector<IControlView*> next;
        for (IControlView* w : level) {
            InterfacePtr<IPanelControlData> data(w, IID_IPANELCONTROLDATA);
            // The test on data stands in the loop condition so that a widget without panel data
            // simply adds no children.
            for (int32 i = 0; data && i < data->Length(); ++i) next.push_back(data->GetWidget(i));
        }
        out.insert(out.end(), next.begin(), next.end());
        level.swap(next);
    }
    return out;
}

bool HasEventHandler(IControlView* w) { return InterfacePtr<IEventHandler>(w, UseDefaultIID()).get() != nil; }

// The act name is used twice, as the event's act and as a noun in the reason, for example "is a
// label, which takes no press". Pass names that fit both.
UIResult WrongKind(const char* act, const WidgetID& id, IControlView* w) {
    return Refuse(act, id, std::string("is a ") + GetWidgetKindName(w->GetWidgetKind()) + ", which takes no " + act);
}

// Gives an empty vector for a widget without a string list, the same as for an empty list.
std::vector<std::string> Entries(IPMUnknown* widget) {
    std::vector<std::string> out;
    InterfacePtr<IStringListControlData> list(widget, IID_ISTRINGLISTCONTROLDATA);
    if (list)
        for (int32 i = 0; i < list->Length(); ++i) out.push_back(list->GetString(i).GetUTF8String());
    return out;
}

}  // namespace

namespace UIReach {
// Lets callers outside the unnamed namespace use the same search and checks, with the same wording
// and events for refusals.
UIResult ReachWidget(const char* act, const WidgetID& id, IControlView* root, IControlView** found) {
    return Reach(act, id, root, found);
}
UIResult RefuseAct(const char* act, const WidgetID& id, const std::string& why) { return Refuse(act, id, why); }
}  // namespace UIReach

namespace HostUI {

// A second call while running returns at once. If the application object cannot be created,
// running stays false and nothing further is set up, so Start can be tried again.
void Start() {
    UIState& state = GetUIState();
    if (state.running) return;
    HostSession* session = HostSession::GetCurrent();
    state.application.reset(ObjectModel::Get().CreateInstance(kApplicationBoss));
    if (!state.application) return;
    if (session) session->SetApplication(state.application);
    state.running = true;
    // Stays set while actions, menu items and panels are built, and is cleared before the first
    // panel is shown, so showing the panels happens with it off.
    state.quiet = true;
    DeclareFolderChooser();
    InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
    for (const ActionDecl& a : HostUIResources::GetActions()) {
        // Actions are added before the menu items that refer to them by ID. An action whose
        // component cannot be created is skipped, and the rest are still added.
        InterfacePtr<IActionComponent> component(
            static_cast<IActionComponent*>(ObjectModel::Get().CreateInstance(a.component, IID_IACTIONCOMPONENT)));
        if (component)
            actions->AddAction(component, a.id, a.title, a.area, a.actionType, a.enablingType, kInvalidInterfaceID,
                               kFalse);
    }
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    for (const MenuItemDecl& m : HostUIResources::GetMenuItems()) menu->AddMenuItem(m.action, m.path, m.position);
    for (const PanelDecl& p : HostUIResources::GetPanels()) {
        InterfacePtr<IControlView> panel(
            WidgetBuilder::BuildTree(p.cls, kPanelWidgetBoss, p.id, p.size, p.widgets, p.plugin));
        // A panel that cannot be built is left out without stopping the others. Those built are
        // hidden before they are stored, so FindWidget ignores them until they are shown.
        if (!panel) continue;
        panel->Hide();
        state.panels.push_back(panel);
    }
    state.quiet = false;
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    // A second pass over the declarations, so that state.panels is complete before a panel is
    // shown.
    for (const PanelDecl& p : HostUIResources::GetPanels())
        if (p.shown) panels->ShowPanelByWidgetID(p.id);
}

// The order matters. Dialogs are closed first, while the panels and the application still exist.
// That loop takes the last dialog each time and ends only because closing removes it from
// openDialogs. The application goes last, after the panels, actions and menu that were set up
// under it.
void Quit() {
    UIState& state = GetUIState();
    // Resources can be declared without the interface having been started, so they are cleared in
    // this case too.
    if (!state.running) {
        HostUIResources::Clear();
        return;
    }
    while (!state.openDialogs.empty()) state.openDialogs.back()->Close(IDialog::kUnanswered);
    for (const InterfacePtr<IControlView>& p : state.panels) {
        InterfacePtr<IPanelControlData> data(p, IID_IPANELCONTROLDATA);
        // Called while state.panels still holds the panel, so the panel outlives the release of
        // its contents.
        if (data) data->ReleaseAll();
    }
    state.panels.clear();
    state.actions.clear();
    state.menu.clear();
    // The session is detached before the application is released, so it is not left pointing at an
    // object that may be gone.
    if (HostSession* session = HostSession::GetCurrent()) session->SetApplication(nil);
    state.application.reset();
    state.running = false;
    HostUIResources::Clear();
}

bool16 IsRunning() { return GetUIState().running; }

void Idle() { HostNotifications::FlushLazy(); }

// Returns the former source so that a caller can install its own for a while and then put the old
// one back. Passing nil makes GetActiveContext return nil again.
ActiveContextSource SetActiveContextSource(ActiveContextSource source) {
    const ActiveContextSource former = gContextSource;
    gContextSource = source;
    return former;
}

IActiveContext* GetActiveContext() { return gContextSource ? gContextSource() : nil; }

UIResult Press(const WidgetID& widget, IControlView* root) {
    IControlView* w = nil;
    UIResult r = Reach("press", widget, root, &w);
    if (!r.IsDone()) return r;
    // Tried before the check box branch because the button class declares both boolean and
    // tri-state data, while the check box class declares just the tri-state one.
    if (InterfacePtr<IBooleanControlData> button(w, IID_IBOOLEANCONTROLDATA); button) {
        button->Press();
        return r;
    }
    if (w->GetWidgetKind() == WidgetKind::kCheckBox)
        if (InterfacePtr<ITriStateControlData> box(w, IID_ITRISTATECONTROLDATA); box) {
            // A press toggles: a box for which IsSelected is false, whatever its exact state,
            // becomes selected. Use Tick to set a given state instead.
            box->SetState(box->IsSelected() ? ITriStateControlData::kUnselected : ITriStateControlData::kSelected);
            return r;
        }
    return WrongKind("press", widget, w);
}

UIResult TypeText(const WidgetID& widget, const PMString& text, IControlView* root) {
    IControlView* w = nil;
    UIResult r = Reach("typing", widget, root, &w);
    if (!r.IsDone()) return r;
    InterfacePtr<ITextControlData> data(w, IID_ITEXTCONTROLDATA);
    // The kind must be tested as well as the interface. The base widget class declares text data,
    // so a label has it too and would otherwise accept typing.
    if (w->GetWidgetKind() != WidgetKind::kEditBox || !data) return WrongKind("typing", widget, w);
    // Works on a copy because text is const. The mark as not translatable keeps typed words from
    // being taken for a string table key. The new string replaces the former content and is not
    // inserted into it.
    PMString typed = text;
    typed.SetTranslatable(kFalse);
    data->SetString(typed);
    return r;
}

namespace {
// A tree's choice: the node of the laid-out row (from 0) is selected, its
// observers told and the row scrolled to.
UIResult ChooseRow(const WidgetID& widget, IControlView* tree, int32 index) {
    InterfacePtr<ITreeViewMgr> view(tree, IID_ITREEVIEWMGR);
    InterfacePtr<ITreeViewController> selection(tree, IID_ITREEVIEWCONTROLLER);
    if (!view || !selection) return WrongKind("choice", widget, tree);
    // Counts laid-out rows, not the nodes of the whole hierarchy. With three rows, 0 to 2 are
    // accepted, and 3 is refused with "has no row 3 (it has 3)".
    if (index < 0 || index >= view->GetRowCount())
        return Refuse("choice", widget,
                      "has no row " + std::to_string(index) + " (it has " + std::to_string(view->GetRowCount()) + ")");
    selection->Select(view->GetNodeAtRow(index), kTrue, kTrue);
    return UIResult::Done();
}
}  // namespace

UIResult Choose(const WidgetID& widget, int32 index, IControlView* root) {
    IControlView* w = nil;
    UIResult r = Reach("choice", widget, root, &w);
    if (!r.IsDone()) return r;
    // Trees branch off here because their class declares no string list or drop-down controller,
    // so the checks below would refuse them.
    if (w->GetWidgetKind() == WidgetKind::kTree) return ChooseRow(widget, w, index);
    InterfacePtr<IDropDownListController> selection(w, IID_IDROPDOWNLISTCONTROLLER);
    InterfacePtr<IStringListControlData> list(w, IID_ISTRINGLISTCONTROLDATA);
    if (!selection || !list) return WrongKind("choice", widget, w);
    // The selection must be an existing entry, so a negative index cannot be used to clear it, and
    // an empty list refuses every index.
    if (index < 0 || index >= list->Length())
        return Refuse("choice", widget,
                      "has no entry " + std::to_string(index) + " (it has " + std::to_string(list->Length()) + ")");
    selection->Select(index);
    return r;
}

UIResult Tick(const WidgetID& widget, bool16 on, IControlView* root) {
    IControlView* w = nil;
    UIResult r = Reach("tick", widget, root, &w);
    if (!r.IsDone()) return r;
    InterfacePtr<ITriStateControlData> box(w, IID_ITRISTATECONTROLDATA);
    // Buttons have tri-state data too, so the kind test is what limits this to check boxes. Unlike
    // Press, repeating the same call leaves the box in the same state.
    if (w->GetWidgetKind() != WidgetKind::kCheckBox || !box) return WrongKind("tick", widget, w);
    box->SetState(on ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected);
    return r;
}

UIResult ChooseMenu(ActionID action) {
    InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    // Stays false when there is no menu manager, which the check below then turns into a refusal.
    bool inMenu = false;
    if (menu)
        for (const MenuItemInfo& m : menu->GetMenuItems()) inMenu = inMenu || m.action == action;
    // Refuse words its reason for a widget, so menu entries have this counterpart, which reports
    // an action ID in place of a widget ID.
    auto refuse = [&](const std::string& why) {
        UIResult r{UIResult::kRefused, "menu entry " + FormatID(action.Get()) + " " + why};
        HostUIEvents::Report(
            UIEvent("refused").AddText("act", "menu").AddID("action", action.Get()).AddText("reason", r.reason));
        return r;
    };
    // A valid action that has no menu entry is refused as well, since a user could not choose it
    // from the menu.
    if (!actions || !inMenu || !actions->IsValidAction(action)) return refuse("is not in the menu");
    // The state is a set of bits, so the enabled bit is masked out and not compared with the whole
    // value.
    if ((actions->GetActionState(action) & IActionStateList::kEnabledAction) == 0) return refuse("is disabled");
    actions->PerformAction(GetActiveContext(), action);
    return UIResult::Done();
}

UIResult ShowPanel(const WidgetID& panel) {
    InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
    // Having no panel manager gives the same answer as an unknown panel, so callers have one
    // failure to handle.
    if (!mgr || mgr->ShowPanelByWidgetID(panel) != kSuccess)
        return UIResult{UIResult::kNotFound, "no panel " + FormatID(panel.Get())};
    return UIResult::Done();
}

UIResult HidePanel(const WidgetID& panel) {
    InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
    if (!mgr || mgr->HidePanelByWidgetID(panel) != kSuccess)
        return UIResult{UIResult::kNotFound, "no panel " + FormatID(panel.Get())};
    return UIResult::Done();
}

// Takes the first match, breadth first within a panel and panel by panel. The search does not look
// at the state of widgets inside a shown panel, so a hidden or disabled match is found and then
// refused by ReachView with its reason, not skipped for a later match.
UIResult ClickWidgetWithData(MouseAct act, const PMString& data) {
    const char* name = act == MouseAct::kClick ? "click" : act == MouseAct::kDoubleClick ? "doubleclick" : "rightclick";
    IControlView* found = nil;
    for (const InterfacePtr<IControlView>& p : GetUIState().panels) {
        if (!p->IsVisible()) continue;
        for (IControlView* w : WidgetsBelow(p)) {
            InterfacePtr<IStringData> text(w, UseDefaultIID());
            // A widget with the right data but no event handler could not take the click, so the
            // search goes on past it.
            if (text && text->GetString() == data && HasEventHandler(w)) {
                found = w;
                break;
            }
        }
        if (found) break;
    }
    if (!found) return UIResult{UIResult::kNotFound, "no widget holds " + std::string(data.GetUTF8String())};
    UIResult r = ReachView(name, found->GetWidgetID(), found);
    if (!r.IsDone()) return r;
    std::vector<IEvent::EventType> events;
    if (act == MouseAct::kClick) events = {IEvent::kLButtonDn, IEvent::kLButtonUp};
    // The second press of a double click is sent as kDoubleClick and not as another kLButtonDn, so
    // a handler sees one plain click first and then the double click with its own release.
    if (act == MouseAct::kDoubleClick)
        events = {IEvent::kLButtonDn, IEvent::kLButtonUp, IEvent::kDoubleClick, IEvent::kLButtonUp};
    if (act == MouseAct::kRightClick) events = {IEvent::kRButtonDn, IEvent::kRButtonUp};
    InterfacePtr<IControlView> keep(found, IID_ICONTROLVIEW);  // the handler may remove the widget
    // Read once before sending, since a handler may move or resize the widget between events. The
    // centre is relative to the widget's own corner: a frame from (10, 10) to (390, 40) gives
    // (190, 15).
    const PMRect frame = found->GetFrame();
    const PMPoint centre(frame.Width() / 2, frame.Height() / 2);
    for (IEvent::EventType type : events) {
        IEvent e(type, centre);
        HostMouse::SendEvent(found, e);
    }
    // What the handlers answered is not looked at, so Done means that the events were sent, not
    // that one was acted on.
    return UIResult::Done();
}

namespace {
// The wheel turned over the widget: true when its handler takes the turn.
bool SendWheel(IControlView* w, PMReal steps, bool16 largerStep) {
    // A widget without a handler counts as not having taken the turn, so the caller moves on to
    // its next candidate.
    if (!HasEventHandler(w)) return false;
    IEvent e = IEvent::MakeWheel(PMPoint(0, 0), 0, steps, largerStep);
    return HostMouse::SendEvent(w, e) != kFalse;
}

// Nothing moved, as over a real widget with nothing to scroll that way.
UIResult NothingToScroll(const WidgetID& id) { return Refuse("wheel", id, "has nothing to scroll that way"); }

// The wheel over a widget of a shown panel: the widget takes the turn,
// else the widgets it stands in, up to its panel (not the panel itself,
// as the turn over a panel goes to the widgets in it).
UIResult TurnWheelOverWidget(const WidgetID& id, PMReal steps, bool16 largerStep) {
    IControlView* w = nil;
    // The nil root limits the search to shown panels, so a widget in a dialog is not found from
    // here.
    const UIResult r = Reach("wheel", id, nil, &w);
    if (!r.IsDone()) return r;
    for (InterfacePtr<IControlView> at(w, IID_ICONTROLVIEW); at;) {
        InterfacePtr<IWidgetParent> parent(at, IID_IWIDGETPARENT);
        IPMUnknown* up = parent ? parent->GetParent() : nil;
        // A view with no parent is the panel itself. This test must stay ahead of SendWheel, or
        // the panel would be sent the turn as well.
        if (!up) break;
        if (SendWheel(at, steps, largerStep)) return UIResult::Done();
        at = InterfacePtr<IControlView>(up, IID_ICONTROLVIEW);
    }
    return NothingToScroll(id);
}
}  // namespace

UIResult TurnWheel(const WidgetID& id, PMReal steps, bool16 largerStep) {
    // An ID that names a panel makes the turn travel down from it. Another ID is taken as a
    // widget, from which the turn travels up.
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(id));
    if (!panel) return TurnWheelOverWidget(id, steps, largerStep);
    if (!panel->IsVisible()) return Refuse("wheel", id, "is hidden");
    // Level by level, stopping at the handler that takes it: a turn costs
    // the widgets above that handler, not the whole panel. A hidden or
    // disabled widget takes nothing, nor does anything inside it.
    std::vector<IControlView*> level{panel.get()};
    while (!level.empty()) {
        std::vector<IControlView*> next;
        for (IControlView* w : level) {
            // Skipping here, before the children are gathered, is what rules out the whole branch.
            // The panel is exempt, as it was checked above for being hidden and is in the first
            // level just to supply its children.
            if (w != panel.get() && (!w->IsVisible() || !w->IsEnabled())) continue;
            if (w != panel.get() && SendWheel(w, steps, largerStep)) return UIResult::Done();
            InterfacePtr<IPanelControlData> data(w, IID_IPANELCONTROLDATA);
            for (int32 i = 0; data && i < data->Length(); ++i) next.push_back(data->GetWidget(i));
        }
        level.swap(next);
    }
    return NothingToScroll(id);
}

UIResult ResizePanel(const WidgetID& panel, const PMPoint& size) {
    InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
    // Asks for a visible panel, so a hidden one is answered with "no panel" just like an unknown
    // one.
    if (!mgr || !mgr->GetVisiblePanel(panel)) return UIResult{UIResult::kNotFound, "no panel " + FormatID(panel.Get())};
    if (mgr->ResizePanel(panel, size) != kSuccess)
        return UIResult{UIResult::kRefused, "panel " + FormatID(panel.Get()) + " cannot take that size"};
    return UIResult::Done();
}

// Builds the record for one widget and calls itself for the children, so the result nests as the
// widgets do. Several fields are written only when they hold something, so a missing field means
// empty, false, zero or not applicable to that widget.
UIEvent DumpWidget(IControlView* w) {
    UIEvent e;
    e.AddID("id", w->GetWidgetID().Get()).AddText("kind", GetWidgetKindName(w->GetWidgetKind()));
    if (InterfacePtr<ITextControlData> text(w, IID_ITEXTCONTROLDATA); text && !text->GetString().IsEmpty()) {
        e.AddText("text", text->GetString()).AddFlag("translatable", text->GetString().IsTranslatable());
        // A translatable text is given twice: as the stored string in "text" and as the user sees
        // it here. For other texts the second would add nothing.
        if (text->GetString().IsTranslatable()) e.AddText("shown-text", text->GetDisplayString());
    }
    e.AddFlag("enabled", w->IsEnabled()).AddFlag("shown", w->IsVisible());
    const PMRect f = w->GetFrame();
    // Gives left, top, width and height, not the right and bottom edges: a frame from (10, 10) to
    // (390, 40) becomes 10, 10, 380, 30.
    e.AddReals("frame", {f.Left(), f.Top(), f.Width(), f.Height()});
    // Limited by kind because buttons have tri-state data as well and would otherwise show a state
    // too.
    if (w->GetWidgetKind() == WidgetKind::kCheckBox)
        if (InterfacePtr<ITriStateControlData> box(w, IID_ITRISTATECONTROLDATA); box)
            e.AddNumber("state", box->GetState());
    if (InterfacePtr<IStringListControlData> list(w, IID_ISTRINGLISTCONTROLDATA); list) {
        e.AddTexts("entries", Entries(w));
        InterfacePtr<IDropDownListController> selection(w, IID_IDROPDOWNLISTCONTROLLER);
        if (selection) e.AddNumber("selected", selection->GetSelected());
    }
    // The data slots, where they hold something.
    if (InterfacePtr<IBoolData> b(w, IID_IBOOLDATA); b && b->GetBool()) e.AddFlag("bool-data", true);
    if (InterfacePtr<IStringData> s(w, IID_ISTRINGDATA); s && !s->GetString().IsEmpty())
        e.AddText("string-data", s->GetString());
    // Zero counts as empty, so a slot set to 0 on purpose cannot be told from one that was not
    // set.
    if (InterfacePtr<IIntData> i(w, IID_IINTDATA); i && i->GetInt() != 0) e.AddNumber("int-data", i->GetInt());
    if (InterfacePtr<ISysFileData> file(w, IID_ISYSFILEDATA); file && !file->GetSysFile().IsEmpty())
        e.AddText("file-data", file->GetSysFile().GetPath());
    if (InterfacePtr<IRsrcIDData> r(w, IID_IRSRCIDDATA); r && r->GetRsrcID() != 0)
        e.AddNumber("rsrc-id", r->GetRsrcID());
    if (InterfacePtr<IPanelControlData> data(w, IID_IPANELCONTROLDATA); data && data->Length() > 0) {
        std::vector<UIEvent> children;
        for (int32 i = 0; i < data->Length(); ++i) children.push_back(DumpWidget(data->GetWidget(i)));
        e.AddRecords("children", std::move(children));
    }
    return e;
}

UIEvent DumpPanel(IControlView* panel) {
    UIEvent e("panel");
    if (!panel) return e;
    // Layout still pending below the panel is done first, because the frames and children are then
    // read as they stand.
    HostPendingTrees::LayOutBelow(panel);
    const PMRect f = panel->GetFrame();
    // The "widgets" list holds a single record, the panel itself, with its contents nested below
    // it. DumpDialog differs: it lists the widgets in the dialog's panel directly.
    e.AddID("panel", panel->GetWidgetID().Get())
        .AddFlag("shown", panel->IsVisible())
        .AddReals("size", {f.Width(), f.Height()})
        .AddRecords("widgets", {DumpWidget(panel)});
    return e;
}

UIEvent DumpDialog(IDialog* dialog) {
    UIEvent e("dialog-opened");
    if (!dialog) return e;
    PMString title = dialog->GetTitle();
    e.AddNumber("view", dialog->GetViewNumber()).AddText("title", title);
    if (title.IsTranslatable()) e.AddText("shown-title", StringTables::Translate(title));
    std::vector<UIEvent> widgets;
    // The dialog's panel gets no record of its own. Without panel data the "widgets" list is still
    // added, but empty.
    InterfacePtr<IPanelControlData> data(dialog->GetDialogPanel(), IID_IPANELCONTROLDATA);
    if (data)
        for (int32 i = 0; i < data->Length(); ++i) widgets.push_back(DumpWidget(data->GetWidget(i)));
    e.AddRecords("widgets", std::move(widgets));
    return e;
}

// Gives two lists: "entries" for the menu items with their path and position, and "actions" for
// the registered actions whether or not they stand in the menu. If either manager is missing, the
// event comes back without both.
UIEvent DumpMenu() {
    UIEvent e("menu");
    InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    if (!actions || !menu) return e;
    std::vector<UIEvent> entries;
    for (const MenuItemInfo& m : menu->GetMenuItems()) {
        UIEvent entry;
        const PMString name = actions->GetActionName(m.action);
        entry.AddText("path", m.menuPath)
            .AddReal("position", m.position)
            .AddID("action", m.action.Get())
            .AddText("name", name.IsTranslatable() ? StringTables::Translate(name) : name)
            .AddFlag("enabled", (actions->GetActionState(m.action) & IActionStateList::kEnabledAction) != 0);
        entries.push_back(std::move(entry));
    }
    std::vector<UIEvent> all;
    for (const ActionInfo& a : actions->GetActions()) {
        UIEvent entry;
        entry.AddID("action", a.id.Get())
            .AddText("name", a.name.IsTranslatable() ? StringTables::Translate(a.name) : a.name)
            .AddFlag("enabled", (actions->GetActionState(a.id) & IActionStateList::kEnabledAction) != 0);
        all.push_back(std::move(entry));
    }
    e.AddRecords("entries", std::move(entries)).AddRecords("actions", std::move(all));
    return e;
}

}  // namespace HostUI
