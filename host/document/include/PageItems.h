// Page items: creation, kinds, hierarchy, names, geometry and
// transformations.
//
// Kinds: a spline item (kSplineItemBoss) has a shape (rectangle, ellipse,
// regular polygon or path) and a content type: unassigned (a plain shape),
// graphic (a graphic frame, which may hold one placed image, an item of
// class kImageItemBoss) or text (a text frame, with its story and column
// settings; see Stories.h). Groups (kGroupItemBoss) hold other items.
//
// Hierarchy: spread -> spread layers -> page items; a group's children and
// a graphic frame's image are page items below it. Stacking order within a
// parent is the order of its children (first = back-most).
//
// Geometry: an item has untransformed bounds in its inner coordinates,
// centred on the inner origin, and a matrix from inner to pasteboard
// (spread) coordinates, so the matrix's translation is the item's centre;
// rotation, skew and scale read back from the matrix (PMGeometry.h).
// A group's own matrix stays the identity: transforming a group
// transforms its children; its bounds are the union of theirs. Creation
// takes bounds and points in pasteboard coordinates.
#pragma once
#include <vector>
#include "Documents.h"

enum PageItemKind {
    kNoPageItem = 0,
    kSplineItem = 1,
    kGroupItem = 2,
    kImageItem = 3,
};

enum SplineShape {
    kNoShape = 0,
    kRectangleShape = 1,
    kEllipseShape = 2,
    kPolygonShape = 3,
    kPathShape = 4,  // paths and lines, from path points
};

enum FrameContentType {
    kContentUnassigned = 0,
    kContentGraphic = 1,
    kContentText = 2,
};

// The host's frame-type values: an image frame, an empty graphic frame, a
// text frame; other items give kFrameTypeNone.
enum FrameTypeValue { kFrameTypeNone = 0, kFrameTypeImage = 1, kFrameTypeEmptyGraphic = 2, kFrameTypeText = 4 };

namespace HostPageItems {
// ---- creation. The parent is a spread layer, a group, a spread or a page
// (the last two: that spread's spread layer of the active layer; see
// Layers.h). Items may be made on hidden or locked layers (a layer's lock
// guards against the user, not the host); the pages layer takes none.
// Each runs kNewPageItemCmdBoss; kInvalidUID on failure.
UID CreateRectangle(const UIDRef& parent, const PMRect& bounds, FrameContentType content = kContentUnassigned);
UID CreateEllipse(const UIDRef& parent, const PMRect& bounds, FrameContentType content = kContentUnassigned);
// A regular polygon inside the bounds; a starInset of 0 gives a plain polygon.
UID CreatePolygon(const UIDRef& parent, const PMRect& bounds, int32 sides = 6, PMReal starInset = 0,
                  FrameContentType content = kContentUnassigned);
// An open or closed path through the points. No points at all gives an
// empty path of size 0 at the origin (it still exists).
UID CreatePath(const UIDRef& parent, const PMPathPointList& points, bool16 closed,
               FrameContentType content = kContentUnassigned);
// A text frame at the bounds with its own new story (kCreateMultiColumnItemCmdBoss).
// columns < 1 keeps the document's default column count; the gutter is
// taken only for two or more columns (else the document's default gutter).
UID CreateTextFrame(const UIDRef& parent, const PMRect& bounds, int32 columns = 0, PMReal gutter = -1);

// Groups the items (kGroupCmdBoss); the items must share one spread and be
// two or more. The group takes the place of the front-most item in the
// first item's parent, on that item's layer. kInvalidUID on failure.
UID Group(const UIDList& items);
// Moves the group's children into its parent in its place, deletes the group.
ErrorCode Ungroup(const UIDRef& group);
// Moves the item into the group as its child at the index (-1, or an index
// past the last child: in front of every member), where it stands on the
// spread (kMoveToGroupCmdBoss); the group keeps its UID. A group that the
// item leaves without members goes, as a delete takes it. kFailure when
// the item is no page item, an image or the group itself, holds the group,
// is already the group's child, or lies on another spread than the group.
ErrorCode MoveIntoGroup(const UIDRef& item, const UIDRef& group, int32 index = -1);
// Whether the item is a member of a group (at any depth).
bool16 IsInGroup(const UIDRef& item);
// Deletes the items with everything below them (kDeleteCmdBoss). Items of
// the list that are already gone are skipped; kFailure for an empty list.
// A group whose last member goes is deleted with it (and so outwards).
ErrorCode Delete(const UIDList& items);
// A copy of the item (with its children, labels, appearance and plug-in
// data) placed in front of it in the same parent, moved by (dx, dy).
UID Duplicate(const UIDRef& item, PMReal dx = 0, PMReal dy = 0);
// The clipboard, one per process. CopyToClipboard keeps the items (by
// reference; kFailure for an empty list or one with no page item).
// PasteFromClipboard puts, as one kPasteCmdBoss, a copy of each kept item
// that still exists into its document, in front of the original in the
// same parent, moved by (dx, dy); copies carry what Duplicate's do. The
// new top-level items, in the order kept; empty when nothing could be
// pasted (nothing kept, or every kept item gone).
ErrorCode CopyToClipboard(const UIDList& items);
UIDList PasteFromClipboard(PMReal dx = 0, PMReal dy = 0);

// ---- kinds
bool16 IsPageItem(const UIDRef& ref);
PageItemKind GetKind(const UIDRef& item);
SplineShape GetShape(const UIDRef& item);
FrameContentType GetContentType(const UIDRef& item);
ErrorCode SetContentType(const UIDRef& item, FrameContentType type);
bool16 IsTextFrame(const UIDRef& item);
bool16 IsGraphicFrame(const UIDRef& item);
bool16 IsGroup(const UIDRef& item);
bool16 IsImage(const UIDRef& item);
FrameTypeValue GetFrameType(const UIDRef& item);
// A path shape with two points, open, both of kind kL.
bool16 IsLine(const UIDRef& item);
// The kind as the dump writes it: "TextFrame", "ImageFrame",
// "EmptyImageFrame", "Rectangle", "Ellipse", "Polygon", "Path", "Line",
// "Group", "Image"; "" for no page item.
PMString GetKindName(const UIDRef& item);

// ---- hierarchy
UID GetParent(const UIDRef& item);          // spread layer or group or frame
int32 CountChildren(const UIDRef& object);  // of a page item, spread layer or spread (its spread layers)
UID GetNthChild(const UIDRef& object, int32 index);
int32 GetChildIndex(const UIDRef& item);   // position among its parent's children; -1 when none
UID GetSpreadLayerOf(const UIDRef& item);  // the spread layer above it
// Moves the item to the front or the back of its parent's children.
ErrorCode BringToFront(const UIDRef& item);
ErrorCode SendToBack(const UIDRef& item);

// ---- names (the host's item name, apart from any script label)
PMString GetName(const UIDRef& item);
ErrorCode SetName(const UIDRef& item, const PMString& name);  // kSetItemNameCmdBoss
// The text a panel shows for the item: its name, else its kind in angle
// brackets ("<TextFrame>"); "" for no page item.
PMString GetNameText(const UIDRef& item);

// Gives a spline item another shape in its bounds (kConvertShapeCmdBoss):
// a rectangle, an ellipse, or a closed path through the bounds' corners.
// Its content, appearance and labels stay.
ErrorCode ConvertShape(const UIDRef& item, SplineShape shape);

// ---- shape data
PMPathPointList GetPathPoints(const UIDRef& item);  // inner coordinates
bool16 IsPathClosed(const UIDRef& item);
int32 GetPolygonSides(const UIDRef& item);
PMReal GetStarInset(const UIDRef& item);
}  // namespace HostPageItems

namespace HostGeometry {
// Untransformed bounds in inner coordinates.
PMRect GetInnerBounds(const UIDRef& item);
// Inner to pasteboard (spread) coordinates.
PMMatrix GetInnerToPasteboard(const UIDRef& item);
// Inner to parent coordinates: the item's own transform, without its
// parent page item's (an image in a rotated frame turns only by its own
// angle); inner to pasteboard for an item on a layer.
PMMatrix GetInnerToParent(const UIDRef& item);
// The bounding box of the transformed inner bounds (for a group: the union
// of its children's).
PMRect GetPasteboardBounds(const UIDRef& item);
// The inner bounds moved by the matrix's translation alone: where the item
// would stand without rotation, skew and scale.
PMRect GetUntransformedPasteboardBounds(const UIDRef& item);
PMPoint GetCenter(const UIDRef& item);  // centre of the pasteboard bounds
PMReal GetRotationAngle(const UIDRef& item);
PMReal GetSkewAngle(const UIDRef& item);
PMReal GetXScale(const UIDRef& item);
PMReal GetYScale(const UIDRef& item);

// Transformations about a reference point in pasteboard coordinates, each
// through kTransformPageItemsCmdBoss (Resize: kResizeItemsCmdBoss). The
// point keeps its place. Angles are degrees.
//  - Rotate: the matrix rotation grows by the angle.
//  - Scale: multiplies the item's scale factors (its own axes); a factor
//    of 0 is refused.
//  - Skew: the tangent of the item's skew grows by the tangent of the angle;
//    an angle of 90 (mod 180) is refused.
//  - Resize: gives the untransformed bounds this width and height (0 or
//    more), keeping the reference point's place.
//  - Move: shifts by (dx, dy).
//  - ApplyMatrix: concatenates the matrix after the item's (pasteboard).
ErrorCode Rotate(const UIDList& items, const PMPoint& reference, PMReal degrees);
ErrorCode Scale(const UIDList& items, const PMPoint& reference, PMReal xFactor, PMReal yFactor);
ErrorCode Skew(const UIDList& items, const PMPoint& reference, PMReal degrees);
ErrorCode Resize(const UIDList& items, const PMPoint& reference, PMReal width, PMReal height);
ErrorCode Move(const UIDList& items, PMReal dx, PMReal dy);
ErrorCode ApplyMatrix(const UIDList& items, const PMMatrix& matrix);
// Sets the untransformed bounds (inner) and matrix directly: for builders
// and file readers.
ErrorCode SetGeometry(const UIDRef& item, const PMRect& innerBounds, const PMMatrix& innerToPasteboard);
}  // namespace HostGeometry
