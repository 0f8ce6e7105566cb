// A small plug-in for the user-interface tests: a panel whose view keeps
// a minimum size and counts how often it is shown, a button observer that
// opens the log-in dialog, a dialog controller that refuses empty fields,
// a dialog observer that opens a nested dialog, and an action component
// with an action enabled only after a log-in and one that asks a modal
// question. What they did is written into the panel's status text.
#include "Actions.h"
#include "CAlert.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "InterfaceFactory.h"
#include "Panels.h"
#include "PlugIn.h"
#include "TestUIIDs.h"
#include "WidgetData.h"

namespace {

using namespace uitest;

constexpr ImplementationID kTestPanelViewImpl = ImplementationID(0x610001);
constexpr ImplementationID kTestButtonObserverImpl = ImplementationID(0x610002);
constexpr ImplementationID kTestDialogControllerImpl = ImplementationID(0x610003);
constexpr ImplementationID kTestDialogObserverImpl = ImplementationID(0x610004);
constexpr ImplementationID kTestActionComponentImpl = ImplementationID(0x610005);

void SetStatus(const char* text) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    InterfacePtr<ITextControlData> status(data ? data->FindWidget(kStatusText) : nil, IID_ITEXTCONTROLDATA);
    PMString s(text);
    s.SetTranslatable(kFalse);
    if (status) status->SetString(s);
}

PMString GetStatus() {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    InterfacePtr<ITextControlData> status(data ? data->FindWidget(kStatusText) : nil, IID_ITEXTCONTROLDATA);
    return status ? status->GetString() : PMString();
}

IDialog* CreateDialog(RsrcID view) {
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    return mgr ? mgr->CreateNewDialog(RsrcSpec("en_US", kTestUIPluginID, kViewRsrcType, view)) : nil;
}

void LogIn() {
    InterfacePtr<IDialog> dialog(CreateDialog(kLoginView));
    if (!dialog) return SetStatus("no dialog");
    dialog->Open();
    if (dialog->GetCloseReason() != IDialog::kClosedOK) return SetStatus("cancelled");
    InterfacePtr<IDialogController> controller(dialog, IID_IDIALOGCONTROLLER);
    const std::string line = "logged in as " + controller->GetTextControlData(kNameField).GetUTF8String();
    SetStatus(line.c_str());
}

class TestPanelView : public CIDErasablePanelView {
public:
    explicit TestPanelView(IPMUnknown* boss) : CIDErasablePanelView(boss) {}
    void DoPostCreate() override {
        InterfacePtr<IStringData> made(this, IID_ISTRINGDATA);
        if (made) made->Set(PMString("made"));
    }
    void WindowShown() override {
        CIDErasablePanelView::WindowShown();
        InterfacePtr<IIntData> shown(this, IID_IINTDATA);
        if (shown) shown->Set(shown->GetInt() + 1);
    }
    PMPoint ConstrainDimensions(const PMPoint& desired) const override {
        PMPoint size = desired;
        if (size.X() < 339.99999999) size.X(340.0);
        if (size.Y() < 385.99999999) size.Y(386.0);
        return size;
    }
};

class TestButtonObserver : public CObserver {
public:
    explicit TestButtonObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override {
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (subject) subject->AttachObserver(this, IID_IBOOLEANCONTROLDATA);
    }
    void AutoDetach() override {
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (subject) subject->DetachObserver(this, IID_IBOOLEANCONTROLDATA);
    }
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void*) override {
        if (change == kTrueStateMessage && protocol == IID_IBOOLEANCONTROLDATA) LogIn();
    }
};

// Refuses OK while the name or the password is empty; counts cancels in
// the name field's integer slot.
class TestDialogController : public CDialogController {
public:
    explicit TestDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    WidgetID ValidateDialogFields(IActiveContext* context) override {
        WidgetID answer = CDialogController::ValidateDialogFields(context);
        if (GetTextControlData(kNameField).IsEmpty()) return kNameField;
        if (GetTextControlData(kPasswordField).IsEmpty()) return kPasswordField;
        return answer;
    }
    void UserCancelled() override {
        InterfacePtr<IPanelControlData> data(QueryIfNilElseAddRef());
        InterfacePtr<IIntData> cancels(data ? data->FindWidget(kNameField) : nil, IID_IINTDATA);
        if (cancels) cancels->Set(cancels->GetInt() + 1);
    }
};

// The "more" button opens the nested dialog; its OK fills the name.
class TestDialogObserver : public CDialogObserver {
public:
    explicit TestDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    void AutoAttach() override {
        CDialogObserver::AutoAttach();
        AttachToWidget(kMoreButton, IID_IBOOLEANCONTROLDATA);
    }
    void AutoDetach() override {
        CDialogObserver::AutoDetach();
        DetachFromWidget(kMoreButton, IID_IBOOLEANCONTROLDATA);
    }
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* data) override {
        CDialogObserver::Update(change, subject, protocol, data);
        InterfacePtr<IControlView> view(subject, IID_ICONTROLVIEW);
        if (change != kTrueStateMessage || !view || view->GetWidgetID() != kMoreButton) return;
        InterfacePtr<IDialog> nested(CreateDialog(kNestedView));
        if (!nested) return;
        nested->Open();
        if (nested->GetCloseReason() != IDialog::kClosedOK) return;
        InterfacePtr<IDialogController> inner(nested, IID_IDIALOGCONTROLLER);
        InterfacePtr<IDialogController> outer(this, IID_IDIALOGCONTROLLER);
        PMString name = inner->GetTextControlData(kNestedField);
        name.SetTranslatable(kFalse);
        outer->SetTextControlData(kNameField, name);
    }
};

class TestActionComponent : public CActionComponent {
public:
    explicit TestActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    void DoAction(IActiveContext*, ActionID action, SysPoint, IPMUnknown*) override {
        if (action == kLoginAction) LogIn();
        if (action == kMaskedAction) SetStatus("masked ran");
        if (action == kAskAction) {
            const int16 answer = CAlert::ModalAlert(PMString("0x610000kAskKey"), PMString("0x610000kYesKey"),
                                                    PMString("0x610000kNoKey"), PMString(), 2, 4);
            const std::string line = "answer " + std::to_string(answer);
            SetStatus(line.c_str());
        }
    }
    void UpdateActionStates(IActiveContext*, IActionStateList* list, SysPoint, IPMUnknown*) override {
        if (!list) return;
        const bool loggedIn = GetStatus().BeginsWith(PMString("logged in"));
        for (int32 i = 0; i < list->Length(); ++i)
            if (list->GetNthAction(i) == kMaskedAction)
                list->SetNthActionState(
                    i, loggedIn ? IActionStateList::kEnabledAction : IActionStateList::kDisabled_Unselected);
    }
};

}  // namespace

HOST_REGISTER_IMPL(TestPanelView, kTestPanelViewImpl)
HOST_REGISTER_IMPL(TestButtonObserver, kTestButtonObserverImpl)
HOST_REGISTER_IMPL(TestDialogController, kTestDialogControllerImpl)
HOST_REGISTER_IMPL(TestDialogObserver, kTestDialogObserverImpl)
HOST_REGISTER_IMPL(TestActionComponent, kTestActionComponentImpl)

class TestUIPlugIn : public PlugIn {};
static TestUIPlugIn gTestUIPlugIn;
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gTestUIPlugIn; }
