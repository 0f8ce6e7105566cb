// The widget tree. A container (a panel, a dialog) holds its children in
// IPanelControlData, in layout order; every widget knows its parent through
// IWidgetParent, so it finds its panel, its dialog or its tree.
#pragma once
#include "IControlView.h"

class IPanelControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1301 };
    enum { kSearchAllLevels = 9999 };

    virtual int32 Length() const = 0;
    // The child at index (not AddRef'd); nil outside the list.
    virtual IControlView* GetWidget(int32 index) const = 0;
    // The first widget with the ID among the children and, to `depth`
    // further levels, their children (depth 0: the children only); a
    // breadth-first search. Not AddRef'd; nil when there is none.
    virtual IControlView* FindWidget(const WidgetID& widgetId, int32 depth = 0) const = 0;
    virtual int32 GetIndex(const IControlView* child) const = 0;
    // Holds a reference to the child and makes this panel its parent.
    virtual void AddWidget(IControlView* child, int32 atIndex = -1) = 0;
    virtual void RemoveWidget(int32 index) = 0;
    virtual void ReleaseAll() = 0;
};

class IWidgetParent : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1302 };

    // The parent boss (not AddRef'd); nil for a panel or dialog at the top.
    virtual IPMUnknown* GetParent() const = 0;
    virtual void SetParent(IPMUnknown* parent) = 0;
    // The nearest boss above this widget that serves iid, AddRef'd; nil
    // when none does (say QueryParentFor(IID_IDIALOG) for the dialog).
    virtual IPMUnknown* QueryParentFor(const PMIID& iid) const = 0;
};

namespace WidgetTree {
// The top of the widget's tree (its panel or dialog), AddRef'd; the widget
// itself when it has no parent.
IControlView* QueryRootView(const IPMUnknown* widget);
// The nearest widget above this one of the kind (kPanel, kTree), AddRef'd.
IControlView* QueryParentOfKind(const IPMUnknown* widget, WidgetKind kind);
// A widget related to this one: the nearest with the ID below this
// widget's parent, then below each container further up (its siblings
// and their children first, then its parent's siblings ...), the widget
// itself left out. AddRef'd; nil when none is found.
IControlView* QueryRelatedWidget(const IPMUnknown* widget, const WidgetID& id);
}  // namespace WidgetTree
