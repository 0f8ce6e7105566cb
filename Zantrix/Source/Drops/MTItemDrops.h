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
// frame.
#pragma once
#include "HostTypes.h"
#include "MTDropPlace.h"
#include "PMString.h"

class MTGroupDrop {
public:
    // Whether a group lies under the point (the group-level hit).
    static bool16 IsGroupAt(const MTDropPlace& place);
    void Drop(const MTDropPlace& place, const PMString& contentItemID, const PMString& displayName);
};

class MTMediaDrop {
public:
    void Drop(const MTDropPlace& place, const PMString& mediaID);
};

class MTRenderingDrop {
public:
    void Drop(const MTDropPlace& place, const PMString& renderingID);
};

class MTSnippetDrop {
public:
    // The host's error code of the move; 0 also when the drop was refused.
    // The snippet's frames are found in the tree of the panel.
    ErrorCode Drop(const MTDropPlace& place, const PMString& snippetID, WidgetID panel, WidgetID tree);
};
