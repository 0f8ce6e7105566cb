// Page items: kinds, hierarchy, names, geometry and transformations.
#include "DocumentTestSupport.h"

#include <cmath>

#include "ItemsAtPoint.h"

namespace {
// Checks how page items are made, nested, found at a point, transformed, copied and deleted, on
// the doc and page that OnePageTest sets up. Creators return a bare UID, which Ref(doc, uid) turns
// into the reference the getters and commands take; a refusal shows as kInvalidUID or kFailure.
// Positions are given and read back in pasteboard coordinates, while an item keeps its shape in
// inner coordinates with a matrix between the two. ExpectRectNear compares edges one by one with a
// tolerance, for bounds that have been through rotations and scales and carry rounding errors.
void ExpectRectNear(const PMRect& want, const PMRect& got, double eps = 1e-6) {
    EXPECT_NEAR(want.Left(), got.Left(), eps);
    EXPECT_NEAR(want.Top(), got.Top(), eps);
    EXPECT_NEAR(want.Right(), got.Right(), eps);
    EXPECT_NEAR(want.Bottom(), got.Bottom(), eps);
}
}  // namespace

class PageItemsTest : public OnePageTest {};

TEST_F(PageItemsTest, KindsOfEveryCreator) {
    // The same two points give a "Line" when the path is open and a "Path" when it is closed, so
    // the kind depends on both the points and the flag.
    PMPathPointList line = {PMPathPoint::Line(PMPoint(0, 0)), PMPathPoint::Line(PMPoint(100, 50))};
    PMPathPointList curve = {PMPathPoint::Line(PMPoint(0, 0)),
                             PMPathPoint::Curve(kCS, PMPoint(10, 10), PMPoint(20, 20), PMPoint(30, 30)),
                             PMPathPoint::Curve(kCK, PMPoint(40, 0), PMPoint(50, 0), PMPoint(60, 10))};
    const PMRect r(10, -300, 110, -200);
    // The items are created while the table is filled. A braced list is evaluated from first to
    // last, so the rows' order is also the creation order that the stacking check below relies on.
    // Some checks pick rows by index (3, 6 and 7), so a row added in between shifts them.
    const struct {
        UID uid;
        const char* kind;
        FrameTypeValue frameType;
    } cases[] = {
        {HostPageItems::CreateRectangle(page, r), "Rectangle", kFrameTypeNone},
        {HostPageItems::CreateRectangle(page, r, kContentGraphic), "EmptyImageFrame", kFrameTypeEmptyGraphic},
        {HostPageItems::CreateEllipse(page, r), "Ellipse", kFrameTypeNone},
        {HostPageItems::CreatePolygon(page, r), "Polygon", kFrameTypeNone},
        {HostPageItems::CreatePath(page, line, kFalse), "Line", kFrameTypeNone},
        {HostPageItems::CreatePath(page, line, kTrue), "Path", kFrameTypeNone},
        {HostPageItems::CreatePath(page, curve, kFalse), "Path", kFrameTypeNone},
        {HostPageItems::CreateTextFrame(page, r, 2, 6), "TextFrame", kFrameTypeText},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.uid.IsValid()) << c.kind;
        EXPECT_EQ(PMString(c.kind), HostPageItems::GetKindName(Ref(doc, c.uid))) << c.kind;
        EXPECT_EQ(c.frameType, HostPageItems::GetFrameType(Ref(doc, c.uid))) << c.kind;
    }
    // Created without a number of sides, the polygon gets six and no star inset, hence six path
    // points.
    EXPECT_EQ(6, HostPageItems::GetPolygonSides(Ref(doc, cases[3].uid)));
    EXPECT_EQ(6u, HostPageItems::GetPathPoints(Ref(doc, cases[3].uid)).size());
    EXPECT_EQ(0, HostPageItems::GetStarInset(Ref(doc, cases[3].uid)));
    EXPECT_EQ(2, HostStories::GetColumnCount(Ref(doc, cases[7].uid)));
    EXPECT_EQ(6, HostStories::GetColumnGutter(Ref(doc, cases[7].uid)));
    // creation order is stacking order on the layer
    UIDList onPage = HostPages::GetItemsOnPage(page);
    ASSERT_EQ(8, onPage.Length());
    for (int32 i = 0; i < 8; ++i) EXPECT_EQ(cases[i].uid, onPage[i]);
    EXPECT_EQ(3, HostPageItems::GetChildIndex(Ref(doc, cases[3].uid)));
    // a path's points read back where they were given
    PMPathPointList back = HostPageItems::GetPathPoints(Ref(doc, cases[6].uid));
    // The points are kept in the item's inner coordinates. They match the ones given only after
    // this matrix has taken them to the pasteboard.
    PMMatrix m = HostGeometry::GetInnerToPasteboard(Ref(doc, cases[6].uid));
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ(kCK, back[2].type);
    // The second of a curve point's three points is the anchor: (50, 0) lies between the handles
    // (40, 0) and (60, 10).
    EXPECT_EQ(PMPoint(50, 0), m.Transform(back[2].anchor));
    EXPECT_EQ(PMPoint(10, 10), m.Transform(back[1].left));
}

TEST_F(PageItemsTest, EmptyPathsAndBadParentsAndBadShapes) {
    // A path without points is still a valid item; it has empty bounds.
    UID empty = HostPageItems::CreatePath(page, PMPathPointList(), kFalse);
    ASSERT_TRUE(empty.IsValid());
    EXPECT_TRUE(HostGeometry::GetInnerBounds(Ref(doc, empty)).IsEmpty());
    const PMRect r(0, 0, 10, 10);
    UIDRef pagesLayerSpreadLayer = Ref(doc, HostLayers::GetSpreadLayer(Ref(doc, HostSpreads::GetNthSpread(doc, 0)),
                                                                       Ref(doc, HostLayers::GetNthLayer(doc, 0))));
    UID text = HostPageItems::CreateTextFrame(page, r);
    // In order: no reference, the document itself, a spread's layer, a text frame, and a UID that
    // nothing in the document has. None of them may become the parent of a new rectangle.
    const UIDRef badParents[] = {UIDRef(), doc, pagesLayerSpreadLayer, Ref(doc, text), Ref(doc, UID(999999))};
    for (size_t i = 0; i < sizeof badParents / sizeof badParents[0]; ++i)
        EXPECT_EQ(kInvalidUID, HostPageItems::CreateRectangle(badParents[i], r)) << "parent " << i;
    // Two sides enclose no area, so the polygon is refused rather than raised to a usable number
    // of sides.
    EXPECT_EQ(kInvalidUID, HostPageItems::CreatePolygon(page, r, 2));
    EXPECT_EQ(kInvalidUID, HostPageItems::CreatePolygon(page, r, 6, 120));
    // Comparisons with NaN are false, so a check such as "right is less than left" would let this
    // rectangle through. The refusal needs a test made for such values.
    EXPECT_EQ(kInvalidUID, HostPageItems::CreateRectangle(page, PMRect(0, 0, NAN, 5)));
}

TEST_F(PageItemsTest, TransformationsAboutTheCentreReadBack) {
    const struct {
        const char* name;
        // Gives calls with different arguments one shape, so that they fit in one table. The move
        // takes the reference point and ignores it.
        std::function<ErrorCode(const UIDList&, const PMPoint&)> op;
        double rotation, skew, sx, sy;
        // The bounds without the item's rotation, skew and scale. Scaling by 2 x 0.5 therefore
        // leaves them at 100 x 50, while Resize changes them and leaves the scale at 1: about the
        // centre (50, -275), 40 x 10 gives 30 to 70 and -280 to -270.
        PMRect untransformed;
    } cases[] = {
        {"rotate 30", [](const UIDList& l, const PMPoint& c) { return HostGeometry::Rotate(l, c, 30); }, 30, 0, 1, 1,
         PMRect(0, -300, 100, -250)},
        {"rotate -90", [](const UIDList& l, const PMPoint& c) { return HostGeometry::Rotate(l, c, -90); }, -90, 0, 1, 1,
         PMRect(0, -300, 100, -250)},
        {"scale 2 x 0.5", [](const UIDList& l, const PMPoint& c) { return HostGeometry::Scale(l, c, 2, 0.5); }, 0, 0, 2,
         0.5, PMRect(0, -300, 100, -250)},
        {"skew 20", [](const UIDList& l, const PMPoint& c) { return HostGeometry::Skew(l, c, 20); }, 0, 20, 1, 1,
         PMRect(0, -300, 100, -250)},
        {"resize 40 x 10", [](const UIDList& l, const PMPoint& c) { return HostGeometry::Resize(l, c, 40, 10); }, 0, 0,
         1, 1, PMRect(30, -280, 70, -270)},
        {"move", [](const UIDList& l, const PMPoint&) { return HostGeometry::Move(l, 5, -5); }, 0, 0, 1, 1,
         PMRect(5, -305, 105, -255)},
    };
    for (const auto& c : cases) {
        // Each case gets a rectangle of its own, so no transformation adds to the one before.
        UIDRef item = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250)));
        PMPoint centre = HostGeometry::GetCenter(item);
        ASSERT_EQ(kSuccess, c.op(UIDList(item), centre)) << c.name;
        EXPECT_NEAR(c.rotation, HostGeometry::GetRotationAngle(item), 1e-9) << c.name;
        EXPECT_NEAR(c.skew, HostGeometry::GetSkewAngle(item), 1e-9) << c.name;
        EXPECT_NEAR(c.sx, HostGeometry::GetXScale(item), 1e-9) << c.name;
        EXPECT_NEAR(c.sy, HostGeometry::GetYScale(item), 1e-9) << c.name;
        ExpectRectNear(c.untransformed, HostGeometry::GetUntransformedPasteboardBounds(item));
    }
}

TEST_F(PageItemsTest, AnImagesOwnTransformLeavesOutItsFrames) {
    ASSERT_TRUE(WritePNG(File("a.png"), 40, 20));
    const UIDRef frame = Ref(doc, HostImages::PlaceFileInNewFrame(page, IDFile(File("a.png")), PMRect(0, 0, 80, 60)));
    const UIDRef image = Ref(doc, HostPageItems::GetNthChild(frame, 0));
    ASSERT_TRUE(HostPageItems::IsPageItem(image));
    // Turning the frame carries the image with it, so the order matters for the sum below: the
    // image already stands at 10 degrees when it is turned by 25 more.
    ASSERT_EQ(kSuccess, HostGeometry::Rotate(UIDList(frame), HostGeometry::GetCenter(frame), 10));
    ASSERT_EQ(kSuccess, HostGeometry::Rotate(UIDList(image), HostGeometry::GetCenter(image), 25));
    // On the pasteboard the two rotations add up, 10 + 25 = 35; relative to its frame the image
    // keeps its own 25.
    EXPECT_NEAR(35, HostGeometry::GetRotationAngle(image), 1e-9);
    EXPECT_NEAR(25, HostGeometry::GetInnerToParent(image).GetRotationAngle(), 1e-9);
    // An item on a layer: its own transform is its pasteboard transform.
    EXPECT_NEAR(10, HostGeometry::GetInnerToParent(frame).GetRotationAngle(), 1e-9);
    // Without an item the answer is the identity, so a caller can still multiply by it.
    EXPECT_TRUE(HostGeometry::GetInnerToParent(UIDRef()).IsIdentity());
}

namespace {
// The item at the point found child by child through the public calls, as
// the layout's hit test walked before it asked for it in one walk.
UID ItemAtPointChildByChild(const UIDRef& object, const PMPoint& point, bool16 descend) {
    // Children are stacked from back to front, so going from the last index down meets the
    // front-most one first.
    for (int32 i = HostPageItems::CountChildren(object) - 1; i >= 0; --i) {
        const UIDRef child(object.GetDataBase(), HostPageItems::GetNthChild(object, i));
        // The test is on the upright bounds on the pasteboard, not on the outline, so a point in
        // an empty corner of a turned item counts as a hit. Children that are not page items are
        // passed over, together with what they hold.
        if (!HostGeometry::GetPasteboardBounds(child).PointIn(point) || !HostPageItems::IsPageItem(child)) continue;
        if (descend) {
            // What lies inside goes before its container, so the innermost item is returned.
            const UID inner = ItemAtPointChildByChild(child, point, kTrue);
            if (inner.IsValid()) return inner;
            // A group has no surface of its own: when no member is hit, the search goes on with
            // the items behind it. A frame in the same place is returned itself.
            if (HostPageItems::IsGroup(child)) continue;
        }
        return child.GetUID();
    }
    return kInvalidUID;
}
}  // namespace

TEST_F(PageItemsTest, TheItemAtAPointIsTheFrontMostAndInnermostOne) {
    ASSERT_TRUE(WritePNG(File("hit.png"), 40, 20));
    const UID back = HostPageItems::CreateRectangle(page, PMRect(0, 0, 100, 100));
    const UID front = HostPageItems::CreateRectangle(page, PMRect(50, 50, 150, 150));
    // These four lie apart from each other, so that the groups made of them have gaps between
    // their members.
    const UID left = HostPageItems::CreateRectangle(page, PMRect(200, 0, 240, 40));
    const UID right = HostPageItems::CreateEllipse(page, PMRect(300, 0, 340, 40));
    const UID inner = HostPageItems::CreateRectangle(page, PMRect(400, 0, 420, 20));
    const UID beside = HostPageItems::CreateRectangle(page, PMRect(460, 0, 480, 20));
    UIDList pair(Ref(doc, left));
    pair.Append(right);
    const UID group = HostPageItems::Group(pair);
    UIDList nestedPair(Ref(doc, inner));
    nestedPair.Append(beside);
    const UID nested = HostPageItems::Group(nestedPair);
    UIDList outerPair(Ref(doc, nested));
    outerPair.Append(group);
    // Two levels of groups: outer holds nested (inner and beside) and group (left and right). Its
    // bounds run from x 200 to 480, across the gaps.
    const UID outer = HostPageItems::Group(outerPair);
    // The image is 40 x 20 in a frame of 80 x 60, so (10, 205) falls on the image and (60, 250) on
    // the frame alone.
    const UID framed = HostImages::PlaceFileInNewFrame(page, IDFile(File("hit.png")), PMRect(0, 200, 80, 260));
    const UID image = HostPageItems::GetNthChild(Ref(doc, framed), 0);
    const UID turned = HostPageItems::CreateRectangle(page, PMRect(200, 200, 300, 300));
    ASSERT_TRUE(group.IsValid() && nested.IsValid() && outer.IsValid() && framed.IsValid() && image.IsValid());
    // The side of 100 gives a half diagonal of about 70.7, so the bounds grow to about 179.3 to
    // 320.7 both ways. The point (185, 185) is inside them though outside the turned square.
    ASSERT_EQ(kSuccess, HostGeometry::Rotate(UIDList(Ref(doc, turned)), PMPoint(250, 250), 45));
    const UID flipped = HostPageItems::CreateRectangle(page, PMRect(330, 200, 390, 240));
    // The negative factor mirrors the item, and its bounds must still come out with left before
    // right: 60 x 1.5 = 90 gives x 315 to 405, and 40 x 0.5 = 20 gives y 210 to 230. So (316, 212)
    // hits, and (360, 235), inside the shape as made, does not.
    ASSERT_EQ(kSuccess, HostGeometry::Scale(UIDList(Ref(doc, flipped)), PMPoint(360, 220), -1.5, 0.5));
    const UID skewed = HostPageItems::CreateRectangle(page, PMRect(420, 200, 480, 260));
    ASSERT_EQ(kSuccess, HostGeometry::Skew(UIDList(Ref(doc, skewed)), PMPoint(450, 230), 20));
    const UIDRef layer = Ref(doc, HostPageItems::GetSpreadLayerOf(Ref(doc, back)));
    // A spread's children are not page items, so a walk that begins here finds nothing, even at a
    // point where the layer has a square.
    const UIDRef spread = Ref(doc, HostSpreads::GetSpreadOf(page));

    // The wanted items are written out by hand. Without them the comparison over the whole area
    // further down could pass with both walks wrong in the same way.
    const struct {
        const char* name;
        UIDRef object;
        PMPoint point;
        // True goes down into groups and frames to the innermost item; false stops at the children
        // of the object given, so (220, 20) gives left or outer.
        bool16 descend;
        UID want;
    } cases[] = {
        {"the back square alone", layer, PMPoint(10, 10), kTrue, back},
        {"where the squares overlap, the front one", layer, PMPoint(75, 75), kTrue, front},
        {"on the front square's right edge", layer, PMPoint(150, 100), kTrue, front},
        {"just past that edge", layer, PMPoint(150.5, 100), kTrue, kInvalidUID},
        {"a group member inside two groups", layer, PMPoint(220, 20), kTrue, left},
        {"the same point at group level", layer, PMPoint(220, 20), kFalse, outer},
        {"between the members: no frame", layer, PMPoint(260, 20), kTrue, kInvalidUID},
        {"between the members at group level", layer, PMPoint(260, 20), kFalse, outer},
        {"a member of the inner group", layer, PMPoint(470, 10), kTrue, beside},
        {"in the group itself", Ref(doc, outer), PMPoint(410, 10), kTrue, inner},
        {"in the group itself at its level", Ref(doc, outer), PMPoint(410, 10), kFalse, nested},
        {"the placed image inside its frame", layer, PMPoint(10, 205), kTrue, image},
        {"the frame beside its image", layer, PMPoint(60, 250), kTrue, framed},
        {"the frame at group level", layer, PMPoint(10, 205), kFalse, framed},
        {"in the frame itself", Ref(doc, framed), PMPoint(10, 205), kTrue, image},
        {"a corner of a turned square's bounds", layer, PMPoint(185, 185), kTrue, turned},
        {"a flipped and squeezed square, wider than made", layer, PMPoint(316, 212), kTrue, flipped},
        {"where the squeezed square was made", layer, PMPoint(360, 235), kTrue, kInvalidUID},
        {"a skewed square", layer, PMPoint(450, 230), kTrue, skewed},
        {"open pasteboard", layer, PMPoint(-500, -500), kTrue, kInvalidUID},
        {"a spread holds no page items", spread, PMPoint(10, 10), kTrue, kInvalidUID},
        {"a frame without children", Ref(doc, back), PMPoint(10, 10), kTrue, kInvalidUID},
        {"no object", UIDRef(), PMPoint(10, 10), kTrue, kInvalidUID},
        {"an object that is not there", Ref(doc, UID(999999)), PMPoint(10, 10), kTrue, kInvalidUID},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, HostPageItems::GetItemAtPoint(c.object, c.point, c.descend)) << c.name;
        // The test's own walk is held to the same answers, because the scan below uses it as the
        // measure.
        EXPECT_EQ(c.want, ItemAtPointChildByChild(c.object, c.point, c.descend)) << c.name;
    }
    // Over the whole area, at both levels, the walk finds what the child by
    // child walk finds.
    for (int x = -20; x <= 500; x += 5)
        for (int y = -20; y <= 320; y += 5)
            for (bool16 descend : {kFalse, kTrue}) {
                // The scan tries 105 x 69 points at two levels. It asserts rather than expects, so
                // that a fault stops at its first point, named in the message, and does not report
                // thousands.
                const PMPoint point(x, y);
                ASSERT_EQ(ItemAtPointChildByChild(layer, point, descend),
                          HostPageItems::GetItemAtPoint(layer, point, descend))
                    << x << "," << y << (descend ? " frame level" : " group level");
            }
}

TEST_F(PageItemsTest, TransformationsCombineInAnyOrder) {
    UIDRef a = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250)));
    UIDRef b = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250)));
    // Both rectangles were made alike, so this centre, (50, -275), serves as the reference point
    // for either.
    PMPoint c = HostGeometry::GetCenter(a);
    HostGeometry::Rotate(UIDList(a), c, 25);
    HostGeometry::Skew(UIDList(a), c, 10);
    HostGeometry::Scale(UIDList(a), c, 1.5, 0.75);
    // The same three steps in reverse. Matrices multiplied in another order generally give another
    // result, so equal values here mean that each call changes its own part, angle, skew or scale,
    // and leaves the others as they read before.
    HostGeometry::Scale(UIDList(b), c, 1.5, 0.75);
    HostGeometry::Skew(UIDList(b), c, 10);
    HostGeometry::Rotate(UIDList(b), c, 25);
    for (const UIDRef& item : {a, b}) {
        EXPECT_NEAR(25, HostGeometry::GetRotationAngle(item), 1e-9);
        EXPECT_NEAR(10, HostGeometry::GetSkewAngle(item), 1e-9);
        EXPECT_NEAR(1.5, HostGeometry::GetXScale(item), 1e-9);
        EXPECT_NEAR(0.75, HostGeometry::GetYScale(item), 1e-9);
        // the reference point keeps its place
        EXPECT_NEAR(c.X(), HostGeometry::GetInnerToPasteboard(item).Tx(), 1e-9);
        // The translation is where the inner origin lands. For these rectangles the origin is the
        // centre, so it must still equal c after three transformations about c.
        EXPECT_NEAR(c.Y(), HostGeometry::GetInnerToPasteboard(item).Ty(), 1e-9);
    }
}

TEST_F(PageItemsTest, RefusedTransformationsChangeNothing) {
    UIDRef item = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250)));
    PMMatrix before = HostGeometry::GetInnerToPasteboard(item);
    // A scale of 0 would flatten the item and leave a matrix that cannot be inverted.
    EXPECT_EQ(kFailure, HostGeometry::Scale(UIDList(item), PMPoint(), 0, 1));
    // The tangent of 90 degrees is unbounded, so no usable matrix has this skew.
    EXPECT_EQ(kFailure, HostGeometry::Skew(UIDList(item), PMPoint(), 90));
    EXPECT_EQ(kFailure, HostGeometry::Resize(UIDList(item), PMPoint(), -1, 5));
    // A list holding just the null reference has no item to turn, and that is a failure, not a
    // success with nothing done.
    EXPECT_EQ(kFailure, HostGeometry::Rotate(UIDList(UIDRef()), PMPoint(), 5));
    // Comparing the whole matrix shows that no refused call got as far as a partial change.
    EXPECT_EQ(before, HostGeometry::GetInnerToPasteboard(item));
}

TEST_F(PageItemsTest, GroupsTransformTheirMembersAndUngroupRestores) {
    UID a = HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250));
    UID b = HostPageItems::CreateEllipse(page, PMRect(200, -300, 300, -200));
    UID c = HostPageItems::CreateRectangle(page, PMRect(0, 0, 10, 10));
    UIDList members(doc.GetDataBase());
    members.Append(a);
    members.Append(b);
    UID group = HostPageItems::Group(members);
    ASSERT_TRUE(group.IsValid());
    UIDRef g = Ref(doc, group);
    EXPECT_TRUE(HostPageItems::IsGroup(g));
    EXPECT_EQ(2, HostPageItems::CountChildren(g));
    EXPECT_EQ(group, HostPageItems::GetParent(Ref(doc, b)));
    // A group has the union of its members' bounds: the rectangle ends at y -250, the ellipse
    // reaches -200 and gives the right edge at 300.
    EXPECT_EQ(PMRect(0, -300, 300, -200), HostGeometry::GetPasteboardBounds(g));
    // the group stands where its front-most member stood: behind c
    EXPECT_EQ(0, HostPageItems::GetChildIndex(g));
    // Before grouping a, b and c had the indices 0, 1 and 2. The group takes one place for a and
    // b, so c moves down to 1.
    EXPECT_EQ(1, HostPageItems::GetChildIndex(Ref(doc, c)));
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(g), 10, 0));
    // A member's pasteboard bounds follow the group's: 0 + 10 and 100 + 10.
    EXPECT_EQ(PMRect(10, -300, 110, -250), HostGeometry::GetPasteboardBounds(Ref(doc, a)));
    ASSERT_EQ(kSuccess, HostPageItems::Ungroup(g));
    // Ungrouping deletes the group item itself, so g must not be used after it.
    EXPECT_FALSE(HostPageItems::IsPageItem(g));
    // The members return to the layer the group stood on, the one that holds c as well, and the
    // page counts three single items again.
    EXPECT_EQ(HostPageItems::GetSpreadLayerOf(Ref(doc, c)), HostPageItems::GetParent(Ref(doc, a)));
    EXPECT_EQ(3, HostPages::GetItemsOnPage(page).Length());
    // a group needs two items of one spread
    EXPECT_EQ(kInvalidUID, HostPageItems::Group(UIDList(Ref(doc, a))));
}

TEST_F(PageItemsTest, AnItemMovesIntoAGroupWhereItStandsAndTheGroupStays) {
    UID a = HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250));
    UID b = HostPageItems::CreateEllipse(page, PMRect(200, -300, 300, -200));
    UID c = HostPageItems::CreateRectangle(page, PMRect(0, 0, 10, 10));
    UID d = HostPageItems::CreateRectangle(page, PMRect(20, 0, 30, 10));
    UID e = HostPageItems::CreateRectangle(page, PMRect(40, 0, 50, 10));
    UIDList members(doc.GetDataBase());
    members.Append(a);
    members.Append(b);
    const UIDRef g = Ref(doc, HostPageItems::Group(members));
    ASSERT_TRUE(HostPageItems::IsGroup(g));
    EXPECT_FALSE(HostPageItems::IsInGroup(Ref(doc, c)));

    // At the end by default: the front-most member, where it stood.
    ASSERT_EQ(kSuccess, HostPageItems::MoveIntoGroup(Ref(doc, c), g));
    EXPECT_TRUE(HostPageItems::IsGroup(g));
    EXPECT_EQ(3, HostPageItems::CountChildren(g));
    // The group had the members 0 and 1, so index 2 is the end of the list.
    EXPECT_EQ(c, HostPageItems::GetNthChild(g, 2));
    EXPECT_TRUE(HostPageItems::IsInGroup(Ref(doc, c)));
    EXPECT_EQ(PMRect(0, 0, 10, 10), HostGeometry::GetPasteboardBounds(Ref(doc, c)));
    // The group's bounds grow to take in the new member: the bottom goes from -200 to 10, and the
    // other edges stay.
    EXPECT_EQ(PMRect(0, -300, 300, 10), HostGeometry::GetPasteboardBounds(g));
    // At an index: the back-most.
    ASSERT_EQ(kSuccess, HostPageItems::MoveIntoGroup(Ref(doc, d), g, 0));
    // Inserted at 0, d pushes the earlier members up by one; c is now at index 3.
    EXPECT_EQ(d, HostPageItems::GetNthChild(g, 0));
    // Moving the group moves its new members with it.
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(g), 5, 0));
    EXPECT_EQ(PMRect(5, 0, 15, 10), HostGeometry::GetPasteboardBounds(Ref(doc, c)));

    // A group that an item leaves without members goes.
    UIDList pair(doc.GetDataBase());
    pair.Append(e);
    // This rectangle has no variable of its own; it is reached as pair[1] below.
    pair.Append(HostPageItems::CreateRectangle(page, PMRect(60, 0, 70, 10)));
    const UIDRef h = Ref(doc, HostPageItems::Group(pair));
    ASSERT_TRUE(HostPageItems::IsGroup(h));
    ASSERT_EQ(kSuccess, HostPageItems::MoveIntoGroup(Ref(doc, e), g));
    ASSERT_EQ(kSuccess, HostPageItems::MoveIntoGroup(Ref(doc, pair[1]), g));
    // h is looked at once both of its members have left. Nobody deletes it here, so it went as a
    // result of the moves, and its reference is dead from then on.
    EXPECT_FALSE(HostPageItems::IsPageItem(h));
    // The members are a, b, c, d, e and the rectangle from pair.
    EXPECT_EQ(6, HostPageItems::CountChildren(g));

    // Refused, changing nothing: into an item that is no group, a group
    // into itself or into a group below it, a member into its own group.
    UIDList outerMembers(g);
    outerMembers.Append(HostPageItems::CreateRectangle(page, PMRect(80, 0, 90, 10)));
    // Puts g below another group, which the refusals need: moving outer into g would make a group
    // its own descendant.
    const UIDRef outer = Ref(doc, HostPageItems::Group(outerMembers));
    ASSERT_TRUE(HostPageItems::IsGroup(outer));
    const UIDRef loose = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(100, 0, 110, 10)));
    EXPECT_EQ(kFailure, HostPageItems::MoveIntoGroup(loose, Ref(doc, a)));
    EXPECT_EQ(kFailure, HostPageItems::MoveIntoGroup(g, g));
    EXPECT_EQ(kFailure, HostPageItems::MoveIntoGroup(outer, g));
    EXPECT_EQ(kFailure, HostPageItems::MoveIntoGroup(Ref(doc, c), g));
    EXPECT_EQ(kFailure, HostPageItems::MoveIntoGroup(UIDRef(), g));
    // The count and the parent on the next line show that the refused calls neither added a member
    // nor took g out of outer.
    EXPECT_EQ(6, HostPageItems::CountChildren(g));
    EXPECT_EQ(outer.GetUID(), HostPageItems::GetParent(g));
}

TEST_F(PageItemsTest, DuplicateCopiesLabelsAndDeleteRemovesTrees) {
    UIDRef item = Ref(doc, HostPageItems::CreateRectangle(page, PMRect(0, -300, 100, -250)));
    HostLabels::SetLabel(item, PMString("QuorvaneID"), PMString("q1"));
    HostLabels::SetPlainLabel(item, PMString("plain"));
    // The angle brackets must come back in the copy's name as they are, neither dropped nor
    // escaped.
    ASSERT_EQ(kSuccess, HostPageItems::SetName(item, PMString("<rect>")));
    UIDRef copy = Ref(doc, HostPageItems::Duplicate(item, 10, 20));
    ASSERT_TRUE(HostPageItems::IsPageItem(copy));
    EXPECT_EQ(PMString("q1"), HostLabels::GetLabel(copy, PMString("QuorvaneID")));
    EXPECT_EQ(PMString("plain"), HostLabels::GetPlainLabel(copy));
    EXPECT_EQ(PMString("<rect>"), HostPageItems::GetName(copy));
    // The offsets are added to the original's place: 0 + 10 and -300 + 20 give the corner (10,
    // -280), and the size stays 100 x 50.
    EXPECT_EQ(PMRect(10, -280, 110, -230), HostGeometry::GetPasteboardBounds(copy));
    // The copy goes directly in front of its original, not to the front of the layer.
    EXPECT_EQ(HostPageItems::GetChildIndex(item) + 1, HostPageItems::GetChildIndex(copy));
    UIDList both(item);
    both.Append(copy.GetUID());
    // A UID that nothing has is passed over as long as the list names something to delete. An
    // empty list, tried below, is a failure.
    both.Append(UID(424242));
    ASSERT_EQ(kSuccess, HostPageItems::Delete(both));
    EXPECT_FALSE(HostPageItems::IsPageItem(item));
    EXPECT_EQ(kFailure, HostPageItems::Delete(UIDList(doc.GetDataBase())));
    // deleted references answer with failure values
    EXPECT_EQ(PMRect(), HostGeometry::GetPasteboardBounds(item));
    EXPECT_EQ(PMString(), HostLabels::GetLabel(item, PMString("QuorvaneID")));
    EXPECT_EQ(kInvalidUID, HostPageItems::GetParent(item));
    // The failure value is -1 because 0 is the index of a real child, the back-most.
    EXPECT_EQ(-1, HostPageItems::GetChildIndex(item));
}

TEST_F(PageItemsTest, ItemsBelongToThePageTheirCentreIsOn) {
    // With shuffling off, the page added next stays in the first spread beside the one already
    // there, and the test needs both pages side by side.
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 1);
    UIDRef left = Page(doc, 0), right = Page(doc, 1);
    // The rectangles are all given the right page as parent, with x counted from its left edge, so
    // the owner cannot simply be the page they were created on: this centre, at x -55, is on the
    // left page.
    UID onLeft = HostPageItems::CreateRectangle(right, PMRect(-100, 0, -10, 50));
    // It reaches 20 points onto the left page, but its centre is at x 40, so it belongs to the
    // right one.
    UID straddling = HostPageItems::CreateRectangle(right, PMRect(-20, 0, 100, 50));
    // With its centre far out at x 725 the item is still given an owner, the right page, and not
    // kInvalidUID.
    UID offPage = HostPageItems::CreateRectangle(right, PMRect(700, 0, 750, 50));
    EXPECT_EQ(left.GetUID(), HostPages::GetOwnerPage(Ref(doc, onLeft)));
    EXPECT_EQ(right.GetUID(), HostPages::GetOwnerPage(Ref(doc, straddling)));
    EXPECT_EQ(right.GetUID(), HostPages::GetOwnerPage(Ref(doc, offPage)));
}
