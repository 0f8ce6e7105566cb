// The plug-in menu through the host's action and menu managers: the
// logged-off and logged-on states, the actions that need a user, the
// resolution entry, the About box, and format texts that do not fit.
#include <gtest/gtest.h>

#include "CAlert.h"
#include "CaseName.h"
#include "HostUI.h"
#include "MTMenuEvents.h"
#include "RecordedAlerts.h"
#include "ShellTestSupport.h"
#include "StringTables.h"
#include "ZantrixID.h"

namespace {

// Drives the plug-in menu by two routes, HostUI::ChooseMenu for entries a user picks and direct
// MTMenuEvents calls for state changes, then reads back entries, action names, enabled states,
// alerts and session values. The parameterized suites derive from the same fixture, so they too
// begin with a freshly started host. State passes through session values: Username and ServerHost
// have to be set before ChangeMenuToLogOff, since the expected titles carry them.
const uint32 kServerHost = kMTServerHostActionID.Get();
const uint32 kLogIn = kMTLogInActionID.Get();
const uint32 kLogOff = kMTLogOffActionID.Get();
const uint32 kHighRes = kMTHighResActionID.Get();
const uint32 kLowRes = kMTLowResActionID.Get();

class PluginMenuTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test works on a host that
    // did not start.
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Error(); }

    // The entries of the states and the resolution, without the entries
    // that never move.
    std::vector<MenuEntry> MovingEntries() {
        std::vector<MenuEntry> out;
        // Keeps the order PluginMenu() gives, so comparing the result with a list checks order,
        // positions and duplicates together.
        for (const MenuEntry& e : PluginMenu())
            if (e.action == kServerHost || e.action == kLogIn || e.action == kLogOff || e.action == kHighRes ||
                e.action == kLowRes)
                out.push_back(e);
        return out;
    }

    PMString ActionName(ActionID action) {
        InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
        // Without a manager the result is a text no test expects, so the comparison fails instead
        // of a null pointer being used.
        return actions ? actions->GetActionName(action) : PMString("<no manager>");
    }

    bool HasAction(ActionID action) {
        InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
        // False means that the action is unknown or that there is no action manager.
        return actions && actions->IsValidAction(action);
    }

    // Puts the menu in its logged-on state without a log-in: the session values come first, then
    // the switch that shows them in the titles.
    void LogOnAs(const char* user, const char* serverHost) {
        SetSessionValue("Username", user);
        SetSessionValue("ServerHost", serverHost);
        MTMenuEvents().ChangeMenuToLogOff();
    }

    ShellHost host;
};

TEST_F(PluginMenuTest, AfterStartItOffersLogInAndHighResolution) {
    // Log-in and log-off share position 2.0, and the two resolution entries share 5.0, so a switch
    // puts one entry in the other's place.
    EXPECT_EQ((std::vector<MenuEntry>{{kLogIn, 2.0}, {kHighRes, 5.0}}), MovingEntries());
    EXPECT_FALSE(HasAction(kMTServerHostActionID));
    EXPECT_EQ("false", GetSessionValue("UseHighRes"));
}

TEST_F(PluginMenuTest, LoggedOnItShowsTheServerAndLogOffTitledWithTheUserOnceEach) {
    LogOnAs("anna", "cms.example8080");
    // The repeated switch must not add entries: a second log-off at 2.0 would make the list below
    // longer than three.
    LogOnAs("anna", "cms.example8080");
    EXPECT_EQ((std::vector<MenuEntry>{{kServerHost, 1.0}, {kLogOff, 2.0}, {kHighRes, 5.0}}), MovingEntries());
    EXPECT_EQ(PMString("Log Off anna"), ActionName(kMTLogOffActionID));
    EXPECT_EQ(PMString("cms.example8080"), ActionName(kMTServerHostActionID));
    EXPECT_TRUE(IsEnabled(kMTServerHostActionID));

    // Back to logged off: log-in again, the server host's entry and action gone.
    MTMenuEvents().ChangeMenuToLogOn();
    // The second call finds the server host's action already removed and must still leave just one
    // log-in entry.
    MTMenuEvents().ChangeMenuToLogOn();
    EXPECT_EQ((std::vector<MenuEntry>{{kLogIn, 2.0}, {kHighRes, 5.0}}), MovingEntries());
    EXPECT_FALSE(HasAction(kMTServerHostActionID));
}

TEST_F(PluginMenuTest, ChoosingTheServerHostChangesNothing) {
    LogOnAs("anna", "cms.example");
    const std::vector<MenuEntry> before = PluginMenu();
    // The choice counts as done although it has no effect; the whole menu, the alerts and the user
    // are then checked for side effects.
    EXPECT_TRUE(HostUI::ChooseMenu(kMTServerHostActionID).IsDone());
    EXPECT_EQ(before, PluginMenu());
    EXPECT_TRUE(HostAlerts::GetRecords().empty());
    EXPECT_EQ("anna", GetSessionValue("Username"));
}

struct ActionCase {
    const char* name;
    ActionID action;
    // True when the action is to be disabled while no user is set.
    bool needsUser;
};

// LogOff and LowRes are tested although a freshly started menu shows neither: the enabled state
// belongs to the action, not to its entry's presence in the menu.
const ActionCase kActions[] = {
    {"About", kMTAboutActionID, false},        {"Language", kMTLanguageActionID, true},
    {"LogIn", kMTLogInActionID, false},        {"LogOff", kMTLogOffActionID, false},
    {"WipeCache", kMTWipeCacheActionID, true}, {"HighRes", kMTHighResActionID, true},
    {"LowRes", kMTLowResActionID, true},       {"ChangePassword", kMTChangePasswordActionID, true},
    {"Settings", kMTSettingsActionID, false},
};

// The base is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ActionStateTest : public PluginMenuTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionStateTest, IsEnabledWithoutAUserOnlyWhenItNeedsNone) {
    const ActionCase& c = GetParam();
    EXPECT_EQ(!c.needsUser, IsEnabled(c.action));
    // Only the session value changes here, with no menu switch, so the enabled state has to follow
    // Username by itself, and back again below.
    SetSessionValue("Username", "anna");
    EXPECT_TRUE(IsEnabled(c.action));
    SetSessionValue("Username", "");
    EXPECT_EQ(!c.needsUser, IsEnabled(c.action));
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionStateTest, ::testing::ValuesIn(kActions), CaseNameOf<&ActionCase::name>());

TEST_F(PluginMenuTest, TheResolutionEntryFollowsTheChoiceAndIsRefusedWithoutAUser) {
    EXPECT_FALSE(HostUI::ChooseMenu(kMTHighResActionID).IsDone());
    EXPECT_EQ("false", GetSessionValue("UseHighRes"));

    SetSessionValue("Username", "anna");
    EXPECT_TRUE(HostUI::ChooseMenu(kMTHighResActionID).IsDone());
    EXPECT_EQ("true", GetSessionValue("UseHighRes"));
    // Called directly while high resolution is already on; this must neither toggle the value back
    // nor add a second entry.
    MTMenuEvents().DoUseHighRes();
    // The entry offers the mode to switch to, so high resolution shows kLowRes. Log-in stays
    // because setting Username alone does not switch the menu.
    EXPECT_EQ((std::vector<MenuEntry>{{kLogIn, 2.0}, {kLowRes, 5.0}}), MovingEntries());
    EXPECT_EQ("true", GetSessionValue("UseHighRes"));

    EXPECT_TRUE(HostUI::ChooseMenu(kMTLowResActionID).IsDone());
    EXPECT_EQ((std::vector<MenuEntry>{{kLogIn, 2.0}, {kHighRes, 5.0}}), MovingEntries());
    EXPECT_EQ("false", GetSessionValue("UseHighRes"));
}

TEST_F(PluginMenuTest, TheAboutBoxIsAModalAlertWithOneOKButton) {
    EXPECT_TRUE(HostUI::ChooseMenu(kMTAboutActionID).IsDone());
    // Fatal on a wrong count, because the next line takes the first record.
    ASSERT_EQ(1u, HostAlerts::GetRecords().size());
    const AlertRecord& about = HostAlerts::GetRecords()[0];
    EXPECT_EQ(AlertKind::kModal, about.kind);
    EXPECT_EQ(std::vector<PMString>{PMString("OK")}, about.buttons);
    EXPECT_EQ(1, about.defaultButton);
    EXPECT_EQ(1, about.iconType);
    const std::string text = about.message.GetUTF8String();
    EXPECT_NE(std::string::npos, text.find("Zantrix")) << text;
    EXPECT_NE(std::string::npos, text.find("1.0")) << text;
    EXPECT_EQ(std::string::npos, text.find('^')) << text;
}

// A log-off title text with another number of argument places than one,
// or no valid format at all, does not end the host: the title is the text
// as translated.
struct FormatCase {
    const char* name;
    const char* format;
    const char* title;
};

// Just the formats with exactly one place take the name: "%1% at 100%%" becomes "anna at 100%",
// its doubled percent sign being an escape. "Log Off %2%" has one place but asks for a second
// argument, so it stays whole.
const FormatCase kFormats[] = {
    {"OnePlace", "Log Off %1%", "Log Off anna"},
    {"OnePrintfPlace", "Log off (%s)", "Log off (anna)"},
    {"NoPlace", "Log Off", "Log Off"},
    {"TwoPlaces", "Log Off %1% from %2%", "Log Off %1% from %2%"},
    {"SecondPlaceOnly", "Log Off %2%", "Log Off %2%"},
    {"CutOffPlace", "Log Off 100%", "Log Off 100%"},
    {"BadDirective", "Log Off %1", "Log Off %1"},
    {"EscapedPercent", "%1% at 100%%", "anna at 100%"},
};

class LogOffTitleTest : public PluginMenuTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LogOffTitleTest, HasTheUserInItsOnePlaceOrIsTheTextAsTranslated) {
    const FormatCase& c = GetParam();
    // Has to come before LogOnAs, which makes the menu switch that sets the title.
    StringTables::Add("en_US", "0x149700kMTLogOffParameterizedMenuKey", c.format);
    LogOnAs("anna", "cms.example");
    EXPECT_EQ(PMString(c.title), ActionName(kMTLogOffActionID));
    // The entries are the same for every format: a text that does not fit affects the title, not
    // the menu.
    EXPECT_EQ((std::vector<MenuEntry>{{kServerHost, 1.0}, {kLogOff, 2.0}, {kHighRes, 5.0}}), MovingEntries());
}

INSTANTIATE_TEST_SUITE_P(Formats, LogOffTitleTest, ::testing::ValuesIn(kFormats), CaseNameOf<&FormatCase::name>());

TEST_F(PluginMenuTest, AUserNameWithPercentSignsIsTakenLiterally) {
    // The name holds a place and an escape of its own; formatting the title twice or decoding
    // "%25" to "%" would change it.
    LogOnAs("100%25 %1% anna", "cms.example");
    EXPECT_EQ(PMString("Log Off 100%25 %1% anna"), ActionName(kMTLogOffActionID));
}

}  // namespace
