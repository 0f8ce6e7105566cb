// How a page item looks and behaves: stroke, fill, tints, transparency,
// corners, line ends, object style, text wrap, lock and frame fitting; and
// the document's stroke styles and object styles.
//
// Numbers that the host does not interpret (line cap, join, stroke
// alignment, wrap mode and side, contour type, blend mode, fitting type,
// reference point) are stored as given and read back unchanged.
// The setters that take a list run one command each (kGraphicAttrCmdBoss,
// kTransparencyCmdBoss, kSetCornerCmdBoss, kApplyObjectStyleCmdBoss,
// kTextWrapCmdBoss, kSetLockPositionCmdBoss, kFittingCmdBoss) over the
// page items of the list, skipping entries that are not page items; a list
// without page items fails with kFailure.
#pragma once
#include <vector>
#include "Documents.h"

// Corner shapes, as the host's corner classes.
constexpr ClassID kRoundedCornerBoss = ClassID(0x5A15);
constexpr ClassID kInverseRoundedCornerBoss = ClassID(0x5A16);
constexpr ClassID kInsetCornerBoss = ClassID(0x5A17);
constexpr ClassID kBevelCornerBoss = ClassID(0x5A18);
constexpr ClassID kFancyCornerBoss = ClassID(0x5A19);

// Arrowheads, as the host's arrowhead classes. An item keeps the host's
// name of its arrowhead ("None" for none; GetArrowheadName).
constexpr ClassID kSimpleArrowHeadBoss = ClassID(0x5A03);
constexpr ClassID kSimpleWideArrowHeadBoss = ClassID(0x5A04);
constexpr ClassID kTriangleArrowHeadBoss = ClassID(0x5A05);
constexpr ClassID kTriangleWideArrowHeadBoss = ClassID(0x5A06);
constexpr ClassID kBarbedArrowHeadBoss = ClassID(0x5A07);
constexpr ClassID kCurvedArrowHeadBoss = ClassID(0x5A08);
constexpr ClassID kCircleArrowHeadBoss = ClassID(0x5A09);
constexpr ClassID kCircleSolidArrowHeadBoss = ClassID(0x5A0A);
constexpr ClassID kSquareArrowHeadBoss = ClassID(0x5A0B);
constexpr ClassID kSquareSolidArrowHeadBoss = ClassID(0x5A0C);
constexpr ClassID kBarArrowHeadBoss = ClassID(0x5A0D);

// Corners are numbered 1 to 4: top-left, top-right, bottom-right, bottom-left.
struct CornerData {
    ClassID shape;      // kInvalidClass: a plain corner
    PMReal radius = 0;  // points
};

struct TextWrapData {
    int32 mode = 0;  // 0 none .. 8
    bool16 invert = kFalse;
    PMReal offsets[4] = {0, 0, 0, 0};  // points, in the order given
    bool16 ignoreWrap = kFalse;        // the item's text ignores text wrap
    int32 side = 0;                    // 0 .. 5
    int32 contourType = 0;
};

struct FittingOptions {
    int32 referencePoint = 0;       // 0 .. 8
    PMReal crop[4] = {0, 0, 0, 0};  // left, top, right, bottom, points
    int32 fittingType = 0;          // the fitting action to apply on an empty frame (0 none)
    bool16 autoFit = kFalse;
};

// Fitting actions of a graphic frame with its image (or of a text frame
// for kFitFrameToContent).
enum FittingAction {
    kFitContentToFrame = 1,
    kFitFrameToContent = 2,
    kCenterContent = 3,
    kFitContentProportionally = 4,
    kFillFrameProportionally = 5,
};

namespace HostAppearance {
// ---- stroke and fill. Colours are colour UIDs of the document
// (Swatches.h); kInvalidUID means no colour (the swatch "None").
// A new item: weight 1, stroke "Black" (text frames: no stroke colour), no fill.
PMReal GetStrokeWeight(const UIDRef& item);
ErrorCode SetStrokeWeight(const UIDList& items, PMReal points);
UID GetStrokeType(const UIDRef& item);  // a stroke style; "Solid" for a new item
ErrorCode SetStrokeType(const UIDList& items, const UIDRef& strokeStyle);
UID GetStrokeColor(const UIDRef& item);
ErrorCode SetStrokeColor(const UIDList& items, const UIDRef& color);
UID GetFillColor(const UIDRef& item);
ErrorCode SetFillColor(const UIDList& items, const UIDRef& color);
PMReal GetStrokeTint(const UIDRef& item);  // percent, 100 for a new item
ErrorCode SetStrokeTint(const UIDList& items, PMReal percent);
PMReal GetFillTint(const UIDRef& item);
ErrorCode SetFillTint(const UIDList& items, PMReal percent);

// ---- transparency: opacity (100 for a new item) and blend mode (0 normal)
PMReal GetOpacity(const UIDRef& item);
ErrorCode SetOpacity(const UIDList& items, PMReal opacity);
int32 GetBlendMode(const UIDRef& item);
ErrorCode SetBlendMode(const UIDList& items, int32 mode);

// ---- corners 1 to 4
CornerData GetCorner(const UIDRef& item, int32 corner);
// All four corners at once; the vector must hold four entries.
ErrorCode SetCorners(const UIDList& items, const std::vector<CornerData>& corners);

// ---- line ends and joins
int32 GetLineCap(const UIDRef& item);
ErrorCode SetLineCap(const UIDList& items, int32 cap);
int32 GetJoinType(const UIDRef& item);
ErrorCode SetJoinType(const UIDList& items, int32 join);
PMReal GetMiterLimit(const UIDRef& item);  // 4 for a new item
ErrorCode SetMiterLimit(const UIDList& items, PMReal limit);
int32 GetStrokeAlignment(const UIDRef& item);
ErrorCode SetStrokeAlignment(const UIDList& items, int32 alignment);
PMString GetStartArrowhead(const UIDRef& item);  // "None" for a new item
ErrorCode SetStartArrowhead(const UIDList& items, const PMString& name);
PMString GetEndArrowhead(const UIDRef& item);
ErrorCode SetEndArrowhead(const UIDList& items, const PMString& name);
// By class: an arrowhead class above, or kInvalidClass (or any other
// class) for none. The Get forms give kInvalidClass for none.
ErrorCode SetStartArrowhead(const UIDList& items, ClassID arrowhead);
ErrorCode SetEndArrowhead(const UIDList& items, ClassID arrowhead);
ClassID GetStartArrowheadClass(const UIDRef& item);
ClassID GetEndArrowheadClass(const UIDRef& item);
// The host's name of an arrowhead class ("SimpleArrowHead" ..., "None"
// for any other class), and the class of a name.
PMString GetArrowheadName(ClassID arrowhead);
ClassID GetArrowheadClass(const PMString& name);

// ---- object style (a new item has the document's default style for its
// kind: "[Basic Text Frame]" for text frames, "[None]" for groups,
// "[Basic Graphics Frame]" for graphic frames, shapes, lines and images)
UID GetObjectStyle(const UIDRef& item);
ErrorCode ApplyObjectStyle(const UIDList& items, const UIDRef& style);

// ---- text wrap
TextWrapData GetTextWrap(const UIDRef& item);
ErrorCode SetTextWrap(const UIDList& items, const TextWrapData& wrap);

// ---- lock: SetLockedDirect writes the item's lock without a command,
// SetLocked runs kSetLockPositionCmdBoss; IsLocked sees both.
bool16 IsLocked(const UIDRef& item);
void SetLockedDirect(const UIDRef& item, bool16 locked);
ErrorCode SetLocked(const UIDList& items, bool16 locked);

// ---- frame fitting
FittingOptions GetFittingOptions(const UIDRef& frame);
ErrorCode SetFittingOptions(const UIDList& frames, const FittingOptions& options);
// Whether the frame has content that can be centred (an image).
bool16 CanCenterContent(const UIDRef& frame);
// Runs the action on each graphic frame with an image (for
// kFitFrameToContent also on text frames, which take the height of their
// text: HostComposition::FitFrameToContent). kFailure when no item could take it.
ErrorCode ApplyFittingAction(const UIDList& frames, FittingAction action);
}  // namespace HostAppearance

namespace HostStyles {
// Stroke styles of the document, in list order: "Solid", "Dashed",
// "Dotted", "Thick - Thin", "Thin - Thick", "Thick - Thick", "Thin - Thin",
// "Thick - Thin - Thick", "Thin - Thick - Thin", "Triple",
// "Dashed (3 and 2)", "Dashed (4 and 4)", "Left Slant Hash",
// "Right Slant Hash", "Straight Hash", "Wavy", "White Diamond",
// "Japanese Dots".
int32 CountStrokeStyles(const UIDRef& document);
UID GetNthStrokeStyle(const UIDRef& document, int32 index);
UID FindStrokeStyle(const UIDRef& document, const PMString& name);  // exact name
PMString GetStrokeStyleName(const UIDRef& strokeStyle);

// Object styles: "[None]", "[Basic Graphics Frame]", "[Basic Text Frame]"
// and those made later, in order of making.
int32 CountObjectStyles(const UIDRef& document);
UID GetNthObjectStyle(const UIDRef& document, int32 index);
UID FindObjectStyle(const UIDRef& document, const PMString& name);  // exact name
PMString GetObjectStyleName(const UIDRef& objectStyle);
// A new object style (kNewObjectStyleCmdBoss); kInvalidUID for an empty
// or existing name.
UID CreateObjectStyle(const UIDRef& document, const PMString& name);
}  // namespace HostStyles
