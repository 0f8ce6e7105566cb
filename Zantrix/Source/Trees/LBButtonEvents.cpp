/*
 * Runs the library browser's refresh, add folder, paste and move commands through the shared
 * MTBrowserTasks, with kLibraryBrowser naming the tree. Paste has the most logic here: the
 * server's numeric answer is looked up in a static table, whose row tells which alert to show,
 * whether to take a snapshot of the front document and whether to refresh the tree. A new answer
 * is therefore handled by adding a row, without touching the control flow.
 */
#include "LBButtonEvents.h"

#include "CAlert.h"
#include "MTBrowserTasks.h"
#include "MTButtonEvents.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "TQuorvane.h"

namespace {

// The six library folders that take new folders.
const char* const kFolderTemplates[] = {"Master documents folder", "Snapshots folder",  "Master snippets folder",
                                        "Master grids folder",     "Soft texts folder", "Projects folder"};

// Handed to AddFolder as the test for a template that may receive a folder. Case is ignored, so
// "projects folder" passes too.
bool IsLibraryFolder(const PMString& templateName) {
    for (const char* folder : kFolderTemplates)
        if (templateName.IsEqual(PMString(folder), kFalse)) return true;
    return false;
}

enum class PasteAlert { kNone, kInformation, kWarning };

// What the server's paste answer asks of the plug-in: the alert, and
// whether the tree is refreshed afterwards. Answers in no row refresh
// without an alert.
struct PasteAnswer {
    int32 answers[4];  // 0 ends a shorter list (the first entry may be 0)
    // FindPasteAnswer reads just this many entries, so the zeros that fill {35, 37} up to four are
    // not taken for answer 0. It must be raised together with the list.
    int32 count;
    PasteAlert alert;
    const char* key;
    bool refresh;
    // Rows that leave this out keep -1 and take no snapshot; the rows for 36 and 38 set 1 and 0.
    int16 snapshot = -1;  // 0 or 1: the snapshot's kind for the pasted item
};

// The first matching row wins, so an answer belongs in one row only. A row with an alert needs a
// key, since the key is passed on unchecked; the kNone rows can leave it nil.
const PasteAnswer kPasteAnswers[] = {
    {{0}, 1, PasteAlert::kWarning, "0x149700kLBButtonEvents38StringKey", true},
    {{1, 7, 11, 15}, 4, PasteAlert::kInformation, "0x149700kLBButtonEvents10StringKey", true},
    {{2, 8, 12, 16}, 4, PasteAlert::kInformation, "0x149700kLBButtonEvents11StringKey", true},
    {{3}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents6StringKey", true},
    {{4}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents7StringKey", true},
    {{5}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents8StringKey", true},
    {{6}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents9StringKey", true},
    {{9}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents12StringKey", true},
    {{10}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents13StringKey", true},
    {{17}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents20StringKey", true},
    {{18}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents21StringKey", true},
    {{25}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents28StringKey", true},
    {{26}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents29StringKey", true},
    {{27}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents30StringKey", true},
    {{28}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents31StringKey", true},
    {{31}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents34StringKey", true},
    {{32}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents35StringKey", true},
    {{33}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents36StringKey", true},
    {{34}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents37StringKey", true},
    {{35, 37}, 2, PasteAlert::kWarning, "0x149700kLBButtonEvents38StringKey", false},
    {{36}, 1, PasteAlert::kNone, nullptr, true, 1},
    {{38}, 1, PasteAlert::kNone, nullptr, true, 0},
    {{40}, 1, PasteAlert::kInformation, "0x149700kLBButtonEvents41StringKey", true},
};

// The result points into the static table, so it stays valid and must not be freed. An answer in
// no row, such as 13, gives nil, which the caller has to allow for.
const PasteAnswer* FindPasteAnswer(int32 answer) {
    for (const PasteAnswer& row : kPasteAnswers)
        for (int32 i = 0; i < row.count; ++i)
            if (row.answers[i] == answer) return &row;
    return nullptr;
}

}  // namespace

void LBButtonEvents::RefreshProjectContext(const PMString& itemID) { MTBrowserTasks::Refresh(kLibraryBrowser, itemID); }

void LBButtonEvents::AddLibraryFolder() { MTBrowserTasks::AddFolder(kLibraryBrowser, &IsLibraryFolder, true); }

bool16 LBButtonEvents::ProcessCopyPasteCommand() {
    TQuorvane* client = MTTreeClient::Get();
    const PMString target = MTSessionKeys::GetValue("SelectedItemID");
    const PMString source = MTSessionKeys::GetValue("cpItemID");
    const PMString command = MTSessionKeys::GetValue("cpCommand");
    // Stops before the server is asked, so a refused paste changes nothing there.
    if (!MTBrowserTasks::CheckPaste(client, source, target, command)) return kFalse;
    const int32 answer = client->ProcessCopyAndPasteCommand(source, target, command);
    const PasteAnswer* row = FindPasteAnswer(answer);
    // Answer 1 shows an information alert and refreshes; 35 shows a warning and leaves the tree
    // alone; 38 shows no alert here but asks for a snapshot of kind 0 below.
    if (row && row->alert == PasteAlert::kInformation) CAlert::InformationAlert(row->key);
    if (row && row->alert == PasteAlert::kWarning) CAlert::WarningAlert(row->key);
    // A snapshot of the front document for the pasted item, received by
    // the target folder (the project panel's snapshot task).
    if (row && row->snapshot >= 0 &&
        MTButtonEvents::CreateSnapshot(kMTPanelWidgetID, kMTTreeViewWidgetID, target, row->snapshot, source))
        CAlert::InformationAlert("0x149700kLBButtonEvents39StringKey");
    // Depends on the row alone, so the tree is refreshed even when the snapshot did not succeed.
    if (!row || row->refresh) MTBrowserTasks::RefreshAfterPaste(kLibraryBrowser, source, target);
    // Only 0 gives false; an answer in no row counts as true.
    return answer != 0;
}

// The codes match those of the extensions browser: 1 and 2 here, 3 and 4 for the move to either
// end.
void LBButtonEvents::MoveSelectedItem(int16 up) { MTBrowserTasks::Move(kLibraryBrowser, up ? 1 : 2); }

void LBButtonEvents::MoveSelectedItemFirst(int16 first) { MTBrowserTasks::Move(kLibraryBrowser, first ? 3 : 4); }
