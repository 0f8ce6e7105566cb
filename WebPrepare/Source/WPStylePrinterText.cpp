// Paragraph and character styles: the elements of kTextStyleAttributes in
// table order, each by its form and write rule.
#include "WPStylePrinter.h"
#include "Fonts.h"
#include "IDataBase.h"
#include "Styles.h"
#include "WPStyleValues.h"

using namespace TStyleAttr;
using namespace WPStyleValues;

namespace {

// A composite's own element of the text style table.
const Row& TextRow(const char* name) {
    const Row* row = FindRow(kTextStyleAttributes, name);
    return *row;  // the names below are the table's own
}

// The alignment value interface: bullet and number alignment have their own.
PMIID AlignmentInterface(ClassID attribute) {
    // The choice goes by the numeric class ID alone: 0x1A3FF still gives ITextAttrAlign, 0x1A400
    // and above give ITextAttrListAlignment. A new alignment attribute has to fall on the right
    // side of this limit.
    return attribute.Get() >= 0x1A400 ? PMIID(ITextAttrListAlignment::kDefaultIID) : PMIID(ITextAttrAlign::kDefaultIID);
}

// The text of one value in its form; empty when the list lacks it.
struct WPTextValues : RowWriter<WPTextValues> {
    // Turns one list entry into text, mostly through the printer's public getters. Form and class
    // ID come apart from the row, so the caller decides which of the row's values is meant.
    static PMString Get(WPStylePrinter& printer, const UIDRef& doc, const Row& row, Form form, ClassID attribute,
                        AttributeBossList* list) {
        switch (form) {
            case kReal:
            case kRealNotEmpty:
            case kWholeNumber:
                return printer.GetTextAttrRealNumber(list, attribute);
            case kBool:
                return printer.GetTextAttrBool16(list, attribute);
            case kInt16:
                return printer.GetTextAttrInt16(list, attribute);
            case kInt32:
                return printer.GetTextAttrInt32(list, attribute);
            case kString:
                return printer.GetTextAttrString(list, attribute);
            case kColor:
                return printer.GetTextAttrColor(doc, list, attribute);
            case kStrokeType:
                return printer.GetTextAttrLineType(doc, list, attribute);
            case kCharStyle:
                return printer.GetTextAttrCharStyle(doc, list, attribute);
            case kAlignment:
                return printer.GetTextAttrAlignment(list, attribute, AlignmentInterface(attribute));
            case kWord: {
                int32 value = 0;
                // Tested before the read because both ways out below need the word list or a
                // default that belongs to it.
                if (row.words == nullptr) return PMString();
                // Without a value, a word-or-other row writes its default
                // (a numbered list's "1").
                if (!ReadEnumeration(list, attribute, &value))
                    return row.write == kWriteWordOrOther ? PMString(row.defaultText) : PMString();
                // A value that has no word is treated by the write rule. A kWriteWordOrOther row
                // falls back to the word of otherValue, so it still gets text if that word exists;
                // for other rows the result stays empty.
                PMString word = WordFor(*row.words, value);
                if (word.IsEmpty() && row.write == kWriteWordOrOther) word = WordFor(*row.words, row.words->otherValue);
                return word;
            }
            case kBulletChar: {
                UTF32TextChar code = 0;
                // The character is written as its code, not as itself: a bullet U+2022 becomes the
                // number 8226.
                return ReadValue<ITextAttrBulletChar>(list, attribute, &code) ? IntText(static_cast<int32>(code))
                                                                              : PMString();
            }
            case kFontFamily: {
                UID family;
                // The list holds only a UID, which means something only within its database, so
                // without a document no name can be found.
                if (doc.GetDataBase() == nullptr || !ReadValue<ITextAttrUID>(list, attribute, &family))
                    return PMString();
                return HostFonts::GetFamilyName(UIDRef(doc.GetDataBase(), family));
            }
            case kFontStyle: {
                if (list == nullptr) return PMString();
                // QueryByClassID hands over a counted reference; the InterfacePtr takes it and
                // releases it at the end of the scope. The result may be null when the list lacks
                // the attribute, hence the test before GetFontName.
                InterfacePtr<ITextAttrFont> font(
                    static_cast<ITextAttrFont*>(list->QueryByClassID(attribute, PMIID(ITextAttrFont::kDefaultIID))));
                return font ? font->GetFontName() : PMString();
            }
            case kLanguage: {
                UID language;
                // As with the font family, the UID must be paired with the document's database
                // before the name can be looked up.
                if (doc.GetDataBase() == nullptr || !ReadValue<ITextAttrUID>(list, attribute, &language))
                    return PMString();
                return HostLanguages::GetLanguageName(UIDRef(doc.GetDataBase(), language));
            }
            default:
                return PMString();
        }
    }

    // Underline or strikethrough, written when its switch is on.
    static PMString Switched(WPStylePrinter& printer, const UIDRef& doc, const Row& row, AttributeBossList* list) {
        const ClassID attribute(row.classID[0]);
        bool on = false;
        // The switch comes in two kinds, told apart by valueForm: a plain flag, or an enumeration
        // in which only kUnderlineSingle counts as on. A missing value counts as off in both.
        if (row.valueForm == kBool) {
            bool16 flag = kFalse;
            on = ReadValue<ITextAttrBoolean>(list, attribute, &flag) && flag != 0;
        } else {
            int32 mode = 0;
            on = ReadEnumeration(list, attribute, &mode) && mode == IDrawingStyle::kUnderlineSingle;
        }
        if (!on) return PMString();
        PMString out("<");
        out.Append(row.name);
        // The sub-table is shared by column: row.column selects which class IDs of its rows apply
        // to this element.
        if (row.sub != nullptr) AppendAttributes(printer, doc, *row.sub, row.column, list, &out);
        // The content is a fixed text that marks the line as on; what the line looks like is in
        // the attributes.
        out.Append(">").Append(kLineOnText).Append("</").Append(row.name).Append(">");
        return out;
    }

    // The simple elements that follow a compound element and belong to it.
    static void AppendFollowers(WPStylePrinter& printer, const UIDRef& doc, const Row& compound,
                                AttributeBossList* list, PMString* out) {
        // The loop steps by pointer through the table, so the compound must be a reference to the
        // row inside kTextStyleAttributes. A copy of the row would make the arithmetic
        // meaningless.
        const Row* end = kTextStyleAttributes.rows + kTextStyleAttributes.count;
        // Followers are the unbroken run of kWriteInCompound rows right after the compound. A row
        // with another write rule placed among them would cut the run, and the followers behind it
        // would not be written.
        for (const Row* row = &compound + 1; row < end && row->write == kWriteInCompound; ++row)
            out->Append(Simple(printer, doc, *row, list));
    }

    // A simple element, or empty when its rule leaves it out.
    static PMString Simple(WPStylePrinter& printer, const UIDRef& doc, const Row& row, AttributeBossList* list) {
        const ClassID attribute(row.classID[0]);
        if (row.write == kWriteWhenPositive) {
            PMReal value = 0;
            // Zero, negative and tiny values leave the element out: 0 and 1e-8 are dropped, 0.5
            // goes on to be written. The small limit keeps rounding remains of zero from counting
            // as positive.
            if (!ReadValue<ITextAttrRealNumber>(list, attribute, &value) || !(value > 1e-8)) return PMString();
        }
        const PMString value = Get(printer, doc, row, row.form, attribute, list);
        if (value.IsEmpty()) return PMString();
        PMString out;
        // The language name goes into a CDATA section; the other simple values are written by
        // AppendElement.
        if (row.form == kLanguage) {
            out.Append("<").Append(row.name).Append(">");
            out.Append(WPGeneralFunctions::WrapInCDATA(value));
            out.Append("</").Append(row.name).Append(">");
        } else {
            AppendElement(&out, row.name, value);
        }
        return out;
    }
};

}  // namespace

// Takes an escaped name and a list that already holds the merged based-on chain. The list is only
// read here, and the elements come out in table order.
PMString WPStylePrinter::PrintTextAttributes(PMString name, AttributeBossList* list) {
    const UIDRef doc = GetDocument();
    PMString out("<Style Stylename=\"");
    out.Append(name).Append("\">");
    for (int32 i = 0; i < kTextStyleAttributes.count; ++i) {
        const Row& row = kTextStyleAttributes.rows[i];
        // Rows marked kWriteInCompound are passed over because AppendFollowers has written them,
        // or left them out, along with the compound before them. Handling them here too would
        // write them twice.
        if (row.use == kReadOnly || row.write == kWriteInCompound) continue;
        switch (row.form) {
            case kTabStops:
                out.Append(GetTabs(list, ClassID(row.classID[0])));
                break;
            case kAttributes:
                // The compound comes first and its followers directly after it, outside its
                // element, as siblings.
                out.Append(WPTextValues::Compound(*this, doc, row, list));
                WPTextValues::AppendFollowers(*this, doc, row, list, &out);
                break;
            case kSwitched:
                out.Append(WPTextValues::Switched(*this, doc, row, list));
                break;
            case kBullets:
                // The row is not handed on; GetBulletNumbering finds the list type by its own
                // class ID and chooses its own table.
                out.Append(GetBulletNumbering(doc, list));
                break;
            default:
                out.Append(WPTextValues::Simple(*this, doc, row, list));
                break;
        }
    }
    out.Append("</Style>");
    return out;
}

// ---------------------------------------------------------------- value getters

PMString WPStylePrinter::GetTextAttrRealNumber(AttributeBossList* list, ClassID attribute) {
    // The four number getters differ only in the interface they read. An attribute stored under
    // another interface gives empty text, so the form in the table must match the attribute's
    // kind.
    return RealValue<ITextAttrRealNumber>(list, attribute);
}

PMString WPStylePrinter::GetTextAttrBool16(AttributeBossList* list, ClassID attribute) {
    return BoolValue<ITextAttrBoolean>(list, attribute);
}

PMString WPStylePrinter::GetTextAttrInt16(AttributeBossList* list, ClassID attribute) {
    return IntValue<ITextAttrInt16, int16>(list, attribute);
}

PMString WPStylePrinter::GetTextAttrInt32(AttributeBossList* list, ClassID attribute) {
    return IntValue<ITextAttrInt32, int32>(list, attribute);
}

PMString WPStylePrinter::GetTextAttrString(AttributeBossList* list, ClassID attribute) {
    PMString value;
    // The string is returned as it was read, without escaping; that is left to whoever writes it.
    return ReadValue<ITextAttrString>(list, attribute, &value) ? value : PMString();
}

PMString WPStylePrinter::GetTextAttrAlignment(AttributeBossList* list, ClassID attribute, PMIID valueInterface) {
    int32 value = 0;
    bool found = false;
    // Only these two interfaces are known, and any other leaves found false and the result empty.
    // Both kinds of value are put into words by the same kAlignmentWords.
    if (valueInterface == PMIID(ITextAttrListAlignment::kDefaultIID))
        found = ReadValue<ITextAttrListAlignment>(list, attribute, &value);
    else if (valueInterface == PMIID(ITextAttrAlign::kDefaultIID))
        found = ReadValue<ITextAttrAlign>(list, attribute, &value);
    return found ? WordFor(kAlignmentWords, value) : PMString();
}

PMString WPStylePrinter::GetTextAttrColor(UIDRef const& doc, AttributeBossList* list, ClassID attribute) {
    return SwatchValue<ITextAttrUID>(doc, list, attribute);
}

PMString WPStylePrinter::GetTextAttrLineType(UIDRef const& doc, AttributeBossList* list, ClassID attribute) {
    return StrokeTypeValue<ITextAttrStrokeType>(doc, list, attribute);
}

PMString WPStylePrinter::GetTextAttrCharStyle(UIDRef const& doc, AttributeBossList* list, ClassID attribute) {
    UID style;
    // The UID is turned into a name because the output refers to the character style by name.
    if (doc.GetDataBase() == nullptr || !ReadValue<ITextAttrUID>(list, attribute, &style)) return PMString();
    return HostTextStyles::GetName(UIDRef(doc.GetDataBase(), style));
}

// ---------------------------------------------------------------- composite elements

PMString WPStylePrinter::GetTabs(AttributeBossList* list, ClassID attribute) {
    TabStopTable stops;
    // An attribute that is present but holds no stops is treated like a missing one, so no empty
    // Tabs element is written.
    if (!ReadValue<ITextAttrTabs>(list, attribute, &stops) || stops.empty()) return PMString();
    PMString out("<Tabs>");
    for (const TabStop& stop : stops) {
        // The same count is written as LeaderCount and limits the loop below, so the number always
        // agrees with the Leader elements that follow. With 0 the Tab element has no children.
        const int16 leaders = stop.GetLeaderCount();
        out.Append("<Tab");
        AppendAttribute(&out, "LeaderCount", IntText(leaders));
        AppendAttribute(&out, "Position", RealText(stop.position));
        AppendAttribute(&out, "Alignment", IntText(stop.alignment));
        AppendAttribute(&out, "AlignToChar", IntText(static_cast<int32>(stop.alignToChar)));
        out.Append(">");
        for (int32 i = 0; i < leaders; ++i) {
            out.Append("<Leader");
            // Each leader character is written as a number cut to its low 16 bits; a full stop
            // gives 46.
            AppendAttribute(&out, "CharValue", IntText(static_cast<int32>(stop.leader.GetChar(i) & 0xFFFF)));
            out.Append(" />");
        }
        out.Append("</Tab>");
    }
    out.Append("</Tabs>");
    return out;
}

PMString WPStylePrinter::GetHyphenation(AttributeBossList* list) {
    // This getter has no document parameter, so it takes the printer's own. PrintTextAttributes
    // does not come through here but writes the same row with the same Compound call.
    return WPTextValues::Compound(*this, GetDocument(), TextRow("Hyphenation"), list);
}

PMString WPStylePrinter::GetJustification(AttributeBossList* list) {
    return WPTextValues::Compound(*this, GetDocument(), TextRow("Justification"), list);
}

PMString WPStylePrinter::GetKeepOptions(AttributeBossList* list) {
    // The element is named Keep in the table, unlike the method, and the look-up goes by the
    // table's name.
    return WPTextValues::Compound(*this, GetDocument(), TextRow("Keep"), list);
}

PMString WPStylePrinter::GetCharacterColor(UIDRef const& doc, AttributeBossList* list) {
    const Row& row = TextRow("CharacterColor");
    // Written in the same two steps as in PrintTextAttributes. Compound alone would miss the
    // elements that follow CharacterColor in the table.
    PMString out = WPTextValues::Compound(*this, doc, row, list);
    WPTextValues::AppendFollowers(*this, doc, row, list, &out);
    return out;
}

PMString WPStylePrinter::GetBulletNumbering(UIDRef const& doc, AttributeBossList* list) {
    int32 listType = 0;
    if (!ReadEnumeration(list, ClassID(kListTypeClass), &listType)) return PMString();
    // The look-up is also the check on the type: a list type without a word gives no element at
    // all.
    const Word* form = FindWordForValue(kListTypeWords, listType);
    if (form == nullptr) return PMString();
    // List type 1 takes the bulleted table, another known type the numbered one. The test below
    // looks at rows[0], so the bullet character has to stay the first row of kBulletedAttributes.
    const Table& table = listType == 1 ? kBulletedAttributes : kNumberedAttributes;
    // A bulleted list needs its bullet character.
    if (listType == 1 && !list->ContainsClass(ClassID(table.rows[0].classID[0]))) return PMString();
    PMString out("<Bullets");
    WPTextValues::AppendAttributes(*this, doc, table, 0, list, &out);
    // The numbered form has a blank after its last attribute.
    if (listType == 2) out.Append(" ");
    // The word for the list type is the content of the element, while the settings of the list are
    // its attributes.
    out.Append(">").Append(form->text).Append("</Bullets>");
    return out;
}

PMString WPStylePrinter::GetUnderline(UIDRef const& doc, AttributeBossList* list) {
    // Empty unless the switch in the list is on, by the same test that the full style uses.
    return WPTextValues::Switched(*this, doc, TextRow("Underline"), list);
}

PMString WPStylePrinter::GetStrikethrough(UIDRef const& doc, AttributeBossList* list) {
    return WPTextValues::Switched(*this, doc, TextRow("Strikethrough"), list);
}

PMString WPStylePrinter::GetRuleAbove(UIDRef const& doc, AttributeBossList* list) {
    // Gives the compound element alone. Unlike GetCharacterColor it adds no followers, so rows
    // marked kWriteInCompound after this one would appear only in PrintTextAttributes.
    return WPTextValues::Compound(*this, doc, TextRow("RuleAbove"), list);
}

PMString WPStylePrinter::GetRuleBelow(UIDRef const& doc, AttributeBossList* list) {
    return WPTextValues::Compound(*this, doc, TextRow("RuleBelow"), list);
}
