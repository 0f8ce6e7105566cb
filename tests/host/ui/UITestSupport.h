// The host started with the user-interface test plug-in (TestUIPlugIn),
// with the events and scripted answers cleared, and lookups of its widgets.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ControlData.h"
#include "HostUI.h"
#include "IPanelControlData.h"
#include "RecordedUIEvents.h"
#include "TestSupport.h"

namespace uitest {
constexpr WidgetID kPanel = WidgetID(0x610000);
constexpr WidgetID kLoginButton = WidgetID(0x610001);
constexpr WidgetID kStatusText = WidgetID(0x610002);
constexpr WidgetID kDisabledButton = WidgetID(0x610003);
constexpr WidgetID kHiddenGroup = WidgetID(0x610004);
constexpr WidgetID kInnerButton = WidgetID(0x610005);
constexpr WidgetID kEditBox = WidgetID(0x610006);
constexpr WidgetID kDropDown = WidgetID(0x610007);
constexpr WidgetID kCheckBox = WidgetID(0x610008);
constexpr WidgetID kLabel = WidgetID(0x610009);
constexpr WidgetID kNameField = WidgetID(0x610010);
constexpr WidgetID kPasswordField = WidgetID(0x610011);
constexpr WidgetID kMoreButton = WidgetID(0x610012);
constexpr WidgetID kNestedField = WidgetID(0x610020);
constexpr ActionID kLoginAction = ActionID(0x610001);
constexpr ActionID kMaskedAction = ActionID(0x610002);
constexpr ActionID kAskAction = ActionID(0x610003);
constexpr ActionID kOffAction = ActionID(0x610004);
constexpr RsrcID kLoginView = 100;
constexpr RsrcID kNestedView = 101;

// The test plug-in beside the tests.
std::string TestPluginPath();

// The panel's widget (not AddRef'd; the panel holds it); nil when none.
IControlView* FindWidget(const WidgetID& id);
// The status text the plug-in writes what it did into.
std::string Status();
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
