// Anchored objects: a page item that travels with a character (U+FFFC) of
// a story. The character owns an object of class kInlineBoss that holds
// the anchoring settings; the page item is its child. In the page-item
// hierarchy the anchored item is a child of the text frame that showed the
// story's first frame when it was made, so it never appears among a
// page's own items; it moves and is deleted with that frame.
//
// The settings' numbers are those of the anchored-object element the
// builders read and the export writes (docs/host.md, "The text model").
#pragma once
#include "Documents.h"
#include "PageItems.h"

struct AnchoredObjectSettings {
    int32 position = 0;               // 0 inline, 1 custom, 2 above line
    PMReal xOffset = 0, yOffset = 0;  // points
    PMReal spaceBefore = 0;           // above line
    bool16 lockPosition = kFalse;     // prevent manual positioning
    bool16 spineRelative = kFalse;
    int32 objectHorizontal = 2;  // anchored-object reference point: 0 right, 1 centre, 2 left, 3 text alignment
    int32 objectVertical = 0;    // 0 top, 1 centre, 2 bottom
    int32 anchorHorizontal = 2;  // anchored-position reference point
    int32 anchorVertical = 0;
    int32 anchorTypeHorizontal = 1;  // 0 column edge, 1 text frame, 2 page margin, 3 page edge, 4 anchor marker
    int32 anchorTypeVertical = 4;    // .. 4 baseline, 6 line cap height, 8 line top leading
    bool16 pinPosition = kFalse;     // keep within top and bottom column boundaries
};

// What the anchored item is made as.
struct AnchoredFrameData {
    FrameContentType content = kContentUnassigned;
    PMReal width = 0, height = 0;
    UID objectStyle;     // kInvalidUID: the document model's default
    UID paragraphStyle;  // for a text frame's story; kInvalidUID: the default
    AnchoredObjectSettings settings;
};

namespace HostAnchoredObjects {
// Makes the anchored object for the anchor character at `position` (it
// must be U+FFFC and own nothing yet) with a new rectangle page item
// (kNewAnchoredFrameCmdBoss); the inline object's UID, kInvalidUID on
// failure. A story shown by no frame cannot take one.
UID CreateAnchoredFrame(const UIDRef& story, int32 position, const AnchoredFrameData& data);
bool16 IsAnchoredObject(const UIDRef& ref);
// The anchored page item; UIDRef::gNull when gone.
UIDRef GetAnchoredItem(const UIDRef& inlineObject);
// The inline object of an anchored page item; UIDRef::gNull when the item is not anchored.
UIDRef GetInlineOfItem(const UIDRef& pageItem);
bool16 GetSettings(const UIDRef& inlineObject, AnchoredObjectSettings* settings);
ErrorCode SetSettings(const UIDRef& inlineObject,
                      const AnchoredObjectSettings& settings);  // kAnchoredObjectSettingsCmdBoss
}  // namespace HostAnchoredObjects
