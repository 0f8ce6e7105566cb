// WPInlinePrinter: the Inline element of an anchored object in story
// text - its anchoring settings, the kind and appearance of the anchored
// frame, and as content the frame's image or its own story. Every value is
// escaped; a value the host cannot give is written empty.
#pragma once
#include "UIDRef.h"
#include "WideString.h"

class WPInlinePrinter {
public:
    // The flag is handed on to the printer of an anchored text frame's story.
    explicit WPInlinePrinter(int16 flag) : fFlag(flag) {}

    // The Inline element of the anchored object (the object that the
    // anchor character owns); "" when it has no anchored page item.
    WideString CollectInlineData(const UIDRef& anchor);
    // The Image element of the image in an anchored graphic frame; "" for a
    // frame without an image.
    WideString GetImageElement(const UIDRef& frame);

    // The anchoring settings of the object, each as written; "" when the
    // object has no settings or the value has no word.
    WideString GetPosition(const UIDRef& anchor);
    WideString GetYOffset(const UIDRef& anchor);
    WideString GetXOffset(const UIDRef& anchor);
    WideString GetYOffsetAbove(const UIDRef& anchor);
    WideString GetLockPosition(const UIDRef& anchor);
    WideString GetSpineRelative(const UIDRef& anchor);
    WideString GetObjectHorizontal(const UIDRef& anchor);
    WideString GetObjectVertical(const UIDRef& anchor);
    WideString GetAnchorPtHorizontal(const UIDRef& anchor);
    WideString GetAnchorPtVertical(const UIDRef& anchor);
    WideString GetAnchorTypeHorizontal(const UIDRef& anchor);
    WideString GetAnchorTypeVertical(const UIDRef& anchor);
    WideString GetPinPosition(const UIDRef& anchor);

private:
    int16 fFlag;
};
