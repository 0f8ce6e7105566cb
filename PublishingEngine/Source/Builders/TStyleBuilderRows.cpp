/*
 * Turns the XML attributes of an element into style attributes on an AttributeBossList, steered by
 * a table of rows. ApplyAttributeRows walks the table, takes each row's ClassID for the wanted
 * column, fetches the attribute's text and passes it to AddAttributeValue. That converts the text
 * by the row's form and, where a form serves both kinds of style, lets the family choose between
 * the text and the table adder. Words such as enumeration names first become codes through
 * LookUpWord, whose kNoValue means that nothing is added. No state is kept between calls; results
 * gather in the caller's list.
 */
#include "TStyleBuilderRows.h"
#include "Documents.h"
#include "IDataBase.h"
#include "TGeneric.h"

namespace TStyleRows {

using namespace TStyleAttr;

int32 LookUpWord(const WordTable& table, const WideString& text) {
    for (int32 i = 0; i < table.count; ++i) {
        const Word& word = table.words[i];
        // Skipped before the comparison, so a text that equals nothing but a kWriteOnly word ends
        // in otherValue, not in that word's value.
        if (word.use == kWriteOnly) continue;
        if (TGeneric::CompareWStr(text, WideString(word.text), table.caseSensitive ? 1 : 0) == 1) return word.value;
    }
    return table.otherValue;
}

bool IsTrue(const WideString& text) { return TGeneric::CompareWStr(text, WideString("True"), 0) == 1; }

UIDRef GetDocumentOf(const XMLReference& element) { return HostDocuments::GetDocumentOf(element.GetDataBase()); }

void AddAttributeValue(Family family, const Row& row, Form form, ClassID attribute, const WideString& value,
                       const UIDRef& document, AttributeBossList* list) {
    const bool text = family == kTextFamily;
    switch (form) {
        case kReal:
        case kRealNotEmpty:
            if (text)
                TStyleBuilder::AddTextRealNumber(TGeneric::ToPMReal(value), attribute, list);
            else
                TStyleBuilder::AddTableRealNumber(TGeneric::ToPMReal(value), attribute, list);
            break;
        // The family is not consulted here: the text is cut to an integer first and then stored as
        // a real through the table adder.
        case kWholeNumber:
            TStyleBuilder::AddTableRealNumber(TGeneric::ToInt32(value), attribute, list);
            break;
        case kBool:
            if (text)
                TStyleBuilder::AddTextBool16(IsTrue(value), attribute, list);
            else
                TStyleBuilder::AddTableBool16(IsTrue(value), attribute, list);
            break;
        case kInt16:
            TStyleBuilder::AddTextInt16(TGeneric::ToInt16(value), attribute, list);
            break;
        case kInt32:
            if (text)
                TStyleBuilder::AddTextInt32(TGeneric::ToInt32(value), attribute, list);
            else
                TStyleBuilder::AddTableInt32(TGeneric::ToInt32(value), attribute, list);
            break;
        case kColor:
            if (text)
                TStyleBuilder::AddTextColor(value, document, attribute, list);
            else
                TStyleBuilder::AddTableColor(document, value, attribute, list);
            break;
        case kStrokeType:
            if (text)
                TStyleBuilder::AddTextStroker(document, PMString(value), attribute, list);
            else
                TStyleBuilder::AddTableStroker(document, value, attribute, list);
            break;
        case kCharStyle:
            TStyleBuilder::AddTextCharStyle(PMString(value), document, attribute, list);
            break;
        case kString:
            TStyleBuilder::AddTextString(PMString(value), attribute, list);
            break;
        case kAlignment:
            TStyleBuilder::AddTextAlginment(value, attribute, list);
            break;
        case kBulletChar:
            AddTextBulletChar(TGeneric::ToInt32(value), attribute, list);
            break;
        case kWord: {
            if (row.words == nullptr) break;
            const int32 code = LookUpWord(*row.words, value);
            // kNoValue is a signal from the look-up, not a code; storing it would set the
            // attribute to a meaningless number.
            if (code == kNoValue) break;
            if (text)
                AddTextEnumeration(code, attribute, list);
            else
                TStyleBuilder::AddTableInt32(code, attribute, list);
            break;
        }
        default:
            // Element forms (font family, language, tabs, compounds) never
            // stand as XML attributes.
            break;
    }
}

void ApplyAttributeRows(Family family, const Table& table, int32 column, const XMLReference& element,
                        const UIDRef& document, AttributeBossList* list) {
    // A row holds four ClassIDs, so this check keeps classID[column] within the array. Callers may
    // pass a looked-up value as the column and rely on this.
    if (column < 0 || column > 3) return;
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    for (int32 i = 0; i < table.count; ++i) {
        const Row& row = table.rows[i];
        const ClassID attribute(row.classID[column]);
        // A row need not have an attribute in each column; where it has none, the XML value is not
        // even read.
        if (!attribute.IsValid()) continue;
        const WideString value = TGeneric::GetAttrVal(element, WideString(row.name),
                                                      WideString(row.flag == kAlwaysSet ? row.defaultText : ""));
        // A kAlwaysSet row goes on even when its text is empty, so the conversions must cope with
        // empty text.
        if (value.empty() && row.flag != kAlwaysSet) continue;
        AddAttributeValue(family, row, row.form, attribute, value, document, list);
    }
}

}  // namespace TStyleRows
