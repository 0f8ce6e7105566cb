// WPPagesPrinter: the tables and text variables of story text - a Table
// element with its rows and cells, and an InsertVar element for a
// variable instance.
#include "WPPagesPrinter.h"

#include "Styles.h"
#include "TStoryTextWords.h"
#include "Tables.h"
#include "TextVariables.h"
#include "WPPagesPrinterForms.h"
#include "WPStoryText.h"

using namespace TStoryTextWords;
using namespace WPStoryText;

namespace {

// Table and cell attributes, by class.
constexpr ClassID kHeaderRepeatAttr = ClassID(0x10408);
constexpr ClassID kFooterRepeatAttr = ClassID(0x10409);
// This class and the four after it are looked up in the attributes of a row, the two repeat
// classes above in those of the table.
constexpr ClassID kRowHeightModeAttr = ClassID(0xB69F);
constexpr ClassID kRowMinimumAttr = ClassID(0xB66E);
constexpr ClassID kRowMaximumAttr = ClassID(0xB66F);
constexpr ClassID kKeepWithNextAttr = ClassID(0xB6A1);
constexpr ClassID kStartRowAttr = ClassID(0x10407);
// A row without its height attributes: 10 points each.
constexpr PMReal kDefaultRowHeight = 10;

// The fallback replaces only a missing attribute; a stored 0 is returned as 0.
int32 IntegerOf(const AttributeBossList& list, ClassID cls, int32 fallback) {
    const AttrValue* value = list.FindValue(cls);
    return value ? value->GetInt() : fallback;
}

PMReal RealOf(const AttributeBossList& list, ClassID cls, PMReal fallback) {
    const AttrValue* value = list.FindValue(cls);
    return value ? value->GetReal() : fallback;
}

// The table is taken by reference to array so that its length N is deduced; a plain pointer to a
// table would not compile here.
template <size_t N>
PMString WordOf(const TableWord (&table)[N], int32 value, const char* fallback) {
    return PMString(WrittenWordOf(table, value, fallback));
}

PMString Integer(int32 value) { return PMString::AsNumber(value); }

// The style's name; "" for no style.
PMString StyleName(IDataBase* db, UID style) {
    const UIDRef ref(db, style);
    return style.IsValid() && HostTextStyles::IsStyle(ref) ? HostTextStyles::GetName(ref) : PMString();
}

// The tag is left open so that attributes can follow. The caller finishes it with ">" or, for an
// element without content, with " />".
void AppendStart(WideString* out, const char* element) {
    AppendText(out, "<");
    AppendText(out, element);
}

void AppendEnd(WideString* out, const char* element) {
    AppendText(out, "</");
    AppendText(out, element);
    AppendText(out, ">");
}

}  // namespace

// A convenience over AppendTableContent for callers that want the table as separate text; it is
// empty when the story or the table is not valid.
PMString WPPagesPrinter::CollectTableContent(const UIDRef& story, const UIDRef& table) {
    WideString out;
    AppendTableContent(story, table, &out);
    return PMString(out);
}

// The output must not be null and must stand outside a CDATA section, or the tags would count as
// text; AppendTextRange closes its section before the call and opens one afterwards. Both checks
// come before the first append, so a refused table leaves the output as it was. Cell text goes
// back through CollectParagraphText, which can lead here again for a table inside a cell.
void WPPagesPrinter::AppendTableContent(const UIDRef& story, const UIDRef& table, WideString* output) {
    if (!HostText::IsStory(story) || !HostTables::IsTable(table)) return;
    IDataBase* db = table.GetDataBase();
    const int32 rows = HostTables::GetRowCount(table);
    const int32 columns = HostTables::GetColumnCount(table);
    const AttributeBossList tableAttributes = HostTables::GetTableAttributes(table);

    WideString& out = *output;
    AppendStart(&out, kTable);
    AppendAttribute(&out, "HeaderRows", Integer(HostTables::GetHeaderRowCount(table)));
    AppendAttribute(&out, "FooterRows", Integer(HostTables::GetFooterRowCount(table)));
    AppendAttribute(&out, "ColCount", Integer(columns));
    AppendAttribute(&out, "RowCount", Integer(rows));
    AppendAttribute(&out, "TableStyle", StyleName(db, HostTables::GetTableStyle(table)));
    // A missing repeat attribute is looked up as -1, which keeps it apart from a stored 0. The row
    // attributes below use 0 for a missing one, so there the two cases give the same word.
    AppendAttribute(&out, "RepeatHeader",
                    WordOf(kRepeatWords, IntegerOf(tableAttributes, kHeaderRepeatAttr, -1), kOtherRepeat));
    AppendAttribute(&out, "RepeatFooter",
                    WordOf(kRepeatWords, IntegerOf(tableAttributes, kFooterRepeatAttr, -1), kOtherRepeat));
    AppendText(&out, ">");
    for (int32 r = 0; r < rows; ++r) {
        const AttributeBossList row = HostTables::GetRowAttributes(table, r);
        AppendStart(&out, kRow);
        AppendAttribute(&out, "RowMin",
                        WPPagesPrinterForms::MillimetresText(RealOf(row, kRowMinimumAttr, kDefaultRowHeight)));
        AppendAttribute(&out, "RowMax",
                        WPPagesPrinterForms::MillimetresText(RealOf(row, kRowMaximumAttr, kDefaultRowHeight)));
        AppendAttribute(&out, "RowHeight",
                        WordOf(kRowHeightWords, IntegerOf(row, kRowHeightModeAttr, 0), kOtherRowHeight));
        AppendAttribute(&out, "StartRow", WordOf(kStartRowWords, IntegerOf(row, kStartRowAttr, 0), kOtherStartRow));
        // A number other than 0 counts as True, not just 1.
        AppendAttribute(&out, "KeepWithNext", PMString(IntegerOf(row, kKeepWithNextAttr, 0) != 0 ? "True" : "False"));
        AppendText(&out, ">");
        // Every grid position of the row, also those another cell covers.
        for (int32 c = 0; c < columns; ++c) {
            // A position covered by another cell is no anchor: it gets a Cell element with both
            // straddles 0 and no text. Each row therefore has exactly ColCount cells, and a reader
            // can find a column by counting.
            const bool anchor = HostTables::IsCellAnchor(table, r, c);
            TableArea area;
            const bool spans = anchor && HostTables::GetCellArea(table, r, c, &area);
            AppendStart(&out, kCell);
            AppendAttribute(&out, "CellStyle", StyleName(db, HostTables::GetCellStyle(table, r, c)));
            AppendAttribute(&out, "ColWidth",
                            WPPagesPrinterForms::MillimetresText(HostTables::GetColumnWidth(table, c)));
            // The straddle counts the further columns a cell covers, with the right edge
            // exclusive: left 1 and right 3 give 3 - 1 - 1 = 1, a cell of one column gives 0. The
            // area is read only when GetCellArea has filled it.
            AppendAttribute(&out, "HorStradle", Integer(spans ? area.right - area.left - 1 : 0));
            AppendAttribute(&out, "VerStradle", Integer(spans ? area.bottom - area.top - 1 : 0));
            AppendText(&out, ">");
            // A cell whose text cannot be had is closed all the same, and
            // the row goes on.
            const TableTextRange text = anchor ? HostTables::GetCellText(table, r, c) : TableTextRange();
            // CollectParagraphText wants an end position and not a length: a cell text at 40 with
            // 12 characters is passed as 40 and 52.
            if (text.story.GetDataBase() && text.length > 0)
                CollectParagraphText(text.story, &out, text.start, text.start + text.length);
            AppendEnd(&out, kCell);
        }
        AppendEnd(&out, kRow);
    }
    AppendEnd(&out, kTable);
}

// Returns kTrue only once the InsertVar element is written. Each kFalse comes before the first
// append, so the caller can go on to treat the character as ordinary text. The output must be
// inside an open CDATA section, which is closed before the element and opened again after it. The
// index is a position in the story, not an offset into the range, which serves only to name the
// story.
bool16 WPPagesPrinter::AppendVariable(WideString* output, const InDesign::TextRange& range, int index) {
    const UIDRef& story = range.GetStory();
    if (output == nullptr || !HostText::IsStory(story)) return kFalse;
    const UIDRef document = HostText::GetDocument(story);
    if (!HostDocuments::IsDocument(document)) return kFalse;
    const OwnedItem owned = HostText::GetOwnedItemAt(story, index);
    if (owned.kind != kTextVariableInstanceBoss || !owned.uid.IsValid()) return kFalse;
    const PMString name = HostTextVariables::GetInstanceVariableName(UIDRef(story.GetDataBase(), owned.uid));
    if (name.IsEmpty()) return kFalse;
    // The value is taken from the document's variable of that name, not from the instance itself;
    // the instance supplies only the name.
    const UID variable = HostTextVariables::FindVariable(document, name);
    const PMString value =
        variable.IsValid() ? HostTextVariables::GetText(UIDRef(story.GetDataBase(), variable)) : PMString();
    // Written, with its value or an empty one, the character is done.
    AppendText(output, kCloseSection);
    AppendStart(output, kInsertVar);
    AppendAttribute(output, "Name", name);
    AppendAttribute(output, "Value", value);
    AppendText(output, " />");
    AppendText(output, kOpenSection);
    return kTrue;
}
