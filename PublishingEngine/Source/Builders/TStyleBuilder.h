// TStyleBuilder: builds the paragraph, character, table and cell styles of
// a document's Styles element. A Style whose Stylename the document
// already has (within its kind) is adjusted: only the settings that the
// element names change. Any other Style becomes a new style based on the
// root style of its kind.
//
// The settings of a Style element are read into an AttributeBossList by
// GetAttributes (paragraph and character styles), GetTableAttributes and
// GetCellAttributes, through the attribute tables of
// TStyleAttributeTables.h.
#pragma once
#include "HostTypes.h"
#include "PMString.h"
#include "TNameIndex.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class AttributeBossList;

class TStyleBuilder {
public:
    // ---- the walk and the style commands (TStyleBuilder.cpp)
    // Finds Styles at or below the element and builds its styles.
    void DoStyles(const UIDRef& document, const XMLReference& element);
    // Builds the styles of one Styles element.
    void DoStylesElement(const UIDRef& document, const XMLReference& stylesElement);
    // isParagraph: 1 paragraph styles, 0 character styles.
    void DoStyle(const UIDRef& document, const XMLReference& element, int16 isParagraph);
    void DoCellStyle(const UIDRef& document, const XMLReference& element);
    void DoTableStyle(const UIDRef& document, const XMLReference& element);
    void BuildNewStyle(const UIDRef& document, const XMLReference& styleElement, int16 isParagraph);
    void BuildNewTableStyle(const UIDRef& document, const XMLReference& styleElement);
    void BuildNewCellStyle(const UIDRef& document, const XMLReference& styleElement);
    // The kind of an adjusted style is the style's own; isParagraph is not used.
    void AdjustStyle(const UIDRef& document, UID style, const XMLReference& styleElement, int16 isParagraph);
    void AdjustTableStyle(const UIDRef& document, UID style, const XMLReference& styleElement);
    void AdjustCellStyle(const UIDRef& document, UID style, const XMLReference& styleElement);

    // ---- paragraph and character style settings (TStyleBuilderText.cpp)
    static void GetAttributes(const XMLReference& styleElement, AttributeBossList* list);
    static void AddUnderline(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddStrikethrough(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTabs(const XMLReference& element, AttributeBossList* list);
    static void X_AddHyphenation(const XMLReference& element, AttributeBossList* list);
    static void AddHyphenation(const XMLReference& element, AttributeBossList* list);
    static void AddJustification(const XMLReference& element, AttributeBossList* list);
    static void AddCharacterColor(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddBullets(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTextRuleAbove(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTextRuleBelow(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTextKeepOptions(const XMLReference& element, AttributeBossList* list);

    // ---- table and cell style settings (TStyleBuilderTable.cpp)
    static void GetTableAttributes(const XMLReference& styleElement, AttributeBossList* list);
    static void GetCellAttributes(const XMLReference& styleElement, AttributeBossList* list);
    static void AddTableRowStrokes(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTableColumnStrokes(const UIDRef& document, const XMLReference& element, AttributeBossList* list);
    static void AddTableFills(const UIDRef& document, const XMLReference& element, AttributeBossList* list);

    // ---- adders: one host attribute each (TStyleBuilderAdders.cpp).
    // Nothing is added when the attribute cannot be made.
    static void AddTextRealNumber(PMReal value, ClassID attribute, AttributeBossList* list);
    static void AddTextUID(UID value, ClassID attribute, AttributeBossList* list);
    static void AddTextBool16(int16 value, ClassID attribute, AttributeBossList* list);
    static void AddTextInt16(int16 value, ClassID attribute, AttributeBossList* list);
    static void AddTextInt32(int32 value, ClassID attribute, AttributeBossList* list);
    // An empty string adds nothing.
    static void AddTextString(PMString value, ClassID attribute, AttributeBossList* list);
    // The swatch of the colour value, found or created; set unchecked.
    static void AddTextColor(WideString colour, const UIDRef& document, ClassID attribute, AttributeBossList* list);
    // An alignment name (case-sensitive); any other name adds nothing.
    static void AddTextAlginment(WideString name, ClassID attribute, AttributeBossList* list);
    // A stroke style of the document by name; an unknown name adds nothing.
    static void AddTextStroker(const UIDRef& document, PMString name, ClassID attribute, AttributeBossList* list);
    // A character style of the document by name; an unknown name gives the
    // root character style.
    static void AddTextCharStyle(PMString name, const UIDRef& document, ClassID attribute, AttributeBossList* list);

    static void AddTableRealNumber(PMReal value, ClassID attribute, AttributeBossList* list);
    static void AddTableUID(UID value, ClassID attribute, AttributeBossList* list);
    static void AddTableBool16(int16 value, ClassID attribute, AttributeBossList* list);
    static void AddTableInt32(int32 value, ClassID attribute, AttributeBossList* list);
    static void AddTableStroker(const UIDRef& document, WideString strokeTypeName, ClassID attribute,
                                AttributeBossList* list);
    static void AddTableColor(const UIDRef& document, WideString colour, ClassID attribute, AttributeBossList* list);

private:
    friend struct TStyleBuilderWalk;
    // The document's styles by name, per kind (character, paragraph, table,
    // cell), while one Styles element is built.
    TNameIndex styleIndex[4];
};
