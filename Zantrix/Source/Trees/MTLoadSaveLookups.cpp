/*
 * Fills the empty slots of two shared look-up tables with functions that forward to the project
 * tree's helper and to the button events. A static object runs the installation while the
 * plug-in's objects are built, and later calls repeat it without harm, because a slot that is set
 * is left alone. Each table is fetched, completed and stored back as a whole.
 */
#include "MTLoadSaveLookups.h"

#include "MTButtonEvents.h"
#include "MTGeneralFunctions.h"
#include "MTServerTree.h"
#include "ProjectTVHelper.h"

namespace {

int32 ChildCount(const PMString& id, WidgetID panel, WidgetID tree) {
    return ProjectTVHelper::GetChildCount(id, panel, tree);
}
PMString NthChild(const PMString& id, int32 n, WidgetID panel, WidgetID tree) {
    return ProjectTVHelper::GetNthChildID(id, n, panel, tree);
}
PMString Parent(const PMString& id, WidgetID panel, WidgetID tree) {
    return ProjectTVHelper::GetParentID(id, panel, tree);
}
PMString Master(const PMString& id, WidgetID panel, WidgetID tree) {
    return ProjectTVHelper::GetItemsMasterName(id, panel, tree);
}
PMString RootID() { return ProjectTVHelper::GetRootID(); }
PMString Selected(WidgetID panel, WidgetID tree) { return ProjectTVHelper::GetSelectedTreeItemId(panel, tree); }
void Remove(const PMString& id, WidgetID panel, WidgetID tree) { ProjectTVHelper::RemoveNode(id, panel, tree); }
void Refresh(const PMString& id) { MTButtonEvents::RefreshProjectContext(id); }

// F is deduced from both arguments, so a forwarder has to match its slot's function type exactly
// or the call does not compile.
template <typename F>
void Keep(F*& member, F* mine) {
    if (!member) member = mine;
}

// Installed with the plug-in's objects.
struct Installer {
    Installer() { MTLoadSaveLookups::Install(); }
} gInstaller;

}  // namespace

void MTLoadSaveLookups::Install() {
    MTServerTreeLookup server = GetServerTreeLookup();
    // The pages read the server's own tree, which holds what the panel has
    // not loaded; the panel's tree follows their changes.
    Keep(server.getRootID, &RootID);
    Keep(server.getSelectedTreeItemId, &Selected);
    Keep(server.removeNode, &Remove);
    Keep(server.refreshProjectContext, &Refresh);
    // The slots above were filled in a local copy, so they take effect only through this call.
    SetServerTreeLookup(server);
    MTTreeLookup document = GetTreeLookup();
    Keep(document.getItemsMasterName, &Master);
    Keep(document.getParentID, &Parent);
    Keep(document.getChildCount, &ChildCount);
    Keep(document.getNthChildID, &NthChild);
    SetTreeLookup(document);
}

void MTLoadSaveLookups::RefreshDocumentLinks() { MTServerTree().RefreshDocumentLinks(); }
