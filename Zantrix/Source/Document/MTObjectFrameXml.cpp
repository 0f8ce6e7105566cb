// MTObject: a frame's XML for the server, by the template of its server
// item, from the export's attribute lists, and a text frame's story XML.
#include "MTObject.h"

#include "MTAttrsXml.h"
#include "MTDocumentContext.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "WPPagesPrinter.h"

namespace {

// The page that owns the frame; kInvalidUID for an item without geometry
// (no page item) or on no page.
bool16 HasGeometry(const UIDRef& frame) { return frame.GetDataBase() && HostPageItems::IsPageItem(frame); }

UID PageOf(const UIDRef& frame) { return HostPages::GetOwnerPage(frame); }

// The attList functions of WPPagesPrinter are passed as plain function pointers, which works only
// for static members with exactly this signature.
typedef WPAttributeList (*AttributeListFn)(const UID& page, const UIDRef& item);

// The list function runs only for a page item. Anything else still gets the opening and closing
// parts with nothing between them, so the result keeps its form and neither PageOf nor the list
// sees a null database.
PMString AttributeSet(const UIDRef& frame, AttributeListFn list) {
    PMString out = MTAttrsXml::OpenAttrs();
    if (HasGeometry(frame)) MTAttrsXml::AppendAttrs(&out, list(PageOf(frame), frame));
    out.Append(MTAttrsXml::CloseAttrs());
    return out;
}

PMString Millimetres(PMReal points) { return PMString::AsNumber(TGeneric::ConvertPointToMM(points), -1); }

// The kFalse turns off case sensitivity, so "p_textframe" matches "P_TextFrame".
bool16 IsTemplate(const PMString& templateName, const char* name) {
    return templateName.IsEqual(PMString(name), kFalse);
}

}  // namespace

// Picks the builder from the template name alone; the kind of the frame itself is not looked at. A
// template without a builder gives an empty string, whereas a known one whose frame is no page
// item still gives an attribute set without entries, except for the image case below.
PMString MTObject::GetTemplateXml(const UIDRef& frame, const PMString& templateName, const PMString& imageItemID) {
    if (IsTemplate(templateName, "P_TextFrame")) return GetTextFrameAttributesXml(frame);
    if (IsTemplate(templateName, "P_ImageFrame") || IsTemplate(templateName, "P_EmptyImageFrame")) {
        // The image part is addressed by the image item's ID. With an empty ID or the text "null"
        // the whole result is empty, the frame's own attributes included.
        if (imageItemID.IsEmpty() || imageItemID == PMString("null")) return PMString();
        return GetImageFrameAttributesXml(frame, imageItemID);
    }
    if (IsTemplate(templateName, "P_Rectangle")) return GetRectangleAttributesXml(frame);
    if (IsTemplate(templateName, "P_Ellipse")) return GetEllipseAttributesXml(frame);
    // These three share one builder because their shape is carried by the path points, which only
    // GetLineAttributesXml adds.
    if (IsTemplate(templateName, "P_Path") || IsTemplate(templateName, "P_Line") ||
        IsTemplate(templateName, "P_Polygon"))
        return GetLineAttributesXml(frame);
    if (IsTemplate(templateName, "P_StickyNote")) return GetStickyNoteAttributesXml(frame);
    return PMString();
}

PMString MTObject::GetTextFrameAttributesXml(const UIDRef& frame) {
    return AttributeSet(frame, &WPPagesPrinter::attList_TextFrame);
}

PMString MTObject::GetRectangleAttributesXml(const UIDRef& frame) {
    return AttributeSet(frame, &WPPagesPrinter::attList_Rectangle);
}

PMString MTObject::GetEllipseAttributesXml(const UIDRef& frame) {
    return AttributeSet(frame, &WPPagesPrinter::attList_Elipse);
}

PMString MTObject::GetLineAttributesXml(const UIDRef& frame) {
    // The points are read in pasteboard coordinates through the frame's
    // own matrix: nothing is applied to the frame to read them.
    PMString out = MTAttrsXml::OpenAttrs();
    if (HasGeometry(frame)) {
        const UID page = PageOf(frame);
        MTAttrsXml::AppendAttrs(&out, WPPagesPrinter::attList_Line(page, frame));
        // The points go inside the same attribute set, before it is closed, and are measured
        // against the same page as the list above.
        out.Append(getAtt_PointsData(frame, page));
    }
    out.Append(MTAttrsXml::CloseAttrs());
    return out;
}

// The "Data" attribute is opened and closed in every case; without geometry or a valid page it
// simply holds no points. A path of four points gives four entries, for the indexes 0 to 3, in
// path order.
PMString MTObject::getAtt_PointsData(const UIDRef& frame, UID page) {
    PMString out;
    MTAttrsXml::OpenNestedAttr(&out, PMString("Data"));
    const UIDRef pageRef(frame.GetDataBase(), page);
    if (HasGeometry(frame) && HostPages::IsPage(pageRef)) {
        // The bounds are the same for all points, so they are read once before the loop.
        const PMRect pageBounds = HostPages::GetPageBoundsInPasteboard(pageRef);
        const int32 count = static_cast<int32>(HostPageItems::GetPathPoints(frame).size());
        for (int32 i = 0; i < count; ++i)
            MTAttrsXml::AppendLinePoint(&out, WPPagesPrinter::GetPointsDataAtts(frame, i, pageBounds));
    }
    MTAttrsXml::CloseNestedAttr(&out);
    return out;
}

// Puts two sets side by side in one Image element: the frame's own, opened without an ID, then the
// image's, opened with imageItemID. The ID is used as given; the test for an empty or "null" one
// is in GetTemplateXml.
PMString MTObject::GetImageFrameAttributesXml(const UIDRef& frame, const PMString& imageItemID) {
    PMString out("<Image>");
    out.Append(AttributeSet(frame, &WPPagesPrinter::attList_ImageFrame));
    out.Append(GetImageAttributesXml(frame, imageItemID));
    out.Append("</Image>");
    return out;
}

PMString MTObject::GetImageAttributesXml(const UIDRef& frame, const PMString& imageItemID) {
    // Unlike AttributeSet, this gives no set at all for an item that is no page item, so nothing
    // is addressed to the image item.
    if (!HasGeometry(frame)) return PMString();
    const UID page = PageOf(frame);
    PMString out = MTAttrsXml::OpenAttrs(imageItemID);
    // Nothing placed: the empty frame's list.
    if (HostPageItems::CountChildren(frame) == 0)
        MTAttrsXml::AppendAttrs(&out, WPPagesPrinter::attList_EmptyImage(page, frame));
    else
        MTAttrsXml::AppendAttrs(&out, WPPagesPrinter::attList_Image(page, frame));
    out.Append(MTAttrsXml::CloseAttrs());
    return out;
}

// Builds its entries one by one instead of taking a finished list. X and Y are the values of
// GetItemsCenter, not a corner, and they and the size go through Millimetres; the rotation is
// written unconverted.
PMString MTObject::GetStickyNoteAttributesXml(const UIDRef& frame) {
    PMString out = MTAttrsXml::OpenAttrs();
    if (HasGeometry(frame)) {
        const PMPoint centre = WPPagesPrinter::GetItemsCenter(PageOf(frame), frame);
        const PMPoint size = WPPagesPrinter::GetItemsDimensions(frame);
        MTAttrsXml::AppendAttr(&out, PMString("Z-Index"), PMString::AsNumber(WPPagesPrinter::GetItemsZIndex(frame)));
        MTAttrsXml::AppendAttr(&out, PMString("Background"), WPPagesPrinter::GetItemsBGColor(frame));
        MTAttrsXml::AppendAttr(&out, PMString("Rotation"), PMString::AsNumber(WPPagesPrinter::GetRotation(frame), -1));
        MTAttrsXml::AppendAttr(&out, PMString("ScriptLabel"), WPPagesPrinter::GetFrameLabel(frame));
        MTAttrsXml::AppendAttr(&out, PMString("LayerName"), WPPagesPrinter::GetLayerName(frame));
        MTAttrsXml::AppendAttr(&out, PMString("X"), Millimetres(centre.X()));
        MTAttrsXml::AppendAttr(&out, PMString("Y"), Millimetres(centre.Y()));
        MTAttrsXml::AppendAttr(&out, PMString("Width"), Millimetres(size.X()));
        MTAttrsXml::AppendAttr(&out, PMString("Height"), Millimetres(size.Y()));
        // Both calls return finished attribute text, so it is appended as it stands, without
        // AppendAttr.
        out.Append(getAtt_Animation(frame));
        out.Append(getAtt_Hyperlink(frame));
        PMString content;
        // Without a front document content stays empty, and "Content" is then appended with an
        // empty value.
        CollectContent(frame, &content);
        MTAttrsXml::AppendNestedAttr(&out, PMString("Content"), content);
    }
    out.Append(MTAttrsXml::CloseAttrs());
    return out;
}

// Returns bare entries without the opening and closing parts, so the caller must place them inside
// an open set.
PMString MTObject::getAtt_Animation(const UIDRef& frame) {
    PMString out;
    MTAttrsXml::AppendAttrs(&out, WPPagesPrinter::GetAnimationAtts(frame));
    return out;
}

PMString MTObject::getAtt_Hyperlink(const UIDRef& frame) {
    PMString out;
    MTAttrsXml::AppendAttrs(&out, WPPagesPrinter::GetHyperlinkAtts(frame));
    return out;
}

// Replaces the text in content on success and leaves it untouched when there is no front document,
// so callers start with an empty string. The printer is made for the front document, not from the
// item's database.
void MTObject::CollectContent(const UIDRef& item, PMString* content) {
    if (!content) return;
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!HostDocuments::IsDocument(document)) return;
    // The printer gets the address of document, which is declared earlier and therefore outlives
    // it.
    WPPagesPrinter printer(&document, 1);
    WideString text;
    printer.CollectContent(item, &text);
    *content = PMString(text);
}

// ---- senders
namespace {

// Without a client the XML, already built by then, is dropped silently; callers get no result
// either way.
void SendAttributes(const PMString& itemID, const PMString& xml) {
    TQuorvane* client = MTDocumentContext::GetClient();
    if (client) client->SetAttributesByXML(itemID, xml);
}

}  // namespace

// The senders choose their builder directly, without a template check. The item ID travels beside
// the XML, not in it, and a frame that is no page item still sends its empty set.
void MTObject::SetTextFrameAttributes(const UIDRef& frame, const PMString& itemID) {
    SendAttributes(itemID, GetTextFrameAttributesXml(frame));
}

void MTObject::SetRectangleAttributes(const UIDRef& frame, const PMString& itemID) {
    SendAttributes(itemID, GetRectangleAttributesXml(frame));
}

void MTObject::SetEllipseAttributes(const UIDRef& frame, const PMString& itemID) {
    SendAttributes(itemID, GetEllipseAttributesXml(frame));
}

void MTObject::SetLineAttributes(const UIDRef& frame, const PMString& itemID) {
    SendAttributes(itemID, GetLineAttributesXml(frame));
}

// One call updates two server items: itemID is the target of the call, while imageItemID is
// written into the XML for the image's own set.
void MTObject::SetImageFrameAttributes(const UIDRef& frame, const PMString& itemID, const PMString& imageItemID) {
    SendAttributes(itemID, GetImageFrameAttributesXml(frame, imageItemID));
}
