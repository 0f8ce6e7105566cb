/*
 * Scrolls a panel by moving the frames of its children against the scroll position, which is kept
 * in content coordinates. ScrollTo and ScrollBy hold the wanted position inside the content and
 * pass it to MoveTo, which stores it, shifts the children, repaints and tells the observers. Since
 * the children's frames already carry the scroll, the bounds are found by adding the position
 * back.
 */
#include "Panorama.h"

#include <algorithm>

#include "IControlView.h"
#include "IPanelControlData.h"
#include "ISubject.h"

namespace {

// The axis' position held between start and end less the visible length
// (start when the content is shorter than what is shown).
PMReal Hold(PMReal value, PMReal start, PMReal end, PMReal shown) {
    // With content from 0 to 300 and 100 shown, the last position is 200, so 250 is held at 200.
    // With content ending at 80 it is max(0, -20), so the position stays at 0.
    const PMReal last = std::max(start, end - shown);
    return std::min(std::max(value, start), last);
}

}  // namespace

IControlView* CPanorama::GetView() const {
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    return view.get();  // the boss keeps it
}

PMRect CPanorama::GetBounds() const {
    IControlView* view = GetView();
    if (!view) return PMRect();
    const PMRect frame = view->GetFrame();
    // Starting from the panel's own size keeps the bounds from being smaller than the frame, even
    // with no children.
    PMRect bounds(0, 0, frame.Width(), frame.Height());
    InterfacePtr<IPanelControlData> children(this, IID_IPANELCONTROLDATA);
    for (int32 i = 0; children && i < children->Length(); ++i) {
        PMRect child = children->GetWidget(i)->GetFrame();
        // A child at 40 stands at -10 once scrolled by 50; adding the 50 gives 40 again, so
        // scrolling leaves its place in the content unchanged.
        child.MoveRel(fPosition.X(), fPosition.Y());
        bounds = bounds.Union(child);
    }
    return bounds;
}

PMRect CPanorama::GetVisibleBounds() const {
    IControlView* view = GetView();
    const PMRect frame = view ? view->GetFrame() : PMRect();
    return PMRect(fPosition.X(), fPosition.Y(), fPosition.X() + frame.Width(), fPosition.Y() + frame.Height());
}

PMPoint CPanorama::GetPanoramaDeltaMultiple() const {
    const PMRect shown = GetVisibleBounds();
    const PMPoint step = GetPanoramaDelta();
    // A page leaves one step of the old view in sight: 100 shown with a step of 10 moves 90. When
    // little is shown, it still moves a whole step.
    return PMPoint(std::max(step.X(), shown.Width() - step.X()), std::max(step.Y(), shown.Height() - step.Y()));
}

PMPoint CPanorama::ConstrainTo(const PMPoint& location) const {
    const PMRect bounds = GetBounds();
    const PMRect shown = GetVisibleBounds();
    return PMPoint(Hold(location.X(), bounds.Left(), bounds.Right(), shown.Width()),
                   Hold(location.Y(), bounds.Top(), bounds.Bottom(), shown.Height()));
}

PMPoint CPanorama::ConstrainBy(const PMPoint& delta) const { return ConstrainTo(fPosition + delta) - fPosition; }

void CPanorama::ScrollTo(const PMPoint& location) { MoveTo(ConstrainTo(location)); }

void CPanorama::ScrollBy(const PMPoint& delta) { MoveTo(fPosition + ConstrainBy(delta)); }

// Takes the position as given, without holding it inside the bounds; the callers here have done
// that.
void CPanorama::MoveTo(const PMPoint& position) {
    const PMPoint change = position - fPosition;
    fPosition = position;
    if (change != PMPoint(0, 0)) {
        InterfacePtr<IPanelControlData> children(this, IID_IPANELCONTROLDATA);
        for (int32 i = 0; children && i < children->Length(); ++i) {
            IControlView* child = children->GetWidget(i);
            PMRect frame = child->GetFrame();
            frame.MoveRel(-change.X(), -change.Y());
            child->SetFrame(frame, kTrue);
        }
        if (IControlView* view = GetView()) view->Invalidate();
    }
    // Told also when nothing moved: a scroll to where it stands still
    // brings the scroll bars back to the position.
    HostPanorama::NotifyChanged(this);
}

namespace HostPanorama {

void NotifyChanged(IPanorama* panorama) {
    InterfacePtr<ISubject> subject(panorama, IID_ISUBJECT);
    if (subject) subject->Change(kPanoramaChangedMessage, IID_IPANORAMA, panorama);
}

}  // namespace HostPanorama
