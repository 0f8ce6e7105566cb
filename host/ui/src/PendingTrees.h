// A tree whose panel is hidden puts off laying out its rows after a root
// change until it is looked at (TreeViewMgr.cpp). The panel's showing,
// dump and picture look at its trees' node widgets without asking the
// trees: they lay the waiting ones out first.
#pragma once

class IControlView;

namespace HostPendingTrees {
// Lays out the rows of every tree below the panel (at any depth) whose
// layout waits.
void LayOutBelow(const IControlView* panel);
}  // namespace HostPendingTrees
