// WPPagesPrinter: the kind of a page item, the attribute list of a text
// frame and the list common to every drawn item.
#include "WPPagesPrinter.h"

#include "PageItems.h"
#include "Spreads.h"
#include "WPPagesPrinterForms.h"

using namespace WPPagesPrinterForms;

// The kind words are the host's own kind names; groups and images are no frames.
PMString WPPagesPrinter::GetFrameType(const UIDRef& item) {
    // The database test stands first because the host calls after it work on the reference. The
    // empty word returned here matches no branch in CollectItem, so a group gets an entry without
    // attributes.
    if (!item.GetDataBase() || !HostPageItems::IsPageItem(item) || HostPageItems::IsGroup(item) ||
        HostPageItems::IsImage(item))
        return PMString();
    return HostPageItems::GetKindName(item);
}

// The frame's own attributes come first and the common ones last. A reference that is no page item
// gives an empty list.
WPAttributeList WPPagesPrinter::attList_TextFrame(const UID& page, const UIDRef& item) {
    WPAttributeList list;
    if (!item.GetDataBase() || !HostPageItems::IsPageItem(item)) return list;
    // Ten attributes are appended by name below, which leaves room for six from
    // AppendScaleCentreSize. The figure is a size hint: if it falls behind, the list still grows,
    // at the cost of a reallocation.
    constexpr size_t kOwnCount = 16;
    list.reserve(kOwnCount + kCommonCount);
    const PMRect insets = GetTextInset(item);
    AppendScaleCentreSize(list, page, item);
    Append(list, "margin-left", Millimetres(insets.Left()));
    Append(list, "margin-top", Millimetres(insets.Top()));
    Append(list, "margin-right", Millimetres(insets.Right()));
    Append(list, "margin-bottom", Millimetres(insets.Bottom()));
    Append(list, "NrOfColumns", WPGeneralFunctions::IntToAttributeValue(GetNrOfColumns(item)));
    Append(list, "ColumnGutter", Millimetres(GetColumnGutter(item)));
    Append(list, "BalCols", Bool(GetColumnBalance(item)));
    Append(list, "VerticalAlignment", GetVerticalJustification(item));
    Append(list, "ParagraphStyle", GetParagraphStyle(item, 0));
    Append(list, "QuorvaneID", GetScriptTag(item, PMString("QuorvaneID")));
    AppendCommonAttributes(list, item);
    return list;
}

// The page is left unnamed because nothing in the common list depends on it.
WPAttributeList WPPagesPrinter::attList_CommonAttributes(const UID&, const UIDRef& item) {
    WPAttributeList list;
    list.reserve(kCommonCount);
    AppendCommonAttributes(list, item);
    return list;
}

// Appends in place to the caller's list, so attList_TextFrame can put these after its own
// attributes without building and joining a second list. Adding one here changes the output of
// both callers, and kCommonCount should keep step.
void WPPagesPrinterForms::AppendCommonAttributes(WPAttributeList& list, const UIDRef& item) {
    Append(list, "Z-Index", WPGeneralFunctions::IntToAttributeValue(WPPagesPrinter::GetItemsZIndex(item)));
    Append(list, "Background", WPPagesPrinter::GetItemsBGColor(item));
    Append(list, "Rotation", Real(WPPagesPrinter::GetRotation(item)));
    Append(list, "StrokeType", WPPagesPrinter::GetStrokeType(item));
    Append(list, "StrokeThickness", Real(WPPagesPrinter::GetStrokeThickness(item)));
    Append(list, "Stroke", WPPagesPrinter::GetStrokeColor(item));
    Append(list, "Opacity", Real(WPPagesPrinter::GetOpacity(item)));
    Append(list, "Transparency", WPPagesPrinter::GetTransparency(item));
    Append(list, "CornerType", WPPagesPrinter::GetCornerTypes(item));
    Append(list, "CornerRadius", WPPagesPrinter::GetCornerRadius(item));
    Append(list, "ScriptLabel", WPPagesPrinter::GetFrameLabel(item));
    Append(list, "LayerName", WPPagesPrinter::GetLayerName(item));
    Append(list, "Skew", Real(WPPagesPrinter::GetItemsSkew(item)));
    Append(list, "ObjectStyle", WPPagesPrinter::GetObjectStyle(item));
    Append(list, "FillTint", WPPagesPrinter::GetItemsFillTint(item));
    Append(list, "StrokeTint", WPPagesPrinter::GetItemsStrokeTint(item));
    AppendTextWrap(list, item);
    AppendStrokeCaps(list, item);
    AppendAnimation(list, item);
    AppendHyperlink(list, item);
}

// Chooses the attribute list by the kind word. A kind without a branch, such as a group's empty
// one, still yields an entry with its item, kind and name.
WPPageItemEntry WPPagesPrinter::CollectItem(const UID& page, const UIDRef& item) {
    WPPageItemEntry entry;
    entry.item = item;
    entry.kind = GetFrameType(item);
    // GetFrameType tests the database itself, but GetName is called directly and needs the test
    // here.
    entry.name = item.GetDataBase() ? HostPageItems::GetName(item) : PMString();
    const PMString& kind = entry.kind;
    if (kind == PMString("TextFrame")) {
        entry.attributes = attList_TextFrame(page, item);
    } else if (kind == PMString("ImageFrame") || kind == PMString("EmptyImageFrame")) {
        entry.attributes = attList_ImageFrame(page, item);
        // Set for empty frames as well: it says that the image list was filled in, not that a
        // picture is there. The child count, not the kind word, picks between the two lists.
        entry.hasImage = kTrue;
        entry.image =
            HostPageItems::CountChildren(item) > 0 ? attList_Image(page, item) : attList_EmptyImage(page, item);
    } else if (kind == PMString("Rectangle")) {
        entry.attributes = attList_Rectangle(page, item);
    } else if (kind == PMString("Ellipse")) {
        entry.attributes = attList_Elipse(page, item);
    } else if (kind == PMString("Line") || kind == PMString("Polygon") || kind == PMString("Path")) {
        entry.attributes = attList_Line(page, item);
        // The page's pasteboard bounds are handed to AppendPathPoints as the origin for the
        // points. Of all the kinds, just these three fill the points list.
        const PMRect origin = HostPages::GetPageBoundsInPasteboard(UIDRef(item.GetDataBase(), page));
        AppendPathPoints(entry.points, item, origin);
    }
    return entry;
}

namespace {

// The item, then (for a group) its members, each with theirs.
void CollectWithMembers(const UID& page, const UIDRef& item, K2Vector<WPPageItemEntry>* items) {
    // The parent goes in before its members, depth first, into one flat list: a group G holding A
    // and a group H that holds B gives G, A, H, B.
    items->push_back(WPPagesPrinter::CollectItem(page, item));
    // Descent stops at anything but a group, so the image inside a frame gets no entry of its own;
    // CollectItem stores it in the frame's entry.
    if (!HostPageItems::IsGroup(item)) return;
    const int32 count = HostPageItems::CountChildren(item);
    for (int32 i = 0; i < count; ++i)
        CollectWithMembers(page, UIDRef(item.GetDataBase(), HostPageItems::GetNthChild(item, i)), items);
}

}  // namespace

// Gives one entry per page in the host's order, and a page without items still gets its entry. A
// reference that is no document gives an empty result.
K2Vector<WPPageEntry> WPPagesPrinter::CollectPages(const UIDRef& document) {
    K2Vector<WPPageEntry> pages;
    if (!HostDocuments::IsDocument(document)) return pages;
    const int32 count = HostPages::CountPages(document);
    // Sized up front: a large document's lists are not grown through
    // copies, nor left with room they never use.
    if (count > 0) pages.reserve(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) {
        const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, i));
        WPPageEntry entry;
        entry.page = HostPages::GetPageNumberString(page);
        const UIDList items = HostPages::GetItemsOnPage(page);
        // Counts the items the page lists directly. Members of groups come on top, so a page with
        // groups may still grow the list.
        entry.items.reserve(static_cast<size_t>(items.Length()));
        for (int32 k = 0; k < items.Length(); ++k) CollectWithMembers(page.GetUID(), items.GetRef(k), &entry.items);
        // Moved, so the page's item list is handed over rather than copied; a fresh entry is made
        // on the next turn.
        pages.push_back(std::move(entry));
    }
    return pages;
}
