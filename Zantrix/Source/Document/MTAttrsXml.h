// The text forms in which the server takes page items: attribute sets
// ("<attrs>" with one "<attr name=... value=... />" per entry), the point
// elements of a path, and the items envelope ("<Items>" with one "<Item
// itemId=...>" per frame). Nothing is indented and no declaration is
// written. Every name, value and item ID is escaped exactly once, so no
// text taken from a label or the server can change the XML's structure;
// nested XML (written by the export) is inserted as it is.
#pragma once
#include "PMString.h"
#include "WPAttributeList.h"

namespace MTAttrsXml {
// "<attrs>", or "<attrs itemId="ID">" with the ID escaped.
PMString OpenAttrs();
PMString OpenAttrs(const PMString& itemID);
PMString CloseAttrs();
// One simple attribute element per entry, in list order.
void AppendAttr(PMString* out, const PMString& name, const PMString& value);
void AppendAttrs(PMString* out, const WPAttributeList& list);
// "<attr name="NAME" value="">" NESTED "</attr>"; the nested XML as it is.
void AppendNestedAttr(PMString* out, const PMString& name, const PMString& nested);
// The opening of a nested attribute alone, for writers that append the
// nested XML piece by piece.
void OpenNestedAttr(PMString* out, const PMString& name);
void CloseNestedAttr(PMString* out);
// "<LinePoint NAME="VALUE" ... />" without a blank before "/>".
void AppendLinePoint(PMString* out, const WPAttributeList& point);
}  // namespace MTAttrsXml

// The items envelope: one item element per frame, in the order added.
class MTItemsXml {
public:
    // "<Item itemId="ID">" PAYLOAD "</Item>"; the payload is XML as it is.
    void AddItem(const PMString& itemID, const PMString& payload);
    int32 CountItems() const { return fCount; }
    // "<Items>" ITEMS "</Items>".
    PMString GetXml() const;

private:
    PMString fItems;
    int32 fCount = 0;
};
