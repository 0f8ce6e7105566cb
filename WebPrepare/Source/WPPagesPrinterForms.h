// The value forms of the page-item lists, for the printer's sources only.
#pragma once
#include <iterator>
#include <utility>

#include "TGeneric.h"
#include "WPAttributeList.h"
#include "WPGeneralFunctions.h"
#include "WPPagesPrinter.h"

namespace WPPagesPrinterForms {

// The value is taken over, not copied: a large document's export makes
// millions of these, and every copy is one more allocation.
inline void Append(WPAttributeList& list, const char* name, WPAttributeValue value) {
    list.push_back({name, std::move(value)});
}

// The entries of `more` are moved to the end of the list.
inline void AppendAll(WPAttributeList& list, WPAttributeList&& more) {
    list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// What every drawn item writes after its own attributes: the sixteen common
// ones, text wrap and caps (animation and hyperlinks come on top when set).
constexpr size_t kCommonCount = 27;

// The lists of the printer written at the end of an existing list rather
// than into lists of their own that are then moved over: an item's list is
// sized once, for its own attributes and the common ones.
void AppendCommonAttributes(WPAttributeList& list, const UIDRef& item);
void AppendTextWrap(WPAttributeList& list, const UIDRef& item);
void AppendStrokeCaps(WPAttributeList& list, const UIDRef& item);
void AppendAnimation(WPAttributeList& list, const UIDRef& item);
void AppendHyperlink(WPAttributeList& list, const UIDRef& item);
// The list of each point of the item's path, as GetPointsDataAtts gives
// them one by one.
void AppendPathPoints(K2Vector<WPAttributeList>& lists, const UIDRef& item, const PMRect& origin);

// A real in the export's number form.
inline WPAttributeValue Real(PMReal value) { return WPGeneralFunctions::RealToAttributeValue(value); }

// A length in points as millimetres.
inline WPAttributeValue Millimetres(PMReal points) { return Real(TGeneric::ConvertPointToMM(points)); }

// A length in points as millimetres, as a host string.
inline PMString MillimetresText(PMReal points) {
    return WPGeneralFunctions::RealToText(TGeneric::ConvertPointToMM(points));
}

inline WPAttributeValue Bool(bool16 value) { return WPAttributeValue(value ? "True" : "False"); }

// "HorizontalScale", "VerticalScale", then the centre on the page ("X",
// "Y") and the untransformed size ("Width", "Height") in millimetres.
inline void AppendScaleCentreSize(WPAttributeList& list, const UID& page, const UIDRef& item) {
    const PMPoint scale = WPPagesPrinter::GetItemsScale(item);
    const PMPoint centre = WPPagesPrinter::GetItemsCenter(page, item);
    const PMPoint size = WPPagesPrinter::GetItemsDimensions(item);
    Append(list, "HorizontalScale", Real(scale.X()));
    Append(list, "VerticalScale", Real(scale.Y()));
    Append(list, "X", Millimetres(centre.X()));
    Append(list, "Y", Millimetres(centre.Y()));
    Append(list, "Width", Millimetres(size.X()));
    Append(list, "Height", Millimetres(size.Y()));
}

}  // namespace WPPagesPrinterForms
