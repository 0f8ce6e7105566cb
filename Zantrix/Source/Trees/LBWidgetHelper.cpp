/*
 * Switches the library browser's buttons on and off for one template. FindStates searches the
 * fixed table with the template and the standing of the tree's selected node, and SetButtons pairs
 * the characters of the text it returns with the columns. The characters in a row and the columns
 * must therefore keep the same order. The standing is read from the tree at each call, while the
 * template comes from the caller.
 */
#include "LBWidgetHelper.h"

#include "MTBrowserEnabling.h"
#include "ProjectTVHelper.h"

namespace {

// Ends a column before its fifth slot; SetButtons stops here, so the unused slots behind it are
// not taken for widgets.
constexpr WidgetID kEnd = kInvalidWidgetID;

// The columns R L S A F D X C P M, in the order of the table's states.
const WidgetID kColumns[][5] = {
    {kLBRefreshButtonWidgetID, kEnd},
    {kLBLoadButtonWidgetID, kEnd},
    {kLBSaveButtonWidgetID, kEnd},
    {kLBAddButtonWidgetID, kEnd},
    {kLBAddFolderButtonWidgetID, kEnd},
    {kLBDeleteButtonWidgetID, kEnd},
    {kLBCutButtonWidgetID, kEnd},
    {kLBCopyButtonWidgetID, kEnd},
    {kLBPasteButtonWidgetID, kEnd},
    {kLBMoveFirstButtonWidgetID, kLBMoveLastButtonWidgetID, kLBUpButtonWidgetID, kLBDownButtonWidgetID, kEnd},
};

using P = MTNodePlace;
// A "File" outside a snapshots folder gets 1110011101: the two adds and the paste off, the rest
// on; inside one, load and save go off too. The image row fills all nine name slots and needs no
// nil behind them.
const MTEnablingRow kRows[] = {
    // R L S A F D X C P M
    {{"P_Pattern"}, P::kAny, "1000010101"},
    {{"P_MasterSnippet"}, P::kAny, "1000011111"},
    {{"P_Image", "P_ImageFrame", "P_Rectangle", "P_Ellipse", "P_Path", "P_Line", "P_Script", "P_TextFrame",
      "P_Polygon"},
     P::kAny,
     "1000000001"},
    {{"Folder"}, P::kNotTopLevel, "1000011001"},
    {{"Folder"}, P::kTopLevel, "1000000000"},
    {{"Master documents folder", "Master grids folder", "Projects folder", "Soft texts folder"},
     P::kNotTopLevel,
     "1001111111"},
    {{"Master documents folder", "Master grids folder", "Projects folder", "Soft texts folder"},
     P::kTopLevel,
     "1001100110"},
    {{"Snapshots folder", "Master snippets folder"}, P::kNotTopLevel, "1000111111"},
    {{"Snapshots folder", "Master snippets folder"}, P::kTopLevel, "1000100110"},
    {{"P_Project"}, P::kAny, "1000011101"},
    {{"File", "P_MasterDocument"}, P::kNotInSnapshots, "1110011101"},
    {{"File", "P_MasterDocument"}, P::kInSnapshots, "1000011101"},
    {{"P_Text"}, P::kAny, "1110000101"},
    {{"Pattern", "P_MasterScript", "Template field"}, P::kAny, "1000000101"},
    {{nullptr}, P::kAny, "0000000000"},
};

}  // namespace

void LBWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    const WidgetID panel = kLBPanelWidgetID, tree = kLBTreeViewWidgetID;
    const PMString selected = ProjectTVHelper::GetSelectedTreeItemId(panel, tree);
    const PMString parent = ProjectTVHelper::GetParentID(selected, panel, tree);
    const MTNodeStanding standing = {
        parent == ProjectTVHelper::GetRootNode(panel, tree),
        ProjectTVHelper::GetItemsMasterName(parent, panel, tree).IsEqual(PMString("Snapshots folder"), kFalse) !=
            kFalse};
    // A template without a row keeps just the refresh, whereas the empty template finds the last
    // row and gets nothing.
    const char* states =
        MTBrowserEnabling::FindStates(kRows, sizeof(kRows) / sizeof(kRows[0]), templateName, standing, "1000000000");
    MTBrowserEnabling::SetButtons(panel, kColumns, sizeof(kColumns) / sizeof(kColumns[0]), states);
}
