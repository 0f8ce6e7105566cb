/*
 * Fills the content browser's items tree and, from its first selected item, the fields tree, then
 * puts a chosen field into the front document as a text variable. A refresh runs downwards:
 * RefreshProjectContext rebuilds the items through MTBrowserRefresh and hands the selected item to
 * RefreshFieldsContext. CreateVar reads the fields tree's selection and leaves the document
 * changes to InsertTextVar.
 */
#include "CBButtonEvents.h"

#include "CAlert.h"
#include "Cursors.h"
#include "LayoutContext.h"
#include "MTBrowserRefresh.h"
#include "MTDocumentContext.h"
#include "MTTreeClient.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"
#include "TextModel.h"
#include "TextVariables.h"
#include "ISession.h"

namespace {

// The content root among the library settings.
const int32 kContentLibrary = 2;

// From the content root; an empty root leaves an empty tree.
bool RebuildFromContentRoot(IProjectTVDataModel* model) {
    // With no client the root is empty and Rebuild still runs, so that items of an earlier log-on
    // do not stay in the tree.
    TQuorvane* client = MTTreeClient::Get();
    const PMString root = client ? client->GetLibrariesSettingsItemId(kContentLibrary) : PMString();
    model->Rebuild(root, false, false, kCallerContentBrowser, true);
    return true;
}

}  // namespace

void CBButtonEvents::RefreshProjectContext(const PMString& itemID) {
    AcquireWaitCursor wait;
    // When the items tree could not be refreshed, the fields tree is left as it is.
    if (!MTBrowserRefresh::RefreshTree(kCBPanelWidgetID, kCBTreeViewWidgetID, itemID, &RebuildFromContentRoot)) return;
    ProjectTVTree t(kCBPanelWidgetID, kCBTreeViewWidgetID);
    const NodeIDList selected = t.selection->GetSelectedItems();
    if (selected.empty()) {
        ProjectTVHelper::ClearTree(kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
        return;
    }
    const PMString first = ProjectTVNodes::ItemOf(selected.front());
    if (!first.IsEmpty()) RefreshFieldsContext(first);
}

void CBButtonEvents::RefreshFieldsContext(const PMString& contentItemID) {
    AcquireWaitCursor wait;
    ProjectTVTree t(kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (!t.IsComplete()) return;
    TQuorvane* client = MTTreeClient::Get();
    if (client && client->CheckIfContentItem(contentItemID)) {
        const PMString templateID = client->GetItemTemplateID(contentItemID);
        // Returning here also skips the deselecting and the root change below, so the old fields
        // keep their selection.
        if (templateID.IsEmpty()) return;
        t.model->Rebuild(templateID, false, false, kCallerContentFields, false);
    } else {
        t.model->ClearTree();
    }
    // Both branches end here: the selected nodes belong to the former fields, and the view has to
    // take up the changed model.
    t.selection->DeselectAll(kTrue);
    t.view->ChangeRoot(kTrue);
}

void CBButtonEvents::CreateVar() {
    AcquireWaitCursor wait;
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (document == UIDRef::gNull) {
        CAlert::InformationAlert("0x149700kMTButtonEvents10StringKey");
        return;
    }
    const PMString field = ProjectTVHelper::GetSelectedTreeItemId(kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (field.IsEmpty()) return;
    const PMString name = ProjectTVHelper::GetItemsName(field, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (name.IsEmpty()) return;
    // A field named "Title" becomes the variable "Title" with the text "FN:Title".
    InsertTextVar(0, WideString(name), WideString(PMString("FN:") + name), document);
}

bool16 CBButtonEvents::InsertTextVar(int32, const WideString& name, const WideString& text, const UIDRef& document) {
    const PMString variable(name);
    HostTextVariables::CreateVariable(document, variable, PMString(text));
    InterfacePtr<ISelectionUtils> utilities(UtilsBoss::QueryUtils<ISelectionUtils>());
    ISelectionManager* selection = utilities ? utilities->GetActiveSelection() : nil;
    InterfacePtr<ITextSelectionSuite> texts(selection, IID_ITEXTSELECTIONSUITE);
    UIDRef story;
    int32 start = 0, length = 0;
    // The variable belongs to the given document, so a text selection in another document's story
    // counts as none.
    if (!texts || !texts->GetTextSelection(&story, &start, &length) || story.GetDataBase() != document.GetDataBase()) {
        CAlert::InformationAlert("0x149700kCBPlaceCursorStringKey");
        return kFalse;
    }
    // The selected text goes first, so that the instance takes its place at start; if it cannot be
    // deleted, nothing is inserted.
    if (length > 0 && HostText::DeleteText(story, start, length) != kSuccess) return kFalse;
    if (HostTextVariables::InsertInstance(story, start, variable) == kInvalidUID) return kFalse;
    // The instance takes one character: with start 10 the cursor lands at 11, behind it, whatever
    // length was replaced.
    texts->SetTextSelection(story, start + 1, 0);
    return kTrue;
}
