// TInlineBuilder: the anchored frames of Inline elements in story text,
// with their anchoring settings and their content (an image, text or a
// shape). One exists for one text build.
#pragma once
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TInlineBuilder {
public:
    TInlineBuilder(int16 useMM, int16 useHighRes, PMString projectFolder);

    // Builds the anchored frame for the anchor character just before the
    // position; returns the position.
    int32 BuildInlineFrame(const UIDRef& story, const XMLReference& element, int32 position);
    void PlaceImage(const UIDRef& frame, const XMLReference& element);
    // Shape types: 0 rectangle, 3 ellipse, 6 path.
    void ConvertShape(const UIDRef& frame, int32 shape);
    void LockItem(const UIDRef& frame);

    int16 useMM = 0;
    int16 useHighRes = 0;
    PMString projectFolder;
};
