// The host started with the user-interface test plug-in (TestUIPlugIn),
// with the events and scripted answers cleared, and lookups of its widgets.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ControlData.h"
#include "HostUI.h"
#include "IPanelControlData.h"
#include "NodeID.h"
#include "RecordedUIEvents.h"
#include "TestSupport.h"
#include "TestUIIDs.h"

namespace uitest {

// The test plug-in beside the tests.
std::string TestPluginPath();

// The panel's widget (not AddRef'd; the panel holds it); nil when none.
IControlView* FindWidget(const WidgetID& id);
// The status text the plug-in writes what it did into.
std::string Status();
// The test plug-in's tree panel and its tree (not AddRef'd; the panel manager
// holds them); nil when none.
IControlView* PlugInTreePanel();
IControlView* PlugInTree();
// The node of the test plug-in's tree with the ID (its adapter's node ID).
NodeID PlugInTreeNode(const char* id);
// The kinds of the events since the last clear, in order.
std::vector<std::string> EventKinds();
// The first event of the kind; nil when none.
const UIEvent* FindEvent(const std::string& kind);
}  // namespace uitest

class UIHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TempDir> fCache;
};
