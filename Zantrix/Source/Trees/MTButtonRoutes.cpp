/*
 * Holds the static table that ties each button to its session flags, its panel and tree, and the
 * function it runs. The observer finds a row here, prepares the session keys from it and calls the
 * row's command with the row itself. Most of the small functions in the unnamed namespace are
 * adapters that give the real handlers one common signature. The document links' handlers are the
 * exception: they arrive at run time through a pointer that stays null until it is set.
 */
#include "MTButtonRoutes.h"

#include "CBButtonEvents.h"
#include "MTBrowserRoutes.h"
#include "MTButtonEvents.h"
#include "MTPage.h"
#include "MTImageViewerLink.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "ProjectTVHelper.h"
#include "TGeneric.h"
#include "UIIDs.h"
#include "WBButtonEvents.h"
#include "WBMenuEvents.h"

namespace {

// The buttons the dispatcher serves, as offsets from the plug-in prefix.
const uint32 kServedOffsets[] = {
    0x01,  0x02,  0x03,  0x04,  0x05,  0x06,  0x07,  0x08,  0x29,  0x2A,  0x2F,  0x3A,  0x3B,  0x4D,
    0x50,  0x51,  0x54,  0x60,  0x61,  0x72,  0x7D,  0x7F,  0x84,  0x85,  0x86,  0x93,  0x96,  0x97,
    0x98,  0x9A,  0x9B,  0x9E,  0x9F,  0xA0,  0xBE,  0xC0,  0xC1,  0xFB,  0x110, 0x118, 0x119, 0x11A,
    0x11B, 0x11C, 0x11D, 0x11E, 0x11F, 0x120, 0x121, 0x122, 0x1F4, 0x1F5, 0x1F6, 0x1F7, 0x1F8, 0x22B,
};

// Turns an offset into a full widget ID, so W(0x7D) is kMTPrefix + 0x7D. The served list and the
// table both go through it and therefore compare equal.
constexpr WidgetID W(uint32 offset) { return WidgetID(kMTPrefix + offset); }

// The document links' tasks, installed by that panel's part.
const MTDocumentLinksCommands* gLinks = nullptr;
// Until commands are installed, a press does nothing here. Once they are, selectFrameInTree and
// loadItem are called without a test of their own, so an installed set must fill both.
void SelectFrameInLinksTree(const MTButtonRoute&) {
    if (gLinks) gLinks->selectFrameInTree();
}
// Reads the item from the row's own tree at the moment of the press. The row requires a selection,
// so the observer has already found a selected node there.
void LoadLinkedItem(const MTButtonRoute& route) {
    if (gLinks) gLinks->loadItem(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}

// ---- the commands built so far

void RefreshProjectTree(const MTButtonRoute& route) {
    // The row does not require a selection, so this can run with nothing selected in the tree.
    MTButtonEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void SelectFrameInProjectTree(const MTButtonRoute&) { MTButtonEvents::SelectFrameInTree(); }
void FindAssignedItem(const MTButtonRoute&) { MTButtonEvents::FindAssignedItem(); }
// Cut and copy remember the selected item for a later paste; no server.
void RememberFor(const char* command) {
    // Depends on the observer having just copied the selection into SelectedItemID, which holds
    // because every cut and copy row requires one. Only the command word and the id are kept: a
    // library cut stores "cut" and the item's id, replacing whatever was remembered before, and
    // the item itself is not touched.
    MTSessionKeys::SetValue("cpCommand", command);
    MTSessionKeys::SetValue("cpItemID", MTSessionKeys::GetValue("SelectedItemID"));
}
void Cut(const MTButtonRoute&) { RememberFor("cut"); }
void Copy(const MTButtonRoute&) { RememberFor("copy"); }
// Shared by the project and library rows; the panel and tree in the row decide which selection is
// loaded. Save, AddItem and DeleteItem are shared the same way.
void Load(const MTButtonRoute& route) { MTButtonEvents::LoadSelectedItem(route.panel, route.tree); }
void Save(const MTButtonRoute& route) { MTButtonEvents::SaveSelectedItem(route.panel, route.tree); }
void SavePageItems(const MTButtonRoute&) { MTButtonEvents::SaveSelectedPageItems(); }
// The workbox.
void RefreshWorkbox(const MTButtonRoute& route) {
    WBMenuEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void OpenProjectFromWorkbox(const MTButtonRoute&) { WBButtonEvents().OpenProjectAndSelectItem(); }
void AcceptWorkflowCommand(const MTButtonRoute&) { WBButtonEvents().AcceptWfCommand(); }
// The content browser.
void RefreshContent(const MTButtonRoute& route) {
    CBButtonEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void InsertFieldVariable(const MTButtonRoute&) { CBButtonEvents::CreateVar(); }

// The tree's changes around the selected node.
void AddItem(const MTButtonRoute& r) { MTButtonEvents::AddSelectedItem(r.panel, r.tree); }
void AddNote(const MTButtonRoute& r) { MTButtonEvents::AddNote(r.panel, r.tree); }
void DeleteItem(const MTButtonRoute& r) { MTButtonEvents::DeleteSelectedItem(r.panel, r.tree); }
// The first argument is the direction: 1 moves up and 0 moves down.
void MoveUp(const MTButtonRoute& r) { MTButtonEvents::MoveSelectedItem(1, r.panel, r.tree); }
void MoveDown(const MTButtonRoute& r) { MTButtonEvents::MoveSelectedItem(0, r.panel, r.tree); }
// Here 1 means to the first place and 0 to the last, through the same handler.
void MoveFirst(const MTButtonRoute& r) { MTButtonEvents::MoveSelectedItemFirst(1, r.panel, r.tree); }
void MoveLast(const MTButtonRoute& r) { MTButtonEvents::MoveSelectedItemFirst(0, r.panel, r.tree); }
void DuplicateItem(const MTButtonRoute& r) { MTButtonEvents::DuplicateSelectedItem(r.panel, r.tree); }
void CheckOut(const MTButtonRoute&) { MTPage().CheckOutPageItem(); }
void CheckIn(const MTButtonRoute&) { MTPage().CheckInPageItem(); }
// The image viewer's two buttons.
void RefreshImageViewer(const MTButtonRoute&) {
    // The viewer's rows carry no panel or tree, so the IDs are named here; route.panel would be
    // kInvalidWidgetID.
    MTPanelRegistry::RefreshProjectContext(
        kIVPanelWidgetID, ProjectTVHelper::GetSelectedTreeItemId(kIVPanelWidgetID, kIVTreeViewWidgetID));
}
void FindImages(const MTButtonRoute&) { MTImageViewerLink::Find(); }

// Panels and trees.
constexpr WidgetID kNone = kInvalidWidgetID;
// Each of these macros expands to two initialisers, so one word in a row fills both the panel and
// the tree. They must stay in that order, and they are undefined again after the table.
#define PROJECT kMTPanelWidgetID, kMTTreeViewWidgetID
#define WORKBOX kWBPanelWidgetID, kWBTreeViewWidgetID
#define LIBRARY kLBPanelWidgetID, kLBTreeViewWidgetID
#define EXTENSIONS kEBPanelWidgetID, kEBTreeViewWidgetID
#define CONTENT kCBPanelWidgetID, kCBTreeViewWidgetID
// Same panel as CONTENT but a different tree, so inserting a variable depends on the selection
// among the fields, not on the one in the content tree.
#define FIELDS kCBPanelWidgetID, kCBFieldsTreeViewWidgetID
#define LINKS kRVPanelWidgetID, kRVTreeViewWidgetID
// An invalid panel makes the observer skip copying the selection, so SelectedMaster and
// SelectedItemID keep their earlier values.
#define NO_TREE kNone, kNone

using F = MTSourceFlags;
// Each row gives the button, a descriptive text, the source flags, panel and tree, whether a
// selection is needed, and the command. For W(0x7F), a press sets fromWorkBox to "true", stops if
// the workbox tree has no selected node, and otherwise calls OpenProjectFromWorkbox. A new button
// needs its offset in kServedOffsets as well, or the observer never attaches to it. A button
// should have one row only, because the lookup stops at the first match.
const MTButtonRoute kRoutes[] = {
    // The project panel.
    {kMTAddButtonWidgetID, "project add", F::kReset, PROJECT, true, AddItem},
    {kMTLoadButtonWidgetID, "project load", F::kReset, PROJECT, true, Load},
    {kMTSaveButtonWidgetID, "project save", F::kReset, PROJECT, true, Save},
    {kMTSaveContentButtonWidgetID, "project save content", F::kReset, PROJECT, false, SavePageItems},
    {kMTDeleteButtonWidgetID, "project delete", F::kReset, PROJECT, true, DeleteItem},
    {kMTUpButtonWidgetID, "project up", F::kReset, PROJECT, true, MoveUp},
    {kMTDownButtonWidgetID, "project down", F::kReset, PROJECT, true, MoveDown},
    {kMTRefreshButtonWidgetID, "project refresh", F::kReset, PROJECT, false, RefreshProjectTree},
    {kMTMoveFirstButtonWidgetID, "project move first", F::kReset, PROJECT, true, MoveFirst},
    {kMTMoveLastButtonWidgetID, "project move last", F::kReset, PROJECT, true, MoveLast},
    {kMTDuplicateButtonWidgetID, "project duplicate", F::kReset, PROJECT, true, DuplicateItem},
    {kMTSelectFrameButtonWidgetID, "project select frame in tree", F::kReset, PROJECT, false, SelectFrameInProjectTree},
    {kMTAddNoteButtonWidgetID, "project add note", F::kReset, PROJECT, true, AddNote},
    {kMTFindItemButtonWidgetID, "project find item", F::kReset, PROJECT, true, FindAssignedItem},
    {kMTCheckOutButtonWidgetID, "project check out", F::kFalseFalse, PROJECT, true, CheckOut},
    {kMTCheckInButtonWidgetID, "project check in", F::kFalseFalse, PROJECT, true, CheckIn},
    // The image viewer (no selection copied).
    {W(0x4D), "image viewer refresh", F::kReset, NO_TREE, false, RefreshImageViewer},
    {W(0x51), "image viewer find", F::kReset, NO_TREE, false, FindImages},
    // The workbox.
    {W(0x7D), "workbox refresh", F::kFalseTrue, WORKBOX, false, RefreshWorkbox},
    {W(0x7F), "workbox open project", F::kFalseTrue, WORKBOX, true, OpenProjectFromWorkbox},
    {W(0x86), "workbox accept command", F::kFalseTrue, WORKBOX, true, AcceptWorkflowCommand},
    // The library browser.
    {W(0x93), "library refresh", F::kTrueFalse, LIBRARY, false, LBButtonRoutes::Refresh},
    {W(0x96), "library load", F::kTrueFalse, LIBRARY, true, Load},
    {W(0x97), "library save", F::kTrueFalse, LIBRARY, true, Save},
    {W(0x98), "library add", F::kTrueFalse, LIBRARY, true, AddItem},
    {W(0x9A), "library add folder", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::AddFolder},
    {W(0x9B), "library delete", F::kTrueFalse, LIBRARY, true, DeleteItem},
    {W(0x9E), "library cut", F::kTrueFalse, LIBRARY, true, Cut},
    {W(0x9F), "library copy", F::kTrueFalse, LIBRARY, true, Copy},
    {W(0xA0), "library paste", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::Paste},
    {W(0x1F4), "library move first", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::MoveFirst},
    {W(0x1F5), "library move last", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::MoveLast},
    {W(0x1F6), "library up", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::MoveUp},
    {W(0x1F7), "library down", F::kTrueFalse, LIBRARY, true, LBButtonRoutes::MoveDown},
    // The extensions browser.
    {W(0xBE), "extensions refresh", F::kFalseFalse, EXTENSIONS, false, EBButtonRoutes::Refresh},
    {W(0xC0), "extensions load", F::kFalseFalse, EXTENSIONS, true, EBButtonRoutes::Load},
    {W(0xC1), "extensions save", F::kFalseFalse, EXTENSIONS, true, EBButtonRoutes::Save},
    {W(0x118), "extensions add item", F::kFalseFalse, EXTENSIONS, true, EBButtonRoutes::AddItem},
    {W(0x119), "extensions add folder", F::kFalseFalse, EXTENSIONS, true, EBButtonRoutes::AddFolder},
    {W(0x11A), "extensions delete", F::kFalseFalse, EXTENSIONS, true, EBButtonRoutes::Delete},
    {W(0x11B), "extensions cut", F::kTrueFalse, EXTENSIONS, true, Cut},
    {W(0x11C), "extensions copy", F::kTrueFalse, EXTENSIONS, true, Copy},
    {W(0x11D), "extensions paste", F::kTrueFalse, EXTENSIONS, true, EBButtonRoutes::Paste},
    {W(0x11E), "extensions move first", F::kReset, EXTENSIONS, true, EBButtonRoutes::MoveFirst},
    {W(0x11F), "extensions move last", F::kReset, EXTENSIONS, true, EBButtonRoutes::MoveLast},
    {W(0x120), "extensions up", F::kReset, EXTENSIONS, true, EBButtonRoutes::MoveUp},
    {W(0x121), "extensions down", F::kReset, EXTENSIONS, true, EBButtonRoutes::MoveDown},
    {W(0x122), "extensions insert variable", F::kReset, EXTENSIONS, true, EBButtonRoutes::InsertVariable},
    // The content browser.
    {W(0xFB), "content refresh", F::kFalseFalse, CONTENT, false, RefreshContent},
    {W(0x110), "content insert variable", F::kReset, FIELDS, true, InsertFieldVariable},
    // The document links.
    {W(0x3B), "links select frame in tree", F::kReset, LINKS, false, SelectFrameInLinksTree},
    {W(0x22B), "links update item", F::kFalseFalse, LINKS, true, LoadLinkedItem},
};

#undef PROJECT
#undef WORKBOX
#undef LIBRARY
#undef EXTENSIONS
#undef CONTENT
#undef FIELDS
#undef LINKS
#undef NO_TREE

}  // namespace

// Keeps the pointer and makes no copy, so the structure must outlive its use here. A later call
// replaces the earlier set, and null turns the links' commands off again.
void SetDocumentLinksCommands(const MTDocumentLinksCommands* commands) { gLinks = commands; }

// Can be called before any commands are installed, and with a set that leaves selectNodeFrames
// null; in both cases it does nothing.
void SelectDocumentLinksNodeFrames(const PMString& nodeID) {
    if (gLinks && gLinks->selectNodeFrames) gLinks->selectNodeFrames(nodeID);
}

// Tests the served list and not the route table, so a button can be served without having a row.
// Attach and detach both rely on this answer, which keeps them paired.
bool MTButtonRoutes::IsServed(WidgetID button) {
    for (uint32 offset : kServedOffsets)
        if (W(offset) == button) return true;
    return false;
}

// The result points into the static table, so it stays valid and must not be freed; it is null
// when no row has this button.
const MTButtonRoute* MTButtonRoutes::Find(WidgetID button) {
    for (const MTButtonRoute& route : kRoutes)
        if (route.button == button) return &route;
    return nullptr;
}

// False both for a button without a row and for a row with a null command. The observer tells
// these apart: the first still resets the source flags, the second leaves them alone.
bool MTButtonRoutes::HasCommand(WidgetID button) {
    const MTButtonRoute* route = Find(button);
    return route && route->command;
}

// The count is written without a test, so the pointer must not be null. It is derived from the
// array's size and follows the table when rows are added or removed. The caller only borrows the
// rows.
const MTButtonRoute* MTButtonRoutes::GetRoutes(int32* count) {
    *count = static_cast<int32>(sizeof(kRoutes) / sizeof(kRoutes[0]));
    return kRoutes;
}

// Goes by the panel stored in the row, so the NO_TREE rows do not match a real panel and their
// buttons are not disabled through this call.
void MTButtonRoutes::DisableButtonsWithoutCommand(WidgetID panel) {
    for (const MTButtonRoute& route : kRoutes)
        if (!route.command && route.panel == panel) TGeneric::EnableControl(route.button, 0, panel);
}
