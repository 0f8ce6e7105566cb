// Appearance, styles and script labels of page items.
#include "Appearance.h"
#include "Composition.h"
#include "DocFileFields.h"
#include "DocStore.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace docmodel;

namespace {

// Runs a command that changes every page item of the list (groups: the
// group record itself and its members).
ErrorCode ForItems(ClassID command, const UIDList& items, const std::function<bool(Doc*, ItemRec&)>& fn) {
    // The document is found from the list's database alone, so the items need not share anything
    // but that database. Without a document the setters below fail before a command runs.
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    bool any = false;
    // One known page item is enough to go on: other UIDs in the list are passed over without
    // failing the call. When none is known, no command runs at all.
    for (int32 i = 0; i < items.Length(); ++i)
        if (Find(d->itemRecs, items[i])) any = true;
    if (!any) return kFailure;
    return RunCommand(command, items, [&](UIDList&) -> ErrorCode {
        bool ok = true;
        // A refusal by fn makes the result kFailure but does not stop the loop, so later items are
        // still visited. fn must bear being run twice on one record: a list with a group and one
        // of its members reaches that member twice.
        for (int32 i = 0; i < items.Length(); ++i)
            if (ItemRec* r = Find(d->itemRecs, items[i])) {
                if (!fn(d, *r)) ok = false;
                // Only groups pass the change on to what they hold. The walk goes over a copy of
                // the child list, so it does not depend on the record's own list staying put.
                if (r->kind == kGroupItem)
                    for (UID c : ShortUIDList(r->children.begin(), r->children.end()))
                        ApplyToItemTree(d, c, [&](ItemRec& cr) {
                            // Images met below a group are left alone. An image that stands in the
                            // list itself is changed like any other item.
                            if (cr.kind != kImageItem && !fn(d, cr)) ok = false;
                        });
            }
        Touch(d);
        return ok ? kSuccess : kFailure;
    });
}

// A UID means something only within its own database, so a colour of another document is refused
// even if the same number exists here. The colour need not be in the swatch list; having a record
// is enough.
bool ColorOK(Doc* d, const UIDRef& color) {
    if (!color.GetDataBase() || color.GetUID() == kInvalidUID) return true;  // no colour
    return color.GetDataBase() == d->db.get() && Find(d->colorRecs, color.GetUID());
}

// A reference without a database is stored as kInvalidUID whatever UID it carries, which matches
// what ColorOK accepts as no colour.
UID ColorUID(const UIDRef& color) { return color.GetDataBase() ? color.GetUID() : kInvalidUID; }

const ItemRec* ReadItem(const UIDRef& item) { return ItemOf(item); }

}  // namespace

namespace HostAppearance {

// The field argument is pasted after "r->", so it may be a longer expression such as
// looks.Get().wrap. For a reference that is no page item the fallback comes back, and a caller
// cannot tell a fallback of 0 from a stored 0.
#define ITEM_GETTER(type, name, field, fallback) \
    type name(const UIDRef& item) {              \
        const ItemRec* r = ReadItem(item);       \
        return r ? r->field : fallback;          \
    }

ITEM_GETTER(PMReal, GetStrokeWeight, strokeWeight, 0)
ITEM_GETTER(UID, GetStrokeType, strokeType, kInvalidUID)
ITEM_GETTER(UID, GetStrokeColor, strokeColor, kInvalidUID)
ITEM_GETTER(UID, GetFillColor, fillColor, kInvalidUID)
ITEM_GETTER(PMReal, GetStrokeTint, strokeTint, 0)
ITEM_GETTER(PMReal, GetFillTint, fillTint, 0)
ITEM_GETTER(PMReal, GetOpacity, opacity, 0)
ITEM_GETTER(int32, GetBlendMode, blendMode, 0)
ITEM_GETTER(int32, GetLineCap, lineCap, 0)
ITEM_GETTER(int32, GetJoinType, joinType, 0)
ITEM_GETTER(PMReal, GetMiterLimit, miterLimit, 0)
ITEM_GETTER(int32, GetStrokeAlignment, strokeAlignment, 0)
ITEM_GETTER(PMString, GetStartArrowhead, startArrow.Get(), PMString())
ITEM_GETTER(PMString, GetEndArrowhead, endArrow.Get(), PMString())
ITEM_GETTER(UID, GetObjectStyle, objectStyle, kInvalidUID)
ITEM_GETTER(TextWrapData, GetTextWrap, looks.Get().wrap, TextWrapData())
ITEM_GETTER(FittingOptions, GetFittingOptions, looks.Get().fitting, FittingOptions())
#undef ITEM_GETTER

ErrorCode SetStrokeWeight(const UIDList& items, PMReal points) {
    // The finite test has to stand beside the sign test, because NaN < 0 is false and NaN would
    // pass. A weight of 0 is accepted.
    if (!std::isfinite(points) || points < 0) return kFailure;
    // The comma expression stores the value and then returns true, the sign to ForItems that the
    // item took it. The other one-line setters below use the same form.
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.strokeWeight = points, true; });
}

ErrorCode SetStrokeType(const UIDList& items, const UIDRef& strokeStyle) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc* d, ItemRec& r) {
        // A null reference is refused here, unlike with colours, so a stroke type can be replaced
        // but not taken away. The test needs the document, which is why it runs inside the command
        // and a wrong style makes the command fail.
        if (strokeStyle.GetDataBase() != d->db.get() || !Find(d->strokeStyleRecs, strokeStyle.GetUID())) return false;
        r.strokeType = strokeStyle.GetUID();
        return true;
    });
}

ErrorCode SetStrokeColor(const UIDList& items, const UIDRef& color) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc* d, ItemRec& r) {
        // ColorOK lets a null reference through, so passing UIDRef() removes the stroke colour by
        // storing kInvalidUID. SetFillColor works the same way.
        if (!ColorOK(d, color)) return false;
        r.strokeColor = ColorUID(color);
        return true;
    });
}

ErrorCode SetFillColor(const UIDList& items, const UIDRef& color) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc* d, ItemRec& r) {
        if (!ColorOK(d, color)) return false;
        r.fillColor = ColorUID(color);
        return true;
    });
}

ErrorCode SetStrokeTint(const UIDList& items, PMReal percent) {
    // Only NaN and infinity are stopped here; keeping the percentage within a range is left to the
    // caller.
    if (!std::isfinite(percent)) return kFailure;
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.strokeTint = percent, true; });
}

ErrorCode SetFillTint(const UIDList& items, PMReal percent) {
    if (!std::isfinite(percent)) return kFailure;
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.fillTint = percent, true; });
}

ErrorCode SetOpacity(const UIDList& items, PMReal opacity) {
    if (!std::isfinite(opacity)) return kFailure;
    return ForItems(kTransparencyCmdBoss, items, [&](Doc*, ItemRec& r) { return r.opacity = opacity, true; });
}

ErrorCode SetBlendMode(const UIDList& items, int32 mode) {
    return ForItems(kTransparencyCmdBoss, items, [&](Doc*, ItemRec& r) { return r.blendMode = mode, true; });
}

CornerData GetCorner(const UIDRef& item, int32 corner) {
    const ItemRec* r = ReadItem(item);
    // Corners are counted from 1 to 4 while the array starts at 0, so corner 3 reads corners[2].
    // Any other number gives a default CornerData, as an unknown item does.
    if (!r || corner < 1 || corner > 4) return CornerData();
    return r->looks.Get().corners[corner - 1];
}

ErrorCode SetCorners(const UIDList& items, const std::vector<CornerData>& corners) {
    // The copy below writes as many entries as the vector holds into the item's fixed array, so
    // the count must be exactly four. All radii are checked before the command starts, so one bad
    // radius changes no item.
    if (corners.size() != 4) return kFailure;
    for (const CornerData& c : corners)
        if (!std::isfinite(c.radius)) return kFailure;
    return ForItems(kSetCornerCmdBoss, items, [&](Doc*, ItemRec& r) {
        ChangeLooks(r, [&](ItemLooks& looks) { std::copy(corners.begin(), corners.end(), looks.corners); });
        return true;
    });
}

ErrorCode SetLineCap(const UIDList& items, int32 cap) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.lineCap = cap, true; });
}

ErrorCode SetJoinType(const UIDList& items, int32 join) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.joinType = join, true; });
}

ErrorCode SetMiterLimit(const UIDList& items, PMReal limit) {
    if (!std::isfinite(limit)) return kFailure;
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.miterLimit = limit, true; });
}

ErrorCode SetStrokeAlignment(const UIDList& items, int32 alignment) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.strokeAlignment = alignment, true; });
}

ErrorCode SetStartArrowhead(const UIDList& items, const PMString& name) {
    // Any name is stored, including one that the arrowhead table lacks. Such a name reads back
    // unchanged through GetStartArrowhead, while GetStartArrowheadClass answers kInvalidClass for
    // it.
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.startArrow = name, true; });
}

ErrorCode SetEndArrowhead(const UIDList& items, const PMString& name) {
    return ForItems(kGraphicAttrCmdBoss, items, [&](Doc*, ItemRec& r) { return r.endArrow = name, true; });
}

namespace {
// This table pairs arrowhead classes with names in both directions, and KnownArrowNames builds its
// shared strings from it. "None" has no row: it is what a class without a row turns into.
const struct {
    ClassID cls;
    const char* name;
} kArrowheads[] = {
    {kSimpleArrowHeadBoss, "SimpleArrowHead"},     {kSimpleWideArrowHeadBoss, "SimpleWideArrowHead"},
    {kTriangleArrowHeadBoss, "TriangleArrowHead"}, {kTriangleWideArrowHeadBoss, "TriangleWideArrowHead"},
    {kBarbedArrowHeadBoss, "BarbedArrowHead"},     {kCurvedArrowHeadBoss, "CurvedArrowHead"},
    {kCircleArrowHeadBoss, "CircleArrowHead"},     {kCircleSolidArrowHeadBoss, "CircleSolidArrowHead"},
    {kSquareArrowHeadBoss, "SquareArrowHead"},     {kSquareSolidArrowHeadBoss, "SquareSolidArrowHead"},
    {kBarArrowHeadBoss, "BarArrowHead"},
};
}  // namespace

// Every class outside the table gives "None", kInvalidClass included. As GetArrowheadClass turns
// "None" back into kInvalidClass, the pair agrees in both directions for no arrowhead too.
PMString GetArrowheadName(ClassID arrowhead) {
    for (const auto& a : kArrowheads)
        if (a.cls == arrowhead) return PMString(a.name);
    return PMString("None");
}

ClassID GetArrowheadClass(const PMString& name) {
    for (const auto& a : kArrowheads)
        if (name == PMString(a.name)) return a.cls;
    return kInvalidClass;
}

// Items store the name and not the class. A class outside the table therefore takes the arrowhead
// away instead of failing the call.
ErrorCode SetStartArrowhead(const UIDList& items, ClassID arrowhead) {
    return SetStartArrowhead(items, GetArrowheadName(arrowhead));
}

ErrorCode SetEndArrowhead(const UIDList& items, ClassID arrowhead) {
    return SetEndArrowhead(items, GetArrowheadName(arrowhead));
}

ClassID GetStartArrowheadClass(const UIDRef& item) { return GetArrowheadClass(GetStartArrowhead(item)); }

ClassID GetEndArrowheadClass(const UIDRef& item) { return GetArrowheadClass(GetEndArrowhead(item)); }

ErrorCode ApplyObjectStyle(const UIDList& items, const UIDRef& style) {
    return ForItems(kApplyObjectStyleCmdBoss, items, [&](Doc* d, ItemRec& r) {
        // The style must have a record in the items' own document. A null reference is refused, so
        // this call cannot leave an item without a style.
        if (style.GetDataBase() != d->db.get() || !Find(d->objectStyleRecs, style.GetUID())) return false;
        // Only the link to the style is recorded; the item's own stroke, fill and other settings
        // keep their values.
        r.objectStyle = style.GetUID();
        return true;
    });
}

// The whole wrap record is replaced, so a caller that wants to change one setting should start
// from GetTextWrap. The offsets are checked first because they are stored as given.
ErrorCode SetTextWrap(const UIDList& items, const TextWrapData& wrap) {
    for (PMReal o : wrap.offsets)
        if (!std::isfinite(o)) return kFailure;
    return ForItems(kTextWrapCmdBoss, items, [&](Doc*, ItemRec& r) {
        ChangeLooks(r, [&](ItemLooks& looks) { looks.wrap = wrap; });
        return true;
    });
}

bool16 IsLocked(const UIDRef& item) {
    Doc* d = nil;
    const ItemRec* r = ItemOf(item, &d);
    if (!r) return kFalse;
    if (r->locked) return kTrue;
    // an item inside a locked group is locked too
    size_t steps = 0;
    // The walk climbs from parent to parent and ends at the first one that is no page item. For an
    // item in an unlocked group inside a locked group, the second step finds the lock. The step
    // count, bounded by the number of records, ends the walk even if the parent links formed a
    // ring.
    for (ItemRec* p = Find(d->itemRecs, r->parent); p && steps <= d->itemRecs.size();
         p = Find(d->itemRecs, p->parent), ++steps)
        if (p->locked) return kTrue;
    return kFalse;
}

// Sets the flag without running a command, for this one item only. Nothing is reported back when
// the reference is no page item.
void SetLockedDirect(const UIDRef& item, bool16 locked) {
    Doc* d = nil;
    ItemRec* r = ItemOf(item, &d);
    if (!r) return;
    r->locked = locked ? kTrue : kFalse;
    Touch(d);
}

ErrorCode SetLocked(const UIDList& items, bool16 locked) {
    Doc* d = FindDoc(UIDRef(items.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    // ForItems is not used here because the lock must stay on the listed items. Members of a group
    // keep their own flags and count as locked through IsLocked, so unlocking the group brings
    // back each member's own state.
    return RunCommand(kSetLockPositionCmdBoss, items, [&](UIDList&) -> ErrorCode {
        bool any = false;
        for (int32 i = 0; i < items.Length(); ++i)
            if (ItemRec* r = Find(d->itemRecs, items[i])) {
                r->locked = locked ? kTrue : kFalse;
                any = true;
            }
        Touch(d);
        return any ? kSuccess : kFailure;
    });
}

ErrorCode SetFittingOptions(const UIDList& frames, const FittingOptions& options) {
    for (PMReal c : options.crop)
        if (!std::isfinite(c)) return kFailure;
    return ForItems(kFittingCmdBoss, frames, [&](Doc*, ItemRec& r) {
        // The options are only recorded; no content moves or changes size here. ApplyFittingAction
        // does that, and it does not read them.
        ChangeLooks(r, [&](ItemLooks& looks) { looks.fitting = options; });
        return true;
    });
}

bool16 CanCenterContent(const UIDRef& frame) {
    const ItemRec* r = ReadItem(frame);
    // These are the conditions under which ApplyFittingAction looks for an image: a frame, not set
    // to text, with at least one child. The sizes, which that method also checks, are not looked
    // at here.
    return r && r->kind == kSplineItem && r->content == kContentGraphic && !r->children.empty();
}

// Each frame is handled on its own, and frames the action does not suit are skipped. The call
// succeeds when at least one frame was fitted, so kSuccess does not mean that all of them were.
ErrorCode ApplyFittingAction(const UIDList& frames, FittingAction action) {
    Doc* d = FindDoc(UIDRef(frames.GetDataBase(), kInvalidUID));
    if (!d) return kFailure;
    return RunCommand(kFittingCmdBoss, frames, [&](UIDList&) -> ErrorCode {
        bool any = false;
        for (int32 i = 0; i < frames.Length(); ++i) {
            ItemRec* f = Find(d->itemRecs, frames[i]);
            if (!f || f->kind != kSplineItem) continue;
            if (f->content == kContentText) {
                // the text model's composition gives the height (Composition.h)
                if (action == kFitFrameToContent &&
                    HostComposition::FitFrameToContent(UIDRef(frames.GetDataBase(), frames[i])) == kSuccess)
                    any = true;
                continue;
            }
            if (f->children.empty()) continue;
            // The first child is taken as the frame's content; further children are not moved.
            ItemRec* img = Find(d->itemRecs, f->children[0]);
            if (!img) continue;
            // Both bounds are compared directly, so the frame's and the image's matrices must lead
            // into the same coordinates. The image's matrix is not relative to the frame, and
            // moving a frame's matrix alone leaves its image where it is.
            PMRect fb = f->matrix.TransformRect(f->inner);
            PMRect ib = img->matrix.TransformRect(img->inner);
            // The scales below divide by the image's width and height, so empty bounds must be
            // stopped here. An empty frame would scale the image to nothing.
            if (ib.Width() <= 0 || ib.Height() <= 0 || fb.Width() <= 0 || fb.Height() <= 0) continue;
            // Multiplying on the right applies the scaling after the image's present matrix. The
            // offset keeps the given point in place: with sx 0.5 and the point at x 10, x 10 goes
            // to 5 + 5 = 10 and x 30 to 15 + 5 = 20.
            auto scaleAbout = [&](PMReal sx, PMReal sy, const PMPoint& at) {
                img->matrix = img->matrix * PMMatrix(sx, 0, 0, sy, at.X() * (1 - sx), at.Y() * (1 - sy));
            };
            auto centre = [&]() {
                PMRect b = img->matrix.TransformRect(img->inner);
                PMPoint delta = fb.GetCenter() - b.GetCenter();
                img->matrix = img->matrix * PMMatrix::Translation(delta.X(), delta.Y());
            };
            switch (action) {
                case kFitContentToFrame:
                    scaleAbout(fb.Width() / ib.Width(), fb.Height() / ib.Height(), ib.LeftTop());
                    // The scaling held the image's top-left corner still, so the offset measured
                    // from the old bounds is still right and brings that corner onto the frame's.
                    img->matrix = img->matrix * PMMatrix::Translation(fb.Left() - ib.Left(), fb.Top() - ib.Top());
                    break;
                case kFitFrameToContent: {
                    // the frame takes the image's bounds
                    PMPoint c = ib.GetCenter();
                    // The frame is rebuilt around its own centre and then moved to the image's,
                    // which drops whatever its old matrix held. Image bounds from (10, 20) to
                    // (110, 80) give an inner rectangle from (-50, -30) to (50, 30) and a
                    // translation by (60, 50).
                    f->inner = PMRect(-ib.Width() / 2, -ib.Height() / 2, ib.Width() / 2, ib.Height() / 2);
                    f->matrix = PMMatrix::Translation(c.X(), c.Y());
                    // The old path points belong to the old inner coordinates and would not match
                    // the new rectangle. A path without points has no outline, so such a frame
                    // becomes a rectangle; other shapes keep their kind.
                    f->points.clear();
                    if (f->shape == kPathShape) f->shape = kRectangleShape;
                    break;
                }
                case kCenterContent:
                    centre();
                    break;
                case kFitContentProportionally: {
                    // The smaller ratio keeps the whole image inside the frame. A 400 by 400 image
                    // in a 200 by 100 frame gives min(0.5, 0.25) = 0.25, so it becomes 100 by 100
                    // at the frame's top-left corner, not centred.
                    PMReal s = std::min(fb.Width() / ib.Width(), fb.Height() / ib.Height());
                    scaleAbout(s, s, ib.LeftTop());
                    img->matrix = img->matrix * PMMatrix::Translation(fb.Left() - ib.Left(), fb.Top() - ib.Top());
                    break;
                }
                case kFillFrameProportionally: {
                    // The larger ratio leaves no part of the frame's bounds uncovered. The same
                    // 400 by 400 image in a 200 by 100 frame is scaled by 0.5 to 200 by 200, and
                    // its lower 100 reach past the frame's bottom edge.
                    PMReal s = std::max(fb.Width() / ib.Width(), fb.Height() / ib.Height());
                    scaleAbout(s, s, ib.LeftTop());
                    img->matrix = img->matrix * PMMatrix::Translation(fb.Left() - ib.Left(), fb.Top() - ib.Top());
                    break;
                }
                default:
                    // This goes on with the next frame of the loop, so an unknown action does not
                    // count the frame as fitted.
                    continue;
            }
            any = true;
        }
        Touch(d);
        return any ? kSuccess : kFailure;
    });
}

}  // namespace HostAppearance

namespace docmodel {
namespace {
// "None", then the names of the host's arrowheads: made once, kept to the
// end of the process.
const std::vector<PMString>& KnownArrowNames() {
    // The vector is never changed once built and never freed, because Assign hands out pointers to
    // its elements. Those pointers must hold for as long as any arrow name does, even while the
    // process is ending.
    static const std::vector<PMString>* const names = [] {
        auto* made = new std::vector<PMString>{PMString("None")};
        for (const auto& a : HostAppearance::kArrowheads) made->emplace_back(a.name);
        return made;
    }();
    return *names;
}
}  // namespace

const PMString& ArrowName::Get() const {
    // An empty holder stands for "None", which is the first entry of the known names.
    const PMString* name = fName.Get();
    return name ? *name : KnownArrowNames().front();
}

void ArrowName::Assign(const PMString& name) {
    // The caller may pass the very string this object holds, for example one got from Get.
    // Replacing the holder would then put an end to the string while it is still being read.
    if (fName.Get() == &name) return;
    // a name from a string table keeps its own block, and with it what it was translated from
    if (name.IsTranslatable() && name.GetTranslatedKey().IsEmpty()) {
        const std::vector<PMString>& known = KnownArrowNames();
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == name) {
                // "None" at index 0 is kept as an empty holder, and any other known name points at
                // the shared string, so items with the same arrowhead need no copies of its name.
                fName = i == 0 ? HeldString() : HeldString::Shared(&known[i]);
                return;
            }
    }
    fName = HeldString::Own(name);
}
}  // namespace docmodel

// ---------------------------------------------------------------- styles

namespace HostStyles {

namespace {
// The list is passed as a pointer to a member of Doc, so one function serves stroke styles and
// object styles alike. The reference must be the document itself: another object of the same
// document gives 0.
int32 Count(const UIDRef& document, SharedUIDList Doc::*list) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>((d->*list).size()) : 0;
}
UID Nth(const UIDRef& document, SharedUIDList Doc::*list, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>((d->*list).size()))
        return kInvalidUID;
    return (d->*list)[index];
}
// The search follows the list's order and returns the first exact match. A listed UID without a
// record is passed over.
UID ByName(const UIDRef& document, SharedUIDList Doc::*list, NamedTable Doc::*recs, const PMString& name) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    for (UID s : d->*list)
        if (const NamedRec* n = Find(d->*recs, s))
            if (n->name == name) return s;
    return kInvalidUID;
}
// The name comes from the record table and not from the list, so any object of the document may be
// asked. One without a record in that table gives an empty name.
PMString NameOf(const UIDRef& style, NamedTable Doc::*recs) {
    Doc* d = FindDoc(style);
    const NamedRec* n = d ? Find(d->*recs, style.GetUID()) : nil;
    return n ? n->name : PMString();
}
}  // namespace

int32 CountStrokeStyles(const UIDRef& document) { return Count(document, &Doc::strokeStyles); }
UID GetNthStrokeStyle(const UIDRef& document, int32 index) { return Nth(document, &Doc::strokeStyles, index); }
UID FindStrokeStyle(const UIDRef& document, const PMString& name) {
    return ByName(document, &Doc::strokeStyles, &Doc::strokeStyleRecs, name);
}
PMString GetStrokeStyleName(const UIDRef& strokeStyle) { return NameOf(strokeStyle, &Doc::strokeStyleRecs); }

int32 CountObjectStyles(const UIDRef& document) { return Count(document, &Doc::objectStyles); }
UID GetNthObjectStyle(const UIDRef& document, int32 index) { return Nth(document, &Doc::objectStyles, index); }
UID FindObjectStyle(const UIDRef& document, const PMString& name) {
    return ByName(document, &Doc::objectStyles, &Doc::objectStyleRecs, name);
}
PMString GetObjectStyleName(const UIDRef& objectStyle) { return NameOf(objectStyle, &Doc::objectStyleRecs); }

UID CreateObjectStyle(const UIDRef& document, const PMString& name) {
    Doc* d = FindDoc(document);
    // Names must be present and not yet taken, as FindObjectStyle returns only the first match and
    // a second style of that name could not be found by it.
    if (!d || document.GetUID() != d->root || name.IsEmpty() || FindObjectStyle(document, name).IsValid())
        return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewObjectStyleCmdBoss, UIDList(document),
        [&](UIDList& out) -> ErrorCode {
            UID s = NewObject(d, kObjectStyleBoss);
            if (!s.IsValid()) return kFailure;
            // The record and the list entry must be made together: ByName needs both, while Count
            // and Nth go by the list alone.
            d->objectStyleRecs[s.Get()] = NamedRec{name};
            d->objectStyles.push_back(s);
            out = UIDList(UIDRef(d->db.get(), s));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

}  // namespace HostStyles

// ---------------------------------------------------------------- labels

namespace HostLabels {

bool16 HasLabels(const UIDRef& object) { return LabelsOf(object) != nil; }

// Gives an empty string for an absent key as well as for an object without a label store. HasLabel
// is the way to ask whether the entry exists.
PMString GetLabel(const UIDRef& object, const PMString& key) {
    LabelStore* l = LabelsOf(object);
    if (!l) return PMString();
    const PMString* value = l->Find(key);
    return value ? *value : PMString();
}

bool16 HasLabel(const UIDRef& object, const PMString& key) {
    LabelStore* l = LabelsOf(object);
    return l && l->Find(key);
}

void SetLabel(const UIDRef& object, const PMString& key, const PMString& value) {
    Doc* d = nil;
    LabelStore* l = LabelsOf(object, &d);
    // An empty key is ignored without any sign to the caller. Labels are written directly and not
    // through a command, so Touch has to be called here.
    if (!l || key.IsEmpty()) return;
    l->Set(key, value);
    Touch(d);
}

void RemoveLabel(const UIDRef& object, const PMString& key) {
    Doc* d = nil;
    LabelStore* l = LabelsOf(object, &d);
    // The document is touched only when an entry was really removed; removing an absent key
    // changes nothing.
    if (l && l->Erase(key)) Touch(d);
}

// The keys are copied in the store's own order, so the result stays valid when labels are changed
// while the caller goes through it.
std::vector<PMString> GetLabelKeys(const UIDRef& object) {
    std::vector<PMString> keys;
    if (LabelStore* l = LabelsOf(object))
        for (const LabelStore::Entry& e : *l) keys.push_back(e.Key());
    return keys;
}

PMString GetPlainLabel(const UIDRef& object) {
    LabelStore* l = LabelsOf(object);
    return l ? l->Plain() : PMString();
}

// Unlike SetLabel, this refuses no text: an empty label is passed on to the store as well.
void SetPlainLabel(const UIDRef& object, const PMString& label) {
    Doc* d = nil;
    LabelStore* l = LabelsOf(object, &d);
    if (!l) return;
    l->SetPlain(label);
    Touch(d);
}

}  // namespace HostLabels
