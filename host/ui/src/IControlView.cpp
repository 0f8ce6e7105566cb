/*
 * Implements the basic view of a widget and declares the widget classes. One table ties a widget
 * kind to its name and class; the lookup functions scan it, and registration walks it to declare a
 * class per row on top of a common base. The view holds the ID, frame, binding and the enabled and
 * shown flags. Resize does the most work: it moves bound children along with the edges they are
 * bound to, and goes down the tree through their own Resize. ReadWrite passes the lasting fields
 * to or from a stream in a fixed order.
 */
#include "IControlView.h"

#include <algorithm>

#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ScrollBars.h"
#include "UIRegistry.h"
#include "TreeViewIDs.h"
#include "UIExtrasIDs.h"

namespace {

// Keeps the class constant's spelling next to its value, because registration needs both and a
// constant's name is not available at run time.
struct KindRow {
    WidgetKind kind;
    const char* name;
    ClassID cls;
    const char* className;
};

// The one place that links kinds to names and classes. A kind without a row gets an empty name and
// an invalid class, and no class is declared for it. A new kind needs a row here, and a case in
// RegisterWidgetImpls if it has interfaces beyond the base.
const KindRow kKinds[] = {
    {WidgetKind::kPanel, "panel", kPanelWidgetBoss, "kPanelWidgetBoss"},
    {WidgetKind::kButton, "button", kButtonWidgetBoss, "kButtonWidgetBoss"},
    {WidgetKind::kText, "text", kTextWidgetBoss, "kTextWidgetBoss"},
    {WidgetKind::kEditBox, "editbox", kEditBoxWidgetBoss, "kEditBoxWidgetBoss"},
    {WidgetKind::kCheckBox, "checkbox", kCheckBoxWidgetBoss, "kCheckBoxWidgetBoss"},
    {WidgetKind::kDropDown, "dropdown", kDropDownWidgetBoss, "kDropDownWidgetBoss"},
    {WidgetKind::kPicture, "picture", kPictureWidgetBoss, "kPictureWidgetBoss"},
    {WidgetKind::kTree, "tree", kTreeWidgetBoss, "kTreeWidgetBoss"},
    {WidgetKind::kList, "list", kListWidgetBoss, "kListWidgetBoss"},
    {WidgetKind::kScrollBar, "scrollbar", kScrollBarWidgetBoss, "kScrollBarWidgetBoss"},
    {WidgetKind::kStaticLabel, "label", kStaticLabelWidgetBoss, "kStaticLabelWidgetBoss"},
};

}  // namespace

// Returns an empty string and not nil for an unknown kind, so the result can be put straight into
// a std::string.
const char* GetWidgetKindName(WidgetKind kind) {
    for (const KindRow& r : kKinds)
        if (r.kind == kind) return r.name;
    return "";
}

// The match is exact and heeds case: "checkbox" is found, "CheckBox" is not. On failure *kind is
// left untouched.
bool16 FindWidgetKind(const std::string& name, WidgetKind* kind) {
    for (const KindRow& r : kKinds)
        if (name == r.name) {
            *kind = r.kind;
            return kTrue;
        }
    return kFalse;
}

ClassID GetWidgetKindClass(WidgetKind kind) {
    for (const KindRow& r : kKinds)
        if (r.kind == kind) return r.cls;
    return kInvalidClass;
}

// Sets the fields directly, without invalidating and without moving children. The binding and the
// flags keep their values.
void CControlView::Init(const WidgetID& widgetId, const PMRect& frame, RsrcID rsrcID) {
    fWidgetID = widgetId;
    fFrame = frame;
    fRsrcID = rsrcID;
}

void CControlView::Enable(bool16 enable, bool16 invalidate) {
    // Turns any nonzero value into kTrue, so that the stored flag is one of the two constants.
    fEnabled = enable ? kTrue : kFalse;
    if (invalidate) Invalidate();
}

void CControlView::Show(bool16 show) {
    fShown = show ? kTrue : kFalse;
    Invalidate();
}

// Climbs by calling itself on the parent, so one hidden or disabled ancestor makes the answer
// false. A view without a parent, or whose parent has no control view, counts as the top.
bool16 CControlView::IsReachable() const {
    if (!IsEnabled() || !IsVisible()) return kFalse;
    InterfacePtr<IWidgetParent> parent(this, IID_IWIDGETPARENT);
    IPMUnknown* up = parent ? parent->GetParent() : nil;
    if (!up) return kTrue;
    InterfacePtr<IControlView> upView(up, IID_ICONTROLVIEW);
    return upView ? upView->IsReachable() : kTrue;
}

// Children are left where they are even when the size changes. Resize is the call that carries
// them along.
void CControlView::SetFrame(const PMRect& frame, bool16 invalidate) {
    fFrame = frame;
    if (invalidate) Invalidate();
}

void CControlView::Resize(const PMPoint& dimensions, bool16 invalidate) {
    PMRect f = fFrame;
    // Taken before SetFrame below, since the children's distances are measured against the old
    // size.
    const PMReal oldSize[2] = {f.Width(), f.Height()};
    const PMReal newSize[2] = {dimensions.X(), dimensions.Y()};
    f.Right(f.Left() + dimensions.X());
    f.Bottom(f.Top() + dimensions.Y());
    SetFrame(f, invalidate);
    // With the size unchanged the children need no move, and the remembered anchors stay as they
    // are.
    if (oldSize[0] == newSize[0] && oldSize[1] == newSize[1]) return;
    InterfacePtr<IPanelControlData> children(this, IID_IPANELCONTROLDATA);
    // Built afresh on each change of size, so anchors of children that were removed or are no
    // longer bound drop out at the swap at the end.
    std::vector<ChildAnchor> anchors;  // those of the present bound children
    for (int32 i = 0; children && i < children->Length(); ++i) {
        IControlView* child = children->GetWidget(i);
        const uint32 b = child ? child->GetFrameBinding() : kBindNone;
        if (b == kBindNone) continue;
        ChildAnchor anchor;
        for (const ChildAnchor& a : fAnchors)
            if (a.child == child) anchor = a;
        anchor.child = child;
        const PMRect c = child->GetFrame();
        PMReal edges[2][2] = {{c.Left(), c.Right()}, {c.Top(), c.Bottom()}};
        const uint32 nearBits[2] = {kBindLeft, kBindTop}, farBits[2] = {kBindRight, kBindBottom};
        for (int axis = 0; axis < 2; ++axis) {
            if (!(b & farBits[axis])) continue;  // the near side or none: the edges stay
            PMReal& nearEdge = edges[axis][0];
            PMReal& farEdge = edges[axis][1];
            // Bound on both sides, the child stretches. Bound on the far side alone, it moves and
            // keeps its size: a child from 60 to 90 in a width of 100 lies 40 and 10 from the far
            // edge, so at width 150 it runs from 110 to 140.
            const bool both = (b & nearBits[axis]) != 0;
            // Distances are measured only the first time or when the child is no longer where this
            // method last put it. Otherwise the old ones hold, so squeezing loses nothing. A child
            // from 10 to 90 in 100, bound on both sides, has distances 10 and 10. At width 15 it
            // becomes 10 to 10, and back at 100 it is 10 to 90 again. Measured anew at 15, the far
            // distance would be 5 and the child would end at 95.
            if (!anchor.known[axis] || nearEdge != anchor.givenNear[axis] || farEdge != anchor.givenFar[axis]) {
                anchor.nearDistance[axis] = both ? nearEdge : oldSize[axis] - nearEdge;
                anchor.farDistance[axis] = oldSize[axis] - farEdge;
                anchor.known[axis] = true;
            }
            nearEdge = both ? anchor.nearDistance[axis] : newSize[axis] - anchor.nearDistance[axis];
            // Keeps the far edge from passing the near one, so a parent too small for its child
            // gives a size of zero, not a negative one.
            farEdge = std::max(nearEdge, newSize[axis] - anchor.farDistance[axis]);
            anchor.givenNear[axis] = nearEdge;
            anchor.givenFar[axis] = farEdge;
        }
        anchors.push_back(anchor);
        // Moved first, then resized: the child's own Resize sees its size change.
        PMRect moved(edges[0][0], edges[1][0], edges[0][0] + c.Width(), edges[1][0] + c.Height());
        child->SetFrame(moved, invalidate);
        const PMReal width = edges[0][1] - edges[0][0], height = edges[1][1] - edges[1][0];
        // Called only for a real change of size. This is the step that carries the layout on to
        // the child's own children.
        if (width != c.Width() || height != c.Height()) child->Resize(PMPoint(width, height), invalidate);
    }
    fAnchors.swap(anchors);
}

namespace UIRegistry {

void RegisterWidgetImpls() {
    // The implementations are registered before the classes below that refer to them by ID.
    RegisterHostImpl<CControlView>(kControlViewImpl);
    RegisterControlDataImpls();
    RegisterWidgetDataImpls();
    RegisterPanelImpls();
    RegisterScrollBarImpls();
    ObjectModel& om = ObjectModel::Get();
    // The base of the classes in the table. What stands here is shared by all of those kinds, so
    // having text data or a data slot says nothing about a widget's kind.
    om.DeclareClass(BossClassDecl{kWidgetBoss,
                                  kInvalidClass,
                                  "kWidgetBoss",
                                  kHostPluginID,
                                  {{IID_ICONTROLVIEW, kControlViewImpl},
                                   {IID_IWIDGETPARENT, kWidgetParentImpl},
                                   {IID_ISUBJECT, kSubjectImpl},
                                   {IID_ITEXTCONTROLDATA, kTextControlDataImpl},
                                   {IID_IBOOLDATA, kBoolDataImpl},
                                   {IID_ISTRINGDATA, kStringDataImpl},
                                   {IID_IINTDATA, kIntDataImpl},
                                   {IID_ISYSFILEDATA, kSysFileDataImpl},
                                   {IID_IRSRCIDDATA, kRsrcIDDataImpl}}});
    om.DefineName("kWidgetBoss", kWidgetBoss.Get());
    const std::vector<std::pair<PMIID, ImplementationID>> list = {
        {IID_ISTRINGLISTCONTROLDATA, kWidgetStringListImpl},
        {IID_IDROPDOWNLISTCONTROLLER, kDropDownListControllerImpl}};
    const std::vector<std::pair<PMIID, ImplementationID>> container = {{IID_IPANELCONTROLDATA, kPanelControlDataImpl}};
    // A tree has panel data like a panel, so walks over child widgets go into it. Of the classes
    // declared here it is the one that is given an event handler.
    const std::vector<std::pair<PMIID, ImplementationID>> tree = {
        {IID_IPANELCONTROLDATA, kPanelControlDataImpl},          {IID_ITREEVIEWMGR, kTreeViewMgrImpl},
        {IID_ITREEVIEWCONTROLLER, kTreeViewControllerImpl},      {IID_ITREEVIEWHIERARCHYADAPTER, kEmptyTreeAdapterImpl},
        {IID_ITREEVIEWWIDGETMGR, kDefaultTreeViewWidgetMgrImpl}, {IID_IEVENTHANDLER, kTreeWheelEventHandlerImpl},
    };
    const std::vector<std::pair<PMIID, ImplementationID>> none;
    const std::vector<std::pair<PMIID, ImplementationID>> button = {
        {IID_IBOOLEANCONTROLDATA, kBooleanControlDataImpl}, {IID_ITRISTATECONTROLDATA, kTriStateControlDataImpl}};
    const std::vector<std::pair<PMIID, ImplementationID>> checkBox = {
        {IID_ITRISTATECONTROLDATA, kTriStateControlDataImpl}};
    const std::vector<std::pair<PMIID, ImplementationID>> scrollBar = {
        {IID_ISCROLLBARCONTROLDATA, kScrollBarControlDataImpl}};
    for (const KindRow& r : kKinds) {
        // Text, edit box, picture and static label fall to the default case and add nothing to the
        // base. A pointer is used so that the shared lists are not copied at this step.
        const std::vector<std::pair<PMIID, ImplementationID>>* extra = &none;
        switch (r.kind) {
            case WidgetKind::kPanel:
                extra = &container;
                break;
            case WidgetKind::kTree:
                extra = &tree;
                break;
            case WidgetKind::kButton:
                extra = &button;
                break;
            case WidgetKind::kCheckBox:
                extra = &checkBox;
                break;
            case WidgetKind::kScrollBar:
                extra = &scrollBar;
                break;
            case WidgetKind::kDropDown:
            case WidgetKind::kList:
                extra = &list;
                break;
            default:
                break;
        }
        om.DeclareClass(BossClassDecl{r.cls, kWidgetBoss, PMString(r.className), kHostPluginID, *extra});
        om.DefineName(r.className, r.cls.Get());
    }
    // The names below belong to IDs outside the kind table, so the loop above does not cover them
    // and they are listed by hand.
    om.DefineName("kOKButtonWidgetID", kOKButtonWidgetID.Get());
    om.DefineName("kCancelButtonWidgetID", kCancelButtonWidgetID.Get());
    om.DefineName("kFolderChooserPathWidgetID", kFolderChooserPathWidgetID.Get());
    om.DefineName("IID_ICONTROLVIEW", IID_ICONTROLVIEW.Get());
    om.DefineName("IID_IBOOLEANCONTROLDATA", IID_IBOOLEANCONTROLDATA.Get());
    om.DefineName("IID_ITRISTATECONTROLDATA", IID_ITRISTATECONTROLDATA.Get());
    om.DefineName("IID_IPANELCONTROLDATA", IID_IPANELCONTROLDATA.Get());
    om.DefineName("IID_ITEXTCONTROLDATA", IID_ITEXTCONTROLDATA.Get());
    om.DefineName("IID_ISTRINGLISTCONTROLDATA", IID_ISTRINGLISTCONTROLDATA.Get());
    om.DefineName("kWidgetStringListImpl", kWidgetStringListImpl.Get());
    om.DefineName("IID_IDROPDOWNLISTCONTROLLER", IID_IDROPDOWNLISTCONTROLLER.Get());
    om.DefineName("IID_IBOOLDATA", IID_IBOOLDATA.Get());
    om.DefineName("IID_ISTRINGDATA", IID_ISTRINGDATA.Get());
    om.DefineName("IID_IINTDATA", IID_IINTDATA.Get());
    om.DefineName("IID_ISYSFILEDATA", IID_ISYSFILEDATA.Get());
    om.DefineName("IID_IRSRCIDDATA", IID_IRSRCIDDATA.Get());
    om.DefineName("IID_IDIALOGCONTROLLER", IID_IDIALOGCONTROLLER.Get());
    om.DefineName("IID_IACTIONCOMPONENT", IID_IACTIONCOMPONENT.Get());
}

}  // namespace UIRegistry

// One routine serves both directions. The locals start with the present values; writing sends them
// out, and reading overwrites them. The order and types of the calls are the stored layout, so
// changing them would make earlier data unreadable.
void CControlView::ReadWrite(IPMStream* stream, ImplementationID) {
    if (!stream) return;
    // The stream carries signed integers, so the ID is cast here and cast back below. The bits
    // survive both ways, even for an ID with the top bit set, which is negative in between.
    int32 widget = static_cast<int32>(fWidgetID.Get());
    PMReal left = fFrame.Left(), top = fFrame.Top(), right = fFrame.Right(), bottom = fFrame.Bottom();
    int32 binding = static_cast<int32>(fBinding);
    bool16 enabled = fEnabled, shown = fShown;
    stream->XferInt32(widget);
    stream->XferReal(left);
    stream->XferReal(top);
    stream->XferReal(right);
    stream->XferReal(bottom);
    stream->XferInt32(binding);
    stream->XferBool(enabled);
    stream->XferBool(shown);
    // The fields are assigned only after a read in which nothing failed, so a stream that breaks
    // off midway leaves the view as it was and not half changed.
    if (!stream->IsReading() || stream->Failed()) return;
    fWidgetID = WidgetID(static_cast<uint32>(widget));
    fFrame = PMRect(left, top, right, bottom);
    fBinding = static_cast<uint32>(binding);
    fEnabled = enabled ? kTrue : kFalse;
    fShown = shown ? kTrue : kFalse;
}
