/*
 * Turns a dropped field into content and labels on one frame. Drop picks the text or the image
 * road by the field's kind; both write the labels only once the content is dealt with, so a frame
 * whose content failed keeps its old ones. The two pair builders touch neither layout nor server:
 * they choose the labels from what the roads have read. The image road fetches the image before it
 * looks for a frame, and leaves an existing frame's update to MTFrameImage.
 */
#include "MTFieldDrop.h"

#include "HitTestHelper.h"
#include "MTDocumentContext.h"
#include "MTFrameImage.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "PageItems.h"
#include "ProjectTVHelper.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TQuorvane.h"
#include "ZantrixID.h"

namespace {

const PMString kFieldnameKey("QuorvaneFieldname");
const PMString kReferenceKey("ItemReferenceID");
const PMString kReferenceNameKey("ItemReferenceDisplayName");
const PMString kMediaKey("QuorvaneMediaID");
const PMString kStaticToDynamicKey("StaticToDynamic");

void AddBinding(K2Vector<MTScriptTagPair>* pairs, const MTFieldDrag& drag) {
    pairs->push_back(MTScriptTagPair(kFieldnameKey, drag.fieldName));
    pairs->push_back(MTScriptTagPair(kReferenceKey, drag.contentItemID));
    pairs->push_back(MTScriptTagPair(kReferenceNameKey, drag.contentDisplayName));
}

// The first child of the frame's server item in the project panel's tree.
PMString FirstChildInProjectTree(const PMString& itemID) {
    return ProjectTVHelper::GetNthChildID(itemID, 0, kMTPanelWidgetID, kMTTreeViewWidgetID);
}

// Removes a frame made for content that did not arrive and tells the user.
ErrorCode RemoveNewFrame(const UIDRef& frame) {
    UIDList gone(frame);
    MTGeneralFunctions().DeleteFrames(&gone);
    return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
}

}  // namespace

PMRect MTFieldDrop::GetNewFrameBounds(const PMPoint& point) {
    // Half of 112 is 56, so a drop at (100, 200) gives left 44, top 144, right 156 and bottom 256.
    const PMReal half = PMReal(kNewFrameSide) / 2;
    return PMRect(point.X() - half, point.Y() - half, point.X() + half, point.Y() + half);
}

K2Vector<MTScriptTagPair> MTFieldDrop::GetTextFieldPairs(const MTFieldDrag& drag, const PMString& existingField,
                                                         bool16 isNew, bool16 showsStaticText, bool16 modifierHeld) {
    K2Vector<MTScriptTagPair> pairs;
    PMString existing = existingField;
    // Static text overrides the field label already on the frame. With the modifier the dropped
    // field's name stands in for it; without, the name is emptied, so an existing frame labelled
    // "Price" gets no pairs and keeps its labels, while a new frame is still bound through isNew.
    if (showsStaticText) {
        if (modifierHeld) {
            existing = drag.fieldName;
            pairs.push_back(MTScriptTagPair(kStaticToDynamicKey, PMString("true")));
        } else {
            existing = PMString();
        }
    }
    if (!existing.IsEmpty() || isNew || modifierHeld) AddBinding(&pairs, drag);
    return pairs;
}

// The first case that fits decides. On an unbound frame an image field gives one pair, the media
// ID; with the modifier held it gives four, the binding and an emptied media ID. The modifier has
// no effect when the field name or content item ID is empty: the drop then falls to the last two
// cases, and a QR code is refused.
K2Vector<MTScriptTagPair> MTFieldDrop::GetImageFieldPairs(const MTFieldDrag& drag, const PMString& mediaID,
                                                          bool16 fieldBound, bool16 hasContent, bool16 hasQuorvaneID,
                                                          bool16 isQRCode, bool16 modifierHeld, bool16* refused) {
    K2Vector<MTScriptTagPair> pairs;
    *refused = kFalse;
    if (fieldBound) {
        AddBinding(&pairs, drag);
        // Rebinding empties the media ID, except on a frame with content but no server ID, whose
        // media label is left as it is.
        if (!(hasContent && !hasQuorvaneID)) pairs.push_back(MTScriptTagPair(kMediaKey, PMString()));
    } else if (modifierHeld && !drag.fieldName.IsEmpty() && !drag.contentItemID.IsEmpty()) {
        AddBinding(&pairs, drag);
        pairs.push_back(MTScriptTagPair(kMediaKey, PMString()));
    } else if (!isQRCode) {
        pairs.push_back(MTScriptTagPair(kMediaKey, mediaID));
    } else {
        *refused = kTrue;
    }
    return pairs;
}

ErrorCode MTFieldDrop::Drop(const MTDropPlace& place, const MTFieldDrag& drag, const PMString& kind) {
    PMString lower = kind;
    lower.ToLower();
    // Text is tested first, so a kind holding both words is a text field. A QR code must match the
    // whole name, in any case.
    if (lower.Contains(PMString("text"))) return DropTextField(place, drag);
    if (lower.Contains(PMString("image"))) return DropImageField(place, drag, lower == PMString("qr code image"));
    return MTDropResult::Warn(MTDropAlerts::kFieldKindRefused);
}

ErrorCode MTFieldDrop::DropTextField(const MTDropPlace& place, const MTFieldDrag& drag) {
    const UIDRef hit = HitTestHelper().QueryHitGraphicFrame(place.layout, place.point);
    const bool16 onTextFrame = hit.GetDataBase() && HostPageItems::IsTextFrame(hit);
    if (onTextFrame && TFunctions().IsLocked(hit)) return MTDropResult::Warn(MTDropAlerts::kRefused);
    UIDRef target = onTextFrame ? hit : UIDRef::gNull;
    const bool16 isNew = !onTextFrame;
    if (isNew) {
        if (place.spreadLayer.GetDataBase() && place.page.GetDataBase())
            target = TFunctions().CreateTextFrame(place.spreadLayer, GetNewFrameBounds(place.point), 1, 0,
                                                  PMReal(kNewFrameGutter));
        if (!target.GetDataBase()) return MTDropResult::Warn(MTDropAlerts::kNoFrameMade);
    }
    TCommands commands;
    // The target moves to the thread's first frame before its IDs and labels are read, so
    // rendering, content and binding all go by that frame, not the one hit.
    if (commands.IsPartOfFlow(target)) {
        const UIDRef first = commands.GetFirstFrameInFlow(target);
        if (first.GetDataBase()) target = first;
    }
    MTObject object;
    const PMString quorvaneID = object.GetQuorvaneID(target);
    const PMString renderingID = object.GetScriptTagValue(target, PMString("RenderingID"));
    const PMString existingField = object.GetScriptTagValue(target, kFieldnameKey);
    const PMString objectType = object.GetObjectType(target);

    // The rendered XML's bytes as they were fetched serve for the frame's
    // content: the file just written is not looked at and read back.
    std::string text;
    const PMString path = place.client
                              ? place.client->RenderItem(quorvaneID, renderingID, objectType, drag.contentItemID,
                                                         drag.fieldName, place.useHighRes ? 1 : 0, &text)
                              : PMString();
    const IDFile file(path);
    const bool16 atHand = !path.IsEmpty() && !text.empty();
    // Loading is tried only with the bytes in hand or a file at the path. Without a client there
    // is neither, so the drop ends here, before any label is written.
    if (!(atHand || MTFrameImage::IsFileAt(file)) ||
        !object.LoadFrameContent(place.document, target, isNew ? 0 : 1, file, atHand ? &text : nil)) {
        if (isNew) return RemoveNewFrame(target);
        return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    }
    bool16 showsStaticText = kFalse;
    if (!quorvaneID.IsEmpty()) {
        const PMString child = FirstChildInProjectTree(quorvaneID);
        showsStaticText =
            !child.IsEmpty() && ProjectTVHelper::GetItemsMasterName(child, kMTPanelWidgetID, kMTTreeViewWidgetID)
                                    .IsEqual(PMString("P_Text"), kFalse);
    }
    ProcessScriptTagCmd(UIDList(target),
                        GetTextFieldPairs(drag, existingField, isNew, showsStaticText, place.IsModifierHeld()));
    return kSuccess;
}

ErrorCode MTFieldDrop::DropImageField(const MTDropPlace& place, const MTFieldDrag& drag, bool16 isQRCode) {
    PMString mediaID;
    bool16 mediaAnswered = kFalse;
    // A QR code skips this lookup, so mediaAnswered stays false and GetFieldImage reports its
    // missing image as failed, not as an empty field. LastCallAnswered is read before
    // GetFieldImage can call the client again.
    if (!isQRCode && place.client) {
        mediaID = place.client->GetMediaItemIDByFieldName(drag.contentItemID, drag.fieldNodeID);
        mediaAnswered = place.client->LastCallAnswered();
    }
    IDFile file;
    const MTFrameImage::State state =
        MTFrameImage::GetFieldImage(place.client, drag.contentItemID, drag.fieldNodeID, mediaID, mediaAnswered, &file);

    const UIDRef hit = HitTestHelper().QueryHitGraphicFrame(place.layout, place.point);
    // A text frame is left alone even if it also counts as a graphic frame. The new frame needs an
    // image file, so an empty field ends here with the warning too.
    if (!hit.GetDataBase() || !HostPageItems::IsGraphicFrame(hit) || HostPageItems::IsTextFrame(hit)) {
        if (state != MTFrameImage::kAtHand) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
        const UIDRef frame = MTFrameImage::PlaceInNewFrame(place.spreadLayer, file, place.point);
        if (!frame.GetDataBase()) return MTDropResult::Warn(MTDropAlerts::kNoFrameMade);
        K2Vector<MTScriptTagPair> pairs;
        AddBinding(&pairs, drag);
        ProcessScriptTagCmd(UIDList(frame), pairs);
        return kSuccess;
    }
    const MTFrameImage::Binding binding = MTFrameImage::GetBinding(hit, place.client);
    if (binding == MTFrameImage::kBindingUnknown) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    const PMString quorvaneID = MTObject().GetQuorvaneID(hit);
    const bool16 hasContent = HostPageItems::GetNthChild(hit, 0).IsValid();
    bool16 refused = kFalse;
    const K2Vector<MTScriptTagPair> pairs =
        GetImageFieldPairs(drag, mediaID, binding == MTFrameImage::kFieldBound, hasContent, !quorvaneID.IsEmpty(),
                           isQRCode, place.IsModifierHeld(), &refused);
    // Tested before the failed download, so a refused QR code shows the refusal alone, even when
    // its image is missing as well.
    if (refused) return MTDropResult::Inform(MTDropAlerts::kRefused);
    if (state == MTFrameImage::kFailed) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    // Only a frame with a server ID and no content takes the image's ID from the project tree; for
    // existing content UpdateFrame carries the old ID over.
    const PMString imageID = quorvaneID.IsEmpty() || hasContent ? PMString() : FirstChildInProjectTree(quorvaneID);
    if (!MTFrameImage::UpdateFrame(hit, state, file, imageID, pairs))
        return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    return kSuccess;
}
