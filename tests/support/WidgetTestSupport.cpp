/*
 * Builds single widgets through the object model and hangs them in a parent, with the reference
 * counts kept straight for the caller.
 */
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include "IPanelControlData.h"
#include "ObjectModel.h"

namespace widgettest {

IControlView* MakeWidget(ClassID cls, WidgetKind kind, const WidgetID& id, const PMRect& frame) {
    auto* view = static_cast<IControlView*>(ObjectModel::Get().CreateInstance(cls, IID_ICONTROLVIEW));
    if (view) {
        view->Init(id, frame, 0);
        view->SetWidgetKind(kind);
    }
    return view;
}

IControlView* AddWidget(IControlView* parent, ClassID cls, WidgetKind kind, const WidgetID& id, const PMRect& frame) {
    // Takes over the reference MakeWidget returns and drops it on leaving, so that afterwards the
    // parent's hold alone keeps the returned pointer valid.
    InterfacePtr<IControlView> view(MakeWidget(cls, kind, id, frame));
    InterfacePtr<IPanelControlData> children(parent, IID_IPANELCONTROLDATA);
    EXPECT_TRUE(view && children);
    if (!view || !children) return nil;
    children->AddWidget(view);
    return view.get();
}

}  // namespace widgettest
