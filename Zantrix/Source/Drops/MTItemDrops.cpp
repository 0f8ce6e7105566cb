/*
 * Carries out drops of server items on the layout. Each Drop first tests what lies under the drop
 * point, then gets a rendering or an image through place.client, puts it into the frame and labels
 * the frame with the IDs of what was dropped. Content goes first, so a text frame whose load
 * failed keeps its old labels too. The snippet drop works differently: it compares the document's
 * page items before and after the load and moves what was added. Most outcomes reach the user
 * through MTDropResult; a group's failed frames are gathered into one alert.
 */
#include "MTItemDrops.h"

#include <set>
#include <vector>

#include "CAlert.h"
#include "HitTestHelper.h"
#include "K2Vector.h"
#include "MTFrameImage.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTSetScriptTagCmd.h"
#include "MTSnippet.h"
#include "PageItems.h"
#include "ProjectTVHelper.h"
#include "Spreads.h"
#include "StringTables.h"
#include "TCommands.h"
#include "TQuorvane.h"
#include "ZantrixID.h"

namespace {

// A non-empty value of this label makes a frame field-bound for the group drop. The rendering drop
// passes the same value to the server, and the alert shows it as the frame's name.
const PMString kFieldnameKey("QuorvaneFieldname");

// A later frame of a thread: only the first frame of a thread is handled.
bool16 IsLaterFrameOfThread(const UIDRef& frame) {
    // Being in a flow is not enough, as the first frame of a thread is in one as well; only a
    // later frame has a previous one. For a thread A, B, C the results are false, true, true, and
    // a single unthreaded frame gives false.
    TCommands commands;
    return commands.IsPartOfFlow(frame) && commands.GetPreviousGraphicFrame(frame).GetDataBase() != nil;
}

// The image ID a linked frame's newly placed image takes: the first child
// of its server item in the project panel's tree.
PMString NewImageID(const UIDRef& frame) {
    // An ID comes back only for a linked frame that is still empty. Content already in the frame
    // keeps its own "QuorvaneID", so such a frame gives an empty string. Callers must therefore
    // ask before the image is placed.
    const PMString id = MTObject().GetQuorvaneID(frame);
    if (id.IsEmpty() || HostPageItems::GetNthChild(frame, 0).IsValid()) return PMString();
    return ProjectTVHelper::GetNthChildID(id, 0, kMTPanelWidgetID, kMTTreeViewWidgetID);
}

// Renders into the text frame and loads the result; true when the frame's
// text was replaced.
bool16 RenderInto(const MTDropPlace& place, const UIDRef& frame, const PMString& path) {
    // The file test comes first, so a rendering that brought no file never reaches the load and
    // the frame's text stays.
    return MTFrameImage::IsFileAt(IDFile(path)) && MTObject().LoadFrameContent(place.document, frame, IDFile(path));
}

// How the user knows a frame of a group: its field, else its server ID.
PMString NameOfFrame(const UIDRef& frame) {
    MTObject object;
    const PMString field = object.GetScriptTagValue(frame, kFieldnameKey);
    return field.IsEmpty() ? object.GetQuorvaneID(frame) : field;
}

// Every page item of the document, groups' and frames' children included.
void CollectItems(const UIDRef& object, std::set<UID>* items) {
    // A child that is no page item is passed over together with everything below it.
    for (int32 i = 0; i < HostPageItems::CountChildren(object); ++i) {
        const UIDRef child(object.GetDataBase(), HostPageItems::GetNthChild(object, i));
        if (!HostPageItems::IsPageItem(child)) continue;
        items->insert(child.GetUID());
        CollectItems(child, items);
    }
}

// Takes a snapshot of the document's page items by UID, which MTSnippetDrop compares with a later
// one. Without a database the set is empty.
std::set<UID> AllItems(const UIDRef& document) {
    std::set<UID> items;
    IDataBase* db = document.GetDataBase();
    for (int32 s = 0; db && s < HostSpreads::CountSpreads(document); ++s) {
        const UIDRef spread(db, HostSpreads::GetNthSpread(document, s));
        // The spread's direct children, its layers, are walked through but not collected
        // themselves. MTSnippetDrop relies on this: the parent of a top-level item is in neither
        // snapshot, which marks the item as outermost.
        for (int32 l = 0; l < HostPageItems::CountChildren(spread); ++l)
            CollectItems(UIDRef(db, HostPageItems::GetNthChild(spread, l)), &items);
    }
    return items;
}

}  // namespace

// ---------------------------------------------------------------- group

bool16 MTGroupDrop::IsGroupAt(const MTDropPlace& place) {
    // Uses the same hit test and group check as Drop, so both agree about a place.
    const UIDRef hit = HitTestHelper().QueryHitGroup(place.layout, place.point);
    return hit.GetDataBase() && HostPageItems::IsGroup(hit);
}

// Takes the group's members one by one and treats each by its labels and kind. One frame's failure
// does not stop the others.
ErrorCode MTGroupDrop::Drop(const MTDropPlace& place, const PMString& contentItemID, const PMString& displayName) {
    const UIDRef group = HitTestHelper().QueryHitGroup(place.layout, place.point);
    if (!group.GetDataBase() || !HostPageItems::IsGroup(group)) return MTDropResult::Warn(MTDropAlerts::kRefused);
    if (!place.client) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    K2Vector<MTScriptTagPair> pairs;
    pairs.push_back(MTScriptTagPair(PMString("ItemReferenceID"), contentItemID));
    pairs.push_back(MTScriptTagPair(PMString("ItemReferenceDisplayName"), displayName));
    const int16 highRes = place.useHighRes ? 1 : 0;
    MTObject object;
    // A frame follows the item when its content and its labels both do;
    // one that does not keeps both as they were.
    int32 followed = 0;
    // Frames that the loop passes over count neither as followed nor as failed. This is how the
    // end of the method can tell a group with nothing bound from one where everything failed.
    std::vector<PMString> notFollowed;
    auto note = [&](const UIDRef& frame, bool16 done) {
        if (done)
            ++followed;
        else
            notFollowed.push_back(NameOfFrame(frame));
    };
    // For text this runs only to the right of a successful RenderInto, so the new item's labels
    // never stand on old text.
    const auto label = [&](const UIDRef& frame) { return ProcessScriptTagCmd(UIDList(frame), pairs) == kSuccess; };
    const UIDList members = MTGeneralFunctions().GetGroupItems(group);
    for (int32 i = 0; i < members.Length(); ++i) {
        const UIDRef frame = members.GetRef(i);
        if (IsLaterFrameOfThread(frame)) continue;
        const PMString id = object.GetQuorvaneID(frame);
        const PMString field = object.GetScriptTagValue(frame, kFieldnameKey);
        const PMString renderingID = object.GetScriptTagValue(frame, PMString("RenderingID"));
        const PMString type = object.GetObjectType(frame);
        const bool16 isText = HostPageItems::IsTextFrame(frame);
        if (field.IsEmpty()) {
            // An unbound text frame follows the item only through a
            // content-merge child of its server item.
            if (!isText || id.IsEmpty()) continue;
            // Only the presence of the child matters here; its ID is not used further.
            // LastCallAnswered must be asked straight after this call, before another server call
            // replaces its answer.
            const PMString merge = place.client->GetFrameChildId(id, PMString("p_contentmerge"));
            if (merge.IsEmpty()) {
                // An empty ID has two meanings. If the server answered, the frame has no merge
                // child and is silently left alone; if it did not, the frame might have one, so it
                // is named in the warning.
                if (!place.client->LastCallAnswered()) note(frame, kFalse);
                continue;
            }
            // With no field to render, the content item's ID stands in the rendering's place as
            // well as in the item's, and the field is empty.
            note(frame,
                 RenderInto(place, frame,
                            place.client->RenderItem(id, contentItemID, type, contentItemID, PMString(), highRes)) &&
                     label(frame));
        } else if (isText) {
            note(frame, RenderInto(place, frame,
                                   place.client->RenderItem(id, renderingID, type, contentItemID, field, highRes)) &&
                            label(frame));
        } else if (HostPageItems::GetFrameType(frame) == kFrameTypeImage ||
                   (HostPageItems::IsGraphicFrame(frame) && !HostPageItems::GetNthChild(frame, 0).IsValid())) {
            // Besides image frames this takes empty graphic frames, which may be waiting for their
            // first image.
            const PMString mediaID = place.client->GetMediaItemIDByFieldName(contentItemID, field);
            // Kept before GetFieldImage uses the client again. It separates a field without a
            // media item (empty ID, answered) from a failed look-up (empty ID, not answered),
            // which must not clear the frame.
            const bool16 answered = place.client->LastCallAnswered();
            IDFile file;
            const MTFrameImage::State state =
                MTFrameImage::GetFieldImage(place.client, contentItemID, field, mediaID, answered, &file);
            // UpdateFrame writes the pairs itself, so label is not called here. A failed download
            // gives false, and the frame is named in the warning.
            note(frame, MTFrameImage::UpdateFrame(frame, state, file, NewImageID(frame), pairs));
        } else {
            // A bound frame of another kind, such as one holding content that is no image, gets
            // the labels only; nothing is fetched for it.
            note(frame, label(frame));
        }
    }
    if (!notFollowed.empty()) {
        PMString message = StringTables::Translate(PMString(MTDropAlerts::kGroupNotFollowed));
        for (const PMString& name : notFollowed) {
            message.Append("\n");
            message.Append(name);
        }
        // The text is already translated and ends in frame names, so it must not be looked up as a
        // string key again.
        message.SetTranslatable(kFalse);
        CAlert::WarningAlert(message);
    }
    // One followed frame is enough for success: two followed and one failed give kSuccess after a
    // warning with one name. With none followed and one failed the result is a plain kFailure, as
    // the alert above has already told the user.
    if (followed > 0) return kSuccess;
    return notFollowed.empty() ? MTDropResult::Warn(MTDropAlerts::kGroupNothingBound) : kFailure;
}

// ---------------------------------------------------------------- media

ErrorCode MTMediaDrop::Drop(const MTDropPlace& place, const PMString& mediaID) {
    K2Vector<MTScriptTagPair> pairs;
    pairs.push_back(MTScriptTagPair(PMString("QuorvaneMediaID"), mediaID));
    const UIDRef hit = HitTestHelper().QueryHitGraphicFrame(place.layout, place.point);
    IDFile file;
    // A text frame under the point counts as no target: the image gets a frame of its own at the
    // point.
    if (!hit.GetDataBase() || !HostPageItems::IsGraphicFrame(hit) || HostPageItems::IsTextFrame(hit)) {
        // A new frame needs a file, so an empty item ends the drop here just like a failed
        // download.
        if (MTFrameImage::GetMediaImage(place.client, mediaID, &file) != MTFrameImage::kAtHand)
            return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
        const UIDRef frame = MTFrameImage::PlaceInNewFrame(place.spreadLayer, file, place.point);
        if (!frame.GetDataBase()) return MTDropResult::Warn(MTDropAlerts::kNoFrameMade);
        ProcessScriptTagCmd(UIDList(frame), pairs);
        return kSuccess;
    }
    // A frame that shows a field refuses before anything is fetched for it.
    switch (MTFrameImage::GetBinding(hit, place.client)) {
        case MTFrameImage::kFieldBound:
            return MTDropResult::Inform(MTDropAlerts::kRefused);
        case MTFrameImage::kBindingUnknown:
            return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
        case MTFrameImage::kUnbound:
            break;
    }
    // The state is not tested here, because UpdateFrame returns false for kFailed and leaves the
    // frame as it was.
    const MTFrameImage::State state = MTFrameImage::GetMediaImage(place.client, mediaID, &file);
    if (!MTFrameImage::UpdateFrame(hit, state, file, NewImageID(hit), pairs))
        return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    return kSuccess;
}

// ---------------------------------------------------------------- rendering

ErrorCode MTRenderingDrop::Drop(const MTDropPlace& place, const PMString& renderingID) {
    const UIDRef frame = HitTestHelper().QueryHitGraphicFrame(place.layout, place.point);
    if (!frame.GetDataBase() || !HostPageItems::IsTextFrame(frame)) return MTDropResult::Warn(MTDropAlerts::kRefused);
    if (IsLaterFrameOfThread(frame)) return MTDropResult::Warn(MTDropAlerts::kRenderingOnLaterFrame);
    if (!place.client) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    MTObject object;
    const PMString id = object.GetQuorvaneID(frame);
    const PMString type = object.GetObjectType(frame);
    const PMString field = object.GetScriptTagValue(frame, kFieldnameKey);
    const PMString reference = object.GetScriptTagValue(frame, PMString("ItemReferenceID"));
    const int16 highRes = place.useHighRes ? 1 : 0;
    PMString path;
    // Only a frame without any of the three labels has its own text sent for rendering. One label
    // is enough for the other way: a frame with just an "ItemReferenceID" goes to RenderItem with
    // an empty ID and field.
    if (id.IsEmpty() && field.IsEmpty() && reference.IsEmpty()) {
        PMString content;
        object.CollectContent(frame, &content);
        path = place.client->RenderTextFrame(renderingID, type, content, highRes);
    } else {
        path = place.client->RenderItem(id, renderingID, type, reference, field, highRes);
    }
    // RenderInto is not used because the two failures need different messages: no file arrived, or
    // the frame did not take it.
    if (!MTFrameImage::IsFileAt(IDFile(path))) return MTDropResult::Warn(MTDropAlerts::kContentNotLoaded);
    if (!object.LoadFrameContent(place.document, frame, IDFile(path)))
        return MTDropResult::Inform(MTDropAlerts::kRefused);
    // Written only once the text is in. MTGroupDrop reads this label later to render the frame
    // again for another item, so it has to name the rendering that the text came from.
    K2Vector<MTScriptTagPair> pairs;
    pairs.push_back(MTScriptTagPair(PMString("RenderingID"), renderingID));
    ProcessScriptTagCmd(UIDList(frame), pairs);
    return kSuccess;
}

// ---------------------------------------------------------------- master snippet

ErrorCode MTSnippetDrop::Drop(const MTDropPlace& place, const PMString& snippetID, WidgetID panel, WidgetID tree) {
    // Any frame under the point refuses the snippet. Inform's error code is dropped on purpose,
    // since a refusal counts as success here.
    if (HitTestHelper().QueryHitGraphicFrame(place.layout, place.point).GetDataBase()) {
        (void)MTDropResult::Inform(MTDropAlerts::kRefused);
        return kSuccess;
    }
    // A drag without a snippet places nothing and is no error.
    if (snippetID.IsEmpty()) return kSuccess;
    // What this drop made is what the load added: frames of earlier loads
    // of the snippet stay, with their labels and places.
    const std::set<UID> before = AllItems(place.document);
    MTSnippet().LoadCopy(snippetID, panel, tree);
    MTGeneralFunctions().DeselectAll();
    const std::set<UID> after = AllItems(place.document);
    IDataBase* db = place.document.GetDataBase();
    UIDList placed(db);
    MTObject object;
    // The first item's bounds start the union, so the default rectangle never enters it and cannot
    // shift the top-left corner.
    bool16 first = kTrue;
    PMRect bounds;
    for (UID uid : after) {
        if (before.count(uid)) continue;
        const UIDRef item(db, uid);
        // Clearing the ID makes the copy unlinked. It stands before the test for outermost items
        // because nested items need it too.
        object.SetScriptTagValue(item, PMString("QuorvaneID"), PMString());
        // Only the outermost new items move; their children go with them.
        if (after.count(HostPageItems::GetParent(item)) && !before.count(HostPageItems::GetParent(item))) continue;
        // With a new group G holding a frame F, F is passed over because its parent G is new,
        // while G is added. Moving both could shift F twice.
        placed.Append(uid);
        const PMRect itemBounds = HostGeometry::GetPasteboardBounds(item);
        bounds = first ? itemBounds : bounds.Union(itemBounds);
        first = kFalse;
    }
    // The loader told the user why it placed nothing.
    if (placed.IsEmpty()) return kSuccess;
    // The placed items' top-left comes to the drop point.
    return HostGeometry::Move(placed, place.point.X() - bounds.Left(), place.point.Y() - bounds.Top());
}
