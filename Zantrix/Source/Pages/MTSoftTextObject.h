// MTSoftTextObject: a server soft text, placed as a new text frame on the
// active page of the front document (labelled with the item's ID) and
// filled from the server's text pattern; the frame's text goes back into
// the item's "Content" field, and the user is told the outcome.
//
// A plain class without state: make one for each call.
#pragma once
#include "PMString.h"
#include "UIDRef.h"

class MTSoftTextObject {
public:
    // Places the soft text in a new frame 10 mm inside the active page's
    // edges; returns 1. Without an active page nothing is placed.
    int32 Load(PMString itemID);
    // Fills the frame with the item's text pattern; an empty frame when the
    // pattern cannot be had.
    void LoadContent(UIDRef frame, PMString itemID, UIDRef document);
    // Sends the text of the item's one frame and shows the result's alert.
    void SaveSoftTextItem(PMString itemID);
    // Sends the selected frame's text to the item's "Content" field: the
    // server's result, -1 when the call failed or the selection is not one
    // item.
    int32 SaveTextContent(PMString itemID);
};
