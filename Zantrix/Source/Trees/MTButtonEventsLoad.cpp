// MTButtonEvents: loading what a tree node stands for into the layout: a
// whole project, book or document through the server's publishing XML and
// the publishing run, a page, pages folder, snippet, soft text or master
// through the document objects; then the lock pass and the refresh.
#include "MTButtonEvents.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "CAlert.h"
#include "Cursors.h"
#include "Documents.h"
#include "IDFile.h"
#include "LocaleSetting.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTMaster.h"
#include "MTObject.h"
#include "MTPage.h"
#include "MTSessionKeys.h"
#include "MTSnippet.h"
#include "MTSoftTextObject.h"
#include "MTLoadSaveLookups.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "Progress.h"
#include "StringTables.h"
#include "TFunctions.h"
#include "TPublisher.h"
#include "TQuorvane.h"

namespace {

constexpr uint32 kLockingProductClass = 0x200;
const char kNoMasterKey[] = "0x149700kNoMasterAssignedStringKey";
const char kNoDocumentKey[] = "0x149700kMTButtonEvents10StringKey";
const char kLoadingProjectKey[] = "0x149700kLoadingProjectStringKey";
const char kBuildingDocumentKey[] = "0x149700kBuildingDocumentStringKey";

bool16 Is(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

bool16 HasFrontDocument() { return MTDocumentContext::GetFrontDocument().GetDataBase() != nil; }

bool16 IsTrue(const char* key) { return MTSessionKeys::GetValue(key).IsEqual(PMString("true"), kFalse); }

// The item's master document reference; a warning when there is none.
bool16 HasMasterReference(const PMString& itemID) {
    TQuorvane* client = MTDocumentContext::GetClient();
    if (client && !client->GetDataFieldValue(itemID, PMString("Reference")).IsEmpty()) return kTrue;
    CAlert::WarningAlert(PMString(kNoMasterKey));
    return kFalse;
}

void LockPass() {
    if (LocaleSetting::IsProductClass(kLockingProductClass)) MTButtonEvents::LockItemsInUncheckedPages();
}

void RefreshDocumentLinks() {
    if (HasFrontDocument()) MTLoadSaveLookups::RefreshDocumentLinks();
}

// Whether an open document shows an item of the project that a load would
// build again: a document whose label names one of the tree's documents
// (for a single document, that document). The tree's documents are listed
// only when an open document carries a label to compare.
bool16 IsProjectDocumentOpen(const PMString& selected) {
    MTObject labels;
    std::vector<PMString> open;
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i) {
        const PMString label = labels.GetQuorvaneID(HostDocuments::GetNthDocument(i));
        if (!label.IsEmpty()) open.push_back(label);
    }
    if (open.empty()) return kFalse;
    if (Is(ProjectTVHelper::GetItemsMasterName(selected, kMTPanelWidgetID, kMTTreeViewWidgetID), "P_Document")) {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](const PMString& label) { return !label.IsEqual(selected, kFalse); }),
                   open.end());
        if (open.empty()) return kFalse;
    }
    const K2Vector<PMString> documents = ProjectTVHelper::GetDescendantOfTemplate(
        selected, PMString("P_Document"), kMTPanelWidgetID, kMTTreeViewWidgetID);
    for (const PMString& label : open)
        for (const PMString& id : documents)
            if (label.IsEqual(id, kFalse)) return kTrue;
    return kFalse;
}

// The run's progress on the host's progress bar: the documents built of
// the project's total, the bar begun when the run knows the total. The
// step's text is translated once, with the bar.
class RunProgress {
public:
    void Show(int32 done, int32 total) {
        if (!fBar) {
            fBar = std::make_unique<RangeProgressBar>(PMString(kLoadingProjectKey), 0, total);
            fBuilding = StringTables::Translate(PMString(kBuildingDocumentKey));
        }
        fBar->SetPosition(done);
        if (done >= total) return;
        PMString text = fBuilding;
        PMString number, count;
        number.AppendNumber(done + 1);
        count.AppendNumber(total);
        StringTables::ReplaceParameters(text, {number, count});
        text.SetTranslatable(kFalse);
        fBar->SetTaskText(text);
    }

private:
    std::unique_ptr<RangeProgressBar> fBar;
    PMString fBuilding;
};

}  // namespace

void MTButtonEvents::LoadSelectedItem(WidgetID panel, WidgetID tree) {
    AcquireWaitCursor wait;
    MTLoadSaveLookups::Install();
    const PMString templateName = MTSessionKeys::GetValue("SelectedMaster");
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    if (Is(templateName, "P_Project") || Is(templateName, "P_Book") || Is(templateName, "Documents folder")) {
        LoadProject();
        LockPass();
    } else if (Is(templateName, "P_Document")) {
        if (!HasMasterReference(item)) return;
        LoadProject();
        LockPass();
    } else if (Is(templateName, "Pages folder")) {
        if (HasFrontDocument()) {
            if (MTPage().LoadPagesFolder(item, panel, tree)) RefreshDocumentLinks();
        } else {
            const PMString parent = ProjectTVHelper::GetParentID(item, panel, tree);
            if (!parent.IsEmpty() && !HasMasterReference(parent)) return;
            LoadProject();
        }
    } else if (Is(templateName, "File") || Is(templateName, "P_MasterDocument")) {
        MTMaster().Load(panel, tree);
    } else if (Is(templateName, "P_Page")) {
        if (HasFrontDocument()) {
            const bool16 loaded = MTPage().LoadPage(item, panel, tree);
            if (loaded) RefreshDocumentLinks();
            LockPass();
            // The user goes on where the page was placed (the lock pass
            // shows each page it treats).
            if (loaded) MTGeneralFunctions().SelectPageByItemId(item);
        } else {
            const PMString document =
                ProjectTVHelper::QueryParentByTemplateName(item, PMString("P_Document"), panel, tree);
            if (!document.IsEmpty() && !HasMasterReference(document)) return;
            LoadProject();
            LockPass();
        }
    } else if (Is(templateName, "P_MasterSnippet")) {
        if (HasFrontDocument())
            MTSnippet().Load(item, kLBPanelWidgetID, kLBTreeViewWidgetID);
        else
            CAlert::InformationAlert(PMString(kNoDocumentKey));
    } else if (Is(templateName, "P_Text")) {
        if (HasFrontDocument())
            MTSoftTextObject().Load(item);
        else
            CAlert::InformationAlert(PMString(kNoDocumentKey));
    } else if (Is(templateName, "P_Snippet")) {
        if (HasFrontDocument())
            MTSnippet().Load(item, panel, tree);
        else
            CAlert::InformationAlert(PMString(kNoDocumentKey));
    } else {
        CAlert::WarningAlert(PMString("0x149700kLevelDeniedStringKey"));
    }
    RefreshProjectContext(item);
}

void MTButtonEvents::LoadProject() {
    const PMString selected = MTSessionKeys::GetValue("SelectedItemID");
    if (IsProjectDocumentOpen(selected)) {
        CAlert::ErrorAlert(PMString("0x149700kCloseAllDocsStringKey"));
        return;
    }
    TQuorvane* client = MTDocumentContext::GetClient();
    const PMString path =
        client ? client->BuildXML(selected, IsTrue("UseHighRes"), IsTrue("fromLibraryBrowser")) : PMString();
    if (path.IsEmpty() || !AFile::Exists(IDFile(path))) return;
    std::set<IDataBase*> open;
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i)
        open.insert(HostDocuments::GetNthDocument(i).GetDataBase());
    {
        RunProgress progress;
        TPublisher publisher;
        publisher.progressReceiver = [&progress](int32 done, int32 total) { progress.Show(done, total); };
        publisher.Publish(path, 0, PMString(), PMString(), 0);
    }
    // The pages of each document the run built hold the frames built onto them.
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i)
        if (!open.count(HostDocuments::GetNthDocument(i).GetDataBase()))
            MTPage::RecordFramesOnPages(HostDocuments::GetNthDocument(i));
    RefreshDocumentLinks();
    // Each document the run left open is shown for the user to work in, and
    // each that the project tree knows takes the name of its node.
    MTObject labels;
    TFunctions functions;
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i) {
        const UIDRef document = HostDocuments::GetNthDocument(i);
        if (!HostDocuments::HasLayoutWindow(document)) HostDocuments::OpenLayoutWindow(document);
        const PMString label = labels.GetScriptTagValue(document, PMString("QuorvaneID"));
        if (label.IsEmpty()) continue;
        if (const ProjectTVDataNode* node = ProjectTVHelper::GetDataNode(label, kMTPanelWidgetID, kMTTreeViewWidgetID))
            functions.SetDocName(document, node->GetDisplayName());
    }
}

void MTButtonEvents::LockItemsInUncheckedPages() {
    AcquireWaitCursor wait;
    TQuorvane* client = MTDocumentContext::GetClient();
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    InterfacePtr<IDocument> document(HostDocuments::QueryDocument(front));
    if (!client || !document) return;
    MTPage page;
    for (const PMString& id : MTGeneralFunctions().GetAllPagesOnDocument(document)) {
        if (client->CheckItemIsCheckedOut(id))
            page.UnlockPageItems(id, 0, PMReal(100.0));
        else
            page.UnlockPageItems(id, 1, PMReal(40.0));
    }
}
