// Table and cell style settings: the children of a Style element read
// through kTableStyleAttributes and kCellStyleAttributes.
#include "Swatches.h"
#include "TBuilderXML.h"
#include "TGeneric.h"
#include "TStyleBuilderRows.h"

using namespace TStyleAttr;
using TStyleRows::kTableFamily;

namespace {

// How many of a row's four ClassIDs are set.
int32 CountClasses(const Row& row) {
    // Stops at the first zero, so a row's ClassIDs must be filled from the front: with {a, b, 0,
    // d} the result is 2 and AddElementValue never reaches d.
    int32 n = 0;
    while (n < 4 && row.classID[n] != 0) ++n;
    return n;
}

// An element text value in the row's form, set on each of the row's
// ClassIDs in order. A colour is resolved once for all of them.
void AddElementValue(const Row& row, Form form, const PMString& text, const UIDRef& document, AttributeBossList* list) {
    const int32 classes = CountClasses(row);
    UID swatch = kInvalidUID;
    if (form == kColor) {
        // Leaves before any ClassID is touched, because the swatch has to be found or created in a
        // document.
        if (!HostDocuments::IsDocument(document)) return;
        swatch = TStyleRows::GetColorUID(document, WideString(text));
    }
    for (int32 i = 0; i < classes; ++i) {
        const ClassID attribute(row.classID[i]);
        switch (form) {
            case kReal:
                TStyleBuilder::AddTableRealNumber(text.GetAsDouble(), attribute, list);
                break;
            case kWholeNumber:
                TStyleBuilder::AddTableRealNumber(text.GetAsNumber(), attribute, list);
                break;
            case kBool:
                TStyleBuilder::AddTableBool16(TStyleRows::IsTrue(WideString(text)), attribute, list);
                break;
            case kColor:
                TStyleBuilder::AddTableUID(swatch, attribute, list);
                break;
            case kStrokeType:
                TStyleBuilder::AddTableStroker(document, WideString(text), attribute, list);
                break;
            case kWord:
                if (row.words != nullptr) {
                    const int32 code = TStyleRows::LookUpWord(*row.words, WideString(text));
                    // Each pass looks up the same text, so an unknown word with otherValue
                    // kNoValue leaves all of the row's ClassIDs unset.
                    if (code != kNoValue) TStyleBuilder::AddTableInt32(code, attribute, list);
                }
                break;
            // Forms without a case above, such as kInt32, add nothing from element text, although
            // AddAttributeValue handles them for XML attributes.
            default:
                break;
        }
    }
}

// A four-edge cell setting: its text for all four edges, else its XML
// attributes Left, Top, Right and Bottom one edge each.
void AddFourEdges(const Row& row, const XMLReference& element, const UIDRef& document, AttributeBossList* list) {
    const PMString text = TGeneric::GetStringFromElement(element);
    if (!text.IsEmpty()) {
        // Passes valueForm because the row's own form is kFourEdges, for which AddElementValue has
        // no case. The text reaches all four edges only if the row fills all four ClassIDs.
        AddElementValue(row, row.valueForm, text, document, list);
        return;
    }
    for (int32 edge = 0; edge < 4; ++edge) {
        // The same index picks the edge's name and its ClassID, so both arrays must keep one
        // order: edge 2 reads Right and sets classID[2]. An edge without a value is left unset and
        // does not disturb the others.
        const WideString value = TGeneric::GetAttrVal(element, WideString(kEdgeNames[edge]), WideString());
        if (value.empty()) continue;
        const ClassID attribute(row.classID[edge]);
        if (row.valueForm == kColor) {
            // A side colour is set only when it gives a swatch.
            const UID swatch = TStyleRows::GetColorUID(document, value);
            if (swatch != kInvalidUID) TStyleBuilder::AddTableUID(swatch, attribute, list);
            continue;
        }
        TStyleRows::AddAttributeValue(kTableFamily, row, row.valueForm, attribute, value, document, list);
    }
}

// The three diagonal flags: a diagonal is drawn, the left-top one, the
// right-top one.
void AddDiagonalLines(const Row& row, const PMString& text, AttributeBossList* list) {
    // The word's value is a set of bits: 1 for the left-top line, 2 for the right-top line, 3 for
    // both. A value of 2 sets the flags to true, false, true. All three are written even for 0, so
    // the setting can also switch diagonals off.
    const int32 bits = row.words != nullptr ? TStyleRows::LookUpWord(*row.words, WideString(text)) : 0;
    TStyleBuilder::AddTableBool16(bits != 0, ClassID(row.classID[0]), list);
    TStyleBuilder::AddTableBool16((bits & 1) != 0, ClassID(row.classID[1]), list);
    TStyleBuilder::AddTableBool16((bits & 2) != 0, ClassID(row.classID[2]), list);
}

void AddFillPattern(const Row& row, const XMLReference& element, const UIDRef& document, AttributeBossList* list) {
    if (row.words == nullptr || row.sub == nullptr) return;
    // The word's value serves twice: it is stored as the pattern and it picks the ClassID column
    // of the sub-table. A value of 1 is stored as 1 and applies classID[1] of each sub-row. A
    // value outside 0 to 3 would still be stored, but ApplyAttributeRows would then add nothing.
    const int32 column = TStyleRows::LookUpWord(
        *row.words, TGeneric::GetAttrVal(element, WideString(kFillPatternAttribute), WideString()));
    if (column == kNoValue) return;
    TStyleBuilder::AddTableInt32(column, ClassID(row.classID[0]), list);
    TStyleRows::ApplyAttributeRows(kTableFamily, *row.sub, column, element, document, list);
}

// Shared walk for table and cell styles. With documentOnce the style element's document serves all
// children; otherwise each child's own document is looked up as it is reached.
void ReadStyleChildren(const Table& table, const XMLReference& styleElement, bool documentOnce,
                       AttributeBossList* list) {
    const UIDRef styleDocument = documentOnce ? TStyleRows::GetDocumentOf(styleElement) : UIDRef::gNull;
    TStyleRows::ForEachSetting(styleElement, table, [&](const Row& row, const XMLReference& child) {
        const UIDRef document = documentOnce ? styleDocument : TStyleRows::GetDocumentOf(child);
        switch (row.form) {
            case kFourEdges:
                AddFourEdges(row, child, document, list);
                break;
            case kDiagonalLines:
                AddDiagonalLines(row, TGeneric::GetStringFromElement(child), list);
                break;
            case kAttributes:
                // row.column says which ClassIDs of the sub-table belong to this element, so
                // several elements can share one sub-table and differ by column.
                if (row.sub != nullptr)
                    TStyleRows::ApplyAttributeRows(kTableFamily, *row.sub, row.column, child, document, list);
                break;
            case kFillPattern:
                AddFillPattern(row, child, document, list);
                break;
            // The remaining forms hold a single value as element text; AddElementValue ignores
            // those it has no case for.
            default:
                AddElementValue(row, row.form, TGeneric::GetStringFromElement(child), document, list);
                break;
        }
        // No table or cell setting ends the walk early, so ForEachSetting goes on to the last
        // child.
        return true;
    });
}

// Applies one row of kTableStyleAttributes, chosen by name, to an element the caller already
// holds. The element's own tag is not compared with the name, and an unknown name or an element
// that does not resolve adds nothing.
void ApplyTableRowsOf(const char* rowName, const UIDRef& document, const XMLReference& element,
                      AttributeBossList* list) {
    const Row* row = FindRow(kTableStyleAttributes, rowName);
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (row == nullptr || !xml) return;
    // A fill pattern has to find its column from the element first; other rows carry it in
    // row->column.
    if (row->form == kFillPattern)
        AddFillPattern(*row, element, document, list);
    else if (row->sub != nullptr)
        TStyleRows::ApplyAttributeRows(kTableFamily, *row->sub, row->column, element, document, list);
}

}  // namespace

void TStyleBuilder::GetTableAttributes(const XMLReference& styleElement, AttributeBossList* list) {
    ReadStyleChildren(kTableStyleAttributes, styleElement, true, list);
}

void TStyleBuilder::GetCellAttributes(const XMLReference& styleElement, AttributeBossList* list) {
    ReadStyleChildren(kCellStyleAttributes, styleElement, false, list);
}

void TStyleBuilder::AddTableRowStrokes(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    ApplyTableRowsOf("RowStrokes", document, element, list);
}

void TStyleBuilder::AddTableColumnStrokes(const UIDRef& document, const XMLReference& element,
                                          AttributeBossList* list) {
    ApplyTableRowsOf("ColumnStrokes", document, element, list);
}

void TStyleBuilder::AddTableFills(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    ApplyTableRowsOf("Fills", document, element, list);
}
