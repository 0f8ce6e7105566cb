/*
 * Moves master documents between the server and the layout. Loading resolves the session's
 * selection to a master ID, downloads that file and opens it as a document; saving takes the front
 * document, writes a stripped copy and uploads it. The stripping is done on a second, temporarily
 * opened document, while specs are read from the front one, so the user's layout keeps its pages
 * and items. Nothing is kept between calls: the selection comes from the session, and the upload's
 * result is the item ID that the specs are then sent to.
 */
#include "MTMaster.h"

#include "CAlert.h"
#include "DocumentPreferences.h"
#include "MTCachePath.h"
#include "MTDocumentContext.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTPage.h"
#include "MTPagesSupport.h"
#include "MTServerTree.h"
#include "PageItems.h"
#include "Progress.h"
#include "Spreads.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "WPColorPrinter.h"
#include "WPGeneralFunctions.h"
#include "WPLayerPrinter.h"
#include "WPStylePrinter.h"

namespace {

const char kNoMasterKey[] = "0x149700kNoMasterAssignedStringKey";
const char kInvalidReferenceKey[] = "0x149700kInvalidMasterSnippetReference";
const char kUpdatingKey[] = "0x149700kUpdatingStringKey";

void AppendNumber(PMString* text, PMReal value) { text->AppendNumber(value, -1, 0, 0); }

// <attr name="NAME" value="VALUE" />
void AppendSimpleAttr(PMString* text, const char* name, PMReal millimetres) {
    text->Append("<attr name=\"");
    text->Append(name);
    text->Append("\" value=\"");
    AppendNumber(text, millimetres);
    text->Append("\" />");
}

// <attr name="NAME" value="">NESTED</attr>
void AppendNestedAttr(PMString* text, const char* name, const PMString& nested) {
    // The nested text goes in unescaped because it is XML itself; a caller must pass well-formed
    // content, and an empty string leaves an empty attr element.
    text->Append("<attr name=\"");
    text->Append(name);
    text->Append("\" value=\"\">");
    text->Append(nested);
    text->Append("</attr>");
}

// The working copies of a master save: the cache's "Master Documents"
// folder, made when missing, and the master's name as one safe component.
IDFile MasterCopy(const PMString& name, const char* suffix) {
    // The path is built step by step: project folder, server host, "Master Documents", file. The
    // host comes first so that working copies are grouped by server.
    IDFile folder(MTDocumentContext::GetSessionValue(PMString("ProjectFolder")));
    FileUtils::AppendPath(&folder,
                          MTCachePath::MakeSafeComponent(MTDocumentContext::GetSessionValue(PMString("ServerHost"))));
    FileUtils::AppendPath(&folder, PMString("Master Documents"));
    // Must run before the file name is appended, while the path still ends at the folder.
    FileUtils::CreateFolderIfNeeded(folder, kTrue);
    PMString fileName = MTCachePath::MakeSafeComponent(name);
    // The suffix is added after the name is made safe, so it stays intact: the component "Cover"
    // becomes "CoverindTMP1.indd" for the first copy.
    fileName.Append(suffix);
    FileUtils::AppendPath(&folder, fileName);
    return folder;
}

}  // namespace

void MTMaster::Load(WidgetID panel, WidgetID tree) {
    TQuorvane* client = MTDocumentContext::GetClient();
    const PMString selected = MTDocumentContext::GetSessionValue(PMString("SelectedMaster"));
    const PMString id = MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
    // The template of the selection decides whose ID is loaded: a document item leads to the
    // master in its reference field, a master item is used directly, and another template does
    // nothing.
    if (IsTemplate(selected, "P_Document")) {
        if (!client->CheckIfItemExist(id)) {
            CAlert::WarningAlert(PMString(kInvalidReferenceKey));
            return;
        }
        const PMString reference = client->GetDataFieldValue(id, PMString("Reference"));
        if (reference.IsEmpty()) {
            CAlert::ErrorAlert(PMString(kNoMasterKey));
            return;
        }
        LoadMaster(reference, panel, tree);
    } else if (IsTemplate(selected, "File") || IsTemplate(selected, "P_MasterDocument")) {
        if (!client->CheckIfItemExist(id))
            CAlert::WarningAlert(PMString(kInvalidReferenceKey));
        else
            LoadMaster(id, panel, tree);
    }
}

// An ID that already names the master is expected here; references are resolved in Load.
void MTMaster::LoadMaster(PMString masterID, WidgetID panel, WidgetID tree) {
    MTServerTree serverTree;
    // In the library panel the folder sent with the download is the selected tree item; for
    // another panel it is the root of the server tree.
    const PMString folderID = panel == kMTLibraryPanelWidgetID
                                  ? serverTree.GetSelectedTreeItemId(kMTLibraryPanelWidgetID, kMTLibraryTreeWidgetID)
                                  : serverTree.GetRootID();
    const PMString name = serverTree.GetItemsDisplayName(masterID, panel, tree);
    const PMString path = MTDocumentContext::GetClient()->DownloadMaster(masterID, folderID);
    if (path.IsEmpty()) return;
    // "FAILED" is a marker in place of a path. It is tested before the file check, which would
    // otherwise return without telling the user.
    if (path == PMString("FAILED")) {
        CAlert::InformationAlert(PMString(kNoMasterKey));
        return;
    }
    if (!FileExistsAt(path)) return;
    ErrorCode error = kSuccess;
    // The error is tested only after the file is deleted, so a download that fails to open does
    // not stay on disk either.
    const UIDRef document = HostDocuments::OpenDocument(IDFile(path), &error);
    // The opened document no longer needs the downloaded file.
    FileUtils::DeleteFile(IDFile(path));
    if (error != kSuccess || !document.GetDataBase()) return;
    // The document was opened from a download path, so it is given the name the tree shows for the
    // master.
    TFunctions().SetDocName(document, name);
    TGeneric::CreateDefaultLayers(document);
}

void MTMaster::Save(WidgetID panel, WidgetID tree) {
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    if (!front.GetDataBase()) return;
    TQuorvane* client = MTDocumentContext::GetClient();
    const PMString id = MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
    // The selected item is the document item; its reference names the master. Below, id receives
    // document specs and pages, while reference receives the uploaded file.
    const PMString reference = client->GetDataFieldValue(id, PMString("Reference"));
    if (reference.IsEmpty()) {
        CAlert::WarningAlert(PMString(kNoMasterKey));
        return;
    }
    short saveMaster = 1, saveDocs = 1, lockFirst = 0;
    // Without the write privilege, or when the item cannot be edited, the dialog starts with the
    // master choice off and locked. The page choice stays on, so pages can still be saved.
    if (!client->CheckRequestedPrivelege(reference, PMString("write")) || !client->CheckIfItemCanBeEdited(reference)) {
        saveMaster = 0;
        lockFirst = 1;
    }
    if (!MTGeneralEvents().DoSaveItemDialog(
            PMString("0x149700kSaveDocumentStringKey"), PMString("0x149700kMTSaveMasterStringKey"),
            PMString("0x149700kMTSaveDocsStringKey"), saveMaster, saveDocs, lockFirst, 0))
        return;
    InterfacePtr<IDocument> document(HostDocuments::QueryDocument(front));
    if (saveMaster) {
        const PMString uploaded = SaveMasterItem(client->GetItemNameByID(reference), reference, false);
        // These specs go to the document item. SaveMasterItem sends them to the master itself, so
        // both items carry page size and bleed.
        SaveDocumentItemSpecs(document, id);
        if (uploaded.IsEmpty())
            CAlert::ErrorAlert(PMString("0x149700kMTMasterNotSavedStringKey"));
        else if (!saveDocs)
            CAlert::InformationAlert(PMString("0x149700kMTID1StringKey"));
    }
    // Reached after a failed master upload too: the pages do not depend on it.
    if (!saveDocs) return;
    MTServerTree serverTree;
    // Pages are looked for exactly two levels below the document item: its children, then their
    // children.
    const int32 children = serverTree.GetChildCount(id, panel, tree);
    RangeProgressBar progress(PMString("0x149700kSProgressSavingStringKey"), 0, children, kTrue);
    int32 saved = 0;
    for (int32 c = 0; c < children; ++c) {
        progress.SetTaskText(PMString(kUpdatingKey));
        progress.Increment();
        const PMString child = serverTree.GetNthChildID(id, c, panel, tree);
        const int32 pages = serverTree.GetChildCount(child, panel, tree);
        RangeProgressBar pageProgress(PMString(""), 0, pages, kTrue);
        for (int32 p = 0; p < pages; ++p) {
            pageProgress.SetTaskText(PMString(kUpdatingKey));
            pageProgress.Increment();
            const PMString pageID = serverTree.GetNthChildID(child, p, panel, tree);
            const UID page = MTGeneralFunctions().SelectPageByItemId(pageID);
            // A server page that the front document does not hold is skipped and not counted.
            if (!page.IsValid()) continue;
            // The flags 1 and 0 send the frames' XML and field bindings but not the stories of
            // linked text frames.
            MTPage().Save(pageID, page, document, 1, 0);
            ++saved;
            // Tested after a page save has returned, so cancelling does not interrupt a page
            // halfway. The message gives the count between two translated texts.
            if (pageProgress.WasCancelled()) {
                PMString message("0x149700kMTID2StringKey");
                message.Translate();
                message.AppendNumber(saved);
                message.Append(" ");
                PMString tail("0x149700kMTID3StringKey");
                tail.Translate();
                message.Append(tail);
                // The text is already translated and holds a number, so it must not be looked up
                // as a string key again.
                message.SetTranslatable(kFalse);
                CAlert::InformationAlert(message);
                return;
            }
        }
        if (progress.WasCancelled()) return;
    }
}

PMString MTMaster::SaveMasterItem(PMString name, PMString id, bool isNew) {
    TQuorvane* client = MTDocumentContext::GetClient();
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    if (!front.GetDataBase()) return PMString();
    if (isNew) TGeneric::CreateDefaultLayers(front);
    // Two names are needed: the first copy is the file the second document has open, and the
    // cleaned state is written to the other.
    const IDFile copy1 = MasterCopy(name, "indTMP1.indd");
    const IDFile copy2 = MasterCopy(name, "indTMP2.indd");
    if (HostDocuments::SaveACopy(front, copy1) != kSuccess) return PMString();
    ErrorCode error = kSuccess;
    const UIDRef second = HostDocuments::OpenDocument(copy1, &error);
    // The second document is a working copy: the user keeps the front one.
    HostDocuments::SetFrontDocument(front);
    // The comparison with front matters: cleaning that document would strip the user's own layout.
    if (error != kSuccess || !second.GetDataBase() || second == front) return PMString();
    CleanDocument(second, 1);
    PMString result;
    if (HostDocuments::SaveACopy(second, copy2) == kSuccess)
        result = client->SaveMediaDocument(id, FileUtils::GetFileName(copy2), FileUtils::IDFileToPMString(copy2),
                                           isNew ? 1 : 0);
    // Closed whether or not the second copy could be written, and only after the upload has used
    // the name and path of that copy.
    HostDocuments::CloseDocument(second);
    if (!result.IsEmpty()) {
        // Specs go to the result, not to id, because for a new master id is the parent folder.
        // They are read from the front document, which was not stripped.
        SaveMasterDocumentSpecs(front, result);
        InterfacePtr<IDocument> document(HostDocuments::QueryDocument(front));
        SaveDocumentItemSpecs(document, result);
    }
    return result;
}

PMString MTMaster::GetDocumentSpecsXml(const UIDRef& document) {
    PageSetupPrefs setup;
    // Empty text tells SaveDocumentItemSpecs to send nothing, so the server's values stay as they
    // are.
    if (!HostPreferences::GetPageSetup(document, &setup)) return PMString();
    PMString text("<attrs>");
    AppendSimpleAttr(&text, "PageWidth", TGeneric::ConvertPointToMM(setup.pageWidth));
    AppendSimpleAttr(&text, "PageHeight", TGeneric::ConvertPointToMM(setup.pageHeight));
    // One bleed value is sent, the first of the page setup's array.
    AppendSimpleAttr(&text, "Bleed", TGeneric::ConvertPointToMM(setup.bleed[0]));
    text.Append("</attrs>");
    return text;
}

void MTMaster::SaveDocumentItemSpecs(IDocument* document, PMString id) {
    if (!document) return;
    const PMString text = GetDocumentSpecsXml(document->GetDocumentRef());
    if (!text.IsEmpty()) MTDocumentContext::GetClient()->SetAttributesByXML(id, text);
}

PMString MTMaster::GetMasterSpecsXml(const UIDRef& document) {
    PMString text("<attrs>");
    AppendNestedAttr(&text, "Colors", PMString(WPColorPrinter(&document).PrintColors()));
    AppendNestedAttr(&text, "Layers", PMString(WPLayerPrinter(&document).PrintLayers()));
    AppendNestedAttr(&text, "Styles", PMString(WPStylePrinter(&document).PrintStyles()));
    AppendNestedAttr(&text, "Preferences", PrintPreferences(document));
    text.Append("</attrs>");
    return text;
}

void MTMaster::SaveMasterDocumentSpecs(UIDRef document, PMString id) {
    // Needs no empty check: the text has at least the four attribute elements, even when a printer
    // returns nothing.
    MTDocumentContext::GetClient()->SetAttributesByXML(id, GetMasterSpecsXml(document));
}

PMString MTMaster::PrintPreferences(const UIDRef& document) {
    TextPrefs prefs;
    if (!HostPreferences::GetTextPrefs(document, &prefs)) return PMString();
    PMString text("<Preferences");
    // Name and value sit side by side so the loop cannot pair them wrongly; the attributes are
    // written in this order.
    const struct {
        const char* name;
        PMReal value;
    } kValues[] = {{"SuperScriptPos", prefs.superscriptPosition},
                   {"SuperScriptSize", prefs.superscriptSize},
                   {"SubScriptPos", prefs.subscriptPosition},
                   {"SubScriptSize", prefs.subscriptSize}};
    for (const auto& v : kValues) {
        text.Append(" ");
        text.Append(v.name);
        text.Append("=\"");
        AppendNumber(&text, v.value);
        text.Append("\"");
    }
    text.Append(" />");
    return text;
}

void MTMaster::CleanDocument(const UIDRef& document, short removeExtraPages) {
    if (!HostDocuments::IsDocument(document)) return;
    // The XML structure: always the first child, while the count falls.
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(document).Instantiate());
    // With three children the count runs 3, 2, 1, 0. A document without a root element starts at
    // 0, and its pages and items are still removed.
    for (int32 count = root ? root->GetChildCount() : 0; count > 0;) {
        root->RemoveChild(root->GetNthChild(0));
        const int32 left = root->GetChildCount();
        if (left >= count) break;  // the host refused: stop rather than loop
        count = left;
    }
    if (removeExtraPages) {
        // Every page but the first, last page first.
        for (int32 n = HostPages::CountPages(document); n >= 2; --n) {
            // Page indexes start at 0: of three pages, n = 3 deletes index 2 and n = 2 deletes
            // index 1, leaving index 0. Going backwards keeps the remaining indexes valid. A
            // refused deletion ends this loop only.
            if (HostPages::DeletePage(UIDRef(document.GetDataBase(), HostPages::GetNthPage(document, n - 1))) !=
                kSuccess)
                break;
        }
    }
    // Every page item of every spread.
    UIDList items(document.GetDataBase());
    // Runs after the page deletion, so it lists items of the remaining pages. All are collected
    // before the single delete call, since deleting during the walk would change the lists being
    // read.
    for (int32 s = 0; s < HostSpreads::CountSpreads(document); ++s) {
        const UIDRef spread(document.GetDataBase(), HostSpreads::GetNthSpread(document, s));
        for (int32 p = 0; p < HostSpreads::CountPages(spread); ++p) {
            const UIDList onPage =
                HostPages::GetItemsOnPage(UIDRef(document.GetDataBase(), HostSpreads::GetNthPage(spread, p)));
            for (int32 i = 0; i < onPage.Length(); ++i) items.Append(onPage[i]);
        }
    }
    if (!items.IsEmpty()) MTGeneralFunctions().DeleteFrames(&items);
}
