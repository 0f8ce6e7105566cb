// A document's XML structure: elements with a tag, attributes, child
// elements in order and the text between them.
//
// An element's content is an ordered run of text pieces and child
// elements: text piece 0, child 0, text piece 1, child 1, ..., and the text
// piece after the last child, so there are always child count + 1 pieces
// (any of them may be empty). The import keeps a piece exactly as the file
// has it: every blank, tab and line break (the indentation between
// elements too), CDATA sections as text, entities and character references
// decoded; the runs of character data and CDATA sections between two child
// elements form one piece. Line ends are read as XML reads them (a CR LF
// pair or a lone CR is one line feed).
//
// Attributes: an attribute that is present with the empty value is apart
// from an absent one (HasAttribute tells them apart).
//
// References stay safe after the element or its document has gone: every
// call then answers with the failure value.
#pragma once
#include <vector>
#include "IPMUnknown.h"
#include "IDFile.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"

class IIDXMLElement;

class XMLReference {
public:
    XMLReference() = default;
    XMLReference(IDataBase* db, uint32 elementID);

    // The element, with one reference for the caller; nil when the
    // reference is invalid, its document closed or the element removed.
    IIDXMLElement* Instantiate() const;
    IDataBase* GetDataBase() const;
    uint32 GetID() const { return fID; }
    bool16 IsValid() const;

    bool operator==(const XMLReference& o) const { return fSerial == o.fSerial && fID == o.fID; }
    bool operator!=(const XMLReference& o) const { return !(*this == o); }
    // Document order within one structure (elements made later by the
    // import come after earlier ones); across documents by document.
    bool operator<(const XMLReference& o) const;

private:
    IDataBase* fDB = nil;
    uint64 fSerial = 0;
    uint32 fID = 0;
};

extern const XMLReference kInvalidXMLReference;

class IIDXMLElement : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0101 };

    virtual XMLReference GetXMLReference() const = 0;
    virtual WideString GetTagString() const = 0;
    virtual void SetTag(const WideString& tag) = 0;
    virtual XMLReference GetParent() const = 0;  // kInvalidXMLReference for the root

    virtual int32 GetChildCount() const = 0;
    virtual XMLReference GetNthChild(int32 index) const = 0;       // kInvalidXMLReference outside
    virtual int32 FindChild(const XMLReference& child) const = 0;  // -1 when not a child

    virtual bool16 HasAttribute(const WideString& name) const = 0;
    // The value as stored; "" for an absent attribute (see HasAttribute).
    virtual WideString GetAttributeValue(const WideString& name) const = 0;
    virtual int32 GetAttributeCount() const = 0;
    virtual WideString GetAttributeNameAt(int32 index) const = 0;
    virtual void SetAttribute(const WideString& name, const WideString& value) = 0;
    virtual void RemoveAttribute(const WideString& name) = 0;

    // Text pieces: index 0 .. GetChildCount(); "" outside.
    virtual WideString GetTextPiece(int32 index) const = 0;
    // Every text piece of the element and of all elements below it, in
    // document order.
    virtual WideString GetTextContent() const = 0;

    // Building: appends a child (with an empty text piece after it) or
    // sets a text piece. A new child reference, or kInvalidXMLReference.
    virtual XMLReference AddChild(const WideString& tag) = 0;
    virtual void SetTextPiece(int32 index, const WideString& text) = 0;
    // Removes the child with everything below it.
    virtual bool16 RemoveChild(const XMLReference& child) = 0;
};

namespace HostXML {
// The document's root element. A new document's root is tagged "Root".
XMLReference GetRootElement(const UIDRef& document);
// Imports the file into the document's structure: the file's top element
// (with everything below it) becomes the document's root element. The
// file is read without a DTD and without external entities: a DOCTYPE is
// skipped, the five predefined entities and character references are
// decoded and no other entity is expanded. kSuccess, or kFailure (missing
// file, not well-formed XML, no document) with the structure unchanged.
ErrorCode ImportXMLFile(const UIDRef& document, const IDFile& file);
ErrorCode ImportXMLString(const UIDRef& document, const std::string& utf8);
// Imports the file below the element: the file's top element (with
// everything below it) becomes the element's last child; read as
// ImportXMLFile reads (no DTD, no external entities, nesting counted from
// the structure's root). One import command on the element's document.
// kSuccess, or kFailure with the structure unchanged.
ErrorCode ImportXMLFileInto(const XMLReference& parent, const IDFile& file);
// The element and everything below it as XML text (UTF-8).
std::string ExportXMLString(const XMLReference& element);
// Number of elements in the document's structure.
int32 CountElements(const UIDRef& document);
}  // namespace HostXML
