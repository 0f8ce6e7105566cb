// The adders: each makes one host attribute object of a ClassID through
// the value interface of its kind, sets the value and applies it to the
// list. A class that does not serve that value interface gives no object,
// and nothing is added.
#include "Appearance.h"
#include "Fonts.h"
#include "IDataBase.h"
#include "ObjectModel.h"
#include "Styles.h"
#include "TFunctions.h"
#include "TStyleBuilderRows.h"

namespace {

template <class I, class V>
void AddValue(const V& value, ClassID attribute, AttributeBossList* list) {
    if (list == nil) return;
    InterfacePtr<I> object(static_cast<I*>(ObjectModel::Get().CreateInstance(attribute, PMIID(I::kDefaultIID))));
    if (!object) return;
    // The value is set before the object is applied, so the list never receives an attribute that
    // has no value yet.
    object->Set(value);
    list->ApplyAttribute(object);
}

// The stroke style of that name in the document, as a stroke-type value;
// false when the document has none of that name.
bool FindStrokeType(const UIDRef& document, const PMString& name, StrokeTypeID* strokeType) {
    // False is also the answer for an invalid document or an empty name, so callers need no checks
    // of their own.
    if (!HostDocuments::IsDocument(document) || name.IsEmpty()) return false;
    const UID uid = HostStyles::FindStrokeStyle(document, name);
    if (uid == kInvalidUID) return false;
    // A stroke type needs both parts: the UID says which style it is, and the class, read from the
    // document's database, says what sort of stroke it is.
    strokeType->cls = document.GetDataBase()->GetClass(uid);
    strokeType->uid = uid;
    // The output may already be filled in when this gives false, so it may be used only after a
    // true result.
    return strokeType->cls.IsValid();
}

}  // namespace

// ---------------------------------------------------------------- text attributes

void TStyleBuilder::AddTextRealNumber(PMReal value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrRealNumber>(value, attribute, list);
}

void TStyleBuilder::AddTextUID(UID value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrUID>(value, attribute, list);
}

void TStyleBuilder::AddTextBool16(int16 value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrBoolean>(static_cast<bool16>(value), attribute, list);
}

void TStyleBuilder::AddTextInt16(int16 value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrInt16>(value, attribute, list);
}

void TStyleBuilder::AddTextInt32(int32 value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrInt32>(value, attribute, list);
}

void TStyleBuilder::AddTextString(PMString value, ClassID attribute, AttributeBossList* list) {
    // When a style is edited, adding nothing means that its current string stays; an empty value
    // cannot be used here to clear it.
    if (value.IsEmpty()) return;
    AddValue<ITextAttrString>(value, attribute, list);
}

void TStyleBuilder::AddTextColor(WideString colour, const UIDRef& document, ClassID attribute,
                                 AttributeBossList* list) {
    // Checked before the colour lookup, because that lookup may create a swatch in the document.
    if (!HostDocuments::IsDocument(document)) return;
    AddTextUID(TFunctions().GetColorUID(document, colour), attribute, list);
}

void TStyleBuilder::AddTextAlginment(WideString name, ClassID attribute, AttributeBossList* list) {
    // The word table turns the name into the host's alignment code, with kNoValue marking a name
    // it does not hold.
    const int32 code = TStyleRows::LookUpWord(TStyleAttr::kAlignmentWords, name);
    if (code == TStyleAttr::kNoValue) return;
    AddValue<ITextAttrAlign>(code, attribute, list);
}

void TStyleBuilder::AddTextStroker(const UIDRef& document, PMString name, ClassID attribute, AttributeBossList* list) {
    StrokeTypeID strokeType;
    // The local value is passed on only after a successful lookup, so a half-filled stroke type
    // never reaches the list.
    if (FindStrokeType(document, name, &strokeType)) AddValue<ITextAttrStrokeType>(strokeType, attribute, list);
}

// ---------------------------------------------------------------- table and cell attributes

void TStyleBuilder::AddTableRealNumber(PMReal value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITableAttrRealNumber>(value, attribute, list);
}

void TStyleBuilder::AddTableUID(UID value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITableAttrUID>(value, attribute, list);
}

void TStyleBuilder::AddTableBool16(int16 value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITableAttrBoolean>(static_cast<bool16>(value), attribute, list);
}

void TStyleBuilder::AddTableInt32(int32 value, ClassID attribute, AttributeBossList* list) {
    AddValue<ITableAttrInt32>(value, attribute, list);
}

void TStyleBuilder::AddTableStroker(const UIDRef& document, WideString strokeTypeName, ClassID attribute,
                                    AttributeBossList* list) {
    StrokeTypeID strokeType;
    // Uses the same lookup as AddTextStroker once the name is converted; only the value interface
    // differs, since table attributes are served by their own.
    if (FindStrokeType(document, PMString(strokeTypeName), &strokeType))
        AddValue<ITableAttrStrokeType>(strokeType, attribute, list);
}

// The counterpart of AddTextColor, but with the document before the colour; the two argument
// orders are easily confused.
void TStyleBuilder::AddTableColor(const UIDRef& document, WideString colour, ClassID attribute,
                                  AttributeBossList* list) {
    if (!HostDocuments::IsDocument(document)) return;
    AddTableUID(TFunctions().GetColorUID(document, colour), attribute, list);
}

// ---------------------------------------------------------------- further text values

namespace TStyleRows {

// Gives row code the swatch UID itself, for when it is needed apart from an attribute.
UID GetColorUID(const UIDRef& document, const WideString& colour) { return TFunctions().GetColorUID(document, colour); }

// Does not go through AddValue, because the interface depends on the attribute: the host reports
// the value kind and makes a matching object. A value of 5 becomes ClassID(5) for a class-valued
// attribute and the integer 5 for any other.
void AddTextEnumeration(int32 value, ClassID attribute, AttributeBossList* list) {
    if (list == nil) return;
    // The attribute's own kind decides how the value is kept (an
    // enumeration, or the class of a numbering format).
    const AttrValue typed = HostTextAttributes::GetValueKind(attribute) == AttrValue::kClass
                                ? AttrValue::Class(ClassID(static_cast<uint32>(value)))
                                : AttrValue::Int32(value);
    InterfacePtr<IPMUnknown> object(HostTextAttributes::CreateAttribute(attribute, typed));
    // The host may return no object for the attribute, and then the list stays as it was.
    if (object) list->ApplyAttribute(object);
}

// The code is one whole UTF-32 character, not a UTF-16 unit: 8226 is U+2022, the round bullet.
void AddTextBulletChar(int32 code, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrBulletChar>(static_cast<UTF32TextChar>(code), attribute, list);
}

// Repeats the steps of AddValue by hand, because the font interface is set through SetFontName
// with a second argument and not through a one-argument Set.
void AddTextFontStyle(const PMString& styleName, ClassID attribute, AttributeBossList* list) {
    if (list == nil) return;
    InterfacePtr<ITextAttrFont> object(
        static_cast<ITextAttrFont*>(ObjectModel::Get().CreateInstance(attribute, PMIID(ITextAttrFont::kDefaultIID))));
    if (!object) return;
    object->SetFontName(styleName, kTrue);
    list->ApplyAttribute(object);
}

// All the stops travel as one value, so the caller must complete the table before this call.
void AddTextTabStops(const TabStopTable& stops, ClassID attribute, AttributeBossList* list) {
    AddValue<ITextAttrTabs>(stops, attribute, list);
}

}  // namespace TStyleRows

// ---------------------------------------------------------------- names in the document

void TStyleBuilder::AddTextCharStyle(PMString name, const UIDRef& document, ClassID attribute,
                                     AttributeBossList* list) {
    // An empty name and an unknown name differ: the first adds nothing, while the second still
    // adds an attribute, pointing to the root character style.
    if (!HostDocuments::IsDocument(document) || name.IsEmpty()) return;
    // This asks the document and not the builder's index, so it finds only character styles that
    // already exist. That is why DoStylesElement builds those before the paragraph styles.
    UID style = HostTextStyles::FindStyle(document, kCharacterStyleKind, name);
    if (style == kInvalidUID) style = HostTextStyles::GetRootStyle(document, kCharacterStyleKind);
    AddTextUID(style, attribute, list);
}

namespace TStyleRows {

void AddTextFontFamily(const UIDRef& document, const PMString& familyName, ClassID attribute, AttributeBossList* list) {
    if (!HostDocuments::IsDocument(document)) return;
    // A family that the document does not use yet is added to it.
    TStyleBuilder::AddTextUID(HostFonts::FindFamily(document, familyName, kTrue), attribute, list);
}

// True does not always mean that an attribute was added: it also covers a name that neither the
// document nor the application knows. False means an invalid document, or a language that could
// not be found even after adding it.
bool AddTextLanguage(const UIDRef& document, const PMString& languageName, ClassID attribute, AttributeBossList* list) {
    if (!HostDocuments::IsDocument(document)) return false;
    UID language = HostLanguages::FindLanguage(document, languageName);
    if (language == kInvalidUID) {
        // Only languages the application knows are added to the document; for any other name the
        // list is left alone.
        if (!HostLanguages::IsApplicationLanguage(languageName)) return true;
        HostLanguages::AddLanguage(document, languageName);
        // The second lookup both fetches the new language's UID and shows whether the addition
        // worked.
        language = HostLanguages::FindLanguage(document, languageName);
        if (language == kInvalidUID) return false;
    }
    TStyleBuilder::AddTextUID(language, attribute, list);
    return true;
}

}  // namespace TStyleRows
