// MTButtonEvents: saving to the server the item selected in a panel's tree
// (by its template, through the document objects) and the page items
// selected in the layout (their frame XML, link fields, static texts and
// stories).
//
// Before each write the user's right on the item written is asked for
// (write for fields and envelope entries, delete for a static text item,
// create for a new one); an item without it is skipped. A write that got
// a well-formed answer went through, whatever the answer says (an answered
// 0 or "" is the server's own word); one that got a fault or no answer did
// not. A save ends with one warning naming the items that were not saved,
// whatever the reason.
#include "MTButtonEvents.h"

#include <map>
#include <set>
#include <vector>

#include "CAlert.h"
#include "Cursors.h"
#include "Documents.h"
#include "LocaleSetting.h"
#include "MTAttrsXml.h"
#include "MTDocumentContext.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTMaster.h"
#include "MTObject.h"
#include "MTPage.h"
#include "MTSessionKeys.h"
#include "MTSnippet.h"
#include "MTSoftTextObject.h"
#include "MTLoadSaveLookups.h"
#include "PageItems.h"
#include "Progress.h"
#include "ProjectTVHelper.h"
#include "StringTables.h"
#include "TQuorvane.h"

namespace {

constexpr uint32 kLockingProductClass = 0x200;
const char kOpenMasterFirstKey[] = "0x149700kOpenMasterFirstStringKey";
const char kUpdatingKey[] = "0x149700kUpdatingStringKey";
const char kSavedKey[] = "0x149700kItemsSavedRemindMasterStringKey";
const char kPageNotSavedKey[] = "0x149700kMTButtonEvents16StringKey";

bool16 Is(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

void Advance(RangeProgressBar& progress) {
    progress.SetTaskText(PMString(kUpdatingKey));
    progress.Increment();
}

bool16 IsLockingHost() { return LocaleSetting::IsProductClass(kLockingProductClass); }

// The save dialog: the frames and content boxes' states in and out.
bool16 AskWhatToSave(short& frames, short& content, short lockFrames, short lockContent) {
    return MTGeneralEvents().DoSaveItemDialog(
        PMString("0x149700kMTSaveItemTitleStringKey"), PMString("0x149700kMTSaveFrameStringKey"),
        PMString("0x149700kMTSaveContentShortStringKey"), frames, content, lockFrames, lockContent);
}

// The server calls of one save: the rights asked for (each once), and the
// items that were not saved, named in one warning at the end.
class SaveLedger {
public:
    explicit SaveLedger(TQuorvane* client) : fClient(client) {}
    ~SaveLedger() { Report(); }

    TQuorvane* Client() const { return fClient; }

    // Whether the user holds the right on the item; an item without it is
    // not saved.
    bool Allowed(const PMString& itemID, const char* right) {
        const std::pair<PMString, PMString> key(itemID, PMString(right));
        auto found = fRights.find(key);
        if (found == fRights.end()) {
            const bool allowed =
                fClient->CheckRequestedPrivelege(itemID, PMString(right)) && fClient->LastCallAnswered();
            found = fRights.emplace(key, allowed).first;
        }
        if (!found->second) NotSaved(itemID);
        return found->second;
    }
    // Notes the outcome of a write for the item; false when it got a
    // fault or no answer.
    bool Answered(const PMString& itemID) {
        const bool answered = fClient->LastCallAnswered();
        if (!answered) NotSaved(itemID);
        return answered;
    }
    // Notes a write whose answer says whether it was done (a static text
    // item made, an item deleted): named in the warning only when it got a
    // fault or no answer; true when it was answered and done.
    bool Done(const PMString& itemID, bool done) { return Answered(itemID) && done; }
    void NotSaved(const PMString& itemID) {
        if (fNamed.insert(itemID).second) fUnsaved.push_back(itemID);
    }
    bool AllSaved() const { return fUnsaved.empty(); }

private:
    void Report() const {
        if (fUnsaved.empty()) return;
        PMString message = StringTables::Translate(PMString("0x149700kMTItemsNotSavedStringKey"));
        for (const PMString& id : fUnsaved) {
            const PMString name = ProjectTVHelper::GetItemsDisplayName(id, kMTPanelWidgetID, kMTTreeViewWidgetID);
            message.Append("\n");
            message.Append(name.IsEmpty() ? id : name + PMString(" ") + id);
        }
        message.SetTranslatable(kFalse);
        CAlert::WarningAlert(message);
    }

    TQuorvane* fClient;
    std::map<std::pair<PMString, PMString>, bool> fRights;
    std::set<PMString> fNamed;
    std::vector<PMString> fUnsaved;
};

// An items envelope with the IDs of its entries: sent once, its outcome
// noted for each of them.
class Envelope {
public:
    void Add(const PMString& id, const PMString& payload) {
        fXml.AddItem(id, payload);
        fIDs.push_back(id);
    }
    // The frame XML (SetItemsByXML) or the stories (SetItemsContentByXML).
    void Send(SaveLedger& ledger, bool stories) const {
        if (fIDs.empty()) return;
        TQuorvane* client = ledger.Client();
        if (stories)
            client->SetItemsContentByXML(fXml.GetXml());
        else
            client->SetItemsByXML(fXml.GetXml());
        for (const PMString& id : fIDs) ledger.Answered(id);
    }

private:
    MTItemsXml fXml;
    std::vector<PMString> fIDs;
};

// Writes the fields of the item, each value as it is: in one call when no
// value holds the separator, else one call a field.
bool WriteFields(SaveLedger& ledger, const PMString& itemID,
                 const std::vector<std::pair<const char*, PMString>>& fields) {
    if (!ledger.Allowed(itemID, "write")) return false;
    TQuorvane* client = ledger.Client();
    bool joinable = true;
    PMString names, values;
    for (const auto& [name, value] : fields) {
        if (value.IndexOfString(PMString("|")) >= 0) joinable = false;
        if (!names.IsEmpty()) names.Append("|"), values.Append("|");
        names.Append(name);
        values.Append(value);
    }
    if (joinable && fields.size() > 1) {
        client->SetDataFieldsValues(itemID, names, values, PMString("|"));
        return ledger.Answered(itemID);
    }
    bool all = true;
    for (const auto& [name, value] : fields) {
        client->SetDataFieldValue(itemID, PMString(name), value);
        all = ledger.Answered(itemID) && all;
    }
    return all;
}

bool WriteField(SaveLedger& ledger, const PMString& itemID, const char* name, const PMString& value) {
    return WriteFields(ledger, itemID, {{name, value}});
}

struct FrameLabels {
    PMString field, reference, rendering, media;
    explicit FrameLabels(const UIDRef& item) {
        MTObject labels;
        field = labels.GetScriptTagValue(item, PMString("QuorvaneFieldname"));
        reference = labels.GetScriptTagValue(item, PMString("ItemReferenceID"));
        rendering = labels.GetScriptTagValue(item, PMString("RenderingID"));
        media = labels.GetScriptTagValue(item, PMString("QuorvaneMediaID"));
    }
};

bool ParentHasNoReference(TQuorvane* client, const PMString& itemID) {
    const PMString parent = ProjectTVHelper::GetParentID(itemID, kMTPanelWidgetID, kMTTreeViewWidgetID);
    return client->GetDataFieldValue(parent, PMString("Item Reference")).IsEmpty();
}

void WriteImageFrameFields(SaveLedger& ledger, const PMString& id, const FrameLabels& labels) {
    TQuorvane* client = ledger.Client();
    const PMString child = client->GetImageFrameChildID(id);
    std::vector<PMString> targets{id};
    if (!child.IsEmpty()) targets.push_back(child);
    for (const PMString& target : targets)
        WriteFields(ledger, target, {{"MediaLibrary Reference", labels.media}, {"Item Field", labels.field}});
    if (!labels.reference.IsEmpty() && !labels.field.IsEmpty() && ParentHasNoReference(client, id))
        for (const PMString& target : targets) WriteField(ledger, target, "Item Reference", labels.reference);
}

// A text frame's fields. A static text that is to become a field binding
// (label StaticToDynamic) is deleted only once the binding is written, and
// the label is emptied only once the delete went through, so a failed
// step is done again at the next save and no text is lost. False when the
// project tree is not to follow (a content-merge frame).
bool WriteTextFrameFields(SaveLedger& ledger, const UIDRef& item, const PMString& id, const FrameLabels& labels) {
    TQuorvane* client = ledger.Client();
    if (!labels.rendering.IsEmpty()) WriteField(ledger, id, "Xml Renderer", labels.rendering);
    if (!client->GetFrameChildId(id, PMString("p_contentmerge")).IsEmpty()) {
        WriteField(ledger, id, "Item Reference", labels.reference);
        return false;
    }
    MTObject object;
    const PMString textChild = client->GetFrameChildId(id, PMString("p_text"));
    const bool toDynamic =
        object.GetScriptTagValue(item, PMString("StaticToDynamic")).IsEqual(PMString("true"), kFalse);
    if (!textChild.IsEmpty() && !toDynamic) return true;
    bool replaced = true;
    if (!labels.field.IsEmpty()) {
        if (!labels.reference.IsEmpty() && ParentHasNoReference(client, id))
            replaced = WriteField(ledger, id, "Item Reference", labels.reference);
        replaced = WriteField(ledger, id, "Item Field", labels.field) && replaced;
    } else {
        // Only an unbound frame's story becomes a static text item.
        PMString story;
        object.CollectContent(item, &story);
        if (story.CharCount() >= 2)
            replaced = ledger.Allowed(id, "create") &&
                       ledger.Done(id, client->CreateStaticTextItem(id, story, PMString("text")));
    }
    if (!toDynamic || !replaced) return true;
    bool deleted = true;
    if (!textChild.IsEmpty())
        deleted = ledger.Allowed(textChild, "delete") && ledger.Done(id, !client->DeleteItem(textChild).IsEmpty());
    if (deleted) object.SetScriptTagValue(item, PMString("StaticToDynamic"), PMString(""));
    return true;
}

// The frame a selected item stands for: a placed image stands for its
// frame. Null when there is none.
UIDRef FrameOf(const UIDRef& item) {
    if (!HostPageItems::IsImage(item)) return item;
    const UID parent = HostPageItems::GetParent(item);
    return parent.IsValid() ? UIDRef(item.GetDataBase(), parent) : UIDRef::gNull;
}

void SavePage(const PMString& item) {
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    InterfacePtr<IDocument> document(HostDocuments::QueryDocument(front));
    if (!document) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return;
    }
    const UID page = MTGeneralFunctions().SelectPageByItemId(item);
    if (!page.IsValid()) {
        CAlert::InformationAlert(PMString("0x149700kMTButtonEvents15StringKey"));
        return;
    }
    TQuorvane* client = MTDocumentContext::GetClient();
    if (IsLockingHost()) {
        if (!client->CheckItemIsCheckedOut(item)) {
            CAlert::InformationAlert(PMString("0x149700kItemWasNotCheckedOutBefore"));
            return;
        }
        if (CAlert::ModalAlert(PMString("0x149700kMTButtonEvents36StringKey"), PMString("OK"), PMString("Cancel"),
                               PMString(""), 2, 4) == 2)
            return;
        CAlert::InformationAlert(PMString(MTPage().Save(item, page, document, 0, 1) ? kSavedKey : kPageNotSavedKey));
        return;
    }
    short frames = 1, content = 0;
    if (!AskWhatToSave(frames, content, 0, 0)) return;
    if (MTPage().Save(item, page, document, frames, content)) {
        if (content) CAlert::InformationAlert(PMString(kSavedKey));
        MTLoadSaveLookups::RefreshDocumentLinks();
    } else {
        CAlert::InformationAlert(PMString(kPageNotSavedKey));
    }
}

void SaveSnippetsFolder(const PMString& folder, WidgetID panel, WidgetID tree) {
    const UIDRef front = MTDocumentContext::GetFrontDocument();
    if (!front.GetDataBase()) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return;
    }
    const bool locking = IsLockingHost();
    short frames = locking ? 0 : 1, content = 0;
    if (!AskWhatToSave(frames, content, locking ? 1 : 0, 1)) return;
    const int32 count = ProjectTVHelper::GetChildCount(folder, panel, tree);
    RangeProgressBar progress(PMString(""), 0, count, kTrue);
    K2Vector<PMString> parts;
    for (int32 i = 0; i < count; ++i) {
        const PMString child = ProjectTVHelper::GetNthChildID(folder, i, panel, tree);
        if (!Is(ProjectTVHelper::GetItemsMasterName(child, panel, tree), "P_Snippet")) continue;
        const int32 n = ProjectTVHelper::GetChildCount(child, panel, tree);
        for (int32 j = 0; j < n; ++j) {
            const PMString part = ProjectTVHelper::GetNthChildID(child, j, panel, tree);
            if (!part.IsEmpty()) parts.push_back(part);
        }
    }
    MTGeneralFunctions functions;
    UIDList all = functions.GetListOfAllItems(front, 0);
    const UIDList items = functions.FilterQuorvaneFrames(&all, &parts);
    if (items.IsEmpty() || !frames) return;
    SaveLedger ledger(MTDocumentContext::GetClient());
    MTObject object;
    Envelope envelope;
    for (int32 i = 0; i < items.Length(); ++i) {
        Advance(progress);
        const PMString id = object.GetQuorvaneID(items.GetRef(i));
        if (id.IsEmpty() || !ledger.Allowed(id, "write")) continue;
        envelope.Add(id, object.GetItemsXml(items.GetRef(i), id, panel, tree));
    }
    envelope.Send(ledger, false);
}

}  // namespace

void MTButtonEvents::SaveSelectedItem(WidgetID panel, WidgetID tree) {
    AcquireWaitCursor wait;
    MTLoadSaveLookups::Install();
    const PMString templateName = MTSessionKeys::GetValue("SelectedMaster");
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    TQuorvane* client = MTDocumentContext::GetClient();
    if (!client) return;
    if (!client->CheckRequestedPrivelege(item, PMString("write"))) {
        CAlert::ErrorAlert(PMString("0x149700kNoPermissionStringKey"));
        return;
    }
    if (!client->CheckIfItemCanBeEdited(item)) {
        CAlert::WarningAlert(PMString("0x149700kItemCantBeEdited"));
        return;
    }
    if (Is(templateName, "P_Document")) {
        MTMaster().Save(panel, tree);
        MTLoadSaveLookups::RefreshDocumentLinks();
    } else if (Is(templateName, "File") || Is(templateName, "P_MasterDocument")) {
        if (!MTMaster().SaveMasterItem(client->GetItemNameByID(item), item, false).IsEmpty())
            CAlert::InformationAlert(PMString("0x149700kMTID1StringKey"));
    } else if (Is(templateName, "P_MasterSnippet")) {
        MTSnippet().Save(kLBPanelWidgetID, kLBTreeViewWidgetID, item);
    } else if (Is(templateName, "P_Page")) {
        SavePage(item);
    } else if (Is(templateName, "P_Text")) {
        MTSoftTextObject().SaveSoftTextItem(item);
    } else if (Is(templateName, "P_Snippet")) {
        MTSnippet().Save(panel, tree, item);
    } else if (Is(templateName, "Snippets folder")) {
        SaveSnippetsFolder(item, panel, tree);
    } else {
        CAlert::WarningAlert(PMString("0x149700kLevelDeniedStringKey"));
    }
}

void MTButtonEvents::SaveSelectedPageItems() {
    AcquireWaitCursor wait;
    MTLoadSaveLookups::Install();
    if (!MTDocumentContext::GetFrontDocument().GetDataBase()) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return;
    }
    MTObject object;
    const UIDList selection = MTGeneralFunctions().CheckSelection();
    bool linked = false;
    for (int32 i = 0; i < selection.Length() && !linked; ++i)
        linked = !object.GetQuorvaneID(selection.GetRef(i)).IsEmpty();
    if (!linked) {
        CAlert::WarningAlert(PMString("0x149700kMTButtonEvents28StringKey"));
        return;
    }
    SaveLedger ledger(MTDocumentContext::GetClient());
    short frames = 1, content = 0;
    if (!AskWhatToSave(frames, content, 1, 0)) return;
    RangeProgressBar progress(PMString(""), 0, selection.Length() * (content ? 2 : 1), kTrue);

    // The frames: their XML in one envelope, their link fields one by one.
    Envelope envelope;
    std::set<PMString> refreshed;
    for (int32 i = 0; i < selection.Length(); ++i) {
        Advance(progress);
        if (object.GetQuorvaneID(selection.GetRef(i)).IsEmpty()) continue;
        const UIDRef item = FrameOf(selection.GetRef(i));
        const PMString id = item.GetDataBase() ? object.GetQuorvaneID(item) : PMString();
        if (id.IsEmpty() || !ledger.Allowed(id, "write")) continue;
        envelope.Add(id, object.GetItemsXml(item, id));
        const PMString kind = object.GetObjectType(item);
        const FrameLabels labels(item);
        bool refresh = true;
        if (kind == PMString("P_EmptyImageFrame") || kind == PMString("P_ImageFrame"))
            WriteImageFrameFields(ledger, id, labels);
        else if (kind == PMString("P_TextFrame"))
            refresh = WriteTextFrameFields(ledger, item, id, labels);
        if (refresh && refreshed.insert(id).second) RefreshProjectContext(id);
    }
    envelope.Send(ledger, false);
    if (!content) return;

    // The stories, each once under its thread's first frame.
    Envelope stories;
    std::set<UID> firstFrames;
    for (int32 i = 0; i < selection.Length(); ++i) {
        Advance(progress);
        const UIDRef first = object.GetFirstFrame(selection.GetRef(i));
        if (!first.GetDataBase() || !firstFrames.insert(first.GetUID()).second) continue;
        const PMString id = object.GetQuorvaneID(first);
        if (id.IsEmpty() || object.GetObjectType(first) != PMString("P_TextFrame") || !ledger.Allowed(id, "write"))
            continue;
        PMString story;
        object.CollectContent(first, &story);
        stories.Add(id, story);
    }
    stories.Send(ledger, true);
}
