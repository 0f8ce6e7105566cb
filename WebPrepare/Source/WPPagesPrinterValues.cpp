// WPPagesPrinter: one property of a page item as a value ready for an
// attribute list - geometry, stroke and fill, stacking order, layer,
// transparency, labels, object style and the column settings of a text
// frame.
#include "WPPagesPrinter.h"

#include <cmath>
#include "Appearance.h"
#include "Layers.h"
#include "MTObject.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "Swatches.h"
#include "TGeneric.h"
#include "WPGeneralFunctions.h"
#include "WPPagesPrinterForms.h"
#include "TPageItemWords.h"
#include "TextModel.h"

namespace {

// Reads single properties of a page item from the host and returns them in a form that attribute
// lists can take. Nearly all getters test the item first and answer a neutral value when it fails,
// which differs by property: 0, empty text, 100 for scale, -1 for opacity, one column. They keep
// no state and can be called in any order. Fill and stroke share the helpers for colour and tint,
// so both are worded alike. Lengths are returned unconverted; attList_Line, for one, turns the
// centre and size into millimetres itself.
bool IsItem(const UIDRef& item) { return item.GetDataBase() && HostPageItems::IsPageItem(item); }

// A colour of the item: its swatch's name, or the colour value of an
// unnamed colour; "" for no colour.
PMString ColourText(const UIDRef& item, UID colour) {
    const UIDRef ref(item.GetDataBase(), colour);
    // A valid UID that is not a colour gives empty text too, just like no colour at all.
    if (!colour.IsValid() || !HostSwatches::IsColor(ref)) return PMString();
    const PMString name = HostSwatches::GetName(ref);
    if (!name.IsEmpty()) return name;
    return TGeneric::ConvertColor(HostDocuments::GetDocumentOf(item), ref);
}

// A tint as host number text; the host's no-tint value -1 as the integer.
PMString TintText(PMReal tint) {
    // The comparison allows for rounding, so a tint that misses -1 by less than 1e-8 is still
    // written as the plain integer.
    if (std::fabs(tint + 1) < 1e-8) return PMString::AsNumber(int32(-1));
    return WPGeneralFunctions::RealToText(tint);
}

}  // namespace

// The angle is relative to the parent: an item turned by 10 degrees inside a group turned by 30
// gives 10.
PMReal WPPagesPrinter::GetRotation(const UIDRef& item) {
    return IsItem(item) ? HostGeometry::GetInnerToParent(item).GetRotationAngle() : PMReal(0);
}

WPAttributeValue WPPagesPrinter::GetStrokeType(const UIDRef& item) {
    if (!IsItem(item)) return WPAttributeValue();
    const UID style = HostAppearance::GetStrokeType(item);
    if (!style.IsValid()) return WPAttributeValue();
    return HostStyles::GetStrokeStyleName(UIDRef(item.GetDataBase(), style));
}

PMString WPPagesPrinter::GetStrokeColor(const UIDRef& item) {
    return IsItem(item) ? ColourText(item, HostAppearance::GetStrokeColor(item)) : PMString();
}

PMReal WPPagesPrinter::GetStrokeThickness(const UIDRef& item) {
    return IsItem(item) ? HostAppearance::GetStrokeWeight(item) : PMReal(0);
}

// The position counts among the children of the same parent only. A negative index becomes 0, so 0
// means either the first child or no known position.
int32 WPPagesPrinter::GetItemsZIndex(const UIDRef& item) {
    if (!IsItem(item)) return 0;
    const int32 index = HostPageItems::GetChildIndex(item);
    return index < 0 ? 0 : index;
}

PMString WPPagesPrinter::GetLayerName(const UIDRef& item) {
    if (!IsItem(item)) return PMString();
    const UID layer = HostLayers::GetDocumentLayer(item);
    return layer.IsValid() ? HostLayers::GetName(UIDRef(item.GetDataBase(), layer)) : PMString();
}

// The -1 lies outside the range of opacities, so a failed item is not mistaken for a fully
// transparent one at 0.
PMReal WPPagesPrinter::GetOpacity(const UIDRef& item) {
    return IsItem(item) ? HostAppearance::GetOpacity(item) : PMReal(-1);
}

PMString WPPagesPrinter::GetTransparency(const UIDRef& item) {
    if (!IsItem(item)) return PMString();
    return PMString(TPageItemWords::WordOf(TPageItemWords::kBlendModes, HostAppearance::GetBlendMode(item), ""));
}

PMString WPPagesPrinter::GetFrameLabel(const UIDRef& item) {
    return IsItem(item) ? HostLabels::GetPlainLabel(item) : PMString();
}

// An item with the root style is reported like one without a style, by an empty value.
WPAttributeValue WPPagesPrinter::GetObjectStyle(const UIDRef& item) {
    if (!IsItem(item)) return WPAttributeValue();
    const UIDRef document = HostDocuments::GetDocumentOf(item);
    const UID style = HostAppearance::GetObjectStyle(item);
    // The first object style of the document is the root of its styles.
    if (!style.IsValid() || style == HostStyles::GetNthObjectStyle(document, 0)) return WPAttributeValue();
    return HostStyles::GetObjectStyleName(UIDRef(item.GetDataBase(), style));
}

PMRect WPPagesPrinter::GetTextInset(const UIDRef& item) {
    PMReal insets[4] = {0, 0, 0, 0};
    if (!IsItem(item) || !HostStories::GetTextInset(item, insets)) return PMRect(0, 0, 0, 0);
    // The rectangle only carries four distances in the order left, top, right, bottom. It is no
    // area: insets of 4 on all sides give a rectangle whose width and height are 0.
    return PMRect(insets[0], insets[1], insets[2], insets[3]);
}

// The centre is that of the item's bounds on the pasteboard, measured from the page's top-left.
// Bounds from (150, 80) to (250, 120) have their centre at (200, 100); on a page starting at (100,
// 50) that gives (100, 50). An invalid page or item gives (0, 0), which is also a possible
// position, so a caller that must tell them apart checks beforehand.
PMPoint WPPagesPrinter::GetItemsCenter(const UID& page, const UIDRef& item) {
    const UIDRef pageRef(item.GetDataBase(), page);
    if (!item.GetDataBase() || !HostPages::IsPage(pageRef) || !IsItem(item)) return PMPoint(0, 0);
    const PMRect pageBounds = HostPages::GetPageBoundsInPasteboard(pageRef);
    const PMPoint centre = HostGeometry::GetPasteboardBounds(item).GetCenter();
    return PMPoint(centre.X() - pageBounds.Left(), centre.Y() - pageBounds.Top());
}

PMPoint WPPagesPrinter::GetItemsDimensions(const UIDRef& item) {
    if (!IsItem(item)) return PMPoint(0, 0);
    // Inner bounds leave out the item's own transform: a frame of 100 by 50 turned by 90 degrees
    // is still 100 by 50.
    const PMRect box = HostGeometry::GetInnerBounds(item);
    return PMPoint(box.Right() - box.Left(), box.Bottom() - box.Top());
}

PMPoint WPPagesPrinter::GetItemsScale(const UIDRef& item) {
    if (!IsItem(item)) return PMPoint(100, 100);
    const PMMatrix transform = HostGeometry::GetInnerToParent(item);
    return PMPoint(transform.GetXScale(), transform.GetYScale());
}

bool16 WPPagesPrinter::GetColumnBalance(const UIDRef& item) {
    return IsItem(item) && HostPageItems::IsTextFrame(item) ? HostStories::GetColumnBalance(item) : kFalse;
}

// The result is at least 1, also for an item without columns, so no test for a text frame is
// needed here.
int32 WPPagesPrinter::GetNrOfColumns(const UIDRef& item) {
    const int32 columns = IsItem(item) ? HostStories::GetColumnCount(item) : 0;
    return columns > 0 ? columns : 1;
}

// Anything that is not a text frame answers 12, not 0.
PMReal WPPagesPrinter::GetColumnGutter(const UIDRef& item) {
    return IsItem(item) && HostPageItems::IsTextFrame(item) ? HostStories::GetColumnGutter(item) : PMReal(12);
}

PMString WPPagesPrinter::GetVerticalJustification(const UIDRef& item) {
    if (!IsItem(item) || !HostPageItems::IsTextFrame(item)) return PMString();
    return PMString(TPageItemWords::WordOf(TPageItemWords::kVerticalJustifications,
                                           HostStories::GetVerticalJustification(item), ""));
}

// The item is handed on untested, unlike in the other getters; what an invalid one gives is up to
// MTObject.
WPAttributeValue WPPagesPrinter::GetScriptTag(const UIDRef& item, PMString key) {
    return MTObject().GetScriptTagValue(item, key);
}

// Reverses the sense of the host's angle and folds it into 0 up to but not including 360: 10
// becomes 350, and -10 becomes 370 and then 10. One subtraction is enough for host angles above
// -360 and up to 360.
PMReal WPPagesPrinter::GetItemsSkew(const UIDRef& item) {
    if (!IsItem(item)) return 0;
    PMReal skew = 360 - HostGeometry::GetInnerToParent(item).GetXSkewAngle();
    // An angle of 0 first gives exactly 360, so the comparison must include equality for an
    // unskewed item to come out as 0.
    if (skew >= 360) skew -= 360;
    return skew;
}

PMString WPPagesPrinter::GetItemsBGColor(const UIDRef& item) {
    return IsItem(item) ? ColourText(item, HostAppearance::GetFillColor(item)) : PMString();
}

// Empty text means no page item, while "-1" means an item without a tint of its own.
PMString WPPagesPrinter::GetItemsFillTint(const UIDRef& item) {
    return IsItem(item) ? TintText(HostAppearance::GetFillTint(item)) : PMString();
}

PMString WPPagesPrinter::GetItemsStrokeTint(const UIDRef& item) {
    return IsItem(item) ? TintText(HostAppearance::GetStrokeTint(item)) : PMString();
}

WPAttributeList WPPagesPrinter::GetStrokeCapAtts(const UIDRef& item) {
    WPAttributeList list;
    WPPagesPrinterForms::AppendStrokeCaps(list, item);
    return list;
}

// Adds its six entries after whatever the list already holds, and nothing at all for an invalid
// item. GetStrokeCapAtts is the same set in a list of its own.
void WPPagesPrinterForms::AppendStrokeCaps(WPAttributeList& list, const UIDRef& item) {
    if (!IsItem(item)) return;
    list.push_back({"LCap", WPGeneralFunctions::IntToAttributeValue(HostAppearance::GetLineCap(item))});
    list.push_back({"JType", WPGeneralFunctions::IntToAttributeValue(HostAppearance::GetJoinType(item))});
    list.push_back({"MLim", WPGeneralFunctions::RealToAttributeValue(HostAppearance::GetMiterLimit(item))});
    list.push_back({"SAlign", WPGeneralFunctions::IntToAttributeValue(HostAppearance::GetStrokeAlignment(item))});
    using TPageItemWords::kArrowheads;
    using TPageItemWords::kNoArrowhead;
    // Arrowheads are known by class and are written as words from a table, while the cap, join and
    // alignment above go out as numbers.
    list.push_back(
        {"LEnd", TPageItemWords::WordOf(kArrowheads, HostAppearance::GetEndArrowheadClass(item), kNoArrowhead)});
    list.push_back(
        {"LStart", TPageItemWords::WordOf(kArrowheads, HostAppearance::GetStartArrowheadClass(item), kNoArrowhead)});
}
