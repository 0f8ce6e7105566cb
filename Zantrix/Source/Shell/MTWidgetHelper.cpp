/*
 * Turns the project tree's selection into the state of the main panel's buttons and its owner
 * line. EnableControlsOfMaster takes the selected item from the installed tree queries and the
 * logged-on user from the session, asks the server client for the item's owner, and then looks up
 * the template name in a table of letters. Some letters are fixed answers, the others are put to
 * the tree through SelectedItem. The one thing kept between calls is the pointer to the tree's
 * queries, so the tree has to install them before a selection can count.
 */
#include "MTWidgetHelper.h"

#include "ControlData.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "LocaleSetting.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "Panels.h"
#include "TCaselessName.h"
#include "TGeneric.h"
#include "TQuorvane.h"

namespace {

// The buttons, in the order of the rows' letters.
const WidgetID kButtons[15] = {
    kMTAddButtonWidgetID,      kMTLoadButtonWidgetID,      kMTSaveButtonWidgetID,      kMTSaveContentButtonWidgetID,
    kMTDeleteButtonWidgetID,   kMTDuplicateButtonWidgetID, kMTMoveFirstButtonWidgetID, kMTUpButtonWidgetID,
    kMTDownButtonWidgetID,     kMTMoveLastButtonWidgetID,  kMTRefreshButtonWidgetID,   kMTAddNoteButtonWidgetID,
    kMTFindItemButtonWidgetID, kMTCheckOutButtonWidgetID,  kMTCheckInButtonWidgetID,
};

// One row: the templates it serves, then a letter per button, on hosts of
// product class 0x200 and on the others. 1 enabled, 0 disabled; P a page
// below the selected item; C the selected item has children; N the
// selected item is named "Documents" or "Pages"; S the template above the
// selected item's parent is "Snippets folder".
struct EnablingRow {
    // Places without a name are null, and FindStates skips them.
    const char* templates[9];
    // The letters for the other hosts come first, those for product class 0x200 second. Both
    // strings need fifteen letters, because the button loop reads that many without looking for
    // the end.
    const char* states;
    const char* statesOnClass200;
};

// For P_Book, "1P0100000010000" enables add, save content and refresh, and enables load only if a
// page is below the item; on class 0x200 the P is a 0, so load stays disabled.
const EnablingRow kEnablingRows[] = {
    {{"P_Project"}, "0P0100000010000", "000100000010000"},
    {{"P_Book"}, "1P0100000010000", "100100000010000"},
    {{"P_Script", "P_Pattern", "P_ContentMerge"}, "000110111110000", "000110111110000"},
    {{"P_Document"}, "1P1110111110000", "1P0010111110000"},
    {{"P_Page"}, "011111111111011", "011111111111011"},
    {{"P_Snippet"}, "0SS111111110100", "0SS111111110100"},
    {{"P_ImageFrame", "P_Rectangle", "P_Ellipse", "P_Path", "P_Line", "P_TextFrame", "P_Polygon", "P_StickyNote"},
     "000110111110100",
     "000110111110100"},
    {{"Folder", "Books folder"}, "N00000000010000", "N00000000010000"},
    {{"Pages folder"}, "1C0111111110000", "100111111110000"},
    {{"Documents folder"}, "1P0110111110000", "1P0110111110000"},
    {{"P_Image", "P_Text"}, "000100000010000", "000100000010000"},
    {{"Snippets folder"}, "101111111110000", "100111111110000"},
};
const char* const kAllDisabled = "000000000000000";

// Returns a reference, so that SetTreeQueries can assign through it. The queries are not copied or
// owned: they must stay alive as long as they are installed.
const MTTreeQueries*& TreeQueries() {
    static const MTTreeQueries* queries = nullptr;
    return queries;
}

// The first row that lists the name wins. An empty or unknown name gets the all-zero letters
// rather than null, so the caller can index the result without a check.
const char* FindStates(const PMString& templateName, bool class200) {
    const TCaselessName lowered(templateName);
    for (const EnablingRow& row : kEnablingRows)
        for (const char* name : row.templates)
            if (name && lowered.Is(name)) return class200 ? row.statesOnClass200 : row.states;
    return kAllDisabled;
}

// What the tree says of the selected item, asked only when a row needs it.
class SelectedItem {
public:
    explicit SelectedItem(const PMString& item) : fItem(item), fQueries(TreeQueries()) {}

    // Answers are not kept: the two S letters of the P_Snippet row each climb the tree again.
    // Without the queries, every letter but 1 comes out disabled.
    bool IsEnabled(char letter) const {
        switch (letter) {
            case '1':
                return true;
            case 'P':
                return fQueries && fQueries->hasDescendantOfTemplate &&
                       fQueries->hasDescendantOfTemplate(fItem, "P_Page", kMTPanelWidgetID, kMTTreeViewWidgetID);
            case 'C':
                return fQueries && fQueries->getChildCount &&
                       fQueries->getChildCount(fItem, kMTPanelWidgetID, kMTTreeViewWidgetID) > 0;
            case 'N': {
                const PMString name = Ask(fQueries ? fQueries->getItemsName : nullptr, fItem);
                return name.IsEqual("Documents", kFalse) || name.IsEqual("Pages", kFalse);
            }
            // Goes up two levels: if the item's parent is A and A's parent is B, it is B's
            // template that must be "Snippets folder".
            case 'S': {
                const PMString parent = Ask(fQueries ? fQueries->getParentID : nullptr, fItem);
                const PMString above = Ask(fQueries ? fQueries->getParentID : nullptr, parent);
                return Ask(fQueries ? fQueries->getItemsMasterName : nullptr, above).IsEqual("Snippets folder", kFalse);
            }
            // This covers 0, and also a letter that has no case here.
            default:
                return false;
        }
    }

private:
    typedef PMString (*Query)(const PMString&, WidgetID, WidgetID);
    // A query that is not installed answers with an empty string, which equals none of the names
    // compared above.
    static PMString Ask(Query query, const PMString& item) {
        return query ? query(item, kMTPanelWidgetID, kMTTreeViewWidgetID) : PMString();
    }
    PMString fItem;
    const MTTreeQueries* fQueries;
};

// Only a visible panel is found; when it is hidden, each lookup passes its null on and nothing is
// written.
void ShowOwnerLine(const PMString& line) {
    const InterfacePtr<IPanelControlData> data = MTWidgetHelper::QueryPanelData(kMTPanelWidgetID);
    IControlView* widget = data ? data->FindWidget(kMTOwnerTextWidgetID, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<ITextControlData> text(widget, IID_ITEXTCONTROLDATA);
    if (text) text->SetString(line, kTrue, kTrue);
}

}  // namespace

void MTWidgetHelper::SetTreeQueries(const MTTreeQueries* queries) { TreeQueries() = queries; }

InterfacePtr<IPanelControlData> MTWidgetHelper::QueryPanelData(WidgetID panel) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* view = panels ? panels->GetVisiblePanel(panel) : nil;
    return InterfacePtr<IPanelControlData>(view, IID_IPANELCONTROLDATA);
}

// The template name comes from the caller but the item from the tree, so the caller has to pass
// the template of the selected item. An empty name disables the fifteen buttons, yet the owner
// line still follows the selection, with its question to the server client.
void MTWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    const MTTreeQueries* queries = TreeQueries();
    const PMString item = queries && queries->getSelectedTreeItemId
                              ? queries->getSelectedTreeItemId(kMTPanelWidgetID, kMTTreeViewWidgetID)
                              : PMString();
    const PMString username = MTSessionKeys::GetValue("Username");

    // Stays empty without a selection, which clears the owner shown for the item before.
    PMString line;
    if (!item.IsEmpty()) {
        const PMString language = MTSessionKeys::GetValue("LanguageIndex");
        TQuorvane* client =
            TQuorvane::GetInstance(username, language.GetAsNumber(), MTSessionKeys::GetValue("URL"),
                                   MTSessionKeys::GetValue("ProjectFolder"), MTSessionKeys::GetValue("ServerHost"));
        // No client and no owner look the same here: both end in the "nobody" text.
        const PMString owner = client ? client->FetchOwnerOfItem(item) : PMString();
        PMString ownedBy("0x149700kMTOwnedBy");
        ownedBy.Translate();
        line = ownedBy;
        line.Append(" ");
        if (owner.IsEmpty()) {
            PMString nobody("0x149700kMTOwnedByUserNobody");
            nobody.Translate();
            line.Append(nobody);
        } else {
            line.Append(owner);
        }
    }
    // The line is joined from text already translated, so it must not be taken for a string key
    // itself.
    line.SetTranslatable(kFalse);
    ShowOwnerLine(line);

    // The panel is found once for all its buttons.
    const InterfacePtr<IPanelControlData> panel = QueryPanelData(kMTPanelWidgetID);
    // This button is not in kButtons, so the loop below does not set it; being logged on does not
    // enable it here.
    if (username.IsEmpty()) TGeneric::EnableControl(kMTSelectFrameButtonWidgetID, 0, panel);
    const char* states = FindStates(templateName, LocaleSetting::IsProductClass(0x200));
    const SelectedItem selected(item);
    for (int i = 0; i < 15; ++i) TGeneric::EnableControl(kButtons[i], selected.IsEnabled(states[i]) ? 1 : 0, panel);
}

void MTWidgetHelper::DisableButtonsOfPanels(std::initializer_list<WidgetID> panels) {
    for (const WidgetID& panel : panels) {
        // The main panel is handled here directly; an empty template name is what disables the
        // buttons in both branches.
        if (panel == kMTPanelWidgetID)
            EnableControlsOfMaster(PMString());
        else
            MTPanelRegistry::EnableControlsOfMaster(panel, PMString());
    }
}
