// What the plug-ins' resource files declare for the user interface: panels
// and dialog layouts (widgets as data), actions and menu entries. The
// application reads them (docs/host.md, "Resource file") and declares them
// here before the host starts; the panels are made at the start, the
// dialogs each time one is created.
#pragma once
#include <string>
#include <vector>
#include "IControlView.h"
#include "PMString.h"

struct WidgetDecl {
    WidgetID id;
    std::string name;  // the ID's name in the file, for messages
    WidgetKind kind = WidgetKind::kPanel;
    WidgetID parent;              // kInvalidWidgetID: the panel or dialog itself
    ClassID cls;                  // kInvalidClass: the kind's host class
    PMRect frame;                 // in the parent's coordinates
    PMString text;                // caption, label or initial text
    bool16 translatable = kTrue;  // the text is a string key
    bool16 enabled = kTrue;
    bool16 shown = kTrue;
    std::vector<PMString> entries;  // initial entries of a drop-down or list
    int32 selected = -1;            // initial selection of a drop-down or list
    int32 state = 0;                // initial state of a check box (ITriStateControlData::TriState)
    RsrcID rsrcID = 0;              // icon or picture resource
    uint32 binding = 0;             // IControlView::FrameBinding bits
    bool16 rootShown = kTrue;       // a tree: whether its root has a row
};

struct PanelDecl {
    WidgetID id;  // the panel's own WidgetID
    std::string name;
    PluginID plugin;
    ClassID cls;  // kInvalidClass: kPanelWidgetBoss
    PMString title;
    PMPoint size;
    bool16 shown = kFalse;            // shown at start
    std::vector<WidgetDecl> widgets;  // parents before children
};

struct DialogDecl {
    PluginID plugin;
    RsrcID view = 0;  // the 'VIEW' number
    ClassID cls;      // kInvalidClass: kDialogBoss
    PMString title;
    PMPoint size;
    WidgetID defaultWidget;  // selected when the dialog opens
    std::vector<WidgetDecl> widgets;
};

// The layout of a tree's node widget (a row), made for every node a tree
// view lays out; a tree's widget manager names it by plug-in and number.
struct NodeWidgetDecl {
    PluginID plugin;
    RsrcID view = 0;  // the layout's number
    WidgetID id;      // the node widget's own WidgetID
    std::string name;
    ClassID cls;   // kInvalidClass: kTreeNodeWidgetBoss
    PMPoint size;  // the height is the row's
    std::vector<WidgetDecl> widgets;
};

// A widget layout that a plug-in makes any number of times (a 'VIEW'
// resource other than a dialog's): the same shape as a node widget layout,
// its class derived from kPanelWidgetBoss (the default).
typedef NodeWidgetDecl WidgetLayoutDecl;
// The class of the node widgets that one tree makes from a layout (in
// place of the layout's class), so that each tree's rows carry what that
// tree needs (its drag source, its drop target).
struct NodeWidgetClassDecl {
    PluginID plugin;
    RsrcID view = 0;  // the layout's number; 0: every layout of the plug-in
    WidgetID tree;    // the tree widget's ID
    ClassID cls;      // a class derived from kTreeNodeWidgetBoss
};

struct ActionDecl {
    ActionID id;
    std::string name;  // the ID's name in the file
    PluginID plugin;
    ClassID component;  // the boss class serving IActionComponent
    PMString title;     // the display name (a string key)
    PMString area;
    int32 actionType = 0;
    uint32 enablingType = 0;
    bool16 enabled = kTrue;  // the declared state
};

struct MenuItemDecl {
    ActionID action;
    PMString path;  // the popup path (a string key)
    PMReal position = 0;
};

namespace HostUIResources {
// Each returns false with a message for a declaration that cannot be used
// (an ID declared twice, a parent not declared before its child, a kind's
// class that does not derive from the kind's host class); nothing is
// declared then.
bool DeclarePanel(const PanelDecl& panel, std::string* error);
bool DeclareDialog(const DialogDecl& dialog, std::string* error);
bool DeclareNodeWidget(const NodeWidgetDecl& layout, std::string* error);
bool DeclareWidgetLayout(const WidgetLayoutDecl& layout, std::string* error);
bool DeclareNodeWidgetClass(const NodeWidgetClassDecl& decl, std::string* error);
bool DeclareAction(const ActionDecl& action, std::string* error);
bool DeclareMenuItem(const MenuItemDecl& item, std::string* error);
// Forgets every declaration (when the host quits).
void Clear();

const std::vector<PanelDecl>& GetPanels();
const std::vector<ActionDecl>& GetActions();
const std::vector<MenuItemDecl>& GetMenuItems();
// The layout of a dialog: by plug-in and number, or by number in any
// plug-in; nil when none is declared.
const DialogDecl* FindDialog(PluginID plugin, RsrcID view);
const DialogDecl* FindDialog(RsrcID view);
// The node widget layout of a plug-in; nil when none is declared.
const NodeWidgetDecl* FindNodeWidget(PluginID plugin, RsrcID view);
// A widget layout of a plug-in; nil when none is declared.
const WidgetLayoutDecl* FindWidgetLayout(PluginID plugin, RsrcID view);
// A new widget made from the plug-in's widget layout (its widgets made,
// DoPostCreate called, observers attached), AddRef'd and without a parent;
// nil when no such layout is declared.
IControlView* CreateWidgetFromLayout(PluginID plugin, RsrcID view);
// The class a tree's node widgets of the layout take; kInvalidClass for the
// layout's own.
ClassID FindNodeWidgetClass(PluginID plugin, RsrcID view, const WidgetID& tree);
}  // namespace HostUIResources
