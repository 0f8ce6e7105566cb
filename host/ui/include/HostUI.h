// The user-interface host: its start and end with the application, the
// idle call, and what a user does (press, type, choose, tick, choose a menu
// entry, show, hide and resize panels). A press on a widget that is
// disabled or hidden (or inside a disabled or hidden one) is refused, as a
// real user interface refuses it: the result says so and a "refusal" event
// is reported.
#pragma once
#include <string>
#include "IControlView.h"
#include "UIEvents.h"

class IActiveContext;
class IDialog;

struct UIResult {
    enum Status { kDone, kRefused, kNotFound };
    Status status = kDone;
    std::string reason;  // why it was refused or not found
    bool IsDone() const { return status == kDone; }
    static UIResult Done() { return UIResult{}; }
};

namespace HostUI {
// Called by the application once the session exists (before the start-up
// services): makes the application boss and the declared panels (each gets
// DoPostCreate; those declared shown are shown). Quit closes the dialogs
// and drops the panels (after the shut-down services).
void Start();
void Quit();
bool16 IsRunning();

// What a host does when its event loop idles: delivers the lazy
// notifications.
void Idle();

// The active context the actions and dialog controllers get; the layout
// side sets its source. nil until then.
typedef IActiveContext* (*ActiveContextSource)();
ActiveContextSource SetActiveContextSource(ActiveContextSource source);
IActiveContext* GetActiveContext();

// The user's acts on the widgets of the shown panels (root nil) or of a
// root view (an open dialog's panel). kNotFound when no such widget is
// there, kRefused when it cannot take the act (disabled, hidden, of a kind
// that does not take it, an index outside its list).
UIResult Press(const WidgetID& widget, IControlView* root = nil);
UIResult TypeText(const WidgetID& widget, const PMString& text, IControlView* root = nil);
// Choose: the entry of a drop-down or list; of a tree, the node of the
// laid-out row (from 0), selected with its observers told.
UIResult Choose(const WidgetID& widget, int32 index, IControlView* root = nil);
UIResult Tick(const WidgetID& widget, bool16 on, IControlView* root = nil);
// Chooses the menu entry of the action: refused when no entry of the menu
// runs it or the action is disabled.
UIResult ChooseMenu(ActionID action);
UIResult ShowPanel(const WidgetID& panel);
UIResult HidePanel(const WidgetID& panel);
UIResult ResizePanel(const WidgetID& panel, const PMPoint& size);
// The mouse on a widget named by its string data (IStringData): the first
// widget of the shown panels, breadth first, whose string data is the text
// and whose boss has an event handler (a grid's items carry their item's
// ID so). A click sends the left button down and up, a double click down,
// up, double click, up, a right click the right button down and up.
// kNotFound when no widget holds the text, kRefused when it is hidden or
// disabled or inside such a widget.
enum class MouseAct { kClick, kDoubleClick, kRightClick };
UIResult ClickWidgetWithData(MouseAct act, const PMString& data);
// The wheel turned by `steps` (positive: up, away from the user; the
// larger step when asked) over the panel or widget. Over a panel the event
// goes to the panel's shown and enabled widgets that have an event handler,
// breadth first (none inside a hidden or disabled one), until one handles
// it; over a widget of a shown panel it goes to the widget, then to the
// widgets it stands in, up to its panel. A tree handles it by scrolling its
// rows (docs/host.md, "Tree views"). Refused when the panel or widget is
// hidden (or disabled, or inside such a widget), and when nothing handles
// it: nothing there scrolls that way; kNotFound for a widget in no shown
// panel.
UIResult TurnWheel(const WidgetID& panelOrWidget, PMReal steps, bool16 largerStep);
// The user on a scroll bar (ScrollBars.h): to a value, to the start or
// the end of its range, an arrow step or a page up or down. The value is
// held inside the bar's range and the bar's observers are told when it
// changed. Refused like a press, or for a widget that is no scroll bar.
enum class ScrollAct { kToValue, kToStart, kToEnd, kStepUp, kStepDown, kPageUp, kPageDown };
UIResult Scroll(const WidgetID& bar, ScrollAct act, int32 value = 0, IControlView* root = nil);

// Dumps as events: "panel" (every widget with ID, kind, text, translatable,
// enabled, shown, data slots, entries, selection and children; the size),
// "dialog-opened" for a dialog, "menu" (entries with positions, names and
// states, and every declared action's state).
UIEvent DumpPanel(IControlView* panel);
UIEvent DumpDialog(IDialog* dialog);
UIEvent DumpMenu();
// A widget's line of a dump.
UIEvent DumpWidget(IControlView* widget);
}  // namespace HostUI
