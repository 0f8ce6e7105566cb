// Actions and menus: declared state, the component's enabling, refusals of
// disabled and absent entries, changes as events; modal alerts answered
// from the script or left at their default.
#include "Actions.h"
#include "CaseName.h"
#include "RecordedAlerts.h"
#include "UITestSupport.h"

using namespace uitest;

// Each search string joins an action's ID, name and state, so a match proves they belong to one
// entry. The offsets from find then stand for the menu order. A missing text gives npos, the
// largest size_t, so the checks against npos are needed: with Masked absent, the order check would
// hold for a present Log in without proving anything.
TEST_F(UIHostTest, MenuOffersTheDeclaredEntriesInPositionOrder) {
    const std::string json = HostUI::DumpMenu().ToJSON();
    const size_t login = json.find("\"action\":\"0x610001\",\"name\":\"Log in\",\"enabled\":true");
    const size_t masked = json.find("\"action\":\"0x610002\",\"name\":\"Masked\",\"enabled\":false");
    const size_t off = json.find("\"position\":4.0,\"action\":\"0x610004\",\"name\":\"Off\",\"enabled\":false");
    EXPECT_NE(login, std::string::npos) << json;
    EXPECT_NE(masked, std::string::npos) << json;
    EXPECT_NE(off, std::string::npos) << json;
    EXPECT_LT(login, masked);
}

TEST_F(UIHostTest, DisabledAndAbsentMenuEntriesAreRefused) {
    EXPECT_EQ(HostUI::ChooseMenu(kOffAction).reason, "menu entry 0x610004 is disabled");
    EXPECT_EQ(HostUI::ChooseMenu(kMaskedAction).reason, "menu entry 0x610002 is disabled");
    EXPECT_EQ(HostUI::ChooseMenu(ActionID(0x61FFFF)).reason, "menu entry 0x61FFFF is not in the menu");
    // Each refusal leaves one event, in the order of the calls, and nothing else was logged.
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"refused", "refused", "refused"}));
    // The plug-in writes what it did into the status text, so an empty text shows that none of the
    // three choices reached it.
    EXPECT_EQ(Status(), "");

    // After a log-in the component enables the masked action.
    HostScriptedDialogs::Push(kLoginView, {DialogStep{DialogStep::kType, kNameField, PMString("ann"), 0},
                                           DialogStep{DialogStep::kType, kPasswordField, PMString("pw"), 0},
                                           DialogStep{DialogStep::kOK, {}, {}, 0}});
    // The dialog's steps have to be queued before this choice, because no later line supplies
    // them. kMaskedAction, refused above, runs on the next line only because of this log-in.
    ASSERT_TRUE(HostUI::ChooseMenu(kLoginAction).IsDone());
    ASSERT_TRUE(HostUI::ChooseMenu(kMaskedAction).IsDone());
    EXPECT_EQ(Status(), "masked ran");

    // An action removed from the menu is absent, even though it exists.
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    // Takes the entry out of the menu but leaves the action itself registered, which is the
    // difference this last step is about.
    menu->RemoveMenuItem(PMString("0x610000kMenuKey"), kAskAction);
    EXPECT_EQ(HostUI::ChooseMenu(kAskAction).status, UIResult::kRefused);
}

TEST_F(UIHostTest, MenuChangesAreEventsAndAddingTwiceKeepsOneEntry) {
    InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    const PMString path("0x610000kMenuKey");
    InterfacePtr<IActionComponent> component(actions->QueryActionComponent(kLoginAction));
    PMString host("server.example");
    host.SetTranslatable(kFalse);
    ASSERT_EQ(actions->AddAction(component, ActionID(0x610020), host, PMString("KBSCE Other"), 0, 0x80,
                                 kInvalidInterfaceID, kFalse),
              kSuccess);
    // The same action goes in twice at different positions. Both calls log "menu-added", but the
    // second moves the entry instead of making another, so one entry at 0.5 is left.
    menu->AddMenuItem(ActionID(0x610020), path, 1.5);
    menu->AddMenuItem(ActionID(0x610020), path, 0.5);
    menu->RemoveMenuItem(path, kLoginAction);
    menu->RemoveMenuItem(path, kLoginAction);  // not there: no change
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"action-added", "menu-added", "menu-added", "menu-removed"}));
    std::vector<MenuItemInfo> items = menu->GetMenuItems();
    // The declared menu had four entries: one was added, counted once, and kLoginAction was
    // removed, so 4 + 1 - 1 = 4. The size is asserted because items[0] is read next.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].action, ActionID(0x610020));
    EXPECT_EQ(items[0].position, 0.5);
    // An action without a component is turned down by the return value.
    EXPECT_EQ(actions->AddAction(nil, ActionID(0x610021), host, host, 0, 0, kInvalidInterfaceID, kFalse), kFailure);
}

// Modal questions: the queued answer, else the default button, recorded.
struct AlertCase {
    const char* name;
    std::vector<int16> queued;
    // Counts buttons from 1: 1 is "Yes" and 2 is "No".
    int16 answer;
    // True when the default was used because no usable answer was queued. It tells a queued 2 from
    // a default of 2, which give the same answer.
    bool unanswered;
};

class UIAlertTest : public UIHostTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(UIAlertTest, ModalQuestionIsAnsweredFromTheScript) {
    const AlertCase& c = GetParam();
    for (int16 a : c.queued) HostAlerts::PushScriptedAnswer(a);
    ASSERT_TRUE(HostUI::ChooseMenu(kAskAction).IsDone());
    // The status carries the answer the plug-in received, while the event below carries the one
    // that was recorded; both must be c.answer.
    EXPECT_EQ(Status(), "answer " + std::to_string(c.answer));
    const UIEvent* alert = FindEvent("alert");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Find("text")->text, "Really?");
    EXPECT_EQ(alert->Find("buttons")->texts, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(alert->Find("default")->number, 2);
    EXPECT_EQ(alert->Find("icon")->number, 4);
    EXPECT_EQ(alert->Find("answer")->number, c.answer);
    EXPECT_EQ(alert->Find("unanswered")->flag, c.unanswered);
}

// With two buttons the usable answers are 1 and 2. A queued 3 or 0 names no button, so the default
// 2 is given and the event is marked unanswered, just as with an empty queue.
INSTANTIATE_TEST_SUITE_P(Answers, UIAlertTest,
                         ::testing::Values(AlertCase{"QueuedFirstButton", {1}, 1, false},
                                           AlertCase{"QueuedDefault", {2}, 2, false},
                                           AlertCase{"NothingQueued", {}, 2, true},
                                           AlertCase{"NoSuchButton", {3}, 2, true},
                                           AlertCase{"ZeroIsNoButton", {0}, 2, true}),
                         CaseNameOf<&AlertCase::name>());
