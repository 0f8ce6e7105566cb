// Table and cell styles: the elements of kTableStyleAttributes and
// kCellStyleAttributes in table order, each by its form.
#include "WPStylePrinter.h"
#include "WPStyleValues.h"

using namespace TStyleAttr;
using namespace WPStyleValues;

namespace {

// The text of one table or cell value in its form; empty when the list
// lacks it.
struct WPTableValues : RowWriter<WPTableValues> {
    // The form is passed apart from the row because a row carries two: Simple asks with row.form,
    // while FourEdges asks with row.valueForm. The class ID is separate for the same reason, as
    // one row can hold several.
    static PMString Get(WPStylePrinter& printer, const UIDRef& doc, const Row& row, Form form, ClassID attribute,
                        AttributeBossList* list) {
        switch (form) {
            // These three forms differ in the table but are read the same way here, through the
            // real number getter.
            case kReal:
            case kRealNotEmpty:
            case kWholeNumber:
                return printer.GetTableAttrRealNumber(list, attribute);
            case kInt32:
                return printer.GetTableAttrInt32(list, attribute);
            case kBool:
                return printer.GetTableAttrBool16(list, attribute);
            case kColor:
                return printer.GetTableAttrColor(doc, list, attribute);
            case kStrokeType:
                return printer.GetTableAttrLineType(doc, list, attribute);
            case kWord: {
                int32 value = 0;
                // A row of this form needs its word list. Without one, or without a value in the
                // list, the result is empty and Simple then writes no element.
                if (row.words == nullptr || !ReadValue<ITableAttrInt32>(list, attribute, &value)) return PMString();
                return WordFor(*row.words, value);
            }
            // Forms that have no single text value, such as kFourEdges, are handled in Style and
            // give nothing here.
            default:
                return PMString();
        }
    }

    // A cell setting per edge: Left, Top, Right and Bottom.
    static PMString FourEdges(WPStylePrinter& printer, const UIDRef& doc, const Row& row, AttributeBossList* list) {
        // The element is written whatever the list holds; an edge without a value reaches
        // AppendAttribute as empty text. The index ties the two arrays together: classID[0] must
        // be the class of the edge that kEdgeNames[0] names, and so on up to 3.
        PMString out("<");
        out.Append(row.name);
        for (int32 edge = 0; edge < 4; ++edge)
            AppendAttribute(&out, kEdgeNames[edge],
                            Get(printer, doc, row, row.valueForm, ClassID(row.classID[edge]), list));
        out.Append(" />");
        return out;
    }

    // The diagonal lines of a cell: written when they are on and at least
    // one direction is; a missing direction flag counts as off.
    static PMString DiagonalLines(const Row& row, AttributeBossList* list) {
        bool16 on = kFalse, leftTop = kFalse, rightTop = kFalse;
        // classID[0] is the on/off switch. When it is missing or off the two direction flags are
        // not even read.
        if (row.words == nullptr || !ReadValue<ITableAttrBoolean>(list, ClassID(row.classID[0]), &on) || !on)
            return PMString();
        ReadValue<ITableAttrBoolean>(list, ClassID(row.classID[1]), &leftTop);
        ReadValue<ITableAttrBoolean>(list, ClassID(row.classID[2]), &rightTop);
        // The directions make a bit set that is looked up as one word: left top alone gives 1,
        // right top alone 2, both 3. With neither, bits is 0 and no look-up is made.
        const int32 bits = (leftTop ? 1 : 0) | (rightTop ? 2 : 0);
        const PMString word = bits != 0 ? WordFor(*row.words, bits) : PMString();
        if (word.IsEmpty()) return PMString();
        PMString out;
        AppendElement(&out, row.name, word);
        return out;
    }

    // One value as one element. An empty value drops the element altogether, so a setting the
    // style chain lacks leaves no trace in the output.
    static PMString Simple(WPStylePrinter& printer, const UIDRef& doc, const Row& row, AttributeBossList* list) {
        const PMString value = Get(printer, doc, row, row.form, ClassID(row.classID[0]), list);
        PMString out;
        if (!value.IsEmpty()) AppendElement(&out, row.name, value);
        return out;
    }

    // Expects a name that is already escaped, since it goes into the attribute unchanged. The
    // order of the child elements is the order of the table's rows, so moving a row moves its
    // element.
    static PMString Style(WPStylePrinter& printer, const UIDRef& doc, const Table& table, const PMString& name,
                          AttributeBossList* list) {
        PMString out("<Style Stylename=\"");
        out.Append(name).Append("\">");
        for (int32 i = 0; i < table.count; ++i) {
            const Row& row = table.rows[i];
            // Rows marked kReadOnly stay in the table but are left out of what is written.
            if (row.use == kReadOnly) continue;
            switch (row.form) {
                case kAttributes:
                    out.Append(Compound(printer, doc, row, list));
                    break;
                case kFillPattern:
                    // The fill row is not passed on: GetTableFills finds it again by its name,
                    // which lets it be called on its own too.
                    out.Append(printer.GetTableFills(doc, list));
                    break;
                case kFourEdges:
                    out.Append(FourEdges(printer, doc, row, list));
                    break;
                case kDiagonalLines:
                    out.Append(DiagonalLines(row, list));
                    break;
                default:
                    out.Append(Simple(printer, doc, row, list));
                    break;
            }
        }
        out.Append("</Style>");
        return out;
    }
};

}  // namespace

PMString WPStylePrinter::PrintTableAttributes(PMString name, AttributeBossList* list) {
    // The document may be gNull here; it is handed on to the colour and stroke type getters as it
    // is.
    return WPTableValues::Style(*this, GetDocument(), kTableStyleAttributes, name, list);
}

PMString WPStylePrinter::PrintCellAttributes(PMString name, AttributeBossList* list) {
    return WPTableValues::Style(*this, GetDocument(), kCellStyleAttributes, name, list);
}

PMString WPStylePrinter::GetTableColumnStrokes(UIDRef const& doc, AttributeBossList* list) {
    // The result of FindRow is used without a check, so this name has to match a row of
    // kTableStyleAttributes. Renaming that row means changing it here as well.
    return WPTableValues::Compound(*this, doc, *FindRow(kTableStyleAttributes, "ColumnStrokes"), list);
}

PMString WPStylePrinter::GetTableRowStrokes(UIDRef const& doc, AttributeBossList* list) {
    return WPTableValues::Compound(*this, doc, *FindRow(kTableStyleAttributes, "RowStrokes"), list);
}

PMString WPStylePrinter::GetTableFills(UIDRef const& doc, AttributeBossList* list) {
    const Row& row = *FindRow(kTableStyleAttributes, "Fills");
    int32 pattern = 0;
    if (row.words == nullptr || row.sub == nullptr ||
        !ReadValue<ITableAttrInt32>(list, ClassID(row.classID[0]), &pattern))
        return PMString();
    // A pattern without a word ends the method before the value is used as a column below. Pattern
    // 1 has a word, so the attributes are then taken from column 1 of the sub-table.
    const PMString word = WordFor(*row.words, pattern);
    if (word.IsEmpty()) return PMString();
    PMString out("<Fills");
    AppendAttribute(&out, kFillPatternAttribute, word);
    // The pattern's value is the column of the fill table it selects.
    WPTableValues::AppendAttributes(*this, doc, *row.sub, pattern, list, &out);
    out.Append(" />");
    return out;
}

PMString WPStylePrinter::GetTableAttrRealNumber(AttributeBossList* list, ClassID attribute) {
    // The table getters do the same work as the text getters but read through the ITableAttr
    // interfaces; the two sets are not interchangeable.
    return RealValue<ITableAttrRealNumber>(list, attribute);
}

PMString WPStylePrinter::GetTableAttrInt32(AttributeBossList* list, ClassID attribute) {
    return IntValue<ITableAttrInt32, int32>(list, attribute);
}

PMString WPStylePrinter::GetTableAttrBool16(AttributeBossList* list, ClassID attribute) {
    return BoolValue<ITableAttrBoolean>(list, attribute);
}

// The UID goes to the swatch look-up unchecked; kInvalidUID names no swatch.
PMString WPStylePrinter::GetTableAttrColor(UIDRef const& doc, AttributeBossList* list, ClassID attribute) {
    return SwatchValue<ITableAttrUID>(doc, list, attribute);
}

PMString WPStylePrinter::GetTableAttrLineType(UIDRef const& doc, AttributeBossList* list, ClassID attribute) {
    // The document is needed besides the list, unlike for the plain numbers.
    return StrokeTypeValue<ITableAttrStrokeType>(doc, list, attribute);
}
