// TFunctions: documents, master frames and script labels.
#include "TFunctions.h"

#include "IDataBase.h"
#include "ISubject.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"

// Names and creates documents, finds text frames on master pages by name, and reads and writes
// script labels. Both label setters follow one path: check that the item can hold labels, write
// inside a transaction, then notify the item's subject. Lookups that fail give an empty list,
// string or null reference, so callers can't tell a failed lookup from one that found nothing.
void TFunctions::SetDocName(const UIDRef& document, const PMString& name) {
    if (!HostDocuments::IsDocument(document)) return;
    PMString current = HostDocuments::GetName(document);
    int32 dash = current.IndexOfString(PMString("-"));
    // The suffix starts at the first dash and includes it, so "A-B-3" named "X" becomes "X-B-3". A
    // name without a dash is replaced whole.
    PMString suffix = dash >= 0 ? current.Substring(dash) : PMString();
    HostDocuments::SetName(document, name + suffix);
}

UIDRef TFunctions::CreateDocument() {
    NewDocumentOptions options;  // 612 x 792 pt, margins 30.6, 39.6, 30.6, 39.6
    UIDRef document = HostDocuments::NewDocument(options);
    if (!HostDocuments::IsDocument(document)) return UIDRef::gNull;
    // The window is opened only for a document that passed the check, so a failed creation leaves
    // no window to close.
    HostDocuments::OpenLayoutWindow(document);
    return document;
}

UIDList TFunctions::GetItemsFromMasterSpreadByName(const UIDRef& spread, uint16 pageIndex, const PMString& name) {
    // The list is tied to the spread's database from the start, so even an empty result carries
    // it.
    UIDList result(spread.GetDataBase());
    if (!HostMasters::IsMasterSpread(spread)) return result;
    UID page = HostSpreads::GetNthPage(spread, pageIndex);
    if (!page.IsValid()) return result;
    UIDList items = HostPages::GetItemsOnPage(UIDRef(spread.GetDataBase(), page));
    for (int32 i = 0; i < items.Length(); ++i) {
        UIDRef item = items.GetRef(i);
        if (HostPageItems::IsTextFrame(item) && HostPageItems::GetName(item).IsEqual(name, kFalse))
            result.Append(items[i]);
    }
    return result;
}

namespace {
void NotifyLabels(const UIDRef& item) {
    // An item without a subject has no observers to tell, and is passed over.
    InterfacePtr<ISubject> subject(item, IID_ISUBJECT);
    if (subject) subject->Change(kInvalidClass, IID_ISCRIPTLABEL, nil);
}
}  // namespace

void TFunctions::SetFrameLabel(const UIDRef& item, const PMString& value, const PMString& key) {
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return;
    {
        // The block ends the transaction before the notification, so observers that read the label
        // back find the finished value.
        DataBaseTransaction transaction(item.GetDataBase());
        HostLabels::SetLabel(item, key, value);
    }
    NotifyLabels(item);
}

void TFunctions::SetFrameLabel(const UIDRef& item, const PMString& label) {
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return;
    {
        DataBaseTransaction transaction(item.GetDataBase());
        HostLabels::SetPlainLabel(item, label);
    }
    NotifyLabels(item);
}

PMString TFunctions::GetFrameLabel(const UIDRef& item, const PMString& key) {
    PMString value;
    // The empty string returned here looks the same as a label that is present but empty.
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return value;
    DataBaseTransaction transaction(item.GetDataBase());
    value = HostLabels::GetLabel(item, key);
    return value;
}
