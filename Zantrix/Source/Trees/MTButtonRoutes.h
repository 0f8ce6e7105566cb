// MTButtonRoutes: the one table of the panels' push buttons and what a
// press of each runs. A row names the button, the session flags it writes
// (fromLibraryBrowser, then fromWorkBox), the panel and tree whose first
// selected node it copies into SelectedMaster and SelectedItemID, whether
// its command needs that selection, and its command. A command that is not
// built yet is nil: its button routes to nothing and is never enabled.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

struct MTButtonRoute;
typedef void (*MTButtonCommand)(const MTButtonRoute& route);

enum class MTSourceFlags { kReset, kFalseFalse, kTrueFalse, kFalseTrue };

struct MTButtonRoute {
    WidgetID button;
    const char* name;
    MTSourceFlags flags;
    WidgetID panel;  // the selection's panel and tree; invalid: none read
    WidgetID tree;
    bool needsSelection;      // nothing runs when the tree has no selection
    MTButtonCommand command;  // nil: not built
};

namespace MTButtonRoutes {
// The 56 buttons the dispatcher serves (with or without a row).
bool IsServed(WidgetID button);
// The row of a button; nil when it has none.
const MTButtonRoute* Find(WidgetID button);
// True when the button's press runs a command that exists.
bool HasCommand(WidgetID button);
// Every row, in table order, and their number.
const MTButtonRoute* GetRoutes(int32* count);
// Disables the panel's buttons whose command is not built.
void DisableButtonsWithoutCommand(WidgetID panel);
}  // namespace MTButtonRoutes

// The document-links panel's tasks, which its own part installs when it is
// loaded; without them its two buttons and a double click on its tree's
// nodes do nothing.
struct MTDocumentLinksCommands {
    void (*selectFrameInTree)();
    void (*loadItem)(const PMString& nodeID);
    void (*selectNodeFrames)(const PMString& nodeID);
};
void SetDocumentLinksCommands(const MTDocumentLinksCommands* commands);
// A double click on a node of the document-links tree: the node's frames
// selected in the layout.
void SelectDocumentLinksNodeFrames(const PMString& nodeID);
