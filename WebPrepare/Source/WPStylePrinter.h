// WPStylePrinter: writes a document's paragraph, character, table and cell
// styles as the Styles XML that the style builder reads. Each style is
// written with its attributes merged along its based-on chain, from the
// most distant ancestor down to the style itself.
//
// The elements, their attributes and value forms come from the style
// vocabulary that the builder reads too (TStyleAttributeTables.h).
// Every value is escaped; text inside CDATA is split at "]]>".
#pragma once
#include <map>
#include <memory>
#include <set>
#include "HostTypes.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"

class AttributeBossList;

class WPStylePrinter {
public:
    // The document reference is borrowed; it must outlive the printer.
    explicit WPStylePrinter(const UIDRef* document) : document(document) {}

    // ---- the walk over the styles (WPStylePrinter.cpp)
    // The whole Styles element; its four groups are always written.
    WideString PrintStyles();
    PMString PrintParagraphStyles();
    PMString PrintCharacterStyles();
    PMString PrintTableStyles();
    PMString PrintCellStyles();
    // Applies to the list the attributes of the style's based-on chain,
    // the most distant ancestor first and the style's own last. A chain
    // that comes back to a style already in it stops there. Within one
    // PrintStyles, each style's merged list is made once.
    void ReportTextAttributes(UID style, AttributeBossList* list);
    void ReportTableAttributes(UID style, AttributeBossList* list);

    // ---- paragraph and character styles (WPStylePrinterText.cpp)
    // The whole Style element; name is the escaped style name.
    PMString PrintTextAttributes(PMString name, AttributeBossList* list);
    // Value getters: the value in its form, empty when the list lacks the
    // attribute or the attribute is of another kind.
    PMString GetTextAttrRealNumber(AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrBool16(AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrInt16(AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrInt32(AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrString(AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrAlignment(AttributeBossList* list, ClassID attribute, PMIID valueInterface);
    PMString GetTextAttrColor(UIDRef const& doc, AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrLineType(UIDRef const& doc, AttributeBossList* list, ClassID attribute);
    PMString GetTextAttrCharStyle(UIDRef const& doc, AttributeBossList* list, ClassID attribute);
    // Composite elements: the element, or empty when it is not written.
    PMString GetTabs(AttributeBossList* list, ClassID attribute);
    PMString GetHyphenation(AttributeBossList* list);
    PMString GetJustification(AttributeBossList* list);
    PMString GetKeepOptions(AttributeBossList* list);
    // CharacterColor, then FontColor when the fill colour names a swatch.
    PMString GetCharacterColor(UIDRef const& doc, AttributeBossList* list);
    PMString GetBulletNumbering(UIDRef const& doc, AttributeBossList* list);
    PMString GetUnderline(UIDRef const& doc, AttributeBossList* list);
    PMString GetStrikethrough(UIDRef const& doc, AttributeBossList* list);
    PMString GetRuleAbove(UIDRef const& doc, AttributeBossList* list);
    PMString GetRuleBelow(UIDRef const& doc, AttributeBossList* list);

    // ---- table and cell styles (WPStylePrinterTable.cpp)
    PMString PrintTableAttributes(PMString name, AttributeBossList* list);
    PMString PrintCellAttributes(PMString name, AttributeBossList* list);
    PMString GetTableColumnStrokes(UIDRef const& doc, AttributeBossList* list);
    PMString GetTableRowStrokes(UIDRef const& doc, AttributeBossList* list);
    // Empty when the fill pattern is neither 0 (rows) nor 1 (columns).
    PMString GetTableFills(UIDRef const& doc, AttributeBossList* list);
    PMString GetTableAttrRealNumber(AttributeBossList* list, ClassID attribute);
    PMString GetTableAttrInt32(AttributeBossList* list, ClassID attribute);
    PMString GetTableAttrBool16(AttributeBossList* list, ClassID attribute);
    PMString GetTableAttrColor(UIDRef const& doc, AttributeBossList* list, ClassID attribute);
    PMString GetTableAttrLineType(UIDRef const& doc, AttributeBossList* list, ClassID attribute);

private:
    friend struct WPStyleWalk;
    void ReportAttributes(UID style, AttributeBossList* list);
    // The reference the getters hand on; gNull without a document.
    UIDRef GetDocument() const;

    const UIDRef* document;
    // While PrintStyles runs: the merged lists made so far, by UID, and
    // the styles of the chain being merged.
    bool walking = false;
    std::map<uint32, std::shared_ptr<const AttributeBossList>> mergedLists;
    std::set<uint32> inChain;
};
