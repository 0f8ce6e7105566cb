// WPInlinePrinter: anchored objects of story text as Inline elements.
#include "WPInlinePrinter.h"

#include "AnchoredObjects.h"
#include "MTObject.h"
#include "PageItems.h"
#include "TStoryTextWords.h"
#include "WPPagesPrinter.h"
#include "WPPagesPrinterForms.h"

using namespace TStoryTextWords;
using namespace WPPagesPrinterForms;

namespace {

// The element text: each attribute as ' name="value"', the value escaped.
class ElementText {
public:
    // The start is taken as it stands and the tag is left open: the caller appends its end after
    // the last attribute.
    explicit ElementText(const char* start) : fText(start) {}
    // The other overloads all end here, so escaping happens in one place: a label A "B" is written
    // as A &quot;B&quot;. An empty value still writes its attribute, as name="".
    void Add(const char* name, const WideString& value) {
        fText.Append(WideString(" "));
        fText.Append(WideString(name));
        fText.Append(WideString("=\""));
        fText.Append(WPGeneralFunctions::ReplaceSpecialChars(PMString(value)));
        fText.Append(WideString("\""));
    }
    void Add(const char* name, const PMString& value) { Add(name, WideString(value)); }
    void Add(const char* name, const WPAttributeValue& value) { Add(name, value.GetWideString()); }
    void Add(const char* name, PMReal value) { Add(name, Real(value)); }
    void AddMillimetres(const char* name, PMReal points) { Add(name, Millimetres(points)); }
    // Both Append forms add raw markup. Nested elements arrive with their values escaped, and a
    // second pass would turn their &amp; into &amp;amp; and their tags into text.
    void Append(const char* text) { fText.Append(WideString(text)); }
    void Append(const WideString& text) { fText.Append(text); }
    const WideString& Text() const { return fText; }

private:
    WideString fText;
};

// The database is tested first, so the host is not asked about a null reference. The struct may be
// read after a true result; on false the callers return empty text.
bool Settings(const UIDRef& anchor, AnchoredObjectSettings* settings) {
    return anchor.GetDataBase() && HostAnchoredObjects::GetSettings(anchor, settings);
}

// The member pointer picks the setting and the table gives its word, so one template serves
// positions, reference points and reference areas alike. The settings are fetched anew on each
// call, and nothing is kept between getters.
template <size_t N>
WideString Word(const UIDRef& anchor, const AnchorWord (&table)[N], int32 AnchoredObjectSettings::*field) {
    AnchoredObjectSettings s;
    return Settings(anchor, &s) ? WideString(AnchorWordOf(table, s.*field)) : WideString();
}

// Three outcomes: the word for yes, the word for no, or empty text when there are no settings, so
// a missing setting is not mistaken for a no.
WideString YesNo(const UIDRef& anchor, bool16 AnchoredObjectSettings::*field) {
    AnchoredObjectSettings s;
    if (!Settings(anchor, &s)) return WideString();
    return WideString(s.*field ? kYes : kNo);
}

// Missing settings give empty text rather than a length of zero, which would read as a real
// offset.
WideString Length(const UIDRef& anchor, PMReal AnchoredObjectSettings::*field) {
    AnchoredObjectSettings s;
    return Settings(anchor, &s) ? Millimetres(s.*field).GetWideString() : WideString();
}

}  // namespace

// The checks come before any markup, so the caller gets either a complete element or empty text.
// After them the anchor supplies the positioning attributes, and the item it owns supplies type,
// appearance and content.
WideString WPInlinePrinter::CollectInlineData(const UIDRef& anchor) {
    if (!anchor.GetDataBase() || !HostAnchoredObjects::IsAnchoredObject(anchor)) return WideString();
    // Fetched here to prove that settings exist; the getters below take the anchor and read them
    // again themselves.
    AnchoredObjectSettings settings;
    if (!HostAnchoredObjects::GetSettings(anchor, &settings)) return WideString();
    const UIDRef item = HostAnchoredObjects::GetAnchoredItem(anchor);
    if (!item.GetDataBase() || !item.GetUID().IsValid()) return WideString();
    // The story printer further down needs the owning document, so an item outside a document is
    // turned away here.
    const UIDRef document = HostDocuments::GetDocumentOf(item);
    if (!HostDocuments::IsDocument(document)) return WideString();
    // The kind decides twice: which Type attributes are written, and which content follows the
    // start tag.
    const PMString kind = WPPagesPrinter::GetFrameType(item);

    ElementText e("<Inline");
    e.Add("Position", GetPosition(anchor));
    e.Add("YOffset", GetYOffset(anchor));
    e.Add("XOffset", GetXOffset(anchor));
    e.Add("SpaceBefore", GetYOffsetAbove(anchor));
    e.Add("PreventManualPositioning", GetLockPosition(anchor));
    e.Add("RelativeToSpine", GetSpineRelative(anchor));
    // Alignment and AnchObjPtHor come from the same setting, so a change to GetObjectHorizontal
    // reaches both.
    e.Add("Alignment", GetObjectHorizontal(anchor));
    e.Add("AnchObjPtHor", GetObjectHorizontal(anchor));
    e.Add("AnchObjPtVer", GetObjectVertical(anchor));
    e.Add("AnchPosPtHor", GetAnchorPtHorizontal(anchor));
    e.Add("AnchPosPtVer", GetAnchorPtVertical(anchor));
    e.Add("XRelativeTo", GetAnchorTypeHorizontal(anchor));
    e.Add("YRelativeTo", GetAnchorTypeVertical(anchor));
    e.Add("BottomTopBoundries", GetPinPosition(anchor));
    // An empty image frame is a Graphic too, but the content step below asks for ImageFrame alone,
    // so it gets no Image element.
    const bool image = kind == PMString("ImageFrame") || kind == PMString("EmptyImageFrame");
    const bool text = kind == PMString("TextFrame");
    if (image) {
        e.Add("Type", WideString("Graphic"));
        e.Add("Scaling", WideString());
    } else if (text) {
        // The insets, columns and vertical alignment are written for text frames alone; the
        // attributes after this branch are common to all kinds.
        const PMRect insets = WPPagesPrinter::GetTextInset(item);
        e.Add("Type", WideString("Text"));
        e.AddMillimetres("margin-left", insets.Left());
        e.AddMillimetres("margin-top", insets.Top());
        e.AddMillimetres("margin-right", insets.Right());
        e.AddMillimetres("margin-bottom", insets.Bottom());
        e.Add("NrOfColumns", WPGeneralFunctions::IntToWideString(WPPagesPrinter::GetNrOfColumns(item)));
        e.AddMillimetres("ColumnGutter", WPPagesPrinter::GetColumnGutter(item));
        e.Add("VerticalAlignment", WPPagesPrinter::GetVerticalJustification(item));
    } else if (kind == PMString("Ellipse") || kind == PMString("Rectangle") || kind == PMString("Path")) {
        // For these shapes the kind word serves as the Type word unchanged.
        e.Add("Type", kind);
    } else {
        // Reached by lines, polygons and groups, for which GetFrameType gives another word or
        // none. They keep the appearance attributes below but have no content.
        e.Add("Type", WideString());
    }
    const PMPoint size = WPPagesPrinter::GetItemsDimensions(item);
    const PMPoint scale = WPPagesPrinter::GetItemsScale(item);
    e.AddMillimetres("Width", size.X());
    e.AddMillimetres("Height", size.Y());
    e.Add("Opacity", WPPagesPrinter::GetOpacity(item));
    e.Add("Transparency", WPPagesPrinter::GetTransparency(item));
    e.Add("Name", WPPagesPrinter::GetFrameLabel(item));
    e.Add("CornerRadius", WPPagesPrinter::GetCornerRadius(item));
    e.Add("CornerType", WPPagesPrinter::GetCornerTypes(item));
    e.Add("StrokeType", WPPagesPrinter::GetStrokeType(item));
    e.Add("Stroke", WPPagesPrinter::GetStrokeColor(item));
    e.Add("StrokeThickness", WPPagesPrinter::GetStrokeThickness(item));
    e.Add("Rotation", WPPagesPrinter::GetRotation(item));
    e.Add("Background", WPPagesPrinter::GetItemsBGColor(item));
    e.Add("Skew", WPPagesPrinter::GetItemsSkew(item));
    e.Add("HorizontalScale", scale.X());
    e.Add("VerticalScale", scale.Y());
    e.Add("ObjectStyle", WPPagesPrinter::GetObjectStyle(item));
    // Ends the start tag: attributes must be added above this line, content below it.
    e.Append(" >");
    if (kind == PMString("ImageFrame")) {
        e.Append(GetImageElement(item));
    } else if (text) {
        WideString story;
        // The printer borrows the address of the local document, which is sound because the
        // temporary printer is gone by the end of this statement.
        WPPagesPrinter(&document, fFlag).CollectContent(item, &story);
        e.Append(story);
    }
    e.Append("</Inline>");
    return e.Text();
}

// Looks at the first child alone: a frame whose first child is no image gives empty text, even if
// a later child is one.
WideString WPInlinePrinter::GetImageElement(const UIDRef& frame) {
    // The child count is checked before child 0 is asked for.
    if (!frame.GetDataBase() || !HostPageItems::IsPageItem(frame) || HostPageItems::CountChildren(frame) < 1)
        return WideString();
    const UIDRef image(frame.GetDataBase(), HostPageItems::GetNthChild(frame, 0));
    if (!image.GetUID().IsValid() || !HostPageItems::IsImage(image)) return WideString();
    const PMPoint size = WPPagesPrinter::GetItemsDimensions(image);
    // The image's centre from the frame's centre: the point the page builder
    // moves the image by once it has centred it in the anchored frame.
    const PMPoint offset = WPPagesPrinter::GetItemsDifference(frame, image);
    const PMPoint scale = WPPagesPrinter::GetItemsScale(image);
    // The media ID is read from the frame, while name, link, rotation and scale are read from the
    // image inside it.
    const PMString mediaID = MTObject().GetScriptTagValue(frame, PMString("QuorvaneMediaID"));
    const PMString source = WPPagesPrinter::GetImageItemLink(image);

    // Two blanks stand between the element's name and its first attribute.
    ElementText e("<Image ");
    e.AddMillimetres("Width", size.X());
    e.AddMillimetres("Height", size.Y());
    e.AddMillimetres("X", offset.X());
    e.AddMillimetres("Y", offset.Y());
    e.Add("Name", WPPagesPrinter::GetFrameLabel(image));
    // Both sources carry the same link, fetched once above.
    e.Add("LowResSrc", source);
    e.Add("HighResSrc", source);
    e.Add("Rotation", WPPagesPrinter::GetRotation(image));
    e.Add("Skew", WPPagesPrinter::GetItemsSkew(image));
    e.Add("HorizontalScale", scale.X());
    e.Add("VerticalScale", scale.Y());
    e.Add("ObjectStyle", WPPagesPrinter::GetObjectStyle(image));
    e.Add("QuorvaneMediaID", mediaID);
    e.Append(" />");
    return e.Text();
}

// The getters from here on differ just in table and field. CollectInlineData decides which
// attribute name each result is written under.
WideString WPInlinePrinter::GetPosition(const UIDRef& anchor) {
    return Word(anchor, kAnchorPositions, &AnchoredObjectSettings::position);
}
WideString WPInlinePrinter::GetYOffset(const UIDRef& anchor) {
    return Length(anchor, &AnchoredObjectSettings::yOffset);
}
WideString WPInlinePrinter::GetXOffset(const UIDRef& anchor) {
    return Length(anchor, &AnchoredObjectSettings::xOffset);
}
// The value is the spaceBefore setting and goes out as SpaceBefore; it is separate from yOffset,
// which GetYOffset reads.
WideString WPInlinePrinter::GetYOffsetAbove(const UIDRef& anchor) {
    return Length(anchor, &AnchoredObjectSettings::spaceBefore);
}
WideString WPInlinePrinter::GetLockPosition(const UIDRef& anchor) {
    return YesNo(anchor, &AnchoredObjectSettings::lockPosition);
}
WideString WPInlinePrinter::GetSpineRelative(const UIDRef& anchor) {
    return YesNo(anchor, &AnchoredObjectSettings::spineRelative);
}
// Shares its word table with GetAnchorPtHorizontal: this one reads the point on the object, the
// other the point on the anchor side. A new word in the table serves both.
WideString WPInlinePrinter::GetObjectHorizontal(const UIDRef& anchor) {
    return Word(anchor, kAnchorHorizontalPoints, &AnchoredObjectSettings::objectHorizontal);
}
WideString WPInlinePrinter::GetObjectVertical(const UIDRef& anchor) {
    return Word(anchor, kAnchorVerticalPoints, &AnchoredObjectSettings::objectVertical);
}
WideString WPInlinePrinter::GetAnchorPtHorizontal(const UIDRef& anchor) {
    return Word(anchor, kAnchorHorizontalPoints, &AnchoredObjectSettings::anchorHorizontal);
}
WideString WPInlinePrinter::GetAnchorPtVertical(const UIDRef& anchor) {
    return Word(anchor, kAnchorVerticalPoints, &AnchoredObjectSettings::anchorVertical);
}
// Unlike the points above, the horizontal and vertical references have a table each, so the same
// number may stand for different words in the two directions.
WideString WPInlinePrinter::GetAnchorTypeHorizontal(const UIDRef& anchor) {
    return Word(anchor, kAnchorXRelativeTo, &AnchoredObjectSettings::anchorTypeHorizontal);
}
WideString WPInlinePrinter::GetAnchorTypeVertical(const UIDRef& anchor) {
    return Word(anchor, kAnchorYRelativeTo, &AnchoredObjectSettings::anchorTypeVertical);
}
// Written by CollectInlineData as BottomTopBoundries; the reader matches attribute names by
// spelling, so that name must stay as it is.
WideString WPInlinePrinter::GetPinPosition(const UIDRef& anchor) {
    return YesNo(anchor, &AnchoredObjectSettings::pinPosition);
}
