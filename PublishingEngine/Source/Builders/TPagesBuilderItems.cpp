// TPagesBuilder: the items of a page element in stacking order, the kind
// of item a tag names, the item rectangle, and the attribute steps every
// item creator applies.
#include "TPagesBuilder.h"

#include <algorithm>
#include "Spreads.h"
#include "TBuilderXML.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

// Turns the children of a page element into page items, lowest Z-Index first. GetPageItem collects
// candidates into the shared zOrderedItems list, which DoItems clears, sorts and copies before
// passing the entries to CreatePageItem, which picks a creator by tag. ApplyItemSteps then serves
// as the common way to apply an element's attributes to a finished item, in the order its caller
// lists the steps. CreatePageItem can be entered again while an item is being built, because
// multi-state objects create their states through it.
void TPagesBuilder::DoItems(const UIDRef& document, UID page, const XMLReference& pageElement) {
    InterfacePtr<IIDXMLElement> xml(pageElement.Instantiate());
    if (!xml) return;
    zOrderedItems.clear();
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) GetPageItem(xml->GetNthChild(i));
    // Ascending Z-Index; equal ones in document order.
    std::sort(zOrderedItems.begin(), zOrderedItems.end());
    // A copy: an item creator may build items of its own (states, anchored frames).
    const K2Vector<std::pair<int32, XMLReference>> ordered = zOrderedItems;
    for (const auto& entry : ordered) {
        // An invalid reference ends the loop, so entries sorted after it are not created.
        if (!entry.second.IsValid()) break;
        CreatePageItem(document, page, entry.second);
    }
}

// Adds the element to zOrderedItems under its Z-Index. The list is not cleared here, which lets
// the recursion for grids gather nested items into the same list.
void TPagesBuilder::GetPageItem(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    // A grid is not an item itself: its own Z-Index is not read, and its children, nested grids
    // included, are sorted among the page's other items by their own values.
    if (TBuilderXML::TagIs(element, "Grid")) {
        const int32 count = xml->GetChildCount();
        for (int32 i = 0; i < count; ++i) GetPageItem(xml->GetNthChild(i));
        return;
    }
    if (!xml->HasAttribute(TBuilderXML::WideName("Z-Index"))) return;
    const WideString value = xml->GetAttributeValue(TBuilderXML::WideName("Z-Index"));
    // An empty Z-Index becomes -1 and is dropped like other negative values, while 0 is kept as
    // the lowest position. An element without the attribute has already been left out above.
    const int32 z = value.empty() ? -1 : TGeneric::ToInt32(value);
    if (z >= 0) zOrderedItems.emplace_back(z, element);
}

// Tags are matched exactly, case included. An unknown tag gives an invalid reference, which
// DoItems ignores and PublishStates filters out of its states. Z-Index plays no part here, so
// states need none.
UIDRef TPagesBuilder::CreatePageItem(const UIDRef& document, UID page, const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return kInvalidUIDRef;
    const WideString tag = xml->GetTagString();
    if (tag == TBuilderXML::WideName("Path")) return CreatePath(document, page, element);
    if (tag == TBuilderXML::WideName("Ellipse")) return CreateEllipse(document, page, element);
    if (tag == TBuilderXML::WideName("Rectangle")) return CreateRectangle(document, page, element);
    if (tag == TBuilderXML::WideName("ImageFrame")) return CreateImage(document, page, element);
    if (tag == TBuilderXML::WideName("TextFrame")) return CreateTextFrame(document, page, element);
    if (tag == TBuilderXML::WideName("StickyNote")) return CreateStickyNote(document, page, element);
    if (tag == TBuilderXML::WideName("Line")) return CreateLine(document, page, element);
    if (tag == TBuilderXML::WideName("Polygon")) return CreatePolygon(document, page, element);
    return kInvalidUIDRef;
}

// X and Y give the centre of the item, not its corner. After conversion to points, X 100, Y 50,
// Width 40 and Height 20 give left 80, top 40, right 120 and bottom 60. An invalid element gives a
// rectangle of zeros.
PMRect TPagesBuilder::GetFrameRect(const XMLReference& element) {
    if (!element.IsValid()) return PMRect(0, 0, 0, 0);
    const WideString none;
    const PMReal x = TGeneric::ConvertMMToPoint(useMM, TGeneric::GetAttrVal(element, TBuilderXML::WideName("X"), none));
    const PMReal y = TGeneric::ConvertMMToPoint(useMM, TGeneric::GetAttrVal(element, TBuilderXML::WideName("Y"), none));
    const PMReal w =
        TGeneric::ConvertMMToPoint(useMM, TGeneric::GetAttrVal(element, TBuilderXML::WideName("Width"), none));
    const PMReal h =
        TGeneric::ConvertMMToPoint(useMM, TGeneric::GetAttrVal(element, TBuilderXML::WideName("Height"), none));
    return PMRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

// Runs the steps strictly in array order, so the caller decides what is applied last, and a step
// listed twice runs twice. The array must hold at least count entries. A value without a case is
// passed over silently.
void TPagesBuilder::ApplyItemSteps(const UIDRef& document, UID page, const UIDRef& item, const XMLReference& element,
                                   const ItemStep* steps, int32 count) {
    TFunctions functions;
    for (int32 i = 0; i < count; ++i) {
        switch (steps[i]) {
            case kStepRotation:
                SetRotation(item, element);
                break;
            case kStepScale:
                SetScale(item, element);
                break;
            case kStepSkew:
                SetSkew(item, element);
                break;
            case kStepStroke:
                SetStrokeType(document, item, element);
                SetStrokeWeight(item, element);
                SetStrokeColor(document, item, element);
                break;
            case kStepFill:
                SetBackgroundColor(document, item, element);
                break;
            case kStepLook:
                // These tests ask whether the attribute is present, not whether it has a value, so
                // an empty attribute is still handed on, while a missing one leaves the item's
                // setting untouched.
                if (Has(element, "Opacity")) functions.SetOpacity(item, TGeneric::ToPMReal(Attr(element, "Opacity")));
                if (Has(element, "Transparency"))
                    functions.SetTransparency(item, PMString(Attr(element, "Transparency")));
                if (Has(element, "CornerType")) functions.SetCornerType(item, PMString(Attr(element, "CornerType")));
                if (Has(element, "CornerRadius"))
                    functions.SetCornerRadius(item, PMString(Attr(element, "CornerRadius")), useMM);
                // Name is stored under its own label key, whereas ScriptLabel below goes in
                // without a key, so an element can carry both.
                if (Has(element, "Name"))
                    functions.SetFrameLabel(item, PMString(Attr(element, "Name")), PMString("Name"));
                if (Has(element, "ScriptLabel")) functions.SetFrameLabel(item, PMString(Attr(element, "ScriptLabel")));
                break;
            case kStepWrap:
                SetTextWrap(document, item, element);
                break;
            case kStepCap:
                SetLineCap(document, item, element);
                break;
            case kStepAnimation:
                SetAnimation(document, item, element, page);
                break;
            case kStepHyperlink:
                SetHyperlink(item, element);
                break;
            case kStepScript:
                RunScript(document, page, item, element);
                break;
            case kStepButton:
                // May create further page items for the states and convert this item, before the
                // steps listed after it run.
                AddButtonOrStates(document, page, element, item);
                break;
            case kStepStyle:
                SetObjectStyle(document, item, element);
                break;
            case kStepGroup:
                StoreItemsGroups(item, element);
                break;
            case kStepField:
                if (Has(element, "QuorvaneFieldname"))
                    functions.SetFrameLabel(item, PMString(Attr(element, "QuorvaneFieldname")),
                                            PMString("QuorvaneFieldname"));
                break;
            case kStepId:
                SetQuorvaneIDs(item, element);
                break;
            case kStepLock:
                SetLock(item, element);
                break;
            case kStepText:
                SetText(item, element);
                break;
        }
    }
}
