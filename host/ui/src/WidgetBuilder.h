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
// Puts a tree that BuildTree made from these declarations back as it made
// it: the root enabled and shown, each widget's resource, frame, enabled
// and shown state, text, check state and resource data as declared, each
// told only of what differs, without redrawing or notifying. Only for
// widgets that all stand right under the root, in their order, none a list
// or a tree; false (nothing put back) for any other.
bool ResetTree(IControlView* root, const std::vector<WidgetDecl>& widgets, PluginID plugin);
}  // namespace WidgetBuilder
