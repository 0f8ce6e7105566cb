// Finding a widget the user acts on, and refusing an act, as the user's
// acts of HostUI.cpp do; shared with the acts on trees (HostTreeViews.cpp).
#pragma once
#include <string>
#include "HostUI.h"

namespace UIReach {
// The widget with the ID in the root (the root itself included), or in
// the shown panels when root is nil, when the user can reach it: kNotFound
// when there is none, kRefused (with a "refused" event) when it or a
// widget above it is hidden or disabled.
UIResult ReachWidget(const char* act, const WidgetID& id, IControlView* root, IControlView** found);
// Refuses the act on the widget (a "refused" event).
UIResult RefuseAct(const char* act, const WidgetID& id, const std::string& why);
}  // namespace UIReach
