// MTFrameImage: the image of a server media item for a frame. It finds the
// image in the local cache or downloads it, and puts it into a graphic
// frame or a new frame, keeping the link labels of the frame's content.
//
// An image that did not arrive never takes the frame's image away: only a
// field that the server says is empty clears it. A path that names no file
// is never placed or relinked.
#pragma once
#include "IDFile.h"
#include "K2Vector.h"
#include "MTSetScriptTagCmd.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

class TQuorvane;

class MTFrameImage {
public:
    enum State {
        kAtHand,  // the file exists
        kEmpty,   // the field has no image: the frame's image goes
        kFailed   // the image did not arrive: the frame stays as it was
    };

    enum Binding {
        kUnbound,        // the frame shows no data field
        kFieldBound,     // the frame shows a data field of a content item
        kBindingUnknown  // the server did not answer whether it does
    };
    // Whether the frame shows a data field: a frame without a "QuorvaneID"
    // by its own "QuorvaneFieldname" label, a linked frame by its server
    // item's "Item Field" value. A field-bound frame takes no media image.
    static Binding GetBinding(const UIDRef& frame, TQuorvane* client);

    // Whether a regular file lies at the path (not a folder, not nothing):
    // only such a path is placed, relinked or loaded.
    static bool16 IsFileAt(const IDFile& file);

    // The cached image of the media item below ProjectFolder / ServerHost /
    // "ImageViewer" (MTCachePath::FindMediaImage: the media file names the
    // downloads write); an empty path when there is none.
    static IDFile FindCachedImage(const PMString& projectFolder, const PMString& serverHost, const PMString& mediaID);

    // The image of a data field of a content item: from the cache, else
    // downloaded. fieldName is what the server takes as the field (a name or
    // the field node's ID); mediaID may be empty (a QR code, a field
    // without a media item). mediaAnswered tells whether the server
    // answered the look-up of mediaID, so that an empty mediaID is an empty
    // field and not a failed call.
    static State GetFieldImage(TQuorvane* client, const PMString& contentItemID, const PMString& fieldName,
                               const PMString& mediaID, bool16 mediaAnswered, IDFile* file);
    // The image of a media item: from the cache, else downloaded.
    static State GetMediaImage(TQuorvane* client, const PMString& mediaID, IDFile* file);

    // Puts the image into an existing graphic frame and writes the label
    // pairs on it, as one step: a frame with content is relinked (kEmpty:
    // its content deleted), an empty frame gets the image imported (kEmpty:
    // labels only). A linked frame's content keeps its "QuorvaneID"; a
    // linked frame's newly placed image gets imageID. kFailed changes
    // nothing. True when the frame took the image (or lost it, kEmpty) and
    // the labels.
    static bool16 UpdateFrame(const UIDRef& frame, State state, const IDFile& file, const PMString& imageID,
                              const K2Vector<MTScriptTagPair>& pairs);

    // A new graphic frame below the parent (a spread layer) with its
    // top-left at the point, at the image's natural size, holding the
    // image; UIDRef::gNull when the file does not exist or cannot be placed.
    static UIDRef PlaceInNewFrame(const UIDRef& parent, const IDFile& file, const PMPoint& point);
};
