/*
 * Keeps scroll bars and a panorama in step, and lets a caller work a bar by steps, pages or a
 * value. A change of the panorama reaches the observer, which has the synchroniser set the bars
 * quietly; a change of a bar reaches the same observer, which scrolls the panorama along that
 * bar's axis. The bar's value is held in the integer data of its boss, while range, page and step
 * are fields here. Bind must come before either direction works, and Unbind ends both.
 */
#include "ScrollBars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "IControlView.h"
#include "ISubject.h"
#include "Panorama.h"
#include "UIReach.h"
#include "UIRegistry.h"
#include "WidgetData.h"

namespace {

// Rounds to the nearest whole number, halves away from zero, because bars hold integers while the
// panorama holds reals.
int32 Whole(PMReal value) { return static_cast<int32>(std::lround(value)); }

class ScrollBarControlData : public CPMUnknown<IScrollBarControlData> {
public:
    explicit ScrollBarControlData(IPMUnknown* boss) : CPMUnknown<IScrollBarControlData>(boss) {}

    // An inverted range shrinks to its minimum, and page and step are at least 1, so a step act
    // cannot stand still inside the range. Observers are not told, even when the value had to
    // move.
    void SetRange(int32 minimum, int32 maximum, int32 page, int32 step, bool16 invalidate) override {
        fMinimum = minimum;
        fMaximum = std::max(minimum, maximum);
        fPage = std::max(page, 1);
        fStep = std::max(step, 1);
        // Holds the present value inside the new range: 80 becomes 50 when the maximum drops to
        // 50.
        Store(GetValue());
        if (invalidate) InvalidateBar();
    }
    int32 GetMinimum() const override { return fMinimum; }
    int32 GetMaximum() const override { return fMaximum; }
    int32 GetPage() const override { return fPage; }
    int32 GetStep() const override { return fStep; }

    void SetValue(int32 value, bool16 invalidate, bool16 notifyOfChange) override {
        // A value that is unchanged after being held to the range neither repaints nor notifies,
        // so asking for more at the end of the bar stays silent.
        if (!Store(value)) return;
        if (invalidate) InvalidateBar();
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (notifyOfChange && subject) subject->Change(kScrollBarChangedMessage, IID_ISCROLLBARCONTROLDATA, this);
    }
    int32 GetValue() const override {
        InterfacePtr<IIntData> value(this, IID_IINTDATA);
        return value ? value->GetInt() : fMinimum;
    }

private:
    // Keeps the value inside the range; true when it changed.
    bool Store(int32 value) {
        InterfacePtr<IIntData> slot(this, IID_IINTDATA);
        const int32 held = std::min(std::max(value, fMinimum), fMaximum);
        // Without integer data there is nowhere to keep the value, which counts as unchanged.
        if (!slot || slot->GetInt() == held) return false;
        slot->Set(held);
        return true;
    }
    void InvalidateBar() {
        InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
        if (view) view->Invalidate();
    }
    int32 fMinimum = 0, fMaximum = 0, fPage = 1, fStep = 1;
};

class ScrollBarPanoramaSync : public CPMUnknown<IScrollBarPanoramaSync> {
public:
    explicit ScrollBarPanoramaSync(IPMUnknown* boss) : CPMUnknown<IScrollBarPanoramaSync>(boss) {}
    ~ScrollBarPanoramaSync() override { Unbind(); }

    void Bind(IControlView* horizontal, IControlView* vertical, IPanorama* panorama) override {
        // Binding again first drops the old subjects, so the observer does not stay attached to
        // them. With no panorama the synchroniser is left unbound.
        Unbind();
        if (!panorama) return;
        InterfacePtr<IObserver> observer(this, IID_IOBSERVER);
        // Must be set before the Attach calls, which do nothing without an observer.
        fObserver = observer.get();  // the boss keeps it
        fPanorama = InterfacePtr<IPanorama>(panorama, IID_IPANORAMA);
        Attach(fPanorama, IID_IPANORAMA);
        IControlView* bars[2] = {horizontal, vertical};
        for (int axis = 0; axis < 2; ++axis) {
            // A widget without scroll-bar data is left out.
            InterfacePtr<IScrollBarControlData> data(bars[axis], IID_ISCROLLBARCONTROLDATA);
            if (!data) continue;
            fBars[axis] = InterfacePtr<IControlView>(bars[axis], IID_ICONTROLVIEW);
            Attach(fBars[axis], IID_ISCROLLBARCONTROLDATA);
        }
        // Brings the bars to the panorama's present position at once, without waiting for its
        // first change.
        UpdateScrollBars();
    }

    // Each observer is detached while its pointer is still held, since Detach finds the subject
    // through it.
    void Unbind() override {
        Detach(fPanorama, IID_IPANORAMA);
        for (InterfacePtr<IControlView>& bar : fBars) {
            Detach(bar, IID_ISCROLLBARCONTROLDATA);
            bar.reset();
        }
        fPanorama.reset();
    }

    IPanorama* GetPanorama() const override { return fPanorama.get(); }
    IControlView* GetScrollBar(bool16 vertical) const override { return fBars[vertical ? 1 : 0].get(); }

    // The bars follow without telling their observers, so the panorama
    // is not scrolled back by its own change.
    void UpdateScrollBars() override {
        if (!fPanorama) return;
        const PMRect bounds = fPanorama->GetBounds();
        const PMRect shown = fPanorama->GetVisibleBounds();
        const PMPoint step = fPanorama->GetPanoramaDelta();
        const PMPoint at = fPanorama->GetContentLocationAtFrameOrigin();
        // Both axes in one shape, in the same order as fBars, so the loop below serves either bar.
        const struct {
            PMReal start, end, length, step, at;
        } axes[2] = {{bounds.Left(), bounds.Right(), shown.Width(), step.X(), at.X()},
                     {bounds.Top(), bounds.Bottom(), shown.Height(), step.Y(), at.Y()}};
        for (int axis = 0; axis < 2; ++axis) {
            InterfacePtr<IScrollBarControlData> data(fBars[axis], IID_ISCROLLBARCONTROLDATA);
            if (!data) continue;
            const auto& a = axes[axis];
            // The last position is the end less the visible length: content 0 to 300 with 100
            // shown gives a range of 0 to 200 and a page of 100. When the content is shorter than
            // the view, SetRange lifts the maximum to the minimum.
            data->SetRange(Whole(a.start), Whole(a.end - a.length), Whole(a.length), Whole(a.step), kTrue);
            // Set after the range, or the value would be held to the old one: a position of 150
            // would stop at an old maximum of 100.
            data->SetValue(Whole(a.at), kTrue, kFalse);
        }
    }

    void UpdatePanorama(IControlView* bar) override {
        if (!fPanorama || !bar) return;
        // A bar that is not one of the two bound here gives -1 and is ignored.
        const int axis = bar == fBars[1].get() ? 1 : bar == fBars[0].get() ? 0 : -1;
        InterfacePtr<IScrollBarControlData> data(bar, IID_ISCROLLBARCONTROLDATA);
        if (axis < 0 || !data) return;
        const PMPoint at = fPanorama->GetContentLocationAtFrameOrigin();
        // Only the difference on this bar's axis is scrolled: a vertical bar at 70 with the
        // content at 50 scrolls by 20 down and leaves the horizontal position alone.
        const PMReal change = PMReal(data->GetValue()) - (axis == 1 ? at.Y() : at.X());
        fPanorama->ScrollBy(axis == 1 ? PMPoint(0, change) : PMPoint(change, 0));
    }

private:
    // A widget without a subject is passed over; it stays bound but sends no changes.
    void Attach(IPMUnknown* widget, const PMIID& protocol) {
        InterfacePtr<ISubject> subject(widget, IID_ISUBJECT);
        if (subject && fObserver) subject->AttachObserver(fObserver, protocol);
    }
    void Detach(IPMUnknown* widget, const PMIID& protocol) {
        InterfacePtr<ISubject> subject(widget, IID_ISUBJECT);
        if (subject && fObserver) subject->DetachObserver(fObserver, protocol);
    }

    IObserver* fObserver = nil;
    InterfacePtr<IPanorama> fPanorama;
    InterfacePtr<IControlView> fBars[2];  // horizontal, vertical
};

// The synchroniser's ear on the panorama and the bars.
class ScrollBarSyncObserver : public CObserver {
public:
    explicit ScrollBarSyncObserver(IPMUnknown* boss) : CObserver(boss) {}
    // The protocol tells which side changed, and so which way to carry the change. The
    // synchroniser is found on the observer's own boss.
    void Update(const ClassID&, ISubject* subject, const PMIID& protocol, void*) override {
        InterfacePtr<IScrollBarPanoramaSync> sync(this, IID_ISCROLLBARPANORAMASYNC);
        if (!sync) return;
        if (protocol == IID_IPANORAMA) sync->UpdateScrollBars();
        if (protocol == IID_ISCROLLBARCONTROLDATA) {
            // The subject sits on the bar's boss, so the bar is reached from it.
            InterfacePtr<IControlView> bar(subject, IID_ICONTROLVIEW);
            sync->UpdatePanorama(bar);
        }
    }
};

}  // namespace

namespace HostUI {

// An unreachable widget returns its refusal, and one without scroll bar data is refused by kind.
// Otherwise the act counts as done even when the bar was already at the wanted value.
UIResult Scroll(const WidgetID& bar, ScrollAct act, int32 value, IControlView* root) {
    IControlView* w = nil;
    UIResult r = UIReach::ReachWidget("scroll", bar, root, &w);
    if (!r.IsDone()) return r;
    InterfacePtr<IScrollBarControlData> data(w, IID_ISCROLLBARCONTROLDATA);
    if (!data)
        return UIReach::RefuseAct(
            "scroll", bar, std::string("is a ") + GetWidgetKindName(w->GetWidgetKind()) + ", which takes no scroll");
    const int32 now = data->GetValue();
    // Steps in 64 bits: a far value or a large page must not wrap.
    int64_t to = value;
    switch (act) {
        case ScrollAct::kToValue:
            break;
        case ScrollAct::kToStart:
            to = data->GetMinimum();
            break;
        case ScrollAct::kToEnd:
            to = data->GetMaximum();
            break;
        case ScrollAct::kStepUp:
            to = int64_t(now) - data->GetStep();
            break;
        case ScrollAct::kStepDown:
            to = int64_t(now) + data->GetStep();
            break;
        case ScrollAct::kPageUp:
            to = int64_t(now) - data->GetPage();
            break;
        case ScrollAct::kPageDown:
            to = int64_t(now) + data->GetPage();
            break;
    }
    // Held to the range before narrowing, so the cast below cannot lose bits: at 95 with a page of
    // 20 and a maximum of 100, a page down gives 115 and then 100.
    to = std::min<int64_t>(std::max<int64_t>(to, data->GetMinimum()), data->GetMaximum());
    data->SetValue(static_cast<int32>(to));
    return r;
}

}  // namespace HostUI

namespace UIRegistry {

void RegisterScrollBarImpls() {
    RegisterHostImpl<ScrollBarControlData>(kScrollBarControlDataImpl);
    RegisterHostImpl<ScrollBarPanoramaSync>(kScrollBarPanoramaSyncImpl);
    RegisterHostImpl<ScrollBarSyncObserver>(kScrollBarSyncObserverImpl);
    RegisterHostImpl<CPanorama>(kPanoramaImpl);
    ObjectModel& om = ObjectModel::Get();
    // Puts the synchroniser and its observer on one boss. Each looks the other up through that
    // boss, so neither works without the other.
    om.DeclareClass(BossClassDecl{
        kScrollBarPanoramaSyncBoss,
        kInvalidClass,
        "kScrollBarPanoramaSyncBoss",
        kHostPluginID,
        {{IID_ISCROLLBARPANORAMASYNC, kScrollBarPanoramaSyncImpl}, {IID_IOBSERVER, kScrollBarSyncObserverImpl}}});
    om.DefineName("kScrollBarPanoramaSyncBoss", kScrollBarPanoramaSyncBoss.Get());
    om.DefineName("IID_ISCROLLBARPANORAMASYNC", IID_ISCROLLBARPANORAMASYNC.Get());
    om.DefineName("IID_ISCROLLBARCONTROLDATA", IID_ISCROLLBARCONTROLDATA.Get());
    om.DefineName("IID_IPANORAMA", IID_IPANORAMA.Get());
    om.DefineName("kPanoramaImpl", kPanoramaImpl.Get());
}

}  // namespace UIRegistry
