// The style builder's readers of the attribute tables: value words, and
// the XML attributes of a compound element applied row by row. Shared by
// the text, table and cell style readers; the host-facing adders that
// have no place in TStyleBuilder's own interface are declared here too.
#pragma once
#include <string>
#include "TStyleAttributeTables.h"
#include "TextAttributes.h"
#include "TStyleBuilder.h"

namespace TStyleRows {

// Which adders a row's value goes through.
enum Family { kTextFamily, kTableFamily };

// The value of the first word that the builder takes and that equals the
// text (with the table's letter-case rule); otherwise the table's value
// for any other text (TStyleAttr::kNoValue: nothing is set).
int32 LookUpWord(const TStyleAttr::WordTable& table, const WideString& text);

bool IsTrue(const WideString& text);  // "True", ignoring case

// The document that holds the element's XML structure; UIDRef::gNull when none.
UIDRef GetDocumentOf(const XMLReference& element);

// Calls handle(row, child) for each child of the style element whose tag
// names a row of the table that the builder reads (names compare
// exactly; rows only the export writes are skipped), in document order,
// until handle returns false. Children that do not resolve are skipped.
template <class Handle>
void ForEachSetting(const XMLReference& styleElement, const TStyleAttr::Table& table, Handle handle) {
    InterfacePtr<IIDXMLElement> xml(styleElement.Instantiate());
    if (!xml) return;
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = xml->GetNthChild(i);
        InterfacePtr<IIDXMLElement> childXML(child.Instantiate());
        if (!childXML) continue;
        const std::string tag = childXML->GetTagString().GetUTF8String();
        const TStyleAttr::Row* row = TStyleAttr::FindRow(table, tag.c_str());
        if (row == nullptr || row->use == TStyleAttr::kWriteOnly) continue;
        if (!handle(*row, child)) return;
    }
}

// The swatch of a colour value, found or created (TFunctions::GetColorUID).
UID GetColorUID(const UIDRef& document, const WideString& colour);

// Converts an XML attribute value in the row's form and adds it under the
// ClassID. The caller has decided that the value is to be set.
void AddAttributeValue(Family family, const TStyleAttr::Row& row, TStyleAttr::Form form, ClassID attribute,
                       const WideString& value, const UIDRef& document, AttributeBossList* list);

// Applies the element's XML attributes that the table names, in the
// table's order, to the given column. An absent or empty attribute sets
// nothing, unless the row is kAlwaysSet (an absent one then takes the
// row's default text).
void ApplyAttributeRows(Family family, const TStyleAttr::Table& table, int32 column, const XMLReference& element,
                        const UIDRef& document, AttributeBossList* list);

// ---- host-facing text attributes without an adder of their own
// An enumeration value of a text attribute (capitalisation, position,
// hyphenation mode, start position, underline mode, rule width, list
// type, numbering format).
void AddTextEnumeration(int32 value, ClassID attribute, AttributeBossList* list);
void AddTextBulletChar(int32 code, ClassID attribute, AttributeBossList* list);
void AddTextFontStyle(const PMString& styleName, ClassID attribute, AttributeBossList* list);
// A font family of the document by name; nothing without a document.
void AddTextFontFamily(const UIDRef& document, const PMString& familyName, ClassID attribute, AttributeBossList* list);
// The language by name, added to the document when only the application
// knows it. False when the walk of the style element has to end.
bool AddTextLanguage(const UIDRef& document, const PMString& languageName, ClassID attribute, AttributeBossList* list);

// Replaces the whole tab list (also by an empty one).
void AddTextTabStops(const TabStopTable& stops, ClassID attribute, AttributeBossList* list);

}  // namespace TStyleRows
