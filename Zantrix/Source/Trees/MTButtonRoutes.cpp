#include "MTButtonRoutes.h"

#include "CBButtonEvents.h"
#include "MTButtonEvents.h"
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

constexpr WidgetID W(uint32 offset) { return WidgetID(kMTPrefix + offset); }

// ---- the commands built so far

void RefreshProjectTree(const MTButtonRoute& route) {
    MTButtonEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void SelectFrameInProjectTree(const MTButtonRoute&) { MTButtonEvents::SelectFrameInTree(); }
void FindAssignedItem(const MTButtonRoute&) { MTButtonEvents::FindAssignedItem(); }
// Cut and copy remember the selected item for a later paste; no server.
void RememberFor(const char* command) {
    MTSessionKeys::SetValue("cpCommand", command);
    MTSessionKeys::SetValue("cpItemID", MTSessionKeys::GetValue("SelectedItemID"));
}
void Cut(const MTButtonRoute&) { RememberFor("cut"); }
void Copy(const MTButtonRoute&) { RememberFor("copy"); }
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

// Panels and trees.
constexpr WidgetID kNone = kInvalidWidgetID;
#define PROJECT kMTPanelWidgetID, kMTTreeViewWidgetID
#define WORKBOX kWBPanelWidgetID, kWBTreeViewWidgetID
#define LIBRARY kLBPanelWidgetID, kLBTreeViewWidgetID
#define EXTENSIONS kEBPanelWidgetID, kEBTreeViewWidgetID
#define CONTENT kCBPanelWidgetID, kCBTreeViewWidgetID
#define FIELDS kCBPanelWidgetID, kCBFieldsTreeViewWidgetID
#define LINKS kRVPanelWidgetID, kRVTreeViewWidgetID
#define NO_TREE kNone, kNone

using F = MTSourceFlags;
const MTButtonRoute kRoutes[] = {
    // The project panel.
    {kMTAddButtonWidgetID, "project add", F::kReset, PROJECT, true, nullptr},
    {kMTLoadButtonWidgetID, "project load", F::kReset, PROJECT, true, nullptr},
    {kMTSaveButtonWidgetID, "project save", F::kReset, PROJECT, true, nullptr},
    {kMTSaveContentButtonWidgetID, "project save content", F::kReset, PROJECT, false, nullptr},
    {kMTDeleteButtonWidgetID, "project delete", F::kReset, PROJECT, true, nullptr},
    {kMTUpButtonWidgetID, "project up", F::kReset, PROJECT, true, nullptr},
    {kMTDownButtonWidgetID, "project down", F::kReset, PROJECT, true, nullptr},
    {kMTRefreshButtonWidgetID, "project refresh", F::kReset, PROJECT, false, RefreshProjectTree},
    {kMTMoveFirstButtonWidgetID, "project move first", F::kReset, PROJECT, true, nullptr},
    {kMTMoveLastButtonWidgetID, "project move last", F::kReset, PROJECT, true, nullptr},
    {kMTDuplicateButtonWidgetID, "project duplicate", F::kReset, PROJECT, true, nullptr},
    {kMTSelectFrameButtonWidgetID, "project select frame in tree", F::kReset, PROJECT, false, SelectFrameInProjectTree},
    {kMTAddNoteButtonWidgetID, "project add note", F::kReset, PROJECT, true, nullptr},
    {kMTFindItemButtonWidgetID, "project find item", F::kReset, PROJECT, true, FindAssignedItem},
    {kMTCheckOutButtonWidgetID, "project check out", F::kFalseFalse, PROJECT, true, nullptr},
    {kMTCheckInButtonWidgetID, "project check in", F::kFalseFalse, PROJECT, true, nullptr},
    // The image viewer (no selection copied).
    {W(0x4D), "image viewer refresh", F::kReset, NO_TREE, false, nullptr},
    {W(0x51), "image viewer find", F::kReset, NO_TREE, false, nullptr},
    // The workbox.
    {W(0x7D), "workbox refresh", F::kFalseTrue, WORKBOX, false, RefreshWorkbox},
    {W(0x7F), "workbox open project", F::kFalseTrue, WORKBOX, true, OpenProjectFromWorkbox},
    {W(0x86), "workbox accept command", F::kFalseTrue, WORKBOX, true, AcceptWorkflowCommand},
    // The library browser.
    {W(0x93), "library refresh", F::kTrueFalse, LIBRARY, false, nullptr},
    {W(0x96), "library load", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x97), "library save", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x98), "library add", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x9A), "library add folder", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x9B), "library delete", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x9E), "library cut", F::kTrueFalse, LIBRARY, true, Cut},
    {W(0x9F), "library copy", F::kTrueFalse, LIBRARY, true, Copy},
    {W(0xA0), "library paste", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x1F4), "library move first", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x1F5), "library move last", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x1F6), "library up", F::kTrueFalse, LIBRARY, true, nullptr},
    {W(0x1F7), "library down", F::kTrueFalse, LIBRARY, true, nullptr},
    // The extensions browser.
    {W(0xBE), "extensions refresh", F::kFalseFalse, EXTENSIONS, false, nullptr},
    {W(0xC0), "extensions load", F::kFalseFalse, EXTENSIONS, true, nullptr},
    {W(0xC1), "extensions save", F::kFalseFalse, EXTENSIONS, true, nullptr},
    {W(0x118), "extensions add item", F::kFalseFalse, EXTENSIONS, true, nullptr},
    {W(0x119), "extensions add folder", F::kFalseFalse, EXTENSIONS, true, nullptr},
    {W(0x11A), "extensions delete", F::kFalseFalse, EXTENSIONS, true, nullptr},
    {W(0x11B), "extensions cut", F::kTrueFalse, EXTENSIONS, true, Cut},
    {W(0x11C), "extensions copy", F::kTrueFalse, EXTENSIONS, true, Copy},
    {W(0x11D), "extensions paste", F::kTrueFalse, EXTENSIONS, true, nullptr},
    {W(0x11E), "extensions move first", F::kReset, EXTENSIONS, true, nullptr},
    {W(0x11F), "extensions move last", F::kReset, EXTENSIONS, true, nullptr},
    {W(0x120), "extensions up", F::kReset, EXTENSIONS, true, nullptr},
    {W(0x121), "extensions down", F::kReset, EXTENSIONS, true, nullptr},
    {W(0x122), "extensions insert variable", F::kReset, EXTENSIONS, true, nullptr},
    // The content browser.
    {W(0xFB), "content refresh", F::kFalseFalse, CONTENT, false, RefreshContent},
    {W(0x110), "content insert variable", F::kReset, FIELDS, true, InsertFieldVariable},
    // The document links.
    {W(0x3B), "links select frame in tree", F::kReset, LINKS, false, nullptr},
    {W(0x22B), "links update item", F::kFalseFalse, LINKS, true, nullptr},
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

bool MTButtonRoutes::IsServed(WidgetID button) {
    for (uint32 offset : kServedOffsets)
        if (W(offset) == button) return true;
    return false;
}

const MTButtonRoute* MTButtonRoutes::Find(WidgetID button) {
    for (const MTButtonRoute& route : kRoutes)
        if (route.button == button) return &route;
    return nullptr;
}

bool MTButtonRoutes::HasCommand(WidgetID button) {
    const MTButtonRoute* route = Find(button);
    return route && route->command;
}

const MTButtonRoute* MTButtonRoutes::GetRoutes(int32* count) {
    *count = static_cast<int32>(sizeof(kRoutes) / sizeof(kRoutes[0]));
    return kRoutes;
}

void MTButtonRoutes::DisableButtonsWithoutCommand(WidgetID panel) {
    for (const MTButtonRoute& route : kRoutes)
        if (!route.command && route.panel == panel) TGeneric::EnableControl(route.button, 0, panel);
}
