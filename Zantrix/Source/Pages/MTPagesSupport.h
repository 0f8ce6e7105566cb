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

// The calls of one save. A call that got a well-formed answer went
// through, whatever the answer says: an answered 0 or "" is the server's
// own word, which a wrapper cannot tell from a failure by its value. A
// call went wrong when it got a fault or no usable answer; the client
// counts those, so the calls made inside other objects count too.
class MTServerCalls {
public:
    MTServerCalls();
    TQuorvane* operator->() const { return fClient; }
    TQuorvane* Client() const { return fClient; }
    // After a call: keeps why it went wrong, when it did (the first such).
    // The answer handed over is not looked at.
    void Note();
    template <class Answer>
    void Note(const Answer&) {
        Note();
    }
    bool Succeeded() const;
    // The message that tells the user the key's text and, on a line of its
    // own, why the first call that went wrong did: the server's reason for
    // a fault, the cause of a call without a usable answer (MTCallFailure).
    PMString DescribeFailure(const char* key) const;

private:
    TQuorvane* fClient;
    uint32 fFailedBefore;
    PMString fReason;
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
