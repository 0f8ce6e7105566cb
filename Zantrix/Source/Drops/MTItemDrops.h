// The drops of server items other than fields onto the layout:
// - MTGroupDrop: a content item onto a group re-points the group's
//   field-bound frames (and content-merge texts) to that item;
// - MTMediaDrop: a media library image into the graphic frame under the
//   point, or into a new frame;
// - MTRenderingDrop: an XML rendering onto a text frame renders the frame
//   through it and labels it with the rendering;
// - MTSnippetDrop: a master snippet onto free space places an unlinked copy
//   of its frames at the point.
// Content that did not arrive never takes an image or text away from a
// frame. Each drop gives kSuccess when it changed the layout and kFailure
// when it ended without effect, having told the user why (MTDropResult);
// but the master snippet's, whose result is the drop's.
#pragma once
#include "HostTypes.h"
#include "MTDropPlace.h"
#include "PMString.h"

class MTGroupDrop {
public:
    // Whether a group lies under the point (the group-level hit).
    static bool16 IsGroupAt(const MTDropPlace& place);
    // Frames that could not follow the item keep their content and labels;
    // one warning names them (by their field, else their server ID). The
    // drop fails only when no frame followed.
    ErrorCode Drop(const MTDropPlace& place, const PMString& contentItemID, const PMString& displayName);
};

class MTMediaDrop {
public:
    ErrorCode Drop(const MTDropPlace& place, const PMString& mediaID);
};

class MTRenderingDrop {
public:
    ErrorCode Drop(const MTDropPlace& place, const PMString& renderingID);
};

class MTSnippetDrop {
public:
    // The host's error code of the move; kSuccess when the drop was refused
    // (the user is told why) or nothing was placed (the snippet loader tells
    // the user why), and without a snippet (a drag that brought no
    // payload). The snippet's frames are found in the tree of the panel.
    ErrorCode Drop(const MTDropPlace& place, const PMString& snippetID, WidgetID panel, WidgetID tree);
};
