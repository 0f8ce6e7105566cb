/*
 * Works out how far the image viewer's grid can scroll and keeps its scroll bar tied to it. The
 * content height lies as integer data on the scrolling panel; GetBounds makes the extent from it,
 * and ConstrainBy cuts a scroll step to that extent. The position itself belongs to the panorama,
 * and the bar follows through the synchroniser that AutoAttach binds and AutoDetach releases.
 */
#include "IVGridPanorama.h"

#include <algorithm>

#include "IControlView.h"
#include "IPanelControlData.h"
#include "IVListBoxHelper.h"
#include "InterfaceFactory.h"
#include "ObjectModel.h"
#include "Panels.h"
#include "WidgetData.h"
#include "ZantrixID.h"

// ---- IVGenericPanelWithScrollBarPanorama

PMRect IVGenericPanelWithScrollBarPanorama::GetBounds() const {
    const IControlView* view = GetView();
    if (!view) return PMRect();
    PMRect bounds = view->GetFrame();
    // Worked out before the top is set to 0, which would lose the frame's offset. A frame top of
    // 30 and a content height of 500 give an extent from 0 to 530.
    const PMReal bottom = bounds.Top() + IVGridScrolling::GetContentHeight(view);
    bounds.Top(0);
    bounds.Bottom(bottom);
    return bounds;
}

PMPoint IVGenericPanelWithScrollBarPanorama::ConstrainBy(const PMPoint& delta) const {
    const IControlView* view = GetView();
    if (!view) return PMPoint(0, 0);
    // With an extent down to 530 and a view 200 high the end is 330: from 300 a step of 50 is cut
    // to 30, and from 10 a step of -40 becomes -10.
    const PMReal now = GetContentLocationAtFrameOrigin().Y();
    const PMReal wanted = now + delta.Y();
    // A content lower than the view has its end at the top.
    const PMReal maxScroll = std::max(PMReal(0), GetBounds().Bottom() - view->GetFrame().Height());
    // The small tolerance keeps rounding noise at either end from counting as an overshoot.
    if (wanted > maxScroll + 1e-8) return PMPoint(0, maxScroll - now);
    if (wanted < -1e-8) return PMPoint(0, -now);
    return PMPoint(0, delta.Y());
}

void IVGenericPanelWithScrollBarPanorama::ScrollBy(const PMPoint& delta) {
    // The base scrolls first, so that the rows are filled for the new position.
    CPanorama::ScrollBy(delta);
    IVListBoxHelper().FillShownRows();
}

HOST_REGISTER_IMPL(IVGenericPanelWithScrollBarPanorama, kIVGenericPanelWithScrollBarPanoramaImpl)

// ---- IVScrollBarObserver

IVScrollBarObserver::~IVScrollBarObserver() { AutoDetach(); }

void IVScrollBarObserver::AutoAttach() {
    // Drops an earlier binding, so that attaching twice leaves a single synchroniser.
    AutoDetach();
    InterfacePtr<IPanorama> panorama(this, IID_IPANORAMA);
    InterfacePtr<IControlView> bar(WidgetTree::QueryRelatedWidget(this, kIVScrollBarWidgetID));
    if (!panorama || !bar) return;
    fSync.reset(static_cast<IScrollBarPanoramaSync*>(
        ObjectModel::Get().CreateInstance(kScrollBarPanoramaSyncBoss, IID_ISCROLLBARPANORAMASYNC)));
    if (fSync) fSync->Bind(nullptr, bar, panorama);
}

void IVScrollBarObserver::AutoDetach() {
    // Unbinds while the synchroniser still exists, then lets it go. A second call finds fSync
    // empty and does nothing, so the destructor can follow an earlier detach.
    if (fSync) fSync->Unbind();
    fSync.reset();
}

HOST_REGISTER_IMPL(IVScrollBarObserver, kIVScrollBarObserverImpl)

// ---- the grid's widgets and scrolling

IVGridWidgets::IVGridWidgets() {
    // The fields are plain pointers that do not keep the widgets alive, so this is for use on the
    // spot, not for storing.
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kIVPanelWidgetID));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    if (!data) return;
    fScrollPanel = data->FindWidget(kIVScrollPanelWidgetID, IPanelControlData::kSearchAllLevels);
    fListPanel = data->FindWidget(kIVListPanelWidgetID, IPanelControlData::kSearchAllLevels);
    fScrollBar = data->FindWidget(kIVScrollBarWidgetID, IPanelControlData::kSearchAllLevels);
}

namespace IVGridScrolling {

PMReal GetContentHeight(const IControlView* scrollPanel) {
    InterfacePtr<IIntData> height(scrollPanel, IID_IINTDATA);
    return height ? PMReal(height->GetInt()) : PMReal(0);
}

void SetContentHeight(IControlView* scrollPanel, PMReal height) {
    InterfacePtr<IIntData> data(scrollPanel, IID_IINTDATA);
    if (data) data->Set(static_cast<int32>(height));  // truncated toward zero
}

void ResetScroll(IControlView* scrollPanel) {
    InterfacePtr<IPanorama> panorama(scrollPanel, IID_IPANORAMA);
    if (!panorama) return;
    HostPanorama::NotifyChanged(panorama);
    panorama->ScrollTo(PMPoint(0, 0));
}

PMReal GetPosition(const IControlView* scrollPanel) {
    InterfacePtr<IPanorama> panorama(scrollPanel, IID_IPANORAMA);
    return panorama ? panorama->GetContentLocationAtFrameOrigin().Y() : PMReal(0);
}

}  // namespace IVGridScrolling
