#include "IPanelControlData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ISubject.h"
#include "UIExtrasIDs.h"
#include "UIRegistry.h"

namespace {

// A widget made from a layout shares one block with the layout's other
// widgets (WidgetBuilder.cpp): some two kilobytes for a grid's thumbnail,
// starting just before the widget's view. Emptying a panel of many such
// widgets touches each block once, in list order; asking the memory for
// the block of the widget a few places ahead while this one goes brings
// the blocks in side by side rather than one miss after another, so a
// panel of thousands empties at the cost per widget of a panel of
// hundreds. A hint only: nothing is read, and a smaller widget merely
// has its neighbours fetched.
constexpr size_t kFetchAhead = 2;
constexpr intptr_t kFetchFrom = -128;
constexpr intptr_t kFetchTo = 2048;
constexpr intptr_t kCacheLine = 64;

void FetchAhead(const IControlView* widget) {
    const intptr_t at = reinterpret_cast<intptr_t>(widget);
    for (intptr_t offset = kFetchFrom; offset < kFetchTo; offset += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const void*>(at + offset), 1);
}

// A panel's children in order. Most panels hold one or two (a grid's
// thumbnail and the panel inside it), which stay in the panel's own record;
// more go to one block of their own, grown by doubling. The record is made
// in place and never moves.
class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { FreeBlock(fData); }

    size_t size() const { return fSize; }
    IControlView* operator[](size_t index) const { return fData[index]; }
    IControlView* const* begin() const { return fData; }
    IControlView* const* end() const { return fData + fSize; }

    bool Insert(size_t index, IControlView* child) {
        if (fSize == fCapacity && !Grow()) return false;
        std::memmove(fData + index + 1, fData + index, (fSize - index) * sizeof(IControlView*));
        fData[index] = child;
        ++fSize;
        return true;
    }
    void Erase(size_t index) {
        std::memmove(fData + index, fData + index + 1, (fSize - index - 1) * sizeof(IControlView*));
        --fSize;
    }
    // Hands the children to the function in order, after the list was
    // emptied (the function may add to it again), and gives their block
    // back in one step. The memory of the child a few places ahead is
    // fetched while one goes.
    template <typename Function>
    void TakeAll(Function&& take) {
        IControlView* kept[kInline];
        IControlView** taken = fData;
        const size_t n = fSize;
        if (taken == fInline) {
            std::memcpy(kept, fInline, n * sizeof(IControlView*));
            taken = kept;
        }
        fData = fInline;
        fSize = 0;
        fCapacity = kInline;
        for (size_t i = 0; i < n; ++i) {
            if (i + kFetchAhead < n) FetchAhead(taken[i + kFetchAhead]);
            take(taken[i]);
        }
        FreeBlock(taken == kept ? fInline : taken);
    }

private:
    static constexpr uint32 kInline = 2;

    bool Grow() {
        const size_t capacity = size_t{fCapacity} * 2;
        auto* grown = static_cast<IControlView**>(std::malloc(capacity * sizeof(IControlView*)));
        if (!grown) return false;
        std::memcpy(grown, fData, fSize * sizeof(IControlView*));
        FreeBlock(fData);
        fData = grown;
        fCapacity = static_cast<uint32>(capacity);
        return true;
    }
    void FreeBlock(IControlView** data) {
        if (data != fInline) std::free(data);
    }

    IControlView** fData = fInline;
    uint32 fSize = 0;
    uint32 fCapacity = kInline;
    IControlView* fInline[kInline] = {};
};

class PanelControlData : public CPMUnknown<IPanelControlData> {
public:
    explicit PanelControlData(IPMUnknown* boss) : CPMUnknown<IPanelControlData>(boss) {}
    ~PanelControlData() override { ReleaseAll(); }

    int32 Length() const override { return static_cast<int32>(fChildren.size()); }
    IControlView* GetWidget(int32 index) const override {
        return index >= 0 && index < Length() ? fChildren[static_cast<size_t>(index)] : nil;
    }
    // Breadth first: the panel's own widgets, then those of the panels
    // among them, level by level. The own widgets are looked at before
    // anything is held or queued (most searches end there).
    IControlView* FindWidget(const WidgetID& widgetId, int32 depth) const override {
        for (IControlView* child : fChildren)
            if (child->GetWidgetID() == widgetId) return child;
        if (depth <= 0) return nil;
        // The inner panels still to search, with their levels, held until
        // the search ends; the front is `next`.
        std::vector<std::pair<InterfacePtr<IPanelControlData>, int32>> queue;
        const auto queueInner = [&queue](const IPanelControlData* panel, int32 level) {
            for (int32 i = 0; i < panel->Length(); ++i) {
                InterfacePtr<IPanelControlData> inner(panel->GetWidget(i), IID_IPANELCONTROLDATA);
                if (inner) queue.emplace_back(std::move(inner), level);
            }
        };
        queueInner(this, 1);
        for (size_t next = 0; next < queue.size(); ++next) {
            const IPanelControlData* panel = queue[next].first.get();
            const int32 level = queue[next].second;
            for (int32 i = 0; i < panel->Length(); ++i)
                if (panel->GetWidget(i)->GetWidgetID() == widgetId) return panel->GetWidget(i);
            if (level < depth) queueInner(panel, level + 1);
        }
        return nil;
    }
    int32 GetIndex(const IControlView* child) const override {
        for (size_t i = 0; i < fChildren.size(); ++i)
            if (fChildren[i] == child) return static_cast<int32>(i);
        return -1;
    }
    void AddWidget(IControlView* child, int32 atIndex) override {
        if (!child) return;
        if (atIndex < 0 || atIndex > Length()) atIndex = Length();
        if (!fChildren.Insert(static_cast<size_t>(atIndex), child)) return;
        child->AddRef();
        InterfacePtr<IWidgetParent> parent(child, IID_IWIDGETPARENT);
        if (parent) parent->SetParent(Boss());
    }
    void RemoveWidget(int32 index) override {
        IControlView* child = GetWidget(index);
        if (!child) return;
        fChildren.Erase(static_cast<size_t>(index));
        Orphan(child);
    }
    void ReleaseAll() override {
        fChildren.TakeAll(Orphan);
    }

private:
    // The child's own observer detaches before the child may go.
    static void Orphan(IControlView* child) {
        if (InterfacePtr<IObserver> observer(child, IID_IOBSERVER); observer) observer->AutoDetach();
        if (InterfacePtr<IObserver> observer(child, IID_IACTIVESELECTIONOBSERVER); observer) observer->AutoDetach();
        InterfacePtr<IWidgetParent> parent(child, IID_IWIDGETPARENT);
        if (parent) parent->SetParent(nil);
        child->Release();
    }
    ChildList fChildren;  // one reference each
};

class WidgetParent : public CPMUnknown<IWidgetParent> {
public:
    explicit WidgetParent(IPMUnknown* boss) : CPMUnknown<IWidgetParent>(boss) {}
    IPMUnknown* GetParent() const override { return fParent; }
    void SetParent(IPMUnknown* parent) override { fParent = parent; }
    IPMUnknown* QueryParentFor(const PMIID& iid) const override {
        for (IPMUnknown* p = fParent; p;) {
            if (IPMUnknown* found = p->QueryInterface(iid)) return found;
            InterfacePtr<IWidgetParent> up(p, IID_IWIDGETPARENT);
            p = up ? up->GetParent() : nil;
        }
        return nil;
    }

private:
    IPMUnknown* fParent = nil;  // no reference: the parent holds the child
};

}  // namespace

namespace WidgetTree {

IControlView* QueryRootView(const IPMUnknown* widget) {
    if (!widget) return nil;
    const IPMUnknown* top = widget;
    for (;;) {
        InterfacePtr<IWidgetParent> parent(top, IID_IWIDGETPARENT);
        IPMUnknown* up = parent ? parent->GetParent() : nil;
        if (!up) break;
        top = up;
    }
    return static_cast<IControlView*>(top->QueryInterface(IID_ICONTROLVIEW));
}

IControlView* QueryParentOfKind(const IPMUnknown* widget, WidgetKind kind) {
    InterfacePtr<IWidgetParent> parent(widget, IID_IWIDGETPARENT);
    for (IPMUnknown* p = parent ? parent->GetParent() : nil; p;) {
        InterfacePtr<IControlView> view(p, IID_ICONTROLVIEW);
        if (view && view->GetWidgetKind() == kind) return view.forget();
        InterfacePtr<IWidgetParent> up(p, IID_IWIDGETPARENT);
        p = up ? up->GetParent() : nil;
    }
    return nil;
}

IControlView* QueryRelatedWidget(const IPMUnknown* widget, const WidgetID& id) {
    InterfacePtr<IControlView> self(widget, IID_ICONTROLVIEW);
    InterfacePtr<IWidgetParent> parent(widget, IID_IWIDGETPARENT);
    for (IPMUnknown* p = parent ? parent->GetParent() : nil; p;) {
        InterfacePtr<IPanelControlData> data(p, IID_IPANELCONTROLDATA);
        IControlView* found = data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nil;
        if (found && found != self.get()) {
            found->AddRef();
            return found;
        }
        InterfacePtr<IWidgetParent> up(p, IID_IWIDGETPARENT);
        p = up ? up->GetParent() : nil;
    }
    return nil;
}

}  // namespace WidgetTree

namespace UIRegistry {
void RegisterPanelImpls() {
    RegisterHostImpl<PanelControlData>(kPanelControlDataImpl);
    RegisterHostImpl<WidgetParent>(kWidgetParentImpl);
}
}  // namespace UIRegistry
