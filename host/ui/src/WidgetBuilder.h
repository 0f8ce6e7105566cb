// Makes widget trees from their declarations (panels and dialogs).
#pragma once
#include "UIResources.h"

namespace WidgetBuilder {
// The root (of class rootClass, or of the kind's host class when invalid)
// with every declared widget under its parent, each set from its
// declaration without redrawing or notifying; then DoPostCreate on every
// widget and last on the root; then AutoAttach on the observer of every
// widget below the root that has one. AddRef'd; nil when the root's class cannot
// be made. A widget whose class cannot be made is left out.
IControlView* BuildTree(ClassID rootClass, ClassID kindClass, const WidgetID& rootID, const PMPoint& size,
                        const std::vector<WidgetDecl>& widgets, PluginID plugin);
}  // namespace WidgetBuilder
