// TPagesBuilder: the appearance of one page item from its element -
// rotation, scale, skew, stroke, fill, text wrap, caps and joins, object
// style and lock. Each setter reads only its own attributes and leaves the
// item alone where they are absent.
#include "TPagesBuilder.h"
#include "TBuilderXML.h"

#include "Appearance.h"
#include "PageItems.h"
#include "Swatches.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TPageItemWords.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

namespace {

// Rotation, scale and skew act about the centre of the item's bounding box.
bool GetCentre(const UIDRef& item, PMPoint* centre) {
    // The centre is written only when the item is a page item. Callers must test the result before
    // they use the point, and a false result makes them leave the item untouched.
    if (!HostPageItems::IsPageItem(item)) return false;
    *centre = HostGeometry::GetPasteboardBounds(item).GetCenter();
    return true;
}

// Arrowhead names of the XML, in any case.
ClassID GetArrowheadClass(const WideString& name) {
    // The first matching row wins. A name without a row gives kInvalidClass, which SetLineCap
    // hands to the host as the arrowhead.
    for (const TPageItemWords::ClassWord& row : TPageItemWords::kArrowheads)
        if (IsWordIgnoringCase(name, row.text)) return row.cls;
    return kInvalidClass;
}

// The attribute's value, or the default when it is absent or empty.
WideString ValueOr(const XMLReference& element, const char* name, const char* fallback) {
    const WideString value = Attr(element, name);
    // The fallback is a narrow literal, so it is widened here and callers handle one string type
    // whichever way the value came.
    return value.empty() ? TBuilderXML::WideName(fallback) : value;
}

// A digit from "first" to "last" as its number, anything else 0.
int32 DigitIn(const WideString& value, char first, char last) {
    // Only a value of exactly one character counts. With '1' to '8', "3" gives 3, while "9", "12"
    // and an empty value give 0. The result therefore does not tell a rejected value from a real
    // "0".
    if (value.CharCount() != 1 || value[0] < static_cast<UTF32TextChar>(first) ||
        value[0] > static_cast<UTF32TextChar>(last))
        return 0;
    return static_cast<int32>(value[0] - '0');
}

}  // namespace

// Without a given space, the item turns in pasteboard coordinates with a default matrix. Callers
// that need the item's own inner space use the other overload.
void TPagesBuilder::SetRotation(const UIDRef& item, const XMLReference& element) {
    SetRotation(item, element, Transform::CoordinateSpace(Transform::kPasteboard, PMMatrix()));
}

void TPagesBuilder::SetRotation(const UIDRef& item, const XMLReference& element, Transform::CoordinateSpace space) {
    PMPoint centre;
    // The attribute is tested first, so geometry is read only for an item that is going to turn.
    if (!Has(element, "Rotation") || !GetCentre(item, &centre)) return;
    const PMReal value = TGeneric::ToPMReal(Attr(element, "Rotation"));
    // TGeneric::Rotate negates the angle once more: the item turns by the value.
    TGeneric::Rotate(item, centre, -value, space);
}

// The result says whether both factors were there and the item could be scaled. It does not report
// how TGeneric::Scale itself fared.
bool16 TPagesBuilder::SetScale(const UIDRef& item, const XMLReference& element) {
    PMPoint centre;
    // One factor alone is not enough: an element with only HorizontalScale leaves the item as it
    // is and returns kFalse.
    if (!GetCentre(item, &centre) || !HasValue(element, "HorizontalScale") || !HasValue(element, "VerticalScale"))
        return kFalse;
    // The factors go on as they are read, with no conversion from percent at this point.
    TGeneric::Scale(item, centre, TGeneric::ToPMReal(Attr(element, "HorizontalScale")),
                    TGeneric::ToPMReal(Attr(element, "VerticalScale")));
    return kTrue;
}

void TPagesBuilder::SetSkew(const UIDRef& item, const XMLReference& element) {
    PMPoint centre;
    // GetCentre also serves as the page-item test here, so no separate check is needed before the
    // skew.
    if (!HasValue(element, "Skew") || !GetCentre(item, &centre)) return;
    TGeneric::Skew(item, centre, TGeneric::ToPMReal(Attr(element, "Skew")));
}

void TPagesBuilder::SetStrokeType(const UIDRef& document, const UIDRef& item, const XMLReference& element) {
    // This overload only reads the attribute. The overload that takes a string does the work, so
    // other callers can set a stroke type without an element.
    if (Has(element, "StrokeType")) SetStrokeType(document, item, PMString(Attr(element, "StrokeType")));
}

void TPagesBuilder::SetStrokeWeight(const UIDRef& item, const XMLReference& element) {
    if (Has(element, "StrokeThickness")) SetStrokeWeight(item, PMString(Attr(element, "StrokeThickness")));
}

void TPagesBuilder::SetStrokeColor(const UIDRef& document, const UIDRef& item, const XMLReference& element) {
    // Stroke and background share one lookup. They differ only in the attribute name, the host
    // setter and the tint method passed along, so a change to the lookup affects both.
    SetColourAndTint(document, item, element, "Stroke", &HostAppearance::SetStrokeColor, &TPagesBuilder::SetStrokeTint);
}

void TPagesBuilder::SetBackgroundColor(const UIDRef& document, const UIDRef& item, const XMLReference& element) {
    SetColourAndTint(document, item, element, "Background", &HostAppearance::SetFillColor, &TPagesBuilder::SetFillTint);
}

void TPagesBuilder::SetColourAndTint(const UIDRef& document, const UIDRef& item, const XMLReference& element,
                                     const char* attribute, ErrorCode (*setColour)(const UIDList&, const UIDRef&),
                                     void (TPagesBuilder::*setTint)(const UIDRef&, const UIDRef&,
                                                                    const XMLReference&)) {
    // An empty value ends the method before any lookup, so neither colour nor tint changes, even
    // if the element carries a tint.
    const WideString value = Attr(element, attribute);
    if (value.empty() || !HostPageItems::IsPageItem(item)) return;
    // A swatch of exactly that name takes the tint; a colour value does not.
    const UID swatch = HostSwatches::FindSwatch(document, PMString(value));
    // GetColorUID is asked only when no swatch has the name, so a swatch name takes precedence
    // over reading the same text as a colour value.
    const UID colour = swatch.IsValid() ? swatch : TFunctions().GetColorUID(document, value);
    setColour(UIDList(item), UIDRef(document.GetDataBase(), colour));
    // The tint goes on after the colour, through a member pointer, which is why it needs this
    // object. The element is passed whole so that the tint method can read its own attribute.
    if (swatch.IsValid()) (this->*setTint)(document, item, element);
}

void TPagesBuilder::SetStrokeColorByValue(const UIDRef& document, const UIDRef& item, WideString colour) {
    if (!HostPageItems::IsPageItem(item)) return;
    // Unlike SetColourAndTint, this does not look for a swatch by name first and sets no tint; the
    // text goes straight to GetColorUID.
    const UID swatch = TFunctions().GetColorUID(document, colour);
    HostAppearance::SetStrokeColor(UIDList(item), UIDRef(document.GetDataBase(), swatch));
}

void TPagesBuilder::SetTextWrap(const UIDRef&, const UIDRef& item, const XMLReference& element) {
    if (!HostPageItems::IsPageItem(item) || !Has(element, "WMode")) return;
    // The present settings are the starting point, because the whole structure is written back at
    // the end. Fields that are not reached below keep their current values.
    TextWrapData wrap = HostAppearance::GetTextWrap(item);
    // Each attribute in turn; the first absent one ends the setting.
    wrap.mode = DigitIn(ValueOr(element, "WMode", "0"), '1', '8');
    // The nesting makes the order count. An element with WMode "2" and WOffset but no WInvert
    // changes the mode to 2 and nothing else.
    if (Has(element, "WInvert")) {
        wrap.invert = Attr(element, "WInvert") == WideString("1") ? kTrue : kFalse;
        if (Has(element, "WOffset")) {
            const WideString offsets = Attr(element, "WOffset");
            // With "5;10" the first two offsets become 5 mm and 10 mm in points and the other two
            // 0. Pieces after the fourth are ignored, and an empty value sets all four to 0.
            const K2Vector<PMString> pieces = offsets.empty()
                                                  ? K2Vector<PMString>()
                                                  : TGeneric::SplitStringToVector(PMString(offsets), PMString(";"));
            // Offsets are always millimetres; missing ones are 0.
            for (int32 i = 0; i < 4; ++i)
                wrap.offsets[i] = i < static_cast<int32>(pieces.size())
                                      ? TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(WideString(pieces[i])))
                                      : PMReal(0);
            if (Has(element, "WIgnore")) {
                wrap.ignoreWrap = Attr(element, "WIgnore") == WideString("1") ? kTrue : kFalse;
                // A side outside 0 to 5 becomes 0, the same as an explicit "0".
                if (Has(element, "WSide")) wrap.side = DigitIn(Attr(element, "WSide"), '0', '5');
            }
        }
    }
    HostAppearance::SetTextWrap(UIDList(item), wrap);
}

void TPagesBuilder::SetLineCap(const UIDRef&, const UIDRef& item, const XMLReference& element) {
    // This method does not skip absent attributes. Each of the six settings is written on every
    // call, so an element without them resets the item to 0 values and to the arrowhead class
    // found for "None".
    if (!HostPageItems::IsPageItem(item)) return;
    const UIDList items(item);
    HostAppearance::SetLineCap(items, TGeneric::ToInt32(ValueOr(element, "LCap", "0")));
    HostAppearance::SetJoinType(items, TGeneric::ToInt32(ValueOr(element, "JType", "0")));
    HostAppearance::SetMiterLimit(items, TGeneric::ToPMReal(ValueOr(element, "MLim", "0")));
    HostAppearance::SetStrokeAlignment(items, TGeneric::ToInt32(ValueOr(element, "SAlign", "0")));
    HostAppearance::SetEndArrowhead(items, GetArrowheadClass(ValueOr(element, "LEnd", "None")));
    HostAppearance::SetStartArrowhead(items, GetArrowheadClass(ValueOr(element, "LStart", "None")));
}

void TPagesBuilder::SetObjectStyle(const UIDRef& document, const UIDRef& item, const XMLReference& element) {
    if (!Has(element, "ObjectStyle")) return;
    // An empty name is replaced by the basic graphics frame style, whereas an absent attribute has
    // already returned above and keeps the item's style.
    SetObjectStyleByName(document, item, ValueOr(element, "ObjectStyle", "[Basic Graphics Frame]"));
}

void TPagesBuilder::SetObjectStyleByName(const UIDRef& document, const UIDRef& item, WideString name) {
    if (!HostPageItems::IsPageItem(item)) return;
    const UID style = HostStyles::FindObjectStyle(document, PMString(name));
    // A style name that the document does not have leaves the item's present style in place and
    // raises no error.
    if (style.IsValid()) HostAppearance::ApplyObjectStyle(UIDList(item), UIDRef(document.GetDataBase(), style));
}

void TPagesBuilder::SetLock(const UIDRef& item, const XMLReference& element) {
    // Locks when the value holds "True" anywhere; never unlocks.
    if (!Has(element, "Lock") || !HostPageItems::IsPageItem(item)) return;
    if (PMString(Attr(element, "Lock")).Contains(PMString("True"))) HostAppearance::SetLockedDirect(item, kTrue);
}
