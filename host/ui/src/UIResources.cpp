/*
 * Keeps the declared panels, dialogs, layouts, actions and menu entries in one shared store and
 * answers lookups from it. Each Declare function runs its checks first and appends last, so a
 * false return leaves the store as it was. Checks on classes ask the object model, so their answer
 * depends on what it holds at that moment. The Find functions search in declaration order and
 * return the first match. CreateWidgetFromLayout hands a stored layout to WidgetBuilder, which
 * relies on the parent order checked here.
 */
#include "UIResources.h"

#include <set>

#include "ObjectModel.h"
#include "TreeViewIDs.h"
#include "UIEvents.h"
#include "WidgetBuilder.h"

namespace {

struct Declared {
    std::vector<PanelDecl> panels;
    std::vector<DialogDecl> dialogs;
    std::vector<NodeWidgetDecl> nodeWidgets;
    std::vector<WidgetLayoutDecl> widgetLayouts;
    std::vector<NodeWidgetClassDecl> nodeWidgetClasses;
    std::vector<ActionDecl> actions;
    std::vector<MenuItemDecl> menuItems;
};

// Made on the first call, so a declaration may come at any time without depending on the order in
// which static objects are set up.
Declared& Get() {
    static Declared declared;
    return declared;
}

// Returning false lets a check report and leave in one statement; a caller that wants no message
// passes a null error.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The class serves every interface of the base class.
bool ClassServesClass(ClassID cls, ClassID base) {
    const ObjectModel& om = ObjectModel::Get();
    // Only interface IDs are compared and the implementations are ignored: a class with its own
    // implementations passes, while one that lacks a single interface of the base fails.
    for (const auto& [iid, impl] : om.GetInterfaces(base))
        if (!om.ClassHasInterface(cls, iid)) return false;
    return true;
}

// The class derives from the kind's host class (or is it).
bool ClassServesKind(ClassID cls, WidgetKind kind) { return ClassServesClass(cls, GetWidgetKindClass(kind)); }

// The widgets of one layout: IDs distinct (and not the layout's own),
// parents declared before their children and able to hold them, classes
// that serve the kind.
bool CheckWidgets(const std::vector<WidgetDecl>& widgets, WidgetID root, const std::string& layout,
                  std::string* error) {
    // Seeded with the root's ID, so a widget that reuses it fails the insert below just as a
    // repeated widget does.
    std::set<uint32> ids{root.Get()};
    // Holds what may be a parent so far. With root 10, panel 11 under it and button 12 under 11, a
    // widget naming 12 as its parent is refused, and so is one naming a panel that comes later in
    // the list.
    std::set<uint32> containers{root.Get()};
    for (const WidgetDecl& w : widgets) {
        const std::string name = w.name.empty() ? FormatID(w.id.Get()) : w.name;
        if (!w.id.IsValid()) return Fail(error, layout + ": a widget needs an ID");
        if (!ids.insert(w.id.Get()).second) return Fail(error, layout + ": widget " + name + " is declared twice");
        // A widget that names no parent belongs right under the root.
        const WidgetID parent = w.parent.IsValid() ? w.parent : root;
        if (!containers.count(parent.Get()))
            return Fail(error, layout + ": the parent of widget " + name + " is no panel declared before it");
        if (w.kind == WidgetKind::kPanel || w.kind == WidgetKind::kTree) containers.insert(w.id.Get());
        // An invalid class is allowed: the builder then takes the class of the widget's kind.
        if (w.cls.IsValid() && !ClassServesKind(w.cls, w.kind))
            return Fail(error, layout + ": the class of widget " + name + " is not a " + GetWidgetKindName(w.kind));
    }
    return true;
}

}  // namespace

namespace HostUIResources {

bool DeclarePanel(const PanelDecl& panel, std::string* error) {
    const std::string layout = "panel " + (panel.name.empty() ? FormatID(panel.id.Get()) : panel.name);
    if (!panel.id.IsValid()) return Fail(error, layout + ": a panel needs an ID");
    // Panel IDs are unique over all plug-ins, unlike dialogs and layouts, which are told apart by
    // view and plug-in together.
    for (const PanelDecl& p : Get().panels)
        if (p.id == panel.id) return Fail(error, layout + " is declared twice");
    if (panel.cls.IsValid() && !ClassServesKind(panel.cls, WidgetKind::kPanel))
        return Fail(error, layout + ": its class is not a panel");
    if (!CheckWidgets(panel.widgets, panel.id, layout, error)) return false;
    Get().panels.push_back(panel);
    return true;
}

bool DeclareDialog(const DialogDecl& dialog, std::string* error) {
    const std::string layout = "dialog " + std::to_string(dialog.view);
    for (const DialogDecl& d : Get().dialogs)
        if (d.view == dialog.view && d.plugin == dialog.plugin) return Fail(error, layout + " is declared twice");
    if (dialog.cls.IsValid() && !ClassServesKind(dialog.cls, WidgetKind::kPanel))
        return Fail(error, layout + ": its class is not a panel");
    // A dialog declaration gives its root no ID, so 0 stands for it, and widgets without a parent
    // are checked against that.
    if (!CheckWidgets(dialog.widgets, WidgetID(0), layout, error)) return false;
    Get().dialogs.push_back(dialog);
    return true;
}

namespace {
// Declares a layout into the list: its number once per plug-in, an ID, a
// class of the base.
bool DeclareLayout(const NodeWidgetDecl& layout, const std::string& noun, ClassID base, const char* baseNoun,
                   std::vector<NodeWidgetDecl>* list, std::string* error) {
    // Serves both kinds of layout; the noun and base class only change the messages and the class
    // check.
    const std::string where = noun + " " + std::to_string(layout.view);
    for (const NodeWidgetDecl& d : *list)
        if (d.view == layout.view && d.plugin == layout.plugin) return Fail(error, where + " is declared twice");
    if (!layout.id.IsValid()) return Fail(error, where + ": a " + noun + " needs an ID");
    if (layout.cls.IsValid() && !ClassServesClass(layout.cls, base))
        return Fail(error, where + ": its class is not " + baseNoun);
    if (!CheckWidgets(layout.widgets, layout.id, where, error)) return false;
    list->push_back(layout);
    return true;
}
}  // namespace

bool DeclareNodeWidget(const NodeWidgetDecl& layout, std::string* error) {
    return DeclareLayout(layout, "node widget", kTreeNodeWidgetBoss, "a tree node widget", &Get().nodeWidgets, error);
}

// Compiles only while WidgetLayoutDecl and NodeWidgetDecl are the same type. The lists are
// separate, so a node widget and a widget layout may share a view number and plug-in.
bool DeclareWidgetLayout(const WidgetLayoutDecl& layout, std::string* error) {
    return DeclareLayout(layout, "widget layout", kPanelWidgetBoss, "a panel", &Get().widgetLayouts, error);
}

bool DeclareNodeWidgetClass(const NodeWidgetClassDecl& decl, std::string* error) {
    const std::string where = "node widget class of tree " + FormatID(decl.tree.Get());
    if (!decl.tree.IsValid()) return Fail(error, where + ": it needs a tree");
    for (const NodeWidgetClassDecl& d : Get().nodeWidgetClasses)
        if (d.view == decl.view && d.plugin == decl.plugin && d.tree == decl.tree)
            return Fail(error, where + " is declared twice");
    // There is no default class to fall back on, so the class is checked even when it is invalid.
    if (!ClassServesClass(decl.cls, kTreeNodeWidgetBoss))
        return Fail(error, where + ": its class is not a tree node widget");
    Get().nodeWidgetClasses.push_back(decl);
    return true;
}

ClassID FindNodeWidgetClass(PluginID plugin, RsrcID view, const WidgetID& tree) {
    // A declaration with view 0 matches every view of its plug-in. The first match wins: with view
    // 0 declared before view 5 for the same tree, a lookup for 5 returns the class declared for 0.
    for (const NodeWidgetClassDecl& d : Get().nodeWidgetClasses)
        if (d.plugin == plugin && (d.view == view || d.view == 0) && d.tree == tree) return d.cls;
    return kInvalidClass;
}

bool DeclareAction(const ActionDecl& action, std::string* error) {
    const std::string name = action.name.empty() ? FormatID(action.id.Get()) : action.name;
    if (!action.id.IsValid()) return Fail(error, "an action needs an ID");
    for (const ActionDecl& a : Get().actions)
        if (a.id == action.id) return Fail(error, "action " + name + " is declared twice");
    Get().actions.push_back(action);
    return true;
}

bool DeclareMenuItem(const MenuItemDecl& item, std::string* error) {
    // Neither a repeated entry nor an undeclared action is refused, so entries may be declared
    // before their actions.
    if (!item.action.IsValid()) return Fail(error, "a menu entry needs an action");
    if (item.path.IsEmpty()) return Fail(error, "menu entry " + FormatID(item.action.Get()) + " needs a path");
    Get().menuItems.push_back(item);
    return true;
}

// Empties every list at once; pointers got earlier from the Find functions are no longer valid.
void Clear() { Get() = Declared(); }

const std::vector<PanelDecl>& GetPanels() { return Get().panels; }
const std::vector<ActionDecl>& GetActions() { return Get().actions; }
const std::vector<MenuItemDecl>& GetMenuItems() { return Get().menuItems; }

// The pointer leads into the vector: use it before the next DeclareDialog, which may move the
// elements, or copy the declaration.
const DialogDecl* FindDialog(PluginID plugin, RsrcID view) {
    for (const DialogDecl& d : Get().dialogs)
        if (d.view == view && d.plugin == plugin) return &d;
    return nil;
}

// Without a plug-in, the dialog declared first with this number is taken, whichever plug-in it
// belongs to.
const DialogDecl* FindDialog(RsrcID view) {
    for (const DialogDecl& d : Get().dialogs)
        if (d.view == view) return &d;
    return nil;
}

const NodeWidgetDecl* FindNodeWidget(PluginID plugin, RsrcID view) {
    for (const NodeWidgetDecl& d : Get().nodeWidgets)
        if (d.view == view && d.plugin == plugin) return &d;
    return nil;
}

const WidgetLayoutDecl* FindWidgetLayout(PluginID plugin, RsrcID view) {
    for (const WidgetLayoutDecl& d : Get().widgetLayouts)
        if (d.view == view && d.plugin == plugin) return &d;
    return nil;
}

// Nil means either that no such layout is declared or that its root could not be built. The caller
// owns the reference that BuildTree returns.
IControlView* CreateWidgetFromLayout(PluginID plugin, RsrcID view) {
    const WidgetLayoutDecl* layout = FindWidgetLayout(plugin, view);
    if (!layout) return nil;
    return WidgetBuilder::BuildTree(layout->cls, kPanelWidgetBoss, layout->id, layout->size, layout->widgets,
                                    layout->plugin);
}

}  // namespace HostUIResources
