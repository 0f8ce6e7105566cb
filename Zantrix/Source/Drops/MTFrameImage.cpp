/*
 * Finds the image for a frame and puts it there with its labels. An image is looked up in the
 * project's cache first and downloaded only when it is not there; the outcome is a State that
 * UpdateFrame acts on: kAtHand places or relinks the file, kEmpty clears the frame, kFailed
 * changes nothing. GetBinding tells beforehand whether the frame shows a field, which decides the
 * labels a caller passes in.
 */
#include "MTFrameImage.h"

#include <sys/stat.h>

#include "Links.h"
#include "MTCachePath.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "PageItems.h"
#include "TFunctions.h"
#include "TQuorvane.h"

namespace {

const char kImageFolder[] = "ImageViewer";

// Success is judged by the file on disk, so a path without a file behind it counts as failed.
MTFrameImage::State Downloaded(const PMString& path, IDFile* file) {
    *file = IDFile(path);
    return MTFrameImage::IsFileAt(*file) ? MTFrameImage::kAtHand : MTFrameImage::kFailed;
}

UIDRef FirstChild(const UIDRef& frame) {
    const UID child = HostPageItems::GetNthChild(frame, 0);
    return child.IsValid() ? UIDRef(frame.GetDataBase(), child) : UIDRef::gNull;
}

}  // namespace

MTFrameImage::Binding MTFrameImage::GetBinding(const UIDRef& frame, TQuorvane* client) {
    MTObject object;
    const PMString id = object.GetQuorvaneID(frame);
    // A frame without a server ID is judged by its own label; with one, the server's answer
    // decides and the label is not read.
    if (id.IsEmpty())
        return object.GetScriptTagValue(frame, PMString("QuorvaneFieldname")).IsEmpty() ? kUnbound : kFieldBound;
    if (!client) return kBindingUnknown;
    const PMString field = client->GetDataFieldValue(id, PMString("Item Field"));
    // An empty value means unbound only if the server answered; otherwise a failed call would pass
    // for an unbound frame.
    if (!client->LastCallAnswered()) return kBindingUnknown;
    return field.IsEmpty() ? kUnbound : kFieldBound;
}

bool16 MTFrameImage::IsFileAt(const IDFile& file) {
    // One look at the path, links followed, where asking whether it exists
    // and then whether it is a folder looked twice.
    struct stat status;
    return !file.IsEmpty() && ::stat(file.GetPath().c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

IDFile MTFrameImage::FindCachedImage(const PMString& projectFolder, const PMString& serverHost,
                                     const PMString& mediaID) {
    // Without a project folder there is no cache to search; the empty file tells the callers to go
    // on to the download.
    if (projectFolder.IsEmpty()) return IDFile();
    IDFile folder(projectFolder);
    FileUtils::AppendPath(&folder, MTCachePath::MakeSafeComponent(serverHost));
    FileUtils::AppendPath(&folder, PMString(kImageFolder));
    return MTCachePath::FindMediaImage(folder, mediaID);
}

MTFrameImage::State MTFrameImage::GetFieldImage(TQuorvane* client, const PMString& contentItemID,
                                                const PMString& fieldName, const PMString& mediaID,
                                                bool16 mediaAnswered, IDFile* file) {
    *file = FindCachedImage(MTDocumentContext::GetSessionValue(PMString("ProjectFolder")),
                            MTDocumentContext::GetSessionValue(PMString("ServerHost")), mediaID);
    if (!file->IsEmpty()) return kAtHand;
    if (!client) return kFailed;
    const State state =
        Downloaded(client->DownloadImageByFieldName(contentItemID, fieldName, mediaID, PMString(kImageFolder)), file);
    // No media item and the server said so: the field holds no image.
    if (state == kFailed && mediaID.IsEmpty() && mediaAnswered) return kEmpty;
    return state;
}

MTFrameImage::State MTFrameImage::GetMediaImage(TQuorvane* client, const PMString& mediaID, IDFile* file) {
    *file = FindCachedImage(MTDocumentContext::GetSessionValue(PMString("ProjectFolder")),
                            MTDocumentContext::GetSessionValue(PMString("ServerHost")), mediaID);
    if (!file->IsEmpty()) return kAtHand;
    // Unlike a field, a media item has no empty state: a missing ID is a failure.
    if (!client || mediaID.IsEmpty()) return kFailed;
    return Downloaded(client->DownloadImage(mediaID, PMString(kImageFolder)), file);
}

bool16 MTFrameImage::UpdateFrame(const UIDRef& frame, State state, const IDFile& file, const PMString& imageID,
                                 const K2Vector<MTScriptTagPair>& pairs) {
    // Both checks come before the first change, so a failed or vanished image leaves content and
    // labels untouched.
    if (state == kFailed || !HostPageItems::IsPageItem(frame)) return kFalse;
    if (state == kAtHand && !IsFileAt(file)) return kFalse;
    MTObject object;
    MTGeneralFunctions functions;
    const PMString frameID = object.GetQuorvaneID(frame);
    const UIDRef content = FirstChild(frame);
    if (content.GetDataBase()) {
        // Read before the relink, because the child is fetched anew afterwards and is given this
        // ID again.
        const PMString contentID = object.GetQuorvaneID(content);
        if (state == kEmpty) {
            UIDList gone(content);
            functions.DeleteFrames(&gone);
        } else if (!functions.RelinkGraphicFrame(frame, file)) {
            return kFalse;
        }
        const bool16 labelled = ProcessScriptTagCmd(UIDList(frame), pairs) == kSuccess;
        const UIDRef relinked = FirstChild(frame);
        if (state == kAtHand && labelled && !frameID.IsEmpty() && relinked.GetDataBase())
            object.SetQuorvaneIDs(relinked, contentID);
        return labelled;
    }
    // An empty field on an empty frame skips the import and only writes the labels.
    if (state == kAtHand && !TFunctions().ImportResourceToFrame(frame, file)) return kFalse;
    const bool16 labelled = ProcessScriptTagCmd(UIDList(frame), pairs) == kSuccess;
    const UIDRef placed = FirstChild(frame);
    if (state == kAtHand && labelled && !frameID.IsEmpty() && placed.GetDataBase())
        object.SetQuorvaneIDs(placed, imageID);
    return labelled;
}

UIDRef MTFrameImage::PlaceInNewFrame(const UIDRef& parent, const IDFile& file, const PMPoint& point) {
    if (!IsFileAt(file) || !parent.GetDataBase()) return UIDRef::gNull;
    PMReal width = 0, height = 0;
    if (!HostImages::GetNaturalSize(file, &width, &height) || width <= 0 || height <= 0) return UIDRef::gNull;
    // The point is the top left corner, not the centre: a 300 by 200 image dropped at (50, 40)
    // gets the bounds (50, 40, 350, 240).
    const PMRect bounds(point.X(), point.Y(), point.X() + width, point.Y() + height);
    return TFunctions().PlaceFileInFrame(file, parent, bounds);
}
