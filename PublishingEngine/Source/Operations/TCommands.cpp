// TCommands: books, the XML import, pages, masters and frames.
#include "TCommands.h"

#include "Books.h"
#include "IDataBase.h"
#include "ISession.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TLayerHelper.h"
#include "XMLReference.h"

// Turns references to books, documents, pages and masters into calls on the host layer, and hands
// back the host's answer as a reference, a UID, a flag or nothing. No state is kept between calls,
// so the caller carries the book or document reference from one step to the next. Input is mostly
// tested before the host is called, and a failed test ends the method early. Applying a master
// goes through the same name lookup that callers can use on their own.
UIDRef TCommands::CreateBook(const IDFile& bookPath) {
    if (!GetExecutionContextSession()) return UIDRef::gNull;
    UIDRef book = HostBooks::NewBook(bookPath);
    return HostBooks::IsBook(book) ? book : UIDRef::gNull;
}

void TCommands::SaveBook(const UIDRef& book) { HostBooks::SaveBook(book); }

void TCommands::CloseBook(const UIDRef& book) { HostBooks::CloseBook(book); }

void TCommands::AddDocToBook(const IDFile&, const UIDRef& book, const UIDRef& document) {
    IDFile file;
    // The file to add comes from the document itself; the unnamed first parameter is never read.
    if (!HostDocuments::GetFile(document, &file)) return;
    UIDList added = HostBooks::AddDocuments(book, std::vector<IDFile>{file});
    if (added.IsEmpty()) return;
    // Counted after the addition, so the new entry is included: three old documents and one new
    // give 4 as the target of the move.
    int32 count = HostBooks::CountContents(book);
    HostBooks::MoveContents(book, added, count);
}

void TCommands::ImportDocContent(const IDFile& xmlFile, const UIDRef& document) {
    if (!FileUtils::DoesFileExist(xmlFile)) return;
    // This return leaves the XML file on disk; it is deleted only once an import has been tried.
    if (!HostDocuments::IsDocument(document)) return;
    {
        // The inner block ends the transaction before the source file is deleted.
        DataBaseTransaction transaction(document.GetDataBase());
        HostXML::ImportXMLFile(document, xmlFile);
    }
    FileUtils::DeleteFile(xmlFile);
}

UID TCommands::CreatePage(const UIDRef& document, int32 position, const UIDRef& masterSpread) {
    int32 spreads = HostSpreads::CountSpreads(document);
    if (spreads <= 0) return kInvalidUID;
    UIDRef last(document.GetDataBase(), HostSpreads::GetNthSpread(document, spreads - 1));
    UIDRef master = masterSpread == kInvalidUIDRef ? UIDRef() : masterSpread;
    UIDList pages = HostPages::CreatePages(last, position, 1, master);
    return pages.IsEmpty() ? kInvalidUID : pages.First();
}

void TCommands::DeletePage(UID page, const UIDRef& document) {
    HostPages::DeletePage(UIDRef(document.GetDataBase(), page));
}

UIDRef TCommands::CreateOverrideMasterPageItems(const UIDList& pages, const PMString& layerName) {
    UIDRef result(nil, kInvalidUID);
    TLayerHelper layers;
    // The override runs once, for all the pages, before the loop starts; the layer name only picks
    // the result. There is no break, so a later match replaces an earlier one.
    for (const MasterOverride& o : HostMasters::OverrideMasterItems(pages))
        if (layers.GetLayersName(o.localItem).IsEqual(layerName, kFalse)) result = o.localItem;
    return result;
}

UIDRef TCommands::GetMasterSpreadRef(const UIDRef& document, const PMString& prefix, const PMString& baseName) {
    if (prefix.IsEmpty() || baseName.IsEmpty() || !document.GetDataBase()) return kInvalidUIDRef;
    UID master = HostMasters::FindMasterSpread(document, prefix, baseName);
    return master.IsValid() ? UIDRef(document.GetDataBase(), master) : kInvalidUIDRef;
}

bool TCommands::ApplyMasterToPage(const UIDRef& document, UID page, const PMString& prefix, const PMString& baseName) {
    UIDRef master = GetMasterSpreadRef(document, prefix, baseName);
    // A missing master and an empty prefix or base name both arrive here as kInvalidUIDRef, and
    // the page is left as it was.
    if (master == kInvalidUIDRef) return false;
    return HostMasters::ApplyMaster(UIDList(UIDRef(document.GetDataBase(), page)), master) == kSuccess;
}

bool TCommands::DeleteFrames(UIDList* items) {
    if (!items || items->IsEmpty()) return false;
    return HostPageItems::Delete(*items) == kSuccess;
}
