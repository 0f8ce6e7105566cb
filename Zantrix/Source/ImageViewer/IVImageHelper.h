// IVImageHelper: placing an image file into the layout. A new frame is made
// on the front layout view's spread, in that spread's layer of the
// document's target layer, moved with the host's transform command so that
// its centre stands at the point, fitted to its content with the host's
// fit command and labelled with the media item's ID. A plain class.
#pragma once
#include "IDFile.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

class IVImageHelper {
public:
    // The new frame; the null UIDRef when nothing could be placed.
    UIDRef PlaceFile(const IDFile& file, const PMString& mediaID, const PMPoint& point);
    UIDRef PlaceFile(const IDFile& file, const PMPoint& point);
    // A frame of the rectangle under the parent holding the file; for an
    // empty file an empty 112 by 112 point graphic frame.
    UIDRef PlaceFileInFrame(const UIDRef& parent, const IDFile& file, const PMRect& rect);
    // The frame takes its content's size; false for a frame without content.
    bool16 FitFrameToContent(const UIDRef& frame);

    // The media item's image into the front layout: into the one selected
    // graphic frame, else into a new frame at the centre of the current
    // page. The image comes from the cache, else it is downloaded. A frame
    // that shows a data field refuses the image, as it refuses a dropped
    // one (an information alert). A frame keeps its image and labels when
    // no image can be had (a warning tells the user); a file that does not
    // exist is never linked. True when the image was placed.
    bool16 PlaceMediaImage(const PMString& mediaID);
};
