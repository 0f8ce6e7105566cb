// Widgets made by a test outside any declared panel: a widget of a class
// and kind at a frame, alone or put in its parent.
#pragma once
#include "IControlView.h"

namespace widgettest {
// The new widget, AddRef'd; nil when the class cannot be made.
IControlView* MakeWidget(ClassID cls, WidgetKind kind, const WidgetID& id, const PMRect& frame);
// The new widget put at the end of the parent, which holds it (not
// AddRef'd); nil, and the test fails, when either cannot be had.
IControlView* AddWidget(IControlView* parent, ClassID cls, WidgetKind kind, const WidgetID& id, const PMRect& frame);
}  // namespace widgettest
