// What the page, master, snippet and soft-text objects share inside their
// library: the record of the server calls a save makes, the temporary XML
// element that server XML is imported under, and template comparisons.
#pragma once
#include "HostTypes.h"
#include "IDFile.h"
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TQuorvane;

// The calls of one save: it went through when no call failed (the client's
// count of failed calls is unchanged) and no answer was a refusal.
class MTServerCalls {
public:
    MTServerCalls();
    TQuorvane* operator->() const { return fClient; }
    TQuorvane* Client() const { return fClient; }
    // Notes an answer: a refusal when `taken` is false.
    void Note(bool taken) {
        if (!taken) fRefused = true;
    }
    bool Succeeded() const;

private:
    TQuorvane* fClient;
    uint32 fFailedBefore;
    bool fRefused = false;
};

// An element with the tag, made as a child of the document's root element
// for the length of a load, with the file imported below it; removed with
// everything below it when the object goes.
class MTImportElement {
public:
    MTImportElement(const UIDRef& document, const char* tag, const IDFile& file);
    ~MTImportElement();
    MTImportElement(const MTImportElement&) = delete;
    MTImportElement& operator=(const MTImportElement&) = delete;

    // The element; invalid when it could not be made.
    const XMLReference& Element() const { return fElement; }
    // Its first child (the imported file's top element); invalid when none.
    XMLReference FirstChild() const;

private:
    XMLReference fElement;
};

// Asks whether the item's sub-items are copied (when it has children in
// the tree) and how many copies are made, and has the server duplicate the
// item: whole copies only, 1 to 20 (fewer than one sends nothing); then the
// project tree is refreshed at the item's parent.
void DuplicateOnServer(const PMString& itemID, WidgetID panel, WidgetID tree);

// Template names compare ignoring case.
bool IsTemplate(const PMString& templateName, const char* name);
// The folder of a local file path (the base of relative image paths).
PMString FolderOf(const PMString& path);
// Whether a regular file is at the path.
bool16 FileExistsAt(const PMString& path);
