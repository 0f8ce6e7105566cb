// Dialogs: made from their layouts, played by the scripted user first in,
// first out per layout, validated, nested, cancelled when nothing answers;
// the folder chooser.
#include "Dialogs.h"
#include "UITestSupport.h"
#include "WidgetData.h"

using namespace uitest;

namespace {

// Type and Press name the widget they act on. OK and Cancel leave it default: an OK step finds the
// layout's own OK button, as the test with the disabled button shows by the id in its refusal.
DialogStep Type(WidgetID w, const char* text) { return DialogStep{DialogStep::kType, w, PMString(text), 0}; }
DialogStep Press(WidgetID w) { return DialogStep{DialogStep::kPress, w, {}, 0}; }
DialogStep OK() { return DialogStep{DialogStep::kOK, {}, {}, 0}; }
DialogStep Cancel() { return DialogStep{DialogStep::kCancel, {}, {}, 0}; }

}  // namespace

TEST_F(UIHostTest, DialogRefusesOKUntilItsFieldsAreFilledThenApplies) {
    // The first OK meets two empty fields and is refused, the second still lacks the password, and
    // the third closes the dialog. A refused OK does not end the entry: the steps after it still
    // play in the same opening.
    HostScriptedDialogs::Push(kLoginView, {OK(), Type(kNameField, "ann"), OK(), Type(kPasswordField, "pw"), OK()});
    ASSERT_TRUE(HostUI::Press(kLoginButton).IsDone());
    EXPECT_EQ(Status(), "logged in as ann");
    EXPECT_EQ(EventKinds(),
              (std::vector<std::string>{"dialog-opened", "dialog-refused", "dialog-refused", "dialog-closed"}));
    const std::vector<UIEvent>& events = HostUIEventLog::GetEvents();
    EXPECT_EQ(events[1].Find("selected")->text, "0x610010");  // the name first
    EXPECT_EQ(events[2].Find("selected")->text, "0x610011");  // then the password
    EXPECT_EQ(events[3].Find("how")->text, "ok");
    // The opening used up its entry. One left behind would answer the next dialog of this layout.
    EXPECT_EQ(HostScriptedDialogs::CountQueued(kLoginView), 0);
}

TEST_F(UIHostTest, DialogOpenedEventShowsTheLayoutAndPrefilledValues) {
    HostScriptedDialogs::Push(kLoginView, {Cancel()});
    HostUI::ChooseMenu(kLoginAction);
    const UIEvent* opened = FindEvent("dialog-opened");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Find("view")->number, 100);
    EXPECT_EQ(opened->Find("shown-title")->text, "Log in");
    const std::string json = opened->ToJSON();
    // The button is matched as one run of JSON text, so the order of its keys counts too, and the
    // raw string key must stand beside its translation. The run stops after "shown", leaving later
    // keys free.
    EXPECT_NE(json.find("{\"id\":\"0x7F1301\",\"kind\":\"button\",\"text\":\"0x610000kOKKey\",\"translatable\":true,"
                        "\"shown-text\":\"OK\",\"enabled\":true,\"shown\":true"),
              std::string::npos)
        << json;
    EXPECT_EQ(Status(), "cancelled");
}

TEST_F(UIHostTest, NestedDialogTakesTheNextEntryOfItsOwnLayout) {
    // Two log-ins queued; the first presses "more", whose nested dialog
    // takes the entry queued for its own layout.
    HostScriptedDialogs::Push(kLoginView, {Press(kMoreButton), Type(kPasswordField, "pw"), OK()});
    // This second entry must stay queued while the nested dialog runs, since entries are kept per
    // layout and not in one common line.
    HostScriptedDialogs::Push(kLoginView, {Type(kNameField, "cy"), Type(kPasswordField, "pw"), OK()});
    HostScriptedDialogs::Push(kNestedView, {Type(kNestedField, "bob"), OK()});
    ASSERT_TRUE(HostUI::Press(kLoginButton).IsDone());
    // The first entry never types a name, so "bob" can only have come through the nested dialog's
    // field.
    EXPECT_EQ(Status(), "logged in as bob");
    // The nested dialog opens and closes while the outer one is still in its Press step, so the
    // first "dialog-closed" is the nested one's and the outer closes last.
    EXPECT_EQ(EventKinds(),
              (std::vector<std::string>{"dialog-opened", "dialog-opened", "dialog-closed", "dialog-closed"}));
    EXPECT_EQ(HostUIEventLog::GetEvents()[1].Find("view")->number, kNestedView);
    ASSERT_TRUE(HostUI::Press(kLoginButton).IsDone());
    EXPECT_EQ(Status(), "logged in as cy");
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    EXPECT_TRUE(mgr->GetOpenDialogs().empty());
}

TEST_F(UIHostTest, DialogWithNothingQueuedIsCancelledAsUnanswered) {
    // With an empty queue the dialog still opens, then closes by itself instead of waiting. The
    // status reads the same as after a Cancel step; only the events tell the two apart.
    ASSERT_TRUE(HostUI::Press(kLoginButton).IsDone());
    EXPECT_EQ(Status(), "cancelled");
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"dialog-opened", "dialog-unanswered", "dialog-closed"}));
    EXPECT_EQ(FindEvent("dialog-closed")->Find("how")->text, "unanswered");
}

TEST_F(UIHostTest, DialogLeftOpenByItsStepsIsCancelledAndTheControllerIsTold) {
    // The controller counts cancels in the name field's integer slot; the
    // dialog is gone afterwards, so count through a second, held dialog.
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    InterfacePtr<IDialog> dialog(
        mgr->CreateNewDialog(RsrcSpec("en_US", PluginID(0x610000), kViewRsrcType, kLoginView)));
    ASSERT_TRUE(dialog);
    // No widget of the layout has the id 0x61FFFF, so the press fails, and the entry runs out with
    // neither OK nor Cancel. That gives "dialog-step-failed" and then "dialog-left-open" before
    // the close.
    HostScriptedDialogs::Push(kLoginView, {Type(kNameField, "ann"), Press(WidgetID(0x61FFFF))});
    dialog->Open();
    EXPECT_EQ(dialog->GetCloseReason(), IDialog::kUnanswered);
    InterfacePtr<IPanelControlData> data(dialog->GetDialogPanel(), IID_IPANELCONTROLDATA);
    InterfacePtr<IIntData> cancels(data->FindWidget(kNameField), IID_IINTDATA);
    // Exactly one: the forced close tells the controller once, not again for the failed step.
    EXPECT_EQ(cancels->GetInt(), 1);
    EXPECT_EQ(EventKinds(),
              (std::vector<std::string>{"dialog-opened", "dialog-step-failed", "dialog-left-open", "dialog-closed"}));
    EXPECT_EQ(dialog->DoOK(), kFailure);  // closed dialogs take no OK
}

TEST_F(UIHostTest, DisabledOKButtonIsRefusedInADialog) {
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    InterfacePtr<IDialog> dialog(
        mgr->CreateNewDialog(RsrcSpec("en_US", PluginID(0x610000), kViewRsrcType, kNestedView)));
    ASSERT_TRUE(dialog);
    InterfacePtr<IPanelControlData> data(dialog->GetDialogPanel(), IID_IPANELCONTROLDATA);
    // Creating and opening are separate calls, which leaves room to change a widget before the
    // steps play.
    data->FindWidget(kOKButtonWidgetID)->Disable();
    HostScriptedDialogs::Push(kNestedView, {OK()});
    dialog->Open();
    EXPECT_EQ(dialog->GetCloseReason(), IDialog::kUnanswered);
    // A disabled button gives "refused", the event of any widget that cannot be used.
    // "dialog-refused" is for an OK that was pressed but failed the check of the fields.
    ASSERT_TRUE(FindEvent("refused"));
    EXPECT_EQ(FindEvent("refused")->Find("reason")->text, "widget 0x7F1301 is disabled");
}

TEST_F(UIHostTest, ControllerReadsAndWritesTheFieldsByWidgetID) {
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    InterfacePtr<IDialog> dialog(
        mgr->CreateNewDialog(RsrcSpec("en_US", PluginID(0x610000), kViewRsrcType, kLoginView)));
    InterfacePtr<IDialogController> c(dialog, IID_IDIALOGCONTROLLER);
    ASSERT_TRUE(c);
    // The dialog is never opened here: its controller works on the fields as soon as it is made.
    c->SetTextValue(kNameField, 12.5);
    bool16 valid = kFalse;
    EXPECT_EQ(c->GetTextValue(kNameField, nil, &valid), 12.5);
    EXPECT_TRUE(valid);
    c->SetTextControlData(kNameField, PMString("twelve"));
    // Text that is no number reads as 0, the same as a real zero, so a caller has to look at the
    // valid flag to tell them apart.
    EXPECT_EQ(c->GetTextValue(kNameField, nil, &valid), 0);
    EXPECT_FALSE(valid);
    // A widget the layout lacks reads empty and takes nothing.
    c->SetTextControlData(WidgetID(0x61FFFF), PMString("x"));
    EXPECT_TRUE(c->GetTextControlData(WidgetID(0x61FFFF)).IsEmpty());
    // The name field has no list to select from, and -1 stands for no selection.
    EXPECT_EQ(c->GetSelectedDropDownIndex(kNameField), -1);
    // An unknown layout number gives nil, so the result has to be tested before use.
    EXPECT_EQ(mgr->CreateNewDialog(RsrcSpec("en_US", PluginID(0x610000), kViewRsrcType, 999)), nil);
}

TEST_F(UIHostTest, FolderChooserGivesTheChosenFolderOnlyOnOK) {
    SDKFolderChooser chooser;
    chooser.SetPath(IDFile(std::string("/start")));
    HostScriptedDialogs::Push(kFolderChooserDialogView, {Type(kFolderChooserPathWidgetID, "/chosen"), OK()});
    EXPECT_TRUE(chooser.ShowDialog());
    EXPECT_EQ(chooser.GetIDFile().GetPath(), "/chosen");
    // The path typed before a Cancel is dropped. The chooser keeps "/chosen" from the last OK, and
    // does not fall back to "/start".
    HostScriptedDialogs::Push(kFolderChooserDialogView, {Type(kFolderChooserPathWidgetID, "/other"), Cancel()});
    EXPECT_FALSE(chooser.ShowDialog());
    EXPECT_FALSE(chooser.ShowDialog());  // nothing queued: cancelled
    EXPECT_EQ(chooser.GetIDFile().GetPath(), "/chosen");
}

TEST_F(UIHostTest, ModelessDialogStaysOpenUntilClosedEvenWhenItsMakerLetsGo) {
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    InterfacePtr<IDialog> dialog(
        mgr->CreateNewDialog(RsrcSpec("en_US", PluginID(0x610000), kViewRsrcType, kNestedView), IDialog::kModeless));
    ASSERT_TRUE(dialog);
    dialog->Open();  // returns at once: nobody plays a modeless dialog
    EXPECT_TRUE(dialog->IsOpen());
    // From here the manager's list is what keeps the dialog alive.
    dialog.reset();
    ASSERT_EQ(mgr->GetOpenDialogs().size(), 1u);
    // A plain pointer borrowed from the manager. Once DoCancel has taken the dialog off the list,
    // it should not be used again.
    IDialog* open = mgr->GetOpenDialogs()[0];
    EXPECT_EQ(open->GetViewNumber(), kNestedView);
    EXPECT_EQ(open->DoCancel(), kSuccess);
    EXPECT_TRUE(mgr->GetOpenDialogs().empty());
    // No "dialog-unanswered" although nothing was queued: the script is only asked for dialogs
    // that wait for an answer.
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"dialog-opened", "dialog-closed"}));
}
