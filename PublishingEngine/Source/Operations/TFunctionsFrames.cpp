// TFunctions: groups, text frames, placing files, and frame appearance.
#include "TFunctions.h"

#include "Appearance.h"
#include "IDataBase.h"
#include "Links.h"
#include "PageItems.h"
#include "Stories.h"
#include "TGeneric.h"
#include "TPageItemWords.h"

// Creates, fills and styles frames through the host layer. Placing a file, in an old frame or a
// new one, follows one path: the missing links to that file are deleted while their holders are
// remembered, the file is brought in, and the holders are tied to the new content. The appearance
// setters translate words into host values through tables, and an unknown word leaves the item as
// it was. Corner settings are first gathered for all four corners and then applied in one command.
UIDRef TFunctions::GroupItems(UIDList* items) {
    if (!items || items->IsEmpty()) return UIDRef::gNull;
    // A single item is returned as it is, without a group around it, so callers must not assume
    // that the result is a group.
    if (items->Length() == 1) return items->GetRef(0);
    // The host works on a copy, which keeps the caller's list as it was.
    UIDList copy = *items;
    UID group = HostPageItems::Group(copy);
    return group.IsValid() ? UIDRef(copy.GetDataBase(), group) : UIDRef::gNull;
}

UIDRef TFunctions::CreateTextFrame(const UIDRef& parent, const PMRect& bounds, int32 columns, int16, PMReal gutter) {
    if (!parent.GetDataBase()) return UIDRef::gNull;
    PMRect corners(PMPoint(bounds.Left(), bounds.Top()), PMPoint(bounds.Right(), bounds.Bottom()));
    // 0 or less keeps the document's columns; one column never takes the gutter
    UID frame = HostPageItems::CreateTextFrame(parent, corners, columns > 0 ? columns : 0, columns >= 2 ? gutter : -1);
    return frame.IsValid() ? UIDRef(parent.GetDataBase(), frame) : UIDRef::gNull;
}

void TFunctions::SetTextInset(const UIDRef& frame, const PMRect& insets) {
    // The host takes the four insets in the order left, top, right, bottom; the overload below
    // builds its rectangle in the same order.
    const PMReal values[4] = {insets.Left(), insets.Top(), insets.Right(), insets.Bottom()};
    HostStories::SetTextInset(frame, values);
}

void TFunctions::SetTextInset(const UIDRef& frame, const XMLReference& element, int16 millimetres) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    const char* names[4] = {"margin-left", "margin-top", "margin-right", "margin-bottom"};
    // All four insets are written every time, so a missing attribute resets that side to 0 rather
    // than keeping the frame's present inset.
    PMReal insets[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (xml->HasAttribute(WideString(names[i])))
            insets[i] = TGeneric::ConvertMMToPoint(millimetres, xml->GetAttributeValue(WideString(names[i])));
    SetTextInset(frame, PMRect(insets[0], insets[1], insets[2], insets[3]));
}

void TFunctions::CopyTextFrameProperties(const UIDRef& source, const UIDRef& target) {
    if (!HostPageItems::IsTextFrame(source) || !HostPageItems::IsTextFrame(target)) return;
    HostStories::SetColumns(target, HostStories::GetColumnCount(source), HostStories::GetColumnGutter(source));
    // The centre is taken once, before the target is turned, and serves as the fixed point of all
    // three steps. Reading it again between them could give another point, since the bounds change
    // with the shape.
    PMPoint centre = HostGeometry::GetPasteboardBounds(target).GetCenter();
    PMMatrix m = HostGeometry::GetInnerToPasteboard(source);
    // The angle read from the source matrix changes its sign here, and the skew below does too.
    // Rotation, skew and scale do not commute in general, so their order matters.
    TGeneric::Rotate(target, centre, -m.GetRotationAngle());
    PMReal skew = m.GetXSkewAngle();
    // Negates the skew and brings it into the range from 0 up to 360: a skew of 30 gives 330, and
    // -10 gives 370, which the next line reduces to 10. Zero is handled apart so that it stays 0.
    PMReal turned = skew == 0 ? 0 : 360 - skew;
    if (turned >= 360) turned -= 360;
    TGeneric::Skew(target, centre, turned);
    TGeneric::Scale(target, centre, m.GetXScale(), m.GetYScale());
}

UIDList TFunctions::DeleteMissingLinks(IDataBase* db, const IDFile& file) {
    UIDList result(db);
    UIDRef document = HostDocuments::GetDocumentOf(db);
    if (!HostDocuments::IsDocument(document)) return result;
    UIDList links = HostLinks::FindLinks(document, URI::FromFile(file), kLinkMissing);
    if (links.IsEmpty()) return result;
    for (int32 i = 0; i < links.Length(); ++i) {
        // The holder is found through its link, so the holders must be collected before the links
        // are deleted below.
        UID holder = HostLinks::GetLinkedItem(links.GetRef(i));
        if (holder.IsValid()) result.Append(holder);
    }
    HostLinks::DeleteLinks(links);
    return result;
}

namespace {
// Ties each kept item to the new content and refreshes its link.
void TieItems(const UIDRef& content, const UIDList& kept) {
    for (int32 i = 0; i < kept.Length(); ++i) {
        UIDRef item = kept.GetRef(i);
        // The link is looked up only after the tie succeeded, so the update goes to the link the
        // item has then. An item that can't be tied is skipped and the rest still get their turn.
        if (HostLinks::TieToContent(content, item) == kSuccess)
            HostLinks::UpdateLink(UIDRef(item.GetDataBase(), HostLinks::GetLinkOf(item)));
    }
}
}  // namespace

bool TFunctions::ImportResourceToFrame(const UIDRef& frame, const IDFile& file) {
    if (!AFile::Exists(file)) return false;
    UIDRef document = HostDocuments::GetDocumentOf(frame);
    if (!HostDocuments::IsDocument(document) || !HostPageItems::IsPageItem(frame)) return false;
    // Runs before the import, while the holders can still be found through their missing links;
    // they are tied to the new image at the end.
    UIDList kept = DeleteMissingLinks(frame.GetDataBase(), file);
    UID content = HostImages::ImportImage(document, file);
    if (!content.IsValid()) return false;
    UIDRef image(frame.GetDataBase(), content);
    if (HostImages::PlaceIntoFrame(image, frame) != kSuccess) {
        // The imported image found no place in the frame, so it is removed rather than left behind
        // as a stray item.
        HostPageItems::Delete(UIDList(image));
        return false;
    }
    PMPoint frameCentre = HostGeometry::GetPasteboardBounds(frame).GetPoint(4);
    PMPoint contentCentre = HostGeometry::GetPasteboardBounds(image).GetPoint(4);
    // The move is the difference of the two centres, both in pasteboard coordinates: a frame
    // centre at (100, 200) and a content centre at (80, 150) move the image by 20 and 50.
    if (HostGeometry::Move(UIDList(image), frameCentre.X() - contentCentre.X(), frameCentre.Y() - contentCentre.Y()) !=
        kSuccess)
        return false;
    TieItems(image, kept);
    return true;
}

UIDRef TFunctions::PlaceFileInFrame(const IDFile& file, const UIDRef& parent, const PMRect& bounds) {
    UIDRef document = HostDocuments::GetDocumentOf(parent);
    if (!HostDocuments::IsDocument(document)) return UIDRef::gNull;
    PMRect corners(PMPoint(bounds.Left(), bounds.Top()), PMPoint(bounds.Right(), bounds.Bottom()));
    UIDList kept = DeleteMissingLinks(parent.GetDataBase(), file);
    UID frame = HostImages::PlaceFileInNewFrame(parent, file, corners);
    if (!frame.IsValid()) return UIDRef::gNull;
    UIDRef frameRef(parent.GetDataBase(), frame);
    // The placed content is the first child of the new frame. The holders are tied to that child,
    // not to the frame, and the frame is returned even when it has no child.
    UID content = HostPageItems::GetNthChild(frameRef, 0);
    if (content.IsValid()) TieItems(UIDRef(parent.GetDataBase(), content), kept);
    return frameRef;
}

// ---------------------------------------------------------------- appearance

void TFunctions::SetOpacity(const UIDRef& item, PMReal opacity) { HostAppearance::SetOpacity(UIDList(item), opacity); }

void TFunctions::SetTransparency(const UIDRef& item, const PMString& blendMode) {
    for (const TPageItemWords::NumberWord& mode : TPageItemWords::kBlendModes)
        if (blendMode == PMString(mode.text)) {
            HostAppearance::SetBlendMode(UIDList(item), mode.value);
            return;
        }
}

ClassID TFunctions::GetCornerClass(const PMString& name) {
    // Names are compared with regard to case. SetCornerType takes the kInvalidClass of an unknown
    // name as its sign to stop.
    for (const TPageItemWords::ClassWord& c : TPageItemWords::kCorners)
        if (name == PMString(c.text)) return c.cls;
    return kInvalidClass;
}

namespace {
// The four values of a corner list: four joined by "|", or one for all.
bool CornerValues(const PMString& text, K2Vector<PMString>* values) {
    if (text.IsEmpty()) return false;
    if (text.Contains(PMString("|")))
        *values = TGeneric::SplitStringToVector(text, PMString("|"));
    else
        *values = K2Vector<PMString>(4, text);
    // A single value such as "5" was repeated four times and passes. A split list passes only with
    // exactly four parts, so "1|2" is refused and the callers change nothing.
    return values->size() == 4;
}
}  // namespace

void TFunctions::SetCornerType(const UIDRef& item, const PMString& corners) {
    K2Vector<PMString> values;
    if (!CornerValues(corners, &values)) return;
    // Nothing is applied inside the loop, so an unknown name at the third corner leaves the first
    // two unchanged as well.
    std::vector<CornerData> data;
    for (int32 i = 0; i < 4; ++i) {
        ClassID shape = GetCornerClass(values[i]);
        // the host has no corner shape for any other class: the command is dropped
        if (!shape.IsValid()) return;
        // Starts from the corner's present data so that its radius survives the change of shape.
        // The host numbers corners from 1, the list from 0.
        CornerData c = HostAppearance::GetCorner(item, i + 1);
        c.shape = shape;
        data.push_back(c);
    }
    HostAppearance::SetCorners(UIDList(item), data);
}

void TFunctions::SetCornerRadius(const UIDRef& item, const PMString& radii, int16 millimetres) {
    K2Vector<PMString> values;
    if (!CornerValues(radii, &values)) return;
    std::vector<CornerData> data;
    for (int32 i = 0; i < 4; ++i) {
        PMReal r = TGeneric::ToPMReal(WideString(values[i]));
        if (millimetres) r = TGeneric::ConvertMMToPoint(r);
        // The mirror of SetCornerType: the present shape is kept and only the radius is replaced.
        CornerData c = HostAppearance::GetCorner(item, i + 1);
        c.radius = r;
        data.push_back(c);
    }
    HostAppearance::SetCorners(UIDList(item), data);
}

void TFunctions::ApplyFittingAction(const UIDRef& frame, const PMString& fitting) {
    static const struct {
        const char* name;
        // A second action of 0 means that there is none, so a fitting that needs two steps must
        // name a nonzero action here.
        FittingAction first, second;
    } kFittings[] = {
        {"Fit Content to Frame", kFitContentToFrame, FittingAction(0)},
        {"Fit Frame to Content", kFitFrameToContent, FittingAction(0)},
        {"Center Content", kCenterContent, FittingAction(0)},
        {"Fit Content Proportionally", kFitContentProportionally, FittingAction(0)},
        {"Fill Frame Proportionally", kFillFrameProportionally, FittingAction(0)},
        {"Fit Content Proportionally and Center", kFitContentProportionally, kCenterContent},
        {"Fill Frame Proportionally and Center", kFillFrameProportionally, kCenterContent},
    };
    for (const auto& f : kFittings)
        if (fitting.IsEqual(PMString(f.name), kFalse)) {
            // The content is resized before it is centred, because centring depends on its final
            // size.
            HostAppearance::ApplyFittingAction(UIDList(frame), f.first);
            if (f.second) HostAppearance::ApplyFittingAction(UIDList(frame), f.second);
            return;
        }
}

bool TFunctions::IsLocked(const UIDRef& item) {
    if (!item.GetDataBase()) return false;
    // The host's answer is compared with 0 to make a plain bool of it; an item without a database
    // has already counted as unlocked.
    return HostAppearance::IsLocked(item) != 0;
}
