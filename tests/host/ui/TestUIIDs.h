// The IDs of the user-interface test plug-in (TestUIPlugIn), shared by the
// plug-in and the tests.
#pragma once
#include "UIIDs.h"

namespace uitest {
// Gives the test plug-in and its tests one set of numbers, so both name the same widgets, actions
// and views. Numbers repeat between the kinds of ID: 0x610001 is both the log-in button and the
// log-in action.
constexpr PluginID kTestUIPluginID = PluginID(0x610000);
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
// The two fields the log-in dialog's controller requires to be filled; the name field also holds
// the count of cancels.
constexpr WidgetID kNameField = WidgetID(0x610010);
constexpr WidgetID kPasswordField = WidgetID(0x610011);
constexpr WidgetID kMoreButton = WidgetID(0x610012);
constexpr WidgetID kNestedField = WidgetID(0x610020);
constexpr WidgetID kTreePanel = WidgetID(0x610030);
constexpr WidgetID kTree = WidgetID(0x610031);
constexpr WidgetID kTreeStatus = WidgetID(0x610032);
constexpr WidgetID kTreeNodeWidget = WidgetID(0x610033);
constexpr WidgetID kTreeNodeIcon = WidgetID(0x610034);
constexpr WidgetID kTreeNodeName = WidgetID(0x610035);
constexpr ActionID kLoginAction = ActionID(0x610001);
constexpr ActionID kMaskedAction = ActionID(0x610002);
constexpr ActionID kAskAction = ActionID(0x610003);
constexpr ActionID kOffAction = ActionID(0x610004);
// Resource numbers: the first two are views that dialogs are created from, the third is the view
// registered for the tree's rows.
constexpr RsrcID kLoginView = 100;
constexpr RsrcID kNestedView = 101;
constexpr RsrcID kTreeNodeView = 1300;
}  // namespace uitest
