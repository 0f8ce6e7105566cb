// MTButtonEvents: adding, deleting, moving and duplicating server items
// around the node selected in the project or library tree.
#include "MTButtonEvents.h"

#include <vector>

#include "CAlert.h"
#include "Cursors.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTMaster.h"
#include "MTObject.h"
#include "MTPage.h"
#include "MTSessionKeys.h"
#include "MTSnippet.h"
#include "MTTreeClient.h"
#include "MTTreeTasks.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"

namespace {

// These strings are keys handed to CAlert as they stand. They are named here because several
// functions raise the same alert, while a key used in one place stays at its call.
const char kNoPermissionKey[] = "0x149700kNoPermissionStringKey";
const char kCantBeEditedKey[] = "0x149700kItemCantBeEdited";
const char kLevelDeniedKey[] = "0x149700kLevelDeniedStringKey";
const char kNoValidNameKey[] = "0x149700kNoValidNameStringKey";
const char kNotCreatedKey[] = "0x149700kMTButtonEvents34StringKey";
const char kOpenMasterFirstKey[] = "0x149700kOpenMasterFirstStringKey";

// The kFalse makes the comparison ignore case, so "p_page" matches "P_Page". Folder names in
// AddToNamedFolder are compared with != instead and don't go through here.
bool Is(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

// The name dialog of a new item: the name preset, an empty display name.
bool AskName(const char* title, const char* preset, PMString* name, PMString* displayName) {
    // Returns false when the dialog is left without confirming. Callers then stop without an
    // alert, and name and displayName must not be used.
    return MTGeneralEvents().DoRenameBoxDialog(PMString(title), PMString(preset), PMString(MTTreeTasks::kNameLabel),
                                               PMString(), PMString(MTTreeTasks::kDisplayNameLabel), name, displayName);
}

// Raises the alert itself, so a caller only has to return on false. AddFromBranch asks the client
// directly instead, because it reports a bad name and a missing branch with one shared message.
bool CheckName(TQuorvane* client, const PMString& name) {
    if (client->IsItemNameValid(name)) return true;
    CAlert::WarningAlert(PMString(kNoValidNameKey));
    return false;
}

// The library tree shows the new child of the parent.
void RefreshLibrary(const PMString& parent) {
    // The panel and tree are fixed to the library's, whichever panel the command came from, so
    // callers need to pass only the parent.
    MTTreeTasks::RefreshTreeAt(parent, kLBPanelWidgetID, kLBTreeViewWidgetID);
}

// ---- adding

// A folder under a book or document.
void AddFolder(TQuorvane* client, const PMString& parent, const char* preset, const char* folderTemplate) {
    PMString name, displayName;
    // The order matters: the || skips CheckName when the dialog was cancelled, so a cancel never
    // brings up the invalid-name warning.
    if (!AskName("0x149700kLBAddNewFolderStringKey", preset, &name, &displayName) || !CheckName(client, name)) return;
    // The client answers with the new folder's ID, and an empty one means that nothing was added.
    // The tree is then left as it was.
    if (client->AddLibraryFolder(parent, name, displayName, PMString(folderTemplate)).IsEmpty()) {
        CAlert::WarningAlert(PMString("0x149700kMTButtonEvents4StringKey"));
        return;
    }
    MTButtonEvents::RefreshProjectContext(parent);
    CAlert::InformationAlert(PMString("0x149700kMTButtonEvents3StringKey"));
}

// A new item of a branch chosen by the user.
struct BranchRow {
    // Compared with the template of the selected node, the future parent, and not with that of the
    // new item.
    const char* parentTemplate;
    // Used twice with the same value: to fetch the list of branches offered, and again in
    // AddItemFromBranch to say which list the chosen name belongs to.
    const char* branchType;
    const char* title;
    const char* preset;
    const char* doneKey;
    bool libraryTree;  // the new item shows in the library tree
};
// A further kind of parent needs only a row here, provided AddSelectedItem doesn't handle its
// template earlier, since this table is searched last.
const BranchRow kBranchRows[] = {
    {"Projects folder", "Project branches", "0x149700kMTAddNewProjectKey", "New Project",
     "0x149700kMTButtonEvents33StringKey", true},
    {"Pages folder", "Page branches", "0x149700kMTAddNewPageKey", "New Page", "0x149700kMTButtonEvents35StringKey",
     false},
    {"Documents folder", "Document branches", "0x149700kMTAddNewDocumentKey", "New Document",
     "0x149700kMTButtonEvents33StringKey", false},
};

void AddFromBranch(TQuorvane* client, const PMString& parent, const BranchRow& row) {
    const PMString branches = client->FetchBranchesFromFolder(PMString(row.branchType));
    // With no branches there is nothing to choose from, so the command ends before the dialog and
    // without a message.
    if (branches.IsEmpty()) return;
    PMString name, displayName, branch;
    if (!MTGeneralEvents().DoCreateStaticTextDialog(PMString(row.title), PMString(row.preset), PMString(),
                                                    PMString("0x149700kMTBranchLabelKey"), branches, &name,
                                                    &displayName, &branch))
        return;
    // A confirmed dialog can still come back without a branch. That is tested first, so the client
    // is asked about the name only when there is a branch to create from.
    if (branch.IsEmpty() || !client->IsItemNameValid(name)) {
        CAlert::WarningAlert(PMString("0x149700kMTButtonEvents32StringKey"));
        return;
    }
    if (!client->AddItemFromBranch(PMString(row.branchType), branch, name, displayName, parent)) {
        CAlert::InformationAlert(PMString(kNotCreatedKey));
        return;
    }
    // A new project is refreshed in the library tree, pages and documents through the project
    // context. The wrong choice would leave the new item out of the tree the user is looking at.
    if (row.libraryTree)
        RefreshLibrary(parent);
    else
        MTButtonEvents::RefreshProjectContext(parent);
    CAlert::InformationAlert(PMString(row.doneKey));
}

// A plain folder named "Documents" or "Pages" takes a new document or page
// after a question; any other folder takes nothing.
void AddToNamedFolder(TQuorvane* client, const PMString& parent, const PMString& folderName) {
    struct Row {
        const char* folderName;
        const char* question;
        const char* master;
        const char* itemName;
        const char* doneKey;
    };
    // No name dialog follows for these rows: the item gets itemName and an empty display name, and
    // the user only answers the question. The master column is what AddItem creates from.
    static const Row kRows[] = {
        {"Documents", "0x149700kAddDocument", "Document Branch", "New Document", "0x149700kMTButtonEvents6StringKey"},
        {"Pages", "0x149700kAddPage", "P_Page", "New Page", "0x149700kMTButtonEvents7StringKey"},
    };
    for (const Row& row : kRows) {
        // The match is on the folder's name in the tree, not its template, which is "Folder" for
        // both. A folder called "Drafts" passes both rows and the function ends silently.
        if (folderName != PMString(row.folderName)) continue;
        if (!MTTreeTasks::Confirm(PMString(row.question))) return;
        if (client->AddItem(PMString(row.master), parent, PMString(row.itemName), PMString()).IsEmpty()) {
            CAlert::InformationAlert(PMString(kNotCreatedKey));
            return;
        }
        MTButtonEvents::RefreshProjectContext(parent);
        CAlert::InformationAlert(PMString(row.doneKey));
        return;
    }
}

void AddMasterDocument(TQuorvane* client, const PMString& parent) {
    // Tested before the name is asked for, so the user doesn't fill in a dialog for a save that
    // has no document to work on.
    if (!MTTreeTasks::HasFrontDocument()) {
        CAlert::InformationAlert(PMString(kOpenMasterFirstKey));
        return;
    }
    PMString name, displayName;
    if (!AskName("0x149700kLBAddNewMasterDocumentStringKey", "New master", &name, &displayName) ||
        !CheckName(client, name))
        return;
    // With true the second argument is the parent that receives a new master. Saving over an
    // existing master passes that item's own ID and false.
    const PMString id = MTMaster().SaveMasterItem(name, parent, true);
    if (id.IsEmpty()) {
        CAlert::InformationAlert(PMString("0x149700kMTID4StringKey"));
        return;
    }
    // SaveMasterItem takes only the name, so the display name needs a second call, which depends
    // on the ID just returned. It comes before the refresh so that the tree can read it.
    client->SetItemDisplayName(id, displayName);
    RefreshLibrary(parent);
    CAlert::InformationAlert(PMString("0x149700kMTID1StringKey"));
}

void AddSoftText(TQuorvane* client, const PMString& parent) {
    // The name is fixed below, so this question is the user's only chance to back out.
    if (!MTTreeTasks::Confirm(PMString("0x149700kMTButtonEvents1StringKey"))) return;
    if (client->AddSoftTextItem(parent, PMString("New Text item")).IsEmpty()) {
        CAlert::InformationAlert(PMString(kNotCreatedKey));
        return;
    }
    RefreshLibrary(parent);
    CAlert::InformationAlert(PMString("0x149700kMTButtonEvents9StringKey"));
}

// The rights every change asks for first: the right on the item, then
// (when asked) whether it can be edited now.
bool MayChange(TQuorvane* client, const PMString& item, const char* right, bool editTest) {
    // The right comes first, so a user without it sees one alert and the edit state is never asked
    // for. Both refusals raise their own alert, and callers just return on false.
    if (!client->CheckRequestedPrivelege(item, PMString(right))) {
        CAlert::ErrorAlert(PMString(kNoPermissionKey));
        return false;
    }
    if (editTest && !client->CheckIfItemCanBeEdited(item)) {
        CAlert::WarningAlert(PMString(kCantBeEditedKey));
        return false;
    }
    return true;
}

// ---- moving

// One of the client's moves of the selected item; the project tree is
// rebuilt when the server answers "SUCCESS".
void MoveAmongSiblings(PMString (TQuorvane::*move)(const PMString&)) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    // The tests run left to right: MayChange uses the client without checking it, so the null and
    // empty tests must stay in front.
    if (!client || item.IsEmpty() || !MayChange(client, item, "write", true)) return;
    // The move is passed as a pointer to a member function, so the four directions share these
    // checks. Any answer other than exactly "SUCCESS" counts as a failure and leaves the tree
    // alone.
    if ((client->*move)(item) != PMString("SUCCESS")) {
        CAlert::ErrorAlert(PMString("0x149700kMoveSelectedItemFailedStringKey"));
        return;
    }
    MTButtonEvents::RefreshProjectContext(PMString());
}

// ---- deleting

enum class DeletePanel { kProject, kLibrary, kEither };
// Names what to take out of the layout along with the server item. Each value has its case in
// FindLocalTraces, and a new value needs one there too; kNone leaves the layout untouched.
enum class LocalRemoval { kNone, kPage, kFrames, kSnippetFrames, kPagesFolder };

struct DeleteRow {
    const char* templateName;
    DeletePanel panel;
    LocalRemoval removal;
};
// This table is also the list of what may be deleted at all: a template without a row is refused.
// For example, "P_Snippet" can be deleted from the project panel only, "P_MasterSnippet" from the
// library panel only, and "P_TextFrame" from both.
const DeleteRow kDeleteRows[] = {
    {"P_Page", DeletePanel::kProject, LocalRemoval::kPage},
    {"P_Document", DeletePanel::kProject, LocalRemoval::kNone},
    {"P_TextFrame", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_ImageFrame", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Line", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Ellipse", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Rectangle", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Path", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Script", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Pattern", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Image", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Polygon", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_StickyNote", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_ContentMerge", DeletePanel::kEither, LocalRemoval::kFrames},
    {"P_Snippet", DeletePanel::kProject, LocalRemoval::kSnippetFrames},
    {"P_MasterSnippet", DeletePanel::kLibrary, LocalRemoval::kSnippetFrames},
    {"File", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"P_MasterDocument", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"P_Text", DeletePanel::kEither, LocalRemoval::kNone},
    {"P_Project", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Master documents folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Snapshots folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Master grids folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Master snippets folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Soft texts folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Projects folder", DeletePanel::kLibrary, LocalRemoval::kNone},
    {"Documents folder", DeletePanel::kEither, LocalRemoval::kNone},
    {"Pages folder", DeletePanel::kEither, LocalRemoval::kPagesFolder},
    {"Snippets folder", DeletePanel::kProject, LocalRemoval::kNone},
};

// The result points into the static table, so it stays valid and must not be freed. Null means the
// template can't be deleted.
const DeleteRow* FindDeleteRow(const PMString& templateName) {
    for (const DeleteRow& row : kDeleteRows)
        if (Is(templateName, row.templateName)) return &row;
    return nullptr;
}

bool FromRightPanel(DeletePanel wanted, WidgetID panel) {
    switch (wanted) {
        case DeletePanel::kProject:
            return panel == kMTPanelWidgetID;
        case DeletePanel::kLibrary:
            return panel == kLBPanelWidgetID;
        case DeletePanel::kEither:
            return true;
    }
    // The three enumerators all return above; this answers false for a value outside them.
    return false;
}

// What the front document holds of an item about to be deleted: found
// before the server call (a folder's or snippet's children are gone from
// the server after it), removed only once the server deleted the item.
struct LocalTraces {
    // May hold invalid UIDs for pages that the document doesn't contain; RemoveLocalTraces skips
    // them.
    std::vector<UID> pages;
    UIDList frames;
    PMString framesOfItem;  // every page item labelled with this ID
};

LocalTraces FindLocalTraces(LocalRemoval removal, const PMString& item, WidgetID panel, WidgetID tree) {
    LocalTraces traces;
    MTGeneralFunctions functions;
    switch (removal) {
        case LocalRemoval::kNone:
            break;
        case LocalRemoval::kPage:
            traces.pages.push_back(functions.SelectPageByItemId(item));
            break;
        case LocalRemoval::kFrames:
            // Only the ID is kept, because the labels are in the document and can still be
            // searched after the server item is gone.
            traces.framesOfItem = item;
            break;
        case LocalRemoval::kSnippetFrames:
            traces.frames = MTSnippet().GetListOfSnippetItems(item, panel, tree);
            break;
        case LocalRemoval::kPagesFolder: {
            // Each child of the folder gives one entry. With three children of which two are
            // placed, pages holds three UIDs, one of them invalid, and two pages are deleted
            // later.
            const int32 count = ProjectTVHelper::GetChildCount(item, panel, tree);
            for (int32 i = 0; i < count; ++i) {
                const PMString child = ProjectTVHelper::GetNthChildID(item, i, panel, tree);
                if (!child.IsEmpty()) traces.pages.push_back(functions.SelectPageByItemId(child));
            }
            break;
        }
    }
    return traces;
}

void RemoveLocalTraces(LocalTraces& traces) {
    // FindLocalTraces fills at most one of the three members, so at most one of these steps acts
    // and their order doesn't matter.
    if (!traces.framesOfItem.IsEmpty()) MTObject().DeleteFrameOfItem(traces.framesOfItem);
    if (traces.frames.Length() > 0) MTGeneralFunctions().DeleteFrames(&traces.frames);
    for (UID page : traces.pages)
        if (page.IsValid()) MTPage::DeletePage(page, 0);
}

}  // namespace

void MTButtonEvents::AddSelectedItem(WidgetID panel, WidgetID tree) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString parent = MTSessionKeys::GetValue("SelectedItemID");
    const PMString templateName = MTSessionKeys::GetValue("SelectedMaster");
    if (!client || parent.IsEmpty()) return;
    // Needed only for a plain "Folder", where the name decides what can be added.
    const PMString nodeName = ProjectTVHelper::GetItemsName(parent, panel, tree);
    // The right is asked on the selected node, since the new item becomes its child.
    if (!MayChange(client, parent, "create", true)) return;

    // From here the first matching template wins, and each helper reports its own outcome. A node
    // that matches nothing, branch rows included, falls through to the level warning at the end.
    if (Is(templateName, "P_Book")) return AddFolder(client, parent, "Documents", "Documents folder");
    if (Is(templateName, "P_Document")) return AddFolder(client, parent, "Pages", "Pages folder");
    if (Is(templateName, "Folder")) return AddToNamedFolder(client, parent, nodeName);
    if (Is(templateName, "Master documents folder")) return AddMasterDocument(client, parent);
    if (Is(templateName, "Master snippets folder")) {
        // A further test made through the tree, on top of the "create" right already granted.
        // Failing it shows the same message as a missing right.
        if (!ProjectTVHelper::CheckPrivelege(parent, 32, panel, tree)) {
            CAlert::ErrorAlert(PMString(kNoPermissionKey));
            return;
        }
        if (MTSnippet().AddSnippetToParent(panel, tree, 1)) RefreshLibrary(parent);
        return;
    }
    if (Is(templateName, "Soft texts folder")) return AddSoftText(client, parent);
    for (const BranchRow& row : kBranchRows)
        if (Is(templateName, row.parentTemplate)) return AddFromBranch(client, parent, row);
    CAlert::WarningAlert(PMString(kLevelDeniedKey));
}

void MTButtonEvents::AddNote(WidgetID, WidgetID) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString parent = MTSessionKeys::GetValue("SelectedItemID");
    // The edit test is left out: a note needs only the "create" right on the page, even when the
    // page can't be edited now.
    if (!client || parent.IsEmpty() || !MayChange(client, parent, "create", false)) return;
    if (!Is(MTSessionKeys::GetValue("SelectedMaster"), "P_Page")) {
        CAlert::WarningAlert(PMString(kLevelDeniedKey));
        return;
    }
    if (!MTTreeTasks::HasFrontDocument()) {
        CAlert::InformationAlert(PMString(kOpenMasterFirstKey));
        return;
    }
    // The selected page must also exist in the front document. The page's presence in the tree
    // doesn't prove that, so an invalid UID ends the command before the name dialog.
    if (!MTGeneralFunctions().SelectPageByItemId(parent).IsValid()) {
        CAlert::InformationAlert(PMString("0x149700kMTButtonEvents13StringKey"));
        return;
    }
    PMString name, displayName;
    if (!AskName("0x149700kMTAddNoteTitle", "New note", &name, &displayName) || !CheckName(client, name)) return;
    if (client->AddStickyNote(parent, name, displayName).IsEmpty()) {
        CAlert::ErrorAlert(PMString("0x149700kEBButtonEvents2StringKey"));
        return;
    }
    RefreshProjectContext(PMString());
}

void MTButtonEvents::DeleteSelectedItem(WidgetID panel, WidgetID tree) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    if (!client || item.IsEmpty() || !MayChange(client, item, "delete", true)) return;
    const PMString templateName = MTSessionKeys::GetValue("SelectedMaster");
    const PMString message = ProjectTVHelper::GetDeleteMessage(item, panel, tree);
    const DeleteRow* row = FindDeleteRow(templateName);
    if (!row) {
        CAlert::WarningAlert(PMString(kLevelDeniedKey));
        return;
    }
    // The same template can be selected in either tree, so the panel is tested apart from the
    // template and has its own message.
    if (!FromRightPanel(row->panel, panel)) {
        CAlert::ErrorAlert(PMString("0x149700kWrongTreeSelectedStringKey"));
        return;
    }
    // Asked after every local refusal, so the user never confirms a deletion that is then turned
    // down for its template or panel.
    if (!MTTreeTasks::Confirm(message)) return;
    // The layout follows the server: what the server keeps stays placed.
    LocalTraces traces = FindLocalTraces(row->removal, item, panel, tree);
    // An empty answer means the server kept the item. The traces are then dropped unused, and both
    // layout and tree stay as they are.
    if (client->DeleteItem(item).IsEmpty()) {
        CAlert::ErrorAlert(PMString("0x149700kMTDeleteRefusedStringKey"));
        return;
    }
    RemoveLocalTraces(traces);
    // Takes out just this node, where adding and moving refresh the tree.
    ProjectTVHelper::RemoveNode(item, panel, tree);
}

void MTButtonEvents::MoveSelectedItem(int16 up, WidgetID, WidgetID) {
    // Any non-zero value moves up, zero moves down.
    MoveAmongSiblings(up ? &TQuorvane::MoveItemUp : &TQuorvane::MoveItemDown);
}

void MTButtonEvents::MoveSelectedItemFirst(int16 first, WidgetID, WidgetID) {
    // Any non-zero value moves to the first place, zero to the last.
    MoveAmongSiblings(first ? &TQuorvane::MoveItemFirst : &TQuorvane::MoveItemLast);
}

void MTButtonEvents::DuplicateSelectedItem(WidgetID panel, WidgetID tree) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    if (!client || item.IsEmpty()) return;
    const PMString parent = ProjectTVHelper::GetParentID(item, panel, tree);
    // The copy is a new child, so "create" is asked on the parent and the item itself needs no
    // right or edit test.
    if (!MayChange(client, parent, "create", false)) return;
    const PMString templateName = MTSessionKeys::GetValue("SelectedMaster");
    if (Is(templateName, "P_Page"))
        MTPage().Duplicate(item, PMString("New Page"));
    else if (Is(templateName, "Pages folder"))
        MTPage().Duplicate(item, PMString("Pages"));
    else if (Is(templateName, "P_Snippet"))
        MTSnippet().Duplicate(item, panel, tree);
    else
        CAlert::WarningAlert(PMString(kLevelDeniedKey));
}
