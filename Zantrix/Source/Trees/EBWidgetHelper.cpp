/*
 * Decides which buttons of the extensions browser can be pressed for the selected node. The
 * template name and the node's place in the tree select a row of kRows, and that row's string of
 * 0s and 1s is applied to the button groups of kColumns. The two tables are tied by position
 * alone, so a column added or moved in one must be changed in the other.
 */
#include "EBWidgetHelper.h"

#include "MTBrowserEnabling.h"
#include "MTSessionKeys.h"
#include "ProjectTVHelper.h"

namespace {

constexpr WidgetID kEnd = kInvalidWidgetID;

// The columns R L S A F D X C P M V, in the order of the table's states.
const WidgetID kColumns[][5] = {
    {kEBRefreshButtonWidgetID, kEnd},
    {kEBLoadButtonWidgetID, kEnd},
    {kEBSaveButtonWidgetID, kEnd},
    {kEBAddItemButtonWidgetID, kEnd},
    {kEBAddFolderButtonWidgetID, kEnd},
    {kEBDeleteButtonWidgetID, kEnd},
    {kEBCutButtonWidgetID, kEnd},
    {kEBCopyButtonWidgetID, kEnd},
    {kEBPasteButtonWidgetID, kEnd},
    {kEBMoveFirstButtonWidgetID, kEBMoveLastButtonWidgetID, kEBUpButtonWidgetID, kEBDownButtonWidgetID, kEnd},
    {kEBInsertVarButtonWidgetID, kEnd},
};

using P = MTNodePlace;
// In "11000000001" for "Pattern", characters 1, 2 and 11 switch on refresh, load and insert
// variable. Character 10 governs four move buttons at once.
const MTEnablingRow kRows[] = {
    // R L S A F D X C P M V
    {{"Task"}, P::kAny, "11000000000"},
    {{"ContentMerge"}, P::kAny, "11100111011"},
    {{"Pattern"}, P::kAny, "11000000001"},
    {{"P_MasterScript"}, P::kAny, "10000000001"},
    {{"Content merge folder"}, P::kNotTopLevel, "10011111110"},
    {{"Content merge folder"}, P::kTopLevel, "10011001100"},
    {{nullptr}, P::kAny, "00000000000"},
};

}  // namespace

void EBWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    const WidgetID panel = kEBPanelWidgetID, tree = kEBTreeViewWidgetID;
    const PMString selected = MTSessionKeys::GetValue("SelectedItemID");
    // Compares the selected item's parent with the tree's root. For "Content merge folder" this
    // matters: at top level it loses delete, cut and the moves.
    const MTNodeStanding standing = {
        ProjectTVHelper::GetParentID(selected, panel, tree) == ProjectTVHelper::GetRootNode(panel, tree), false};
    const char* states =
        MTBrowserEnabling::FindStates(kRows, sizeof(kRows) / sizeof(kRows[0]), templateName, standing, "10000000000");
    MTBrowserEnabling::SetButtons(panel, kColumns, sizeof(kColumns) / sizeof(kColumns[0]), states);
}
