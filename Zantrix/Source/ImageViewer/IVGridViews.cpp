// The host implementations of the image viewer's grid: the thumbnails'
// mouse handler, the scrolling panel's view and its wheel handler.
#include "IVGridViews.h"

#include "IPanelControlData.h"
#include "IVGridPanorama.h"
#include "IVImageHelper.h"
#include "IVListBoxHelper.h"
#include "IVWidgetHelper.h"
#include "InterfaceFactory.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "TQuorvane.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

// The session counts as logged on while its user name is not empty; without one the click handlers
// neither select, deselect nor place.
bool16 IsLoggedOn() { return !MTSessionKeys::GetValue("Username").IsEmpty(); }

IControlView* FindIn(const IPMUnknown* widget, WidgetID id) {
    InterfacePtr<IPanelControlData> data(widget, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nullptr;
}

}  // namespace

// ---- IVGenPanelEventHandler

bool16 IVGenPanelEventHandler::IsHighlighted() const {
    // The selection has no field of its own: it is read back from the name text's boolean data,
    // the same flag that IVListBoxHelper::DeselectAll clears, so the two agree on which thumbnail
    // is selected.
    InterfacePtr<IBoolData> highlight(FindIn(this, kIVThumbnailNameWidgetID), IID_IBOOLDATA);
    return highlight && highlight->GetBool();
}

void IVGenPanelEventHandler::SetHighlight(bool16 on) {
    InterfacePtr<IBoolData> highlight(FindIn(this, kIVThumbnailNameWidgetID), IID_IBOOLDATA);
    if (highlight) highlight->Set(on);
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    if (view) view->Invalidate();
}

// The ID was stored in this panel's string data when the grid built the thumbnail; without that
// data the result is empty.
PMString IVGenPanelEventHandler::GetMediaID() const {
    InterfacePtr<IStringData> id(this, IID_ISTRINGDATA);
    return id ? id->GetString() : PMString();
}

bool16 IVGenPanelEventHandler::PassOn(IEvent* e) {
    InterfacePtr<IEventHandler> next(this, IID_IIVDEFAULTEH);
    return next && e ? HostMouse::CallHandler(next.get(), *e) : kFalse;
}

bool16 IVGenPanelEventHandler::LButtonDn(IEvent* e) {
    // A click on the thumbnail that is already selected skips the lookup and the server calls and
    // is just passed on.
    if (IsLoggedOn() && !IsHighlighted()) {
        // DeselectAll must come before SetHighlight: it clears the flag of all thumbnails in the
        // grid, this one included, so the reverse order would leave none selected.
        IVListBoxHelper().DeselectAll();
        SetHighlight(kTrue);
        const PMString id = GetMediaID();
        IVWidgetHelper helper;
        const PMString base = IVWidgetHelper::GetCacheBase(id, "_th");
        PMString file = helper.CheckIfFileExtists(base);
        // A base that is empty cannot name a cache file, so nothing is downloaded for it. After a
        // download the cache is searched again, and the preview opens what is really on disk
        // rather than what the call returned.
        if (file.IsEmpty() && !base.IsEmpty()) {
            if (TQuorvane* client = MTTreeClient::Get()) {
                PMString displayName;
                client->DownloadImageThumbnail(id, "ImageViewer", displayName);
                file = helper.CheckIfFileExtists(base);
            }
        }
        // With no file the thumbnail stays selected, but the preview and its info lines are left
        // as they were.
        if (!file.IsEmpty()) {
            helper.ShowHidePreview(kTrue);
            helper.DoBigPreview(IDFile(file));
            helper.SetImageInfo(id);
        }
    }
    return PassOn(e);
}

bool16 IVGenPanelEventHandler::RButtonDn(IEvent*) {
    if (IsLoggedOn() && IsHighlighted()) {
        SetHighlight(kFalse);
        IVWidgetHelper().ShowHidePreview(kFalse);
    }
    return kTrue;
}

// The headless host has no drag of a thumbnail into the layout: a double
// click places the thumbnail's image as such a drop would, into the
// selected frame or a new one.
bool16 IVGenPanelEventHandler::LDoubleClick(IEvent*) {
    if (IsLoggedOn()) IVImageHelper().PlaceMediaImage(GetMediaID());
    return kTrue;
}

bool16 IVGenPanelEventHandler::MouseDrag(IEvent* e) { return PassOn(e); }

HOST_REGISTER_IMPL(IVGenPanelEventHandler, kIVGenPanelEventHandlerImpl)

// ---- IVGenericPanelControlView

void IVGenericPanelControlView::WindowShown() {
    DVPanelView::WindowShown();
    IVGridScrolling::ResetScroll(IVGridWidgets().fScrollPanel);
    // The session key is a one-time request to clear the grid, compared without regard to case. It
    // is set back to "false" when consumed, so the next showing keeps the thumbnails unless the
    // user is logged off.
    PMString clear = MTSessionKeys::GetValue("ClearMediaPanel");
    clear.ToLower();
    if (!IsLoggedOn() || clear == PMString("true")) {
        MTSessionKeys::SetValue("ClearMediaPanel", "false");
        IVListBoxHelper().RemoveAll();
        IVWidgetHelper().ShowHidePreview(kFalse);
    }
}

void IVGenericPanelControlView::Resize(const PMPoint& dimensions, bool16 invalidate) {
    DVPanelView::Resize(dimensions, invalidate);
    // RearrangeThumbnailsList returns before its own scroll reset when the grid is empty, so the
    // reset here covers that case too.
    IVGridScrolling::ResetScroll(IVGridWidgets().fScrollPanel);
    IVListBoxHelper().RearrangeThumbnailsList();
    // The two name lines and the preview area reach the panel's right edge.
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kIVPanelWidgetID));
    if (!panel) return;
    const PMReal right = panel->GetFrame().Width() - kIVPanelMargin;
    for (WidgetID id : {kIVDisplayNameInfoWidgetID, kIVItemNameInfoWidgetID, kIVPreviewAreaWidgetID}) {
        IControlView* widget = FindIn(panel, id);
        if (!widget) return;
        PMRect frame = widget->GetFrame();
        // The right edge never passes left of the left edge. In a panel 300 wide the edge is 292,
        // so a widget at 20 becomes 272 wide; in a panel 20 wide the edge would be 12, and the
        // widget gets width 0 instead of -8.
        frame.Right(right > frame.Left() ? right : frame.Left());
        widget->SetFrame(frame, invalidate);
    }
}

// Persistent: the host view base streams the widget's own data.
HOST_REGISTER_PERSISTENT_IMPL(IVGenericPanelControlView, kIVGenericPanelControlViewImpl)

// ---- IVGenericPanelWithScrollBarEH

bool16 IVGenericPanelWithScrollBarEH::MouseWheel(IEvent* e) {
    InterfacePtr<IControlView> bar(WidgetTree::QueryRelatedWidget(this, kIVScrollBarWidgetID));
    // Without an enabled scroll bar there is nothing to scroll, and the event is reported as
    // handled.
    if (!bar || !bar->IsEnabled()) return kTrue;
    InterfacePtr<IPanorama> panorama(IVGridWidgets().fScrollPanel, IID_IPANORAMA);
    if (!panorama || !e) return kFalse;
    // The sign turns a positive wheel delta into a negative scroll: a delta of 2 scrolls by -40,
    // or by -200 with the larger step.
    const PMReal step = e->IsLargerStep() ? -100 : -20;
    panorama->ScrollBy(PMPoint(0, e->GetWheelDeltaY() * step));
    return kTrue;
}

HOST_REGISTER_IMPL(IVGenericPanelWithScrollBarEH, kIVGenericPanelWithScrollBarEHImpl)
