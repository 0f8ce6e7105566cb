// Page items: creation, kinds, hierarchy, names, shape data, geometry and
// transformations.
#include "PageItems.h"
#include "DocStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace docmodel;

namespace {

constexpr PMReal kPi = 3.14159265358979323846;

// False as soon as one side is NaN or infinite.
bool Finite(const PMRect& r) {
    return std::isfinite(r.Left()) && std::isfinite(r.Top()) && std::isfinite(r.Right()) && std::isfinite(r.Bottom());
}

// Answers the first style of exactly this name in list order, or kInvalidUID, which MakeItem then
// stores as the stroke type.
UID FindStrokeStyleNamed(Doc* d, const char* name) {
    for (UID s : d->strokeStyles)
        if (const NamedRec* n = Find(d->strokeStyleRecs, s))
            if (n->name == PMString(name)) return s;
    return kInvalidUID;
}

UID SwatchNamed(Doc* d, const char* name) {
    return d->swatchNames.Find(PMString(name), [d](UID s) { return SwatchName(d, s); });
}

// The parent a new item goes into: a group, or the spread layer for a
// spread layer, spread or page; kInvalidUID when the reference is none of these.
UID ResolveParent(Doc* d, const UIDRef& parent) {
    // Items are looked up first, so a frame or an image given as parent is refused here instead of
    // passing on to the spread layer search.
    if (ItemRec* p = Find(d->itemRecs, parent.GetUID())) return p->kind == kGroupItem ? parent.GetUID() : kInvalidUID;
    return TargetSpreadLayer(d, parent);
}

// Makes a page item from the record under the parent; kInvalidUID on failure.
UID MakeItem(const UIDRef& parent, ClassID cls, ItemRec rec, ClassID command = kNewPageItemCmdBoss) {
    Doc* d = FindDoc(parent);
    if (!d) return kInvalidUID;
    UID target = ResolveParent(d, parent);
    // Looking only at the translation is enough for the 2x2 part of the matrices passed in,
    // because the creators below build them with PMMatrix::Translation from finite or NaN centres.
    if (!target.IsValid() || !Finite(rec.inner) || !std::isfinite(rec.matrix.Tx()) || !std::isfinite(rec.matrix.Ty()))
        return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        command, UIDList(parent),
        [&](UIDList& items) -> ErrorCode {
            UID uid = NewObject(d, cls);
            if (!uid.IsValid()) return kFailure;
            rec.strokeType = FindStrokeStyleNamed(d, "Solid");
            // A text frame keeps the stroke colour its record came with; the other contents start
            // in the "Black" swatch.
            if (rec.content != kContentText) rec.strokeColor = SwatchNamed(d, "Black");
            // Follows the kind, content and stroke settings, since the default is looked up for
            // the record as filled so far.
            rec.objectStyle = DefaultObjectStyleFor(d, rec);
            if (rec.content == kContentText) {
                UID story = NewStory(d);
                if (!story.IsValid()) return kFailure;
                // Story and frame refer to each other: the story lists the frame's UID and the
                // record, stored below, names the story.
                Find(d->storyRecs, story)->frames.push_back(uid);
                rec.story = story;
            }
            // Everything read from rec comes before this line, as the move empties it. Only uid is
            // needed afterwards.
            d->itemRecs[uid.Get()] = std::move(rec);  // the action runs once
            AttachChild(d, target, uid);
            items = UIDList(UIDRef(d->db.get(), uid));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ItemRec ShapeRec(const PMRect& bounds, SplineShape shape, FrameContentType content) {
    ItemRec r;
    r.kind = kSplineItem;
    r.shape = shape;
    r.content = content;
    if (!Finite(bounds)) {
        r.inner = PMRect(NAN, NAN, NAN, NAN);  // refused by MakeItem
        return r;
    }
    PMRect b(bounds.LeftTop(), bounds.RightBottom());  // normalised
    PMPoint c = b.GetCenter();
    r.inner = PMRect(-b.Width() / 2, -b.Height() / 2, b.Width() / 2, b.Height() / 2);
    r.matrix = PMMatrix::Translation(c.X(), c.Y());
    return r;
}

// Takes in the direction points too, so the box surely holds the curve but can exceed it: anchors
// (0, 0) and (100, 0) with both inner handles at y = -60 give a height of 60, though the curve
// reaches only -45.
PMRect PointsBounds(const PMPathPointList& pts) {
    if (pts.empty()) return PMRect();
    PMReal l = pts[0].anchor.X(), t = pts[0].anchor.Y(), r = l, b = t;
    for (const PMPathPoint& p : pts)
        for (const PMPoint& q : {p.anchor, p.left, p.right}) {
            l = std::min(l, q.X());
            r = std::max(r, q.X());
            t = std::min(t, q.Y());
            b = std::max(b, q.Y());
        }
    return PMRect(l, t, r, b);
}

void ShiftPoints(PMPathPointList& pts, PMReal dx, PMReal dy) {
    for (PMPathPoint& p : pts) {
        p.anchor = PMPoint(p.anchor.X() + dx, p.anchor.Y() + dy);
        p.left = PMPoint(p.left.X() + dx, p.left.Y() + dy);
        p.right = PMPoint(p.right.X() + dx, p.right.Y() + dy);
    }
}

// Moves the inner origin to the centre of the inner bounds, keeping every
// point's place on the pasteboard.
// Centres the inner bounds on the inner origin with the given size: the
// size is stored as given, not taken again from two moved corners.
void Recentre(ItemRec& r, PMReal width, PMReal height) {
    PMPoint c = r.inner.GetCenter();
    r.inner = PMRect(-width / 2, -height / 2, width / 2, height / 2);
    // Already centred: points and matrix are left exactly as they are, without a needless
    // rounding.
    if (c.X() == 0 && c.Y() == 0) return;
    // The points move by -c in inner space and the translation by c carried through the 2x2 part,
    // so the two cancel on the pasteboard for any rotation or scale.
    ShiftPoints(r.points, -c.X(), -c.Y());
    // TransformVector leaves the translation out. Adding c untransformed would shift a turned or
    // scaled item.
    PMPoint moved = r.matrix.TransformVector(c);
    r.matrix.SetTranslation(r.matrix.GetTranslation() + moved);
}

void Recentre(ItemRec& r) { Recentre(r, r.inner.Width(), r.inner.Height()); }

// The top-level items of the list that are page items, without items that
// lie below another item of the list.
std::vector<UID> TopItems(Doc* d, const UIDList& items) {
    std::vector<UID> out;
    for (int32 i = 0; i < items.Length(); ++i) {
        UID u = items[i];
        // Passes over UIDs that are no page items and those already taken, so each item appears
        // once, in the order of the list.
        if (!Find(d->itemRecs, u) || std::count(out.begin(), out.end(), u)) continue;
        bool below = false;
        UID p = Find(d->itemRecs, u)->parent;
        size_t steps = 0;
        while (ItemRec* pr = Find(d->itemRecs, p)) {
            // The whole chain of parents is searched, not just the nearest. A list of a group and
            // one of its members yields the group alone; otherwise a move would reach the member
            // twice.
            if (items.Contains(p)) below = true;
            // A chain longer than the number of items can only be a loop, and the walk ends there.
            if (++steps > d->itemRecs.size()) break;
            p = pr->parent;
        }
        if (!below) out.push_back(u);
    }
    return out;
}

// Runs a transformation of the 2x2 part about the reference point on every
// item of the list (groups: their members; frames: with their image).
ErrorCode TransformAbout(ClassID command, const UIDList& items, const PMPoint& p,
                         const std::function<bool(const PMMatrix&, PMMatrix*)>& newLinear) {
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    std::vector<UID> top = TopItems(d, items);
    if (top.empty()) return kFailure;
    // Works on the top items, while the command is told the list as the caller gave it.
    return RunCommand(command, items, [&](UIDList&) -> ErrorCode {
        bool ok = true;
        for (UID u : top)
            ApplyToItemTree(d, u, [&](ItemRec& r) {
                // Without an inverse the reference point cannot be brought into the item's space.
                // The item stays unchanged, the walk goes on, and the command reports failure at
                // the end.
                if (!r.matrix.IsInvertible()) {
                    ok = false;
                    return;
                }
                // q is the reference point as the item sees it before the change; the translation
                // below is chosen so that q lands on p again.
                PMPoint q = r.matrix.Inverse().Transform(p);
                PMMatrix m;
                if (!newLinear(r.matrix, &m)) {
                    ok = false;
                    return;
                }
                PMPoint qm = m.TransformVector(q);
                // With p = (100, 100) and an unturned item at (150, 100), q is (-50, 0). Doubling
                // gives qm = (-100, 0) and a translation of (200, 100): the distance from p grows
                // from 50 to 100 and p stays put.
                m.SetTranslation(PMPoint(p.X() - qm.X(), p.Y() - qm.Y()));
                r.matrix = m;
            });
        Touch(d);
        return ok ? kSuccess : kFailure;
    });
}

// The points are in the item's inner coordinates. The parametric shapes are worked out from the
// inner bounds on every call, and only a path has stored points.
PMPathPointList ShapePoints(const ItemRec& r) {
    PMPathPointList pts;
    const PMRect& b = r.inner;
    switch (r.shape) {
        case kRectangleShape:
            for (int i = 0; i < 4; ++i) pts.push_back(PMPathPoint::Line(b.GetPoint(i)));
            break;
        case kEllipseShape: {
            // Each direction point lies k times the radius from its anchor along the tangent,
            // about 55.2 for a radius of 100, which brings four cubic curves close to an ellipse.
            const PMReal k = 0.5522847498;
            PMPoint c = b.GetCenter();
            PMReal rx = b.Width() / 2, ry = b.Height() / 2;
            // The anchors follow in the order top, right, bottom, left, and each point's left and
            // right handles keep to that direction.
            pts.push_back(PMPathPoint::Curve(kCS, PMPoint(c.X() - rx * k, b.Top()), PMPoint(c.X(), b.Top()),
                                             PMPoint(c.X() + rx * k, b.Top())));
            pts.push_back(PMPathPoint::Curve(kCS, PMPoint(b.Right(), c.Y() - ry * k), PMPoint(b.Right(), c.Y()),
                                             PMPoint(b.Right(), c.Y() + ry * k)));
            pts.push_back(PMPathPoint::Curve(kCS, PMPoint(c.X() + rx * k, b.Bottom()), PMPoint(c.X(), b.Bottom()),
                                             PMPoint(c.X() - rx * k, b.Bottom())));
            pts.push_back(PMPathPoint::Curve(kCS, PMPoint(b.Left(), c.Y() + ry * k), PMPoint(b.Left(), c.Y()),
                                             PMPoint(b.Left(), c.Y() - ry * k)));
            break;
        }
        case kPolygonShape: {
            // Keeps the angle step and the extent sensible even for a record holding fewer than
            // three sides.
            int32 n = std::max<int32>(3, r.sides);
            // A star has an inner vertex after each outer one, so 5 sides give 10 points.
            bool star = r.starInset > 0;
            int32 count = star ? 2 * n : n;
            std::vector<PMPoint> unit;
            for (int32 i = 0; i < count; ++i) {
                // Starts at -90 degrees, which puts the first vertex at the top: four sides give
                // (0, -1), (1, 0), (0, 1), (-1, 0).
                PMReal a = -kPi / 2 + 2 * kPi * i / count;
                // The inset is a percentage taken off the radius of the odd vertices: 40 leaves
                // 0.6, and 100 puts them on the centre.
                PMReal radius = (star && i % 2) ? (1 - std::min<PMReal>(r.starInset, 100) / 100) : 1;
                unit.emplace_back(radius * std::cos(a), radius * std::sin(a));
            }
            // The extent is measured because a regular polygon need not fill its unit circle: a
            // triangle reaches from y = -1 only to 0.5. Stretching that extent makes the outline
            // touch all four sides of the bounds.
            PMReal l = unit[0].X(), t = unit[0].Y(), rr = l, bb = t;
            for (const PMPoint& q : unit) {
                l = std::min(l, q.X());
                rr = std::max(rr, q.X());
                t = std::min(t, q.Y());
                bb = std::max(bb, q.Y());
            }
            for (const PMPoint& q : unit) {
                // Maps the measured extent onto the inner bounds, with the centre as fallback,
                // since a zero extent would be a division by zero.
                PMReal x = rr > l ? b.Left() + (q.X() - l) / (rr - l) * b.Width() : b.GetCenter().X();
                PMReal y = bb > t ? b.Top() + (q.Y() - t) / (bb - t) * b.Height() : b.GetCenter().Y();
                pts.push_back(PMPathPoint::Line(PMPoint(x, y)));
            }
            break;
        }
        case kPathShape:
            pts = r.points;
            break;
        default:
            break;
    }
    return pts;
}

}  // namespace

// ---------------------------------------------------------------- HostPageItems

namespace HostPageItems {

UID CreateRectangle(const UIDRef& parent, const PMRect& bounds, FrameContentType content) {
    // Text goes through CreateTextFrame, so a text rectangle also gets the document's columns,
    // gutter and insets.
    if (content == kContentText) return CreateTextFrame(parent, bounds);
    return MakeItem(parent, kSplineItemBoss, ShapeRec(bounds, kRectangleShape, content));
}

// An ellipse cannot be a text frame; the same holds for CreatePolygon and CreatePath.
UID CreateEllipse(const UIDRef& parent, const PMRect& bounds, FrameContentType content) {
    ItemRec r = ShapeRec(bounds, kEllipseShape, content);
    if (content == kContentText) return kInvalidUID;
    return MakeItem(parent, kSplineItemBoss, std::move(r));
}

UID CreatePolygon(const UIDRef& parent, const PMRect& bounds, int32 sides, PMReal starInset, FrameContentType content) {
    // Written as !(starInset >= 0) so that NaN is refused as well; starInset < 0 would let it
    // through.
    if (sides < 3 || sides > 100 || !(starInset >= 0) || starInset > 100 || content == kContentText) return kInvalidUID;
    ItemRec r = ShapeRec(bounds, kPolygonShape, content);
    r.sides = sides;
    r.starInset = starInset;
    return MakeItem(parent, kSplineItemBoss, std::move(r));
}

// The points arrive in pasteboard coordinates and are stored relative to the centre of their
// bounds.
UID CreatePath(const UIDRef& parent, const PMPathPointList& points, bool16 closed, FrameContentType content) {
    if (content == kContentText) return kInvalidUID;
    ItemRec r;
    r.kind = kSplineItem;
    r.shape = kPathShape;
    r.content = content;
    r.closed = closed ? kTrue : kFalse;
    r.points = points;
    // Checked before the bounds are taken: std::min and std::max can pass over a NaN, and the
    // bounds would then look finite to MakeItem.
    for (const PMPathPoint& p : points)
        for (const PMPoint& q : {p.anchor, p.left, p.right})
            if (!std::isfinite(q.X()) || !std::isfinite(q.Y())) return kInvalidUID;
    PMRect b = PointsBounds(points);
    PMPoint c = b.GetCenter();
    // A line from (10, 10) to (110, 60) has its centre at (60, 35), is stored as (-50, -25) to
    // (50, 25), and gets a translation of (60, 35).
    ShiftPoints(r.points, -c.X(), -c.Y());
    r.inner = PMRect(-b.Width() / 2, -b.Height() / 2, b.Width() / 2, b.Height() / 2);
    r.matrix = PMMatrix::Translation(c.X(), c.Y());
    return MakeItem(parent, kSplineItemBoss, std::move(r));
}

UID CreateTextFrame(const UIDRef& parent, const PMRect& bounds, int32 columns, PMReal gutter) {
    Doc* d = FindDoc(parent);
    if (!d) return kInvalidUID;
    ItemRec r = ShapeRec(bounds, kRectangleShape, kContentText);
    // Starts from the document's text preferences, with at least one column, and lets the
    // arguments below override them.
    r.columns = std::max<int32>(1, d->prefs->text.textFrameColumns);
    r.gutter = d->prefs->text.textFrameGutter;
    std::copy(d->prefs->text.textFrameInsets, d->prefs->text.textFrameInsets + 4, r.insets);
    if (columns > 0) r.columns = columns;
    // The gutter argument counts only together with an explicit count of two or more columns.
    // Otherwise the preferences' gutter stays, even when their own column count is above one.
    if (columns >= 2 && gutter >= 0 && std::isfinite(gutter)) r.gutter = gutter;
    return MakeItem(parent, kSplineItemBoss, std::move(r), kCreateMultiColumnItemCmdBoss);
}

UID Group(const UIDList& items) {
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kInvalidUID;
    std::vector<UID> top = TopItems(d, items);
    // Counted after duplicates and nested items are dropped, so a group together with its own
    // member is not enough.
    if (top.size() < 2) return kInvalidUID;
    UID spread = HostSpreads::GetSpreadOf(UIDRef(d->db.get(), top[0]));
    for (UID u : top) {
        ItemRec* r = Find(d->itemRecs, u);
        // An image belongs to its frame and cannot be a member by itself, and an item without a
        // parent has no stacking place to give up.
        if (r->kind == kImageItem || !r->parent.IsValid()) return kInvalidUID;
        // The members may come from different layers or groups, but only within the spread of the
        // first item.
        if (HostSpreads::GetSpreadOf(UIDRef(d->db.get(), u)) != spread) return kInvalidUID;
    }
    UIDList result;
    ErrorCode e = RunCommand(
        kGroupCmdBoss, items,
        [&](UIDList& out) -> ErrorCode {
            // The group goes where the first listed item is; members from elsewhere move there
            // with it.
            UID parent = Find(d->itemRecs, top[0])->parent;
            ChildList* siblings = nil;
            if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, parent))
                siblings = &sl->children;
            else if (ItemRec* p = Find(d->itemRecs, parent))
                siblings = &p->children;
            if (!siblings) return kFailure;
            // members in stacking order: those of the first item's parent by
            // their place there, the others after them in list order
            std::vector<UID> members;
            for (UID s : *siblings)
                if (std::count(top.begin(), top.end(), s)) members.push_back(s);
            for (UID u : top)
                if (!std::count(members.begin(), members.end(), u)) members.push_back(u);
            // the group stands where the front-most member of that parent stood
            int32 at = 0, index = 0;
            // After this loop at is one past the last sibling that joins the group, counted while
            // the members are still in the list.
            for (UID s : *siblings) {
                if (std::count(top.begin(), top.end(), s)) at = index + 1;
                ++index;
            }
            // The members leave before the group enters, so the place shrinks by those taken out
            // in front of it. Grouping A and C of A, B, C, D gives at = 3 and removedBefore = 2:
            // the group enters at 1, as B, group, D.
            int32 removedBefore = 0;
            index = 0;
            for (UID s : *siblings) {
                if (index < at && std::count(top.begin(), top.end(), s)) ++removedBefore;
                ++index;
            }
            UID group = NewObject(d, kGroupItemBoss);
            if (!group.IsValid()) return kFailure;
            ItemRec g;
            g.kind = kGroupItem;
            g.strokeWeight = 0;
            d->itemRecs[group.Get()] = g;
            // Each member leaves its own parent, which need not be the parent the group goes into.
            // siblings is not used any more from here on.
            for (UID m : members) DetachChild(d, Find(d->itemRecs, m)->parent, m);
            AttachChild(d, parent, group, at - removedBefore);
            // Attached in the order of members, so their stacking among themselves is kept.
            for (UID m : members) AttachChild(d, group, m);
            out = UIDList(UIDRef(d->db.get(), group));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ErrorCode Ungroup(const UIDRef& group) {
    Doc* d = nil;
    ItemRec* g = ItemOf(group, &d);
    if (!g || g->kind != kGroupItem) return kFailure;
    return RunCommand(kUngroupCmdBoss, UIDList(group), [&](UIDList& out) -> ErrorCode {
        ItemRec* gr = Find(d->itemRecs, group.GetUID());
        UID parent = gr->parent;
        int32 at = HostPageItems::GetChildIndex(group);
        // A copy, because each DetachChild below takes a member out of the group's own list.
        const ShortUIDList members(gr->children.begin(), gr->children.end());
        UIDList moved(d->db.get());
        for (UID m : members) {
            DetachChild(d, group.GetUID(), m);
            // The members enter one after another from the group's own place, pushing the group
            // forward: X, G, Y with members a and b becomes X, a, b, G, Y before G is deleted.
            // Without a place, -1 puts each one at the end.
            AttachChild(d, parent, m, at < 0 ? -1 : at++);
            moved.Append(m);
        }
        // DeleteItemTree takes an item's children along, so the list has to be empty or the
        // members just moved could go with the group.
        Find(d->itemRecs, group.GetUID())->children.clear();
        DeleteItemTree(d, group.GetUID());
        out = moved;
        return kSuccess;
    });
}

// The item keeps its matrix, which leads straight to the pasteboard, so the move changes its
// stacking and parent but not its place.
ErrorCode MoveIntoGroup(const UIDRef& item, const UIDRef& group, int32 index) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    ItemRec* g = ItemOf(group);
    if (!r || !g || g->kind != kGroupItem || r->kind == kImageItem || !r->parent.IsValid() ||
        item.GetDataBase() != group.GetDataBase() || r->parent == group.GetUID())
        return kFailure;
    // Never into itself or into a group below it.
    size_t steps = 0;
    // Climbs from the target group to its outermost parent; meeting the item's own record on the
    // way means the group is the item or lies in it. The step count ends a looped chain.
    for (const ItemRec* p = g; p; p = Find(d->itemRecs, p->parent)) {
        if (++steps > d->itemRecs.size()) return kFailure;
        if (p == r) return kFailure;
    }
    if (HostSpreads::GetSpreadOf(item) != HostSpreads::GetSpreadOf(group)) return kFailure;
    return RunCommand(kMoveToGroupCmdBoss, UIDList(item), [&](UIDList& out) -> ErrorCode {
        // Read before DetachChild, since the old parent is needed afterwards to see whether it was
        // left empty.
        UID parent = Find(d->itemRecs, item.GetUID())->parent;
        DetachChild(d, parent, item.GetUID());
        AttachChild(d, group.GetUID(), item.GetUID(), index);
        // A group left without members goes, and so outwards.
        for (ItemRec* left = Find(d->itemRecs, parent); left && left->kind == kGroupItem && left->children.empty();
             left = Find(d->itemRecs, parent)) {
            // left goes with the deletion, so its UID and parent are taken first and the next
            // round can look at the group outside it.
            const UID empty = parent;
            parent = left->parent;
            DeleteItemTree(d, empty);
        }
        out = UIDList(item);
        return kSuccess;
    });
}

// Looks at every level above the item, so an image in a frame that belongs to a group counts too.
bool16 IsInGroup(const UIDRef& item) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    size_t steps = 0;
    for (ItemRec* p = r ? Find(d->itemRecs, r->parent) : nil; p && ++steps <= d->itemRecs.size();
         p = Find(d->itemRecs, p->parent))
        if (p->kind == kGroupItem) return kTrue;
    return kFalse;
}

ErrorCode Delete(const UIDList& items) {
    if (items.IsEmpty()) return kFailure;
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    return RunCommand(kDeleteCmdBoss, items, [&](UIDList&) -> ErrorCode {
        bool any = false;
        // UIDs without a record are passed over, among them an item that already went with its
        // group earlier in the list. The command fails only when nothing at all was deleted.
        for (int32 i = 0; i < items.Length(); ++i)
            if (ItemRec* r = Find(d->itemRecs, items[i])) {
                // Read before DeleteItemTree, after which r must not be used.
                UID parent = r->parent;
                DeleteItemTree(d, items[i]);
                any = true;
                // A group goes with its last member, and so on outwards.
                for (ItemRec* g = Find(d->itemRecs, parent); g && g->kind == kGroupItem && g->children.empty();
                     g = Find(d->itemRecs, parent)) {
                    const UID group = parent;
                    parent = g->parent;
                    DeleteItemTree(d, group);
                }
            }
        return any ? kSuccess : kFailure;
    });
}

UID Duplicate(const UIDRef& item, PMReal dx, PMReal dy) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    // An item without a parent has no place beside which a copy could go.
    if (!r || !r->parent.IsValid() || !std::isfinite(dx) || !std::isfinite(dy)) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kDuplicateCmdBoss, UIDList(item),
        [&](UIDList& out) -> ErrorCode {
            ItemRec* src = Find(d->itemRecs, item.GetUID());
            int32 at = HostPageItems::GetChildIndex(item);
            // The copy goes directly in front of the original: an original at 2 gives a copy at 3.
            // dx and dy act on the pasteboard, whatever the item's rotation.
            UID copy = CopyItemTree(d, item.GetUID(), src->parent, at + 1, PMMatrix::Translation(dx, dy));
            if (!copy.IsValid()) return kFailure;
            out = UIDList(UIDRef(d->db.get(), copy));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

namespace {
// Holds references to the items, not copies: a paste reproduces them as they are at that moment,
// and what has been deleted since is left out.
UIDList& Clipboard() {
    static UIDList kept;
    return kept;
}
}  // namespace

ErrorCode CopyToClipboard(const UIDList& items) {
    UIDList kept(items.GetDataBase());
    for (int32 i = 0; i < items.Length(); ++i)
        if (ItemOf(items.GetRef(i))) kept.Append(items[i]);
    // A list without page items fails and leaves the earlier clipboard as it was.
    if (kept.IsEmpty()) return kFailure;
    Clipboard() = kept;
    return kSuccess;
}

UIDList PasteFromClipboard(PMReal dx, PMReal dy) {
    // Works on its own copy of the list, and always in the document the items came from, as the
    // list carries its database.
    const UIDList kept = Clipboard();
    Doc* d = FindDoc(UIDRef(kept.GetDataBase(), kInvalidUID));
    if (!d || !std::isfinite(dx) || !std::isfinite(dy)) return UIDList();
    UIDList result;
    ErrorCode e = RunCommand(
        kPasteCmdBoss, kept,
        [&](UIDList& out) -> ErrorCode {
            UIDList copies(d->db.get());
            for (int32 i = 0; i < kept.Length(); ++i) {
                ItemRec* src = Find(d->itemRecs, kept[i]);
                if (!src || !src->parent.IsValid()) continue;
                // Asked anew for each item, since every copy shifts the places behind it. Pasting
                // both A and B of A, B puts copies at 1 and 3, giving A, A', B, B'.
                int32 at = HostPageItems::GetChildIndex(kept.GetRef(i));
                UID copy = CopyItemTree(d, kept[i], src->parent, at + 1, PMMatrix::Translation(dx, dy));
                if (copy.IsValid()) copies.Append(copy);
            }
            // Items that are gone are skipped in silence; only a paste without a single copy
            // fails.
            if (copies.IsEmpty()) return kFailure;
            out = copies;
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result : UIDList();
}

// The user's name if there is one, otherwise the kind in angle brackets, such as "<TextFrame>". An
// invalid item gives an empty string.
PMString GetNameText(const UIDRef& item) {
    if (!ItemOf(item)) return PMString();
    PMString name = GetName(item);
    if (!name.IsEmpty()) return name;
    PMString text("<");
    text.Append(GetKindName(item));
    text.Append(">");
    return text;
}

bool16 IsPageItem(const UIDRef& ref) { return ItemOf(ref) != nil; }

PageItemKind GetKind(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r ? r->kind : kNoPageItem;
}

SplineShape GetShape(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->kind == kSplineItem) ? r->shape : kNoShape;
}

FrameContentType GetContentType(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->kind == kSplineItem) ? r->content : kContentUnassigned;
}

ErrorCode SetContentType(const UIDRef& item, FrameContentType type) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r || r->kind != kSplineItem) return kFailure;
    // Setting the type an item already has succeeds without touching the document, even for a text
    // frame.
    if (r->content == type) return kSuccess;
    // a text frame keeps its story; a frame with an image keeps it graphic
    if (r->content == kContentText || type == kContentText || !r->children.empty()) return kFailure;
    r->content = type;
    Touch(d);
    return kSuccess;
}

bool16 IsTextFrame(const UIDRef& item) { return GetContentType(item) == kContentText; }
bool16 IsGraphicFrame(const UIDRef& item) { return GetContentType(item) == kContentGraphic; }
bool16 IsGroup(const UIDRef& item) { return GetKind(item) == kGroupItem; }
bool16 IsImage(const UIDRef& item) { return GetKind(item) == kImageItem; }

FrameTypeValue GetFrameType(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    if (!r || r->kind != kSplineItem) return kFrameTypeNone;
    if (r->content == kContentText) return kFrameTypeText;
    // Any child makes the graphic frame an image frame; the child's kind is not looked at.
    if (r->content == kContentGraphic) return r->children.empty() ? kFrameTypeEmptyGraphic : kFrameTypeImage;
    return kFrameTypeNone;
}

// Only an open path of exactly two plain line points is a line; a closed one or one with curve
// points is a path.
bool16 IsLine(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r && r->kind == kSplineItem && r->shape == kPathShape && !r->closed && r->points.size() == 2 &&
           r->points[0].type == kL && r->points[1].type == kL;
}

PMString GetKindName(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    if (!r) return PMString();
    if (r->kind == kGroupItem) return PMString("Group");
    if (r->kind == kImageItem) return PMString("Image");
    // The frame type comes before the shape, so an ellipse with graphic content is an "ImageFrame"
    // or "EmptyImageFrame". The shape names are left for items of unassigned content.
    switch (GetFrameType(item)) {
        case kFrameTypeText:
            return PMString("TextFrame");
        case kFrameTypeImage:
            return PMString("ImageFrame");
        case kFrameTypeEmptyGraphic:
            return PMString("EmptyImageFrame");
        default:
            break;
    }
    switch (r->shape) {
        case kRectangleShape:
            return PMString("Rectangle");
        case kEllipseShape:
            return PMString("Ellipse");
        case kPolygonShape:
            return PMString("Polygon");
        case kPathShape:
            return IsLine(item) ? PMString("Line") : PMString("Path");
        default:
            return PMString();
    }
}

UID GetParent(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r ? r->parent : kInvalidUID;
}

// Takes a page item, a spread layer or a spread; a spread counts its spread layers. GetNthChild
// accepts the same objects in the same order, so the two can be used as a loop.
int32 CountChildren(const UIDRef& object) {
    Doc* d = FindDoc(object);
    if (!d) return 0;
    if (ItemRec* r = Find(d->itemRecs, object.GetUID())) return static_cast<int32>(r->children.size());
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, object.GetUID())) return static_cast<int32>(sl->children.size());
    if (SpreadRec* s = Find(d->spreadRecs, object.GetUID())) return static_cast<int32>(s->spreadLayers.size());
    return 0;
}

// Index 0 is the back-most child and the last index the front-most.
UID GetNthChild(const UIDRef& object, int32 index) {
    Doc* d = FindDoc(object);
    if (!d || index < 0) return kInvalidUID;
    const ChildList* list = nil;
    if (ItemRec* r = Find(d->itemRecs, object.GetUID()))
        list = &r->children;
    else if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, object.GetUID()))
        list = &sl->children;
    else if (SpreadRec* s = Find(d->spreadRecs, object.GetUID()))
        return index < static_cast<int32>(s->spreadLayers.size()) ? s->spreadLayers[index] : kInvalidUID;
    return (list && index < static_cast<int32>(list->size())) ? (*list)[index] : kInvalidUID;
}

namespace {
// Whether the point lies in the bounds the matrix gives the rectangle
// (PMMatrix::TransformRect), those of an item neither turned nor skewed
// (most frames) worked out from its two corners: the same values but for
// the sign of a zero, which no comparison sees.
bool TransformedBoundsHold(const PMMatrix& m, const PMRect& r, const PMPoint& point) {
    // With rotation or skew, two corners no longer settle the bounds, so the full transformation
    // is used.
    if (m.B() != 0 || m.C() != 0) return m.TransformRect(r).PointIn(point);
    // A negative scale swaps the sides, hence the min and max below: A = -1 and Tx = 100 turn
    // -50..50 into 150 and 50, which has to be read as 50..150.
    const PMReal x0 = m.A() * r.Left() + m.Tx(), x1 = m.A() * r.Right() + m.Tx();
    const PMReal y0 = m.D() * r.Top() + m.Ty(), y1 = m.D() * r.Bottom() + m.Ty();
    return PMRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)).PointIn(point);
}

// GetItemAtPoint among the children, the last (front-most) first: each
// child's record is looked up once, and what is no page item is passed over.
UID ItemAtPoint(Doc* d, const ChildList& children, const PMPoint& point, bool descend) {
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list is never entered.
    for (size_t i = children.size(); i-- > 0;) {
        const UID child = children[i];
        const ItemRec* r = Find(d->itemRecs, child);
        if (!r) continue;
        // A group's own inner rectangle and matrix are not kept up, so its bounds are gathered
        // from its members.
        const bool hit = r->kind == kGroupItem ? ItemPasteboardBounds(d, child).PointIn(point)
                                               : TransformedBoundsHold(r->matrix, r->inner, point);
        if (!hit) continue;
        if (descend) {
            // Content comes before its container: a point over an image in a frame answers the
            // image. A point outside the frame's bounds was passed over above, so its children are
            // not asked.
            const UID inner = ItemAtPoint(d, r->children, point, true);
            if (inner.IsValid()) return inner;
            // When descending, a gap between a group's members is no hit, and the search goes on
            // behind it. Without descend the group itself is the answer anywhere in its bounds.
            if (r->kind == kGroupItem) continue;
        }
        return child;
    }
    return kInvalidUID;
}
}  // namespace

// Searches below the object only; the object itself is never the answer.
UID GetItemAtPoint(const UIDRef& object, const PMPoint& pasteboard, bool16 descend) {
    Doc* d = FindDoc(object);
    if (!d) return kInvalidUID;
    if (ItemRec* r = Find(d->itemRecs, object.GetUID())) return ItemAtPoint(d, r->children, pasteboard, descend);
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, object.GetUID()))
        return ItemAtPoint(d, sl->children, pasteboard, descend);
    // a spread holds spread layers, which are no page items
    return kInvalidUID;
}

// The place among the parent's children, 0 being the back; -1 when the item is invalid, has no
// parent or is not in its parent's list.
int32 GetChildIndex(const UIDRef& item) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r || !r->parent.IsValid()) return -1;
    const ChildList* list = nil;
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, r->parent))
        list = &sl->children;
    else if (ItemRec* p = Find(d->itemRecs, r->parent))
        list = &p->children;
    if (!list) return -1;
    auto it = std::find(list->begin(), list->end(), item.GetUID());
    return it == list->end() ? -1 : static_cast<int32>(it - list->begin());
}

UID GetSpreadLayerOf(const UIDRef& item) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    size_t steps = 0;
    while (r) {
        // Climbs until a parent is a spread layer, for example from an image through its frame and
        // a group. The step count stops a looped chain.
        if (Find(d->spreadLayerRecs, r->parent)) return r->parent;
        if (++steps > d->itemRecs.size()) break;
        r = Find(d->itemRecs, r->parent);
    }
    return kInvalidUID;
}

namespace {
ErrorCode Restack(const UIDRef& item, bool front) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r || !r->parent.IsValid()) return kFailure;
    UID parent = r->parent;
    return RunCommand(kTransformPageItemsCmdBoss, UIDList(item), [&](UIDList&) -> ErrorCode {
        DetachChild(d, parent, item.GetUID());
        // -1 appends, which is the front, and 0 puts the item behind all its siblings. The item
        // stays under the same parent.
        AttachChild(d, parent, item.GetUID(), front ? -1 : 0);
        return kSuccess;
    });
}
}  // namespace

ErrorCode BringToFront(const UIDRef& item) { return Restack(item, true); }
ErrorCode SendToBack(const UIDRef& item) { return Restack(item, false); }

PMString GetName(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r ? r->name : PMString();
}

ErrorCode ConvertShape(const UIDRef& item, SplineShape shape) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r || r->kind != kSplineItem || (shape != kRectangleShape && shape != kEllipseShape && shape != kPathShape))
        return kFailure;
    return RunCommand(kConvertShapeCmdBoss, UIDList(item), [&](UIDList&) -> ErrorCode {
        ItemRec* rec = Find(d->itemRecs, item.GetUID());
        if (!rec) return kFailure;
        rec->shape = shape;
        // Stored points belong to a path alone, as ShapePoints works the other shapes out from the
        // bounds.
        rec->points.clear();
        // The new path consists of the four corners of the inner bounds, closed. Bounds and matrix
        // stay untouched by every conversion.
        if (shape == kPathShape) {
            const PMRect& b = rec->inner;
            for (const PMPoint& p : {PMPoint(b.Left(), b.Top()), PMPoint(b.Right(), b.Top()),
                                     PMPoint(b.Right(), b.Bottom()), PMPoint(b.Left(), b.Bottom())})
                rec->points.push_back(PMPathPoint::Line(p));
            rec->closed = kTrue;
        }
        Touch(d);
        return kSuccess;
    });
}

// An empty name is accepted; GetNameText then falls back to the kind.
ErrorCode SetName(const UIDRef& item, const PMString& name) {
    Doc* d = nil;
    if (!ItemOf(item, &d)) return kFailure;
    return RunCommand(kSetItemNameCmdBoss, UIDList(item), [&](UIDList&) -> ErrorCode {
        ItemRec* r = Find(d->itemRecs, item.GetUID());
        if (!r) return kFailure;
        r->name = name;
        Touch(d);
        return kSuccess;
    });
}

// Inner coordinates: the caller applies GetInnerToPasteboard to place them. Items other than
// splines give an empty list.
PMPathPointList GetPathPoints(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->kind == kSplineItem) ? ShapePoints(*r) : PMPathPointList();
}

bool16 IsPathClosed(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r && r->kind == kSplineItem && r->closed;
}

int32 GetPolygonSides(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->shape == kPolygonShape) ? r->sides : 0;
}

// 0 stands both for a polygon without inset and for an item that is no polygon; GetShape tells
// them apart.
PMReal GetStarInset(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->shape == kPolygonShape) ? r->starInset : 0;
}

}  // namespace HostPageItems

// ---------------------------------------------------------------- HostGeometry

namespace HostGeometry {

PMRect GetInnerBounds(const UIDRef& item) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r) return PMRect();
    // A group has no inner space of its own. Its bounds come in pasteboard coordinates, which
    // matches the default matrix GetInnerToPasteboard gives for it.
    if (r->kind == kGroupItem) return ItemPasteboardBounds(d, item.GetUID());
    return r->inner;
}

// Each record's matrix leads directly to the pasteboard, not to the parent. Moving a frame or
// group therefore has to change every item below it, as ApplyToItemTree does.
PMMatrix GetInnerToPasteboard(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return (r && r->kind != kGroupItem) ? r->matrix : PMMatrix();
}

PMMatrix GetInnerToParent(const UIDRef& item) {
    const UIDRef parent(item.GetDataBase(), HostPageItems::GetParent(item));
    const PMMatrix own = GetInnerToPasteboard(item);
    // The left matrix acts first: inner to pasteboard, then back into the parent's space. An item
    // at (150, 100) in a frame at (100, 100), neither turned nor scaled, gives (50, 0).
    return HostPageItems::IsPageItem(parent) ? own * GetInnerToPasteboard(parent).Inverse() : own;
}

PMRect GetPasteboardBounds(const UIDRef& item) {
    Doc* d = nil;
    return ItemOf(item, &d) ? ItemPasteboardBounds(d, item.GetUID()) : PMRect();
}

PMRect GetUntransformedPasteboardBounds(const UIDRef& item) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r) return PMRect();
    if (r->kind == kGroupItem) return ItemPasteboardBounds(d, item.GetUID());
    PMRect b = r->inner;
    // Uses the translation alone and leaves out rotation, skew and scale. The inner bounds lie
    // around the origin, so the centre is still the item's real one.
    b.MoveRel(r->matrix.Tx(), r->matrix.Ty());
    return b;
}

PMPoint GetCenter(const UIDRef& item) { return GetPasteboardBounds(item).GetCenter(); }
// For a group, this and the three getters below answer from the default matrix, since turning a
// group changes its members and not a matrix of its own.
PMReal GetRotationAngle(const UIDRef& item) { return GetInnerToPasteboard(item).GetRotationAngle(); }
PMReal GetSkewAngle(const UIDRef& item) { return GetInnerToPasteboard(item).GetXSkewAngle(); }
PMReal GetXScale(const UIDRef& item) { return GetInnerToPasteboard(item).GetXScale(); }
PMReal GetYScale(const UIDRef& item) { return GetInnerToPasteboard(item).GetYScale(); }

ErrorCode Rotate(const UIDList& items, const PMPoint& reference, PMReal degrees) {
    if (!std::isfinite(degrees)) return kFailure;
    // Multiplied on the right below, so the turn follows the item's own matrix and runs along the
    // pasteboard axes. TransformAbout replaces the product's translation.
    PMMatrix rot = PMMatrix::Rotation(degrees);
    return TransformAbout(kTransformPageItemsCmdBoss, items, reference, [&](const PMMatrix& m, PMMatrix* out) {
        *out = m * rot;
        return true;
    });
}

ErrorCode Scale(const UIDList& items, const PMPoint& reference, PMReal xFactor, PMReal yFactor) {
    // A zero factor would leave a matrix without an inverse, which later transformations refuse.
    // Negative factors pass and mirror the item.
    if (!std::isfinite(xFactor) || !std::isfinite(yFactor) || xFactor == 0 || yFactor == 0) return kFailure;
    // Multiplied on the left below, so the factors act along the item's own axes: a turned
    // rectangle gets longer or wider but stays a rectangle.
    PMMatrix s = PMMatrix::Scaling(xFactor, yFactor);
    return TransformAbout(kTransformPageItemsCmdBoss, items, reference, [&](const PMMatrix& m, PMMatrix* out) {
        *out = s * m;
        return true;
    });
}

ErrorCode Skew(const UIDList& items, const PMPoint& reference, PMReal degrees) {
    // Near 90 degrees, or 270, the tangent has no finite value, so an angle whose cosine is almost
    // zero is refused.
    if (!std::isfinite(degrees) || std::fabs(std::cos(degrees * kPi / 180)) < 1e-9) return kFailure;
    PMMatrix k = PMMatrix::Skewing(degrees);
    return TransformAbout(kTransformPageItemsCmdBoss, items, reference, [&](const PMMatrix& m, PMMatrix* out) {
        PMReal sx = m.GetXScale(), sy = m.GetYScale();
        if (sx == 0 || sy == 0) return false;
        // The product below takes the item's scale out, skews, and puts the scale in front again,
        // so the skew acts on the shape at its scaled size. Skewing first would let unequal scales
        // distort the angle.
        PMMatrix s = PMMatrix::Scaling(sx, sy), sInv = PMMatrix::Scaling(1 / sx, 1 / sy);
        *out = s * k * sInv * m;
        return true;
    });
}

// Sets the inner size of frames and images and leaves the 2x2 part of their matrix alone, so a
// scaled item appears larger than width by height. Groups are measured on the pasteboard instead.
ErrorCode Resize(const UIDList& items, const PMPoint& reference, PMReal width, PMReal height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return kFailure;
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    std::vector<UID> top = TopItems(d, items);
    if (top.empty()) return kFailure;
    return RunCommand(kResizeItemsCmdBoss, items, [&](UIDList&) -> ErrorCode {
        for (UID u : top) {
            ItemRec* r = Find(d->itemRecs, u);
            if (r->kind == kGroupItem) {
                PMRect b = ItemPasteboardBounds(d, u);
                // A group is resized by factors through its members' matrices, so a zero size on
                // either side, old or new, cannot work: it would divide by zero or flatten the
                // matrices.
                if (b.Width() <= 0 || b.Height() <= 0 || width == 0 || height == 0) return kFailure;
                PMReal fx = width / b.Width(), fy = height / b.Height();
                for (UID c : ShortUIDList(r->children.begin(), r->children.end()))
                    ApplyToItemTree(d, c, [&](ItemRec& cr) {
                        // Maps x to x * fx + reference * (1 - fx), which leaves the reference
                        // fixed: with a reference of 100 and fx = 2, 150 goes to 200.
                        cr.matrix =
                            cr.matrix * PMMatrix(fx, 0, 0, fy, reference.X() * (1 - fx), reference.Y() * (1 - fy));
                    });
                continue;
            }
            if (!r->matrix.IsInvertible()) return kFailure;
            // The bounds and points are in inner coordinates, so the reference point is brought
            // there too.
            PMPoint q = r->matrix.Inverse().Transform(reference);
            PMRect b = r->inner;
            // For bounds of -50..50, q.X() = -50 and a width of 200, fx is 2: the left side stays
            // at -50 and the right goes to 150. Recentre then stores -100..100 and moves the
            // matrix to match.
            PMReal fx = b.Width() > 0 ? width / b.Width() : 0, fy = b.Height() > 0 ? height / b.Height() : 0;
            auto mapX = [&](PMReal x) { return b.Width() > 0 ? q.X() + (x - q.X()) * fx : x; };
            auto mapY = [&](PMReal y) { return b.Height() > 0 ? q.Y() + (y - q.Y()) * fy : y; };
            PMRect nb(mapX(b.Left()), mapY(b.Top()), mapX(b.Right()), mapY(b.Bottom()));
            // A side of zero length has no factor that could give it a size, so the asked size is
            // laid around the reference point.
            if (b.Width() <= 0) nb = PMRect(q.X() - width / 2, nb.Top(), q.X() + width / 2, nb.Bottom());
            if (b.Height() <= 0) nb = PMRect(nb.Left(), q.Y() - height / 2, nb.Right(), q.Y() + height / 2);
            // Only paths have stored points; they go through the same mapping as the bounds,
            // handles included.
            for (PMPathPoint& p : r->points) {
                p.anchor = PMPoint(mapX(p.anchor.X()), mapY(p.anchor.Y()));
                p.left = PMPoint(mapX(p.left.X()), mapY(p.left.Y()));
                p.right = PMPoint(mapX(p.right.X()), mapY(p.right.Y()));
            }
            r->inner = nb;
            Recentre(*r, width, height);
        }
        Touch(d);
        return kSuccess;
    });
}

ErrorCode Move(const UIDList& items, PMReal dx, PMReal dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return kFailure;
    // The shift is in pasteboard units, whatever the rotation or scale of the items.
    return ApplyMatrix(items, PMMatrix::Translation(dx, dy));
}

ErrorCode ApplyMatrix(const UIDList& items, const PMMatrix& matrix) {
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    // A matrix without an inverse would spoil the items for good: GetInnerToParent, Resize and the
    // rotations all need to invert the stored matrix.
    if (!d || !matrix.IsInvertible()) return kFailure;
    std::vector<UID> top = TopItems(d, items);
    if (top.empty()) return kFailure;
    return RunCommand(kTransformPageItemsCmdBoss, items, [&](UIDList&) -> ErrorCode {
        // Multiplied on the right, so the matrix acts in pasteboard space after the item's own.
        // Unlike in TransformAbout its translation counts, and no point is held fixed.
        for (UID u : top) ApplyToItemTree(d, u, [&](ItemRec& r) { r.matrix = r.matrix * matrix; });
        Touch(d);
        return kSuccess;
    });
}

// Changes this one record: an image in the frame keeps its own matrix and so its place. Groups are
// refused, as their geometry comes from their members.
ErrorCode SetGeometry(const UIDRef& item, const PMRect& innerBounds, const PMMatrix& innerToPasteboard) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r || r->kind == kGroupItem || !Finite(innerBounds) || !innerToPasteboard.IsInvertible()) return kFailure;
    r->inner = PMRect(innerBounds.LeftTop(), innerBounds.RightBottom());
    r->matrix = innerToPasteboard;
    // What is stored may differ from what was given while the place stays the same: bounds 0..100
    // by 0..50 with a translation of (10, 20) are kept as -50..50 by -25..25 with (60, 45).
    Recentre(*r);
    Touch(d);
    return kSuccess;
}

}  // namespace HostGeometry
