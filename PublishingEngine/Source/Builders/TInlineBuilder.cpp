// TInlineBuilder: anchored frames at anchor characters of a story.
#include "TInlineBuilder.h"

#include <string>
#include "AnchoredObjects.h"
#include "Appearance.h"
#include "PageItems.h"
#include "Styles.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TPagesBuilder.h"
#include "TPagesBuilderReading.h"
#include "TStoryTextWords.h"
#include "TextModel.h"

using namespace TPagesBuilderReading;
using namespace TStoryTextWords;

namespace {

// The value of the name, compared exactly; the fallback for any other.
template <size_t N>
int32 Lookup(const AnchorWord (&words)[N], const WideString& name, int32 fallback) {
    // The match is case-sensitive, unlike IsYes below. A word missing from the table gives the
    // fallback without any report.
    for (const AnchorWord& w : words)
        if (name == WideString(w.text)) return w.value;
    return fallback;
}

// Ellipse, Rectangle and Path are left out on purpose: their frames are created with unassigned
// content and reshaped afterwards by ConvertShape.
const AnchorWord kContents[] = {{"Graphic", kContentGraphic}, {"Text", kContentText}};

// The attribute as written, or the default when absent.
WideString Value(const XMLReference& element, const char* name, const char* fallback) {
    // The fallback stands in for an absent attribute, not for one that is present but empty or
    // misspelt; such a value goes on to the caller, where Lookup applies its own numeric fallback.
    return Has(element, name) ? Attr(element, name) : WideString(fallback);
}

// CompareWStr answers 1 for a match, so the result has to be compared with 1. Whatever does not
// match kYes counts as no.
bool IsYes(const WideString& value) { return TGeneric::CompareWStr(value, WideString(kYes), 0) == 1; }

}  // namespace

TInlineBuilder::TInlineBuilder(int16 mm, int16 highRes, PMString folder)
    : useMM(mm), useHighRes(highRes), projectFolder(folder) {}

// Gathers the anchor settings first, creates the frame from them in one call, then applies the
// remaining attributes to the finished frame. The position comes back unchanged on every path, so
// the return value does not tell the caller whether a frame was made.
int32 TInlineBuilder::BuildInlineFrame(const UIDRef& story, const XMLReference& element, int32 position) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml || xml->GetTagString() != WideString(kInline) || !HostText::IsStory(story)) return position;
    const UIDRef document = HostText::GetDocument(story);
    if (!HostDocuments::IsDocument(document)) return position;
    TPagesBuilder builder(useMM, useHighRes, projectFolder);
    TFunctions functions;
    // The default runs through the same conversion as a written value, so the "0.5" given for
    // ColumnGutter is in the unit that useMM selects, not always in points.
    auto length = [&](const char* name, const char* fallback) {
        return TGeneric::ConvertMMToPoint(useMM, Value(element, name, fallback));
    };

    AnchoredFrameData data;
    const WideString type = Attr(element, "Type");
    data.content = static_cast<FrameContentType>(Lookup(kContents, type, kContentUnassigned));
    data.width = length("Width", "0.0");
    data.height = length("Height", "0.0");
    const PMString objectStyle(Attr(element, "ObjectStyle"));
    // An empty name skips the search and passes kInvalidUID, meaning that no style is requested at
    // creation. The paragraph style below follows the same rule.
    data.objectStyle = objectStyle.IsEmpty() ? kInvalidUID : HostStyles::FindObjectStyle(document, objectStyle);
    const PMString paragraphStyle(Attr(element, "ParagraphStyle"));
    data.paragraphStyle = paragraphStyle.IsEmpty()
                              ? kInvalidUID
                              : HostTextStyles::FindStyle(document, kParagraphStyleKind, paragraphStyle);
    // A reference into data: what is set through it reaches CreateAnchoredFrame, so these
    // assignments must stay ahead of that call.
    AnchoredObjectSettings& s = data.settings;
    s.position = Lookup(kAnchorPositions, Value(element, "Position", "Inline"), 0);
    s.xOffset = length("XOffset", "0.0");
    s.yOffset = length("YOffset", "0.0");
    s.spaceBefore = length("SpaceBefore", "0.0");
    s.spineRelative = IsYes(Value(element, "RelativeToSpine", "No")) ? kTrue : kFalse;
    s.pinPosition = IsYes(Value(element, "BottomTopBoundries", "No")) ? kTrue : kFalse;
    // Prevent manual positioning stays off in the settings; the frame is locked instead.
    s.lockPosition = kFalse;
    // Two defaults work here: an absent attribute is looked up as "TextFrame", while a word the
    // table does not know gives 1. The other lookups with a default word follow the same pattern.
    s.anchorTypeHorizontal = Lookup(kAnchorXRelativeTo, Value(element, "XRelativeTo", "TextFrame"), 1);
    s.anchorTypeVertical = Lookup(kAnchorYRelativeTo, Value(element, "YRelativeTo", "Baseline"), 4);
    const int32 alignment = Lookup(kAnchorHorizontalPoints, Attr(element, "Alignment"), 2);
    // The object's own point takes no text alignment: that word gives the Alignment's.
    const int32 objectPoint = Lookup(kAnchorHorizontalPoints, Attr(element, "AnchObjPtHor"), alignment);
    // An AnchObjPtHor that the table does not know has already become the alignment through
    // Lookup's fallback. If Alignment is unknown as well, both are 2 and the object point is 2.
    s.objectHorizontal = objectPoint == kTextAlignmentPoint ? alignment : objectPoint;
    s.objectVertical = Lookup(kAnchorVerticalPoints, Value(element, "AnchObjPtVer", "Top"), 0);
    s.anchorHorizontal = Lookup(kAnchorHorizontalPoints, Value(element, "AnchPosPtHor", "Left"), 2);
    s.anchorVertical = Lookup(kAnchorVerticalPoints, Value(element, "AnchPosPtVer", "Top"), 0);

    // The anchor character is the one just before position: with position 12 the frame is anchored
    // at index 11.
    const UID anchored = HostAnchoredObjects::CreateAnchoredFrame(story, position - 1, data);
    if (!anchored.IsValid()) return position;
    // The call above yields the anchored object, not the page item inside it. The steps below work
    // on the page item, so it is fetched and checked separately.
    const UIDRef frame = HostAnchoredObjects::GetAnchoredItem(UIDRef(story.GetDataBase(), anchored));
    if (!frame.GetUID().IsValid()) return position;

    builder.SetRotation(frame, element);
    builder.SetScale(frame, element);
    builder.SetSkew(frame, element);
    // The style goes on before the inset, stroke, colour and opacity steps, so that values set
    // from the element come after it and are not replaced by it.
    builder.SetObjectStyle(document, frame, element);
    // The type is compared exactly. One that matches no branch keeps the frame as created, and the
    // shared steps after the branches still apply to it.
    if (type == WideString("Graphic")) {
        PlaceImage(frame, element);
    } else if (type == WideString("Text")) {
        functions.SetTextInset(frame, element, useMM);
        builder.SetVerticalAlignment(frame, element);
        builder.SetText(frame, element);
        int32 columns = TGeneric::ToInt32(Value(element, "NrOfColumns", "1"));
        // Zero or a negative number becomes one column, which also makes the frame eligible for
        // the fitting step below.
        if (columns <= 0) columns = 1;
        builder.SetAmountOfCoumns(frame, columns, length("ColumnGutter", "0.5"));
        builder.SetBalanceColumns(document, frame, element);
        // Fitting is limited to single-column frames and comes last, once the text, inset and
        // column settings are in place.
        if (columns == 1) builder.SetFitFrame(frame, element);
    } else if (type == WideString("Ellipse")) {
        ConvertShape(frame, 3);
    } else if (type == WideString("Rectangle")) {
        ConvertShape(frame, 0);
    } else if (type == WideString("Path")) {
        ConvertShape(frame, 6);
    }
    // The setters called through functions here receive a bare value, so presence is tested first;
    // without the attribute the frame keeps what the object style or creation gave it.
    if (Has(element, "CornerType")) functions.SetCornerType(frame, PMString(Attr(element, "CornerType")));
    if (Has(element, "CornerRadius")) functions.SetCornerRadius(frame, PMString(Attr(element, "CornerRadius")), useMM);
    builder.SetStrokeWeight(frame, element);
    builder.SetStrokeColor(document, frame, element);
    builder.SetTextWrap(document, frame, element);
    builder.SetTextWrapIgnore(document, frame, element);
    builder.SetLineCap(document, frame, element);
    builder.SetBackgroundColor(document, frame, element);
    if (Has(element, "Opacity")) functions.SetOpacity(frame, TGeneric::ToPMReal(Attr(element, "Opacity")));
    if (Has(element, "Transparency")) functions.SetTransparency(frame, PMString(Attr(element, "Transparency")));
    if (Has(element, "Name")) functions.SetFrameLabel(frame, PMString(Attr(element, "Name")), PMString("Name"));
    // Locking follows all other changes, so none of them has to work on a locked item.
    if (IsYes(Value(element, "PreventManualPositioning", "No"))) LockItem(frame);
    return position;
}

// Looks at the element's first child alone: if that is not a kImage element the frame stays empty,
// even when an image element follows later.
void TInlineBuilder::PlaceImage(const UIDRef& frame, const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    const UIDRef document = HostDocuments::GetDocumentOf(frame);
    if (!xml || xml->GetChildCount() < 1 || !HostDocuments::IsDocument(document)) return;
    const XMLReference imageElement = xml->GetNthChild(0);
    InterfacePtr<IIDXMLElement> imageXml(imageElement.Instantiate());
    if (!imageXml || imageXml->GetTagString() != WideString(kImage)) return;
    // The two sources do not stand in for each other: if the chosen attribute is empty, no image
    // is placed.
    const PMString path(Attr(imageElement, useHighRes ? "HighResSrc" : "LowResSrc"));
    if (path.IsEmpty()) return;
    TPagesBuilder builder(useMM, useHighRes, projectFolder);
    const IDFile file = builder.ResolveImageFile(path);
    // The media label is written after this check, so a frame whose import failed does not carry
    // it.
    if (file.IsEmpty() || !TFunctions().ImportResourceToFrame(frame, file)) return;
    if (Has(imageElement, "QuorvaneMediaID"))
        TFunctions().SetFrameLabel(frame, PMString(Attr(imageElement, "QuorvaneMediaID")), PMString("QuorvaneMediaID"));
    // After the import the image is the frame's first child. Positioning needs both items, and the
    // wrap set below belongs to the image, while BuildInlineFrame later sets the frame's own wrap
    // from the outer element.
    const UID content = HostPageItems::GetNthChild(frame, 0);
    if (!content.IsValid()) return;
    const UIDRef image(frame.GetDataBase(), content);
    builder.PositionImage(document, frame, image, element, imageElement);
    builder.SetFittingOptions(frame, element);
    builder.SetTextWrap(document, image, imageElement);
    builder.SetImageContourWrap(document, image, imageElement);
}

// The codes are 0 for a rectangle, 3 for an ellipse and 6 for a path; another number leaves the
// frame's shape alone.
void TInlineBuilder::ConvertShape(const UIDRef& frame, int32 shape) {
    const SplineShape to = shape == 3   ? kEllipseShape
                           : shape == 6 ? kPathShape
                           : shape == 0 ? kRectangleShape
                                        : kNoShape;
    if (to != kNoShape) HostPageItems::ConvertShape(frame, to);
}

void TInlineBuilder::LockItem(const UIDRef& frame) { HostAppearance::SetLocked(UIDList(frame), kTrue); }
