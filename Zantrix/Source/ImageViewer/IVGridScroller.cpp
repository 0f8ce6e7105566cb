/*
 * Scrolls the image viewer's grid by moving the list panel itself, without the panorama. The
 * scroll bar's integer data is the position, and the scrolling panel's integer data is the content
 * height. ScrollBy cuts its step with ConstrainBy and passes the sum to ScrollTo, which sets the
 * bar and the list panel together so that they stay in step.
 */
#include "IVGridScroller.h"

#include "IControlView.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "Panels.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {
// Told to the scrolling panel's observers when the grid's extent changed.
constexpr ClassID kPanoramaChangedMessage = ClassID(0x79F);
}  // namespace

IVGridScroller::IVGridScroller() {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kIVPanelWidgetID));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    if (!data) return;
    fScrollPanel = data->FindWidget(kIVScrollPanelWidgetID, IPanelControlData::kSearchAllLevels);
    fListPanel = data->FindWidget(kIVListPanelWidgetID, IPanelControlData::kSearchAllLevels);
    fScrollBar = data->FindWidget(kIVScrollBarWidgetID, IPanelControlData::kSearchAllLevels);
}

PMReal IVGridScroller::GetContentHeight() const {
    InterfacePtr<IIntData> height(fScrollPanel, IID_IINTDATA);
    return height ? PMReal(height->GetInt()) : PMReal(0);
}

void IVGridScroller::SetContentHeight(PMReal height) {
    InterfacePtr<IIntData> data(fScrollPanel, IID_IINTDATA);
    if (data) data->Set(static_cast<int32>(height));  // truncated toward zero
}

PMRect IVGridScroller::GetBounds() const {
    if (!fScrollPanel) return PMRect();
    PMRect bounds = fScrollPanel->GetFrame();
    // Needs the frame's own top, so it comes before the top is set to 0.
    const PMReal bottom = bounds.Top() + GetContentHeight();
    bounds.Top(0);
    bounds.Bottom(bottom);
    return bounds;
}

PMReal IVGridScroller::GetPosition() const {
    InterfacePtr<IIntData> position(fScrollBar, IID_IINTDATA);
    return position ? PMReal(position->GetInt()) : PMReal(0);
}

PMPoint IVGridScroller::ConstrainBy(const PMPoint& delta) const {
    if (!fScrollPanel) return PMPoint(0, 0);
    const PMReal now = GetPosition();
    const PMReal wanted = now + delta.Y();
    // May be negative: an extent down to 130 in a view 200 high gives -70. From position 0 a step
    // of 5 then comes back as -70, and ScrollTo lifts the result to 0.
    const PMReal maxScroll = GetBounds().Bottom() - fScrollPanel->GetFrame().Height();
    if (wanted > maxScroll + 1e-8) return PMPoint(0, maxScroll - now);
    if (wanted < -1e-8) return PMPoint(0, -now);
    return PMPoint(0, delta.Y());
}

void IVGridScroller::ScrollBy(const PMPoint& delta) {
    if (!IsComplete()) return;
    ScrollTo(GetPosition() + ConstrainBy(delta).Y());
}

// Cuts the position at the top only. The lower end is kept by ScrollBy, so a direct caller must
// pass a position within the content.
void IVGridScroller::ScrollTo(PMReal position) {
    if (!IsComplete()) return;
    // A content lower than the view gives a negative end: the top it is.
    if (position < 0) position = 0;
    InterfacePtr<IIntData> data(fScrollBar, IID_IINTDATA);
    if (data) data->Set(static_cast<int32>(position));
    PMRect frame = fListPanel->GetFrame();
    // MoveRel takes a distance, so the present top is subtracted: for position 40 and a top of -25
    // the panel moves by -15 and ends at -40.
    frame.MoveRel(0, -position - frame.Top());
    fListPanel->SetFrame(frame, kTrue);
    fScrollBar->Invalidate();
}

void IVGridScroller::Reset() {
    if (!IsComplete()) return;
    InterfacePtr<ISubject> subject(fScrollPanel, IID_ISUBJECT);
    // Observers hear of the changed extent while the old position still stands; the move to the
    // top follows.
    if (subject) subject->Change(kPanoramaChangedMessage, IID_IINTDATA);
    ScrollTo(0);
}
