// The dialog controller of the plug-in's dialogs, on the log-in dialog as
// the host makes it from the plug-in's resources: OK is refused, with the
// field to fix selected, while the user name or the password is empty or
// the server drop-down still shows its prompt.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "Dialogs.h"
#include "HostTypes.h"
#include "IStringListControlData.h"
#include "RecordedUIEvents.h"
#include "ShellTestSupport.h"
#include "ZantrixID.h"

namespace {

const RsrcID kLogInView = 250;

struct ValidationCase {
    const char* name;
    const char* user;
    const char* password;
    int32 server;     // the drop-down entry chosen: 0 is the prompt
    uint32 selected;  // the widget OK selects, 0 when the dialog closes
};

const ValidationCase kValidationCases[] = {
    {"AllGivenCloses", "anna", "secret", 1, 0},
    {"EmptyUserName", "", "secret", 1, kMTUserNameWidgetID.Get()},
    {"EmptyPassword", "anna", "", 1, kMTPasswordWidgetID.Get()},
    {"NothingGivenSelectsTheUserNameFirst", "", "", 0, kMTUserNameWidgetID.Get()},
    {"PromptStillChosen", "anna", "secret", 0, kMTWebHostDropDownWidgetID.Get()},
};

class LogInDialogValidation : public ::testing::TestWithParam<ValidationCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Error(); }
    ShellHost host;
};

TEST_P(LogInDialogValidation, OKClosesOnlyWithEveryFieldGiven) {
    const ValidationCase& c = GetParam();
    InterfacePtr<IDialogMgr> manager(HostDialogs::QueryDialogMgr());
    ASSERT_TRUE(manager);
    InterfacePtr<IDialog> dialog(manager->CreateNewDialog(RsrcSpec("en_US", kMTPluginID, kViewRsrcType, kLogInView)));
    ASSERT_TRUE(dialog);
    InterfacePtr<IDialogController> controller(dialog, IID_IDIALOGCONTROLLER);
    ASSERT_TRUE(controller);
    InterfacePtr<IStringListControlData> servers(controller->QueryListControlDataInterface(kMTWebHostDropDownWidgetID));
    ASSERT_TRUE(servers);
    servers->Clear(kFalse, kFalse);
    servers->AddString("0x149700kMTSelectWebHostStringKey");
    PMString address("http://127.0.0.1:8080");
    address.SetTranslatable(kFalse);
    servers->AddString(address);

    std::vector<DialogStep> steps;
    DialogStep type;
    type.kind = DialogStep::kType;
    type.widget = kMTUserNameWidgetID;
    type.text = c.user;
    steps.push_back(type);
    type.widget = kMTPasswordWidgetID;
    type.text = c.password;
    steps.push_back(type);
    DialogStep choose;
    choose.kind = DialogStep::kChoose;
    choose.widget = kMTWebHostDropDownWidgetID;
    choose.number = c.server;
    steps.push_back(choose);
    steps.push_back(DialogStep());  // OK
    HostScriptedDialogs::Push(kLogInView, steps);
    dialog->Open(kMTUserNameWidgetID);

    if (c.selected == 0) {
        EXPECT_EQ(IDialog::kClosedOK, dialog->GetCloseReason());
    } else {
        // A refused OK leaves the dialog open, so the host cancels it.
        EXPECT_EQ(IDialog::kUnanswered, dialog->GetCloseReason());
        EXPECT_EQ(c.selected, dialog->GetSelectedWidget().Get());
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, LogInDialogValidation, ::testing::ValuesIn(kValidationCases),
                         CaseNameOf<&ValidationCase::name>());

}  // namespace
