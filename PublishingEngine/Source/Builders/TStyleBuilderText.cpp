// Paragraph and character style settings: the children of a Style element
// read through kTextStyleAttributes and its compound sub-tables.
#include "TBuilderXML.h"
#include "TGeneric.h"
#include "TStyleBuilderRows.h"

using namespace TStyleAttr;
using TStyleRows::kTextFamily;

namespace {

// The child's value as the element text of a text-style setting. False
// when the walk of the style element has to end.
bool AddTextChild(const Row& row, const XMLReference& child, const UIDRef& document, AttributeBossList* list) {
    // Text settings take their value through the first ClassID alone. The compound forms below
    // ignore it and get their ClassIDs from a sub-table or from their own method.
    const ClassID attribute(row.classID[0]);
    switch (row.form) {
        case kReal:
            TStyleBuilder::AddTextRealNumber(TGeneric::GetStringFromElement(child).GetAsDouble(), attribute, list);
            return true;
        // Empty text leaves the attribute unset here, whereas kReal converts and adds whatever the
        // element holds.
        case kRealNotEmpty: {
            const PMString text = TGeneric::GetStringFromElement(child);
            if (!text.IsEmpty()) TStyleBuilder::AddTextRealNumber(text.GetAsDouble(), attribute, list);
            return true;
        }
        case kBool: {
            const PMString text = TGeneric::GetStringFromElement(child);
            // Empty text sets nothing, but other text that is not "True" sets false: "Yes" gives
            // false.
            if (!text.IsEmpty()) TStyleBuilder::AddTextBool16(TStyleRows::IsTrue(WideString(text)), attribute, list);
            return true;
        }
        case kColor:
            TStyleBuilder::AddTextColor(WideString(TGeneric::GetStringFromElement(child)), document, attribute, list);
            return true;
        case kAlignment:
            TStyleBuilder::AddTextAlginment(WideString(TGeneric::GetStringFromElement(child)), attribute, list);
            return true;
        case kWord:
            if (row.words != nullptr) {
                const int32 code =
                    TStyleRows::LookUpWord(*row.words, WideString(TGeneric::GetStringFromElement(child)));
                if (code != kNoValue) TStyleRows::AddTextEnumeration(code, attribute, list);
            }
            return true;
        case kFontFamily:
            TStyleRows::AddTextFontFamily(document, TGeneric::GetStringFromElement(child), attribute, list);
            return true;
        case kFontStyle:
            TStyleRows::AddTextFontStyle(TGeneric::GetStringFromElement(child), attribute, list);
            return true;
        case kLanguage: {
            const PMString name = TGeneric::GetStringFromElement(child);
            if (name.IsEmpty()) return true;
            // The one case that can return false. ForEachSetting then stops, so settings that
            // follow the language in document order are not applied.
            return TStyleRows::AddTextLanguage(document, name, attribute, list);
        }
        case kTabStops:
            // AddTabs sets kTabStopsClass itself, so the row's ClassID is not passed on.
            TStyleBuilder::AddTabs(child, list);
            return true;
        case kSwitched:
            // The column tells the two lines apart: 0 is underline, anything else strikethrough.
            // Both methods find their row again by name, which lets them be called outside this
            // walk too.
            if (row.column == 0)
                TStyleBuilder::AddUnderline(document, child, list);
            else
                TStyleBuilder::AddStrikethrough(document, child, list);
            return true;
        case kAttributes:
            if (row.sub != nullptr)
                TStyleRows::ApplyAttributeRows(kTextFamily, *row.sub, row.column, child, document, list);
            return true;
        case kBullets:
            TStyleBuilder::AddBullets(document, child, list);
            return true;
        default:
            return true;
    }
}

// Underline and strikethrough: nothing unless the element's text is "On"
// (case-sensitive); then the switch and the line's settings.
void AddSwitchedLine(const Row& row, const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    // Any other text, "on" included, leaves the switch and the line's settings untouched; it does
    // not switch the line off.
    if (TGeneric::GetStringFromElement(element) != PMString(kLineOnText)) return;
    const ClassID attribute(row.classID[0]);
    // The row's valueForm decides how "on" is stored: as a boolean, or as the enumeration value 1.
    if (row.valueForm == kBool)
        TStyleBuilder::AddTextBool16(kTrue, attribute, list);
    else
        TStyleRows::AddTextEnumeration(1, attribute, list);
    if (row.sub != nullptr) TStyleRows::ApplyAttributeRows(kTextFamily, *row.sub, row.column, element, document, list);
}

// Applies the sub-table of one named text row to an element the caller holds. The name must match
// a row of kTextStyleAttributes that has a sub-table; otherwise nothing is added.
void ApplyRowsOf(const char* rowName, const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    const Row* row = FindRow(kTextStyleAttributes, rowName);
    if (row == nullptr || row->sub == nullptr) return;
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    TStyleRows::ApplyAttributeRows(kTextFamily, *row->sub, row->column, element, document, list);
}

}  // namespace

void TStyleBuilder::GetAttributes(const XMLReference& styleElement, AttributeBossList* list) {
    // Looked up once from the style element and captured by the lambda, so fonts, colours and
    // languages of all children go to the same document.
    const UIDRef document = TStyleRows::GetDocumentOf(styleElement);
    TStyleRows::ForEachSetting(styleElement, kTextStyleAttributes, [&](const Row& row, const XMLReference& child) {
        return AddTextChild(row, child, document, list);
    });
}

void TStyleBuilder::AddUnderline(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    if (const Row* row = FindRow(kTextStyleAttributes, "Underline")) AddSwitchedLine(*row, document, element, list);
}

void TStyleBuilder::AddStrikethrough(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    if (const Row* row = FindRow(kTextStyleAttributes, "Strikethrough")) AddSwitchedLine(*row, document, element, list);
}

void TStyleBuilder::AddTabs(const XMLReference& element, AttributeBossList* list) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    // A Tabs element without children returns here and sets no tab list at all. One whose children
    // are all skipped below still reaches the end and sets an empty list.
    if (!xml || xml->GetTagString() != WideString("Tabs") || xml->GetChildCount() == 0) return;
    TabStopTable stops;
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) {
        InterfacePtr<IIDXMLElement> tab(xml->GetNthChild(i).Instantiate());
        if (!tab) continue;
        static const char* const kRequired[] = {"LeaderCount", "Position", "Alignment", "AlignToChar"};
        bool complete = true;
        // A tab lacking any of the four attributes is dropped as a whole. LeaderCount only has to
        // be present: its value is not read, and the leader text comes from the Leader children,
        // however many there are.
        for (const char* name : kRequired) complete = complete && tab->HasAttribute(WideString(name));
        if (!complete) continue;
        TabStop stop;
        stop.position = TGeneric::ToPMReal(tab->GetAttributeValue(WideString("Position")));
        stop.alignment = TGeneric::ToInt32(tab->GetAttributeValue(WideString("Alignment")));
        stop.alignToChar =
            static_cast<UTF32TextChar>(TGeneric::ToInt32(tab->GetAttributeValue(WideString("AlignToChar"))));
        const int32 leaders = tab->GetChildCount();
        for (int32 j = 0; j < leaders; ++j) {
            InterfacePtr<IIDXMLElement> leader(tab->GetNthChild(j).Instantiate());
            if (!leader || leader->GetTagString() != WideString("Leader") ||
                !leader->HasAttribute(WideString("CharValue")))
                continue;
            const int32 code = TGeneric::ToInt32(leader->GetAttributeValue(WideString("CharValue")));
            // Keeps the low 16 bits of the code: 46 appends a full stop, and 65582 (0x1002E) gives
            // the same character. Characters are appended in the order of the Leader elements.
            stop.leader.AppendW(static_cast<UTF32TextChar>(static_cast<uint16>(code & 0xFFFF)));
        }
        stops.Insert(stop);
    }
    // Comes after the loop because each call replaces the whole list; adding tab by tab would
    // leave only the last one.
    TStyleRows::AddTextTabStops(stops, ClassID(kTabStopsClass), list);
}

void TStyleBuilder::X_AddHyphenation(const XMLReference& element, AttributeBossList* list) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    // Takes the mode from the element's text, where AddHyphenation reads XML attributes. Text that
    // matches no word stores the otherValue of kHyphenationModeWords.
    const int32 mode =
        TStyleRows::LookUpWord(kHyphenationModeWords, WideString(TGeneric::GetStringFromElement(element)));
    TStyleRows::AddTextEnumeration(mode, ClassID(kHyphenationModeClass), list);
}

void TStyleBuilder::AddHyphenation(const XMLReference& element, AttributeBossList* list) {
    // No document is passed, so the sub-table behind this row must not contain forms that need
    // one, such as colours or stroke types. The same holds for AddJustification and
    // AddTextKeepOptions.
    ApplyRowsOf("Hyphenation", UIDRef::gNull, element, list);
}

void TStyleBuilder::AddJustification(const XMLReference& element, AttributeBossList* list) {
    ApplyRowsOf("Justification", UIDRef::gNull, element, list);
}

void TStyleBuilder::AddCharacterColor(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    ApplyRowsOf("CharacterColor", document, element, list);
}

void TStyleBuilder::AddBullets(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    const int32 listType = TStyleRows::LookUpWord(kListTypeWords, WideString(TGeneric::GetStringFromElement(element)));
    // List type 1 reads the bullet attributes and 2 the numbering attributes. Any other result
    // returns before the list type is added, so such text changes nothing in the list.
    const Table* attributes = listType == 1 ? &kBulletedAttributes : listType == 2 ? &kNumberedAttributes : nullptr;
    if (attributes == nullptr) return;
    TStyleRows::AddTextEnumeration(listType, ClassID(kListTypeClass), list);
    // Both attribute tables keep their ClassIDs in column 0, since the list type has already
    // chosen the table.
    TStyleRows::ApplyAttributeRows(kTextFamily, *attributes, 0, element, document, list);
}

void TStyleBuilder::AddTextRuleAbove(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    ApplyRowsOf("RuleAbove", document, element, list);
}

void TStyleBuilder::AddTextRuleBelow(const UIDRef& document, const XMLReference& element, AttributeBossList* list) {
    ApplyRowsOf("RuleBelow", document, element, list);
}

void TStyleBuilder::AddTextKeepOptions(const XMLReference& element, AttributeBossList* list) {
    ApplyRowsOf("Keep", UIDRef::gNull, element, list);
}
