/*
 * Creates dialogs from their declarations, runs them from opening to closing and gives controllers
 * typed access to the widgets. The manager builds the widget tree and sets up the dialog object;
 * Open lists it in the shared UI state, fills the fields, attaches the observer and, for a movable
 * modal dialog, calls the installed player. A press on OK or Cancel reaches the observer, which
 * calls DoOK or DoCancel, and these end in Close unless validation refuses. The folder chooser is
 * a client of this path.
 */
#include "Dialogs.h"

#include "ControlData.h"
#include "HostUI.h"
#include "IStringListControlData.h"
#include "UIRegistry.h"
#include "UIResources.h"
#include "UIState.h"
#include "WidgetBuilder.h"

namespace {

// Called by Open to answer a movable modal dialog. With nil, such a dialog is closed as unanswered
// at once.
HostDialogs::DialogPlayer gPlayer = nil;

const char* CloseName(IDialog::CloseReason reason) {
    switch (reason) {
        case IDialog::kClosedOK:
            return "ok";
        case IDialog::kClosedCancel:
            return "cancel";
        case IDialog::kUnanswered:
            return "unanswered";
        default:
            return "open";
    }
}

class Dialog : public CPMUnknown<IDialog> {
public:
    explicit Dialog(IPMUnknown* boss) : CPMUnknown<IDialog>(boss) {}

    // Has to run before Open, as a new dialog has view number 0 and an empty title. DialogMgr
    // calls it as soon as the boss is built.
    void SetUp(const DialogDecl& decl, DialogType type) {
        fView = decl.view;
        fPlugin = decl.plugin;
        fType = type;
        fTitle = decl.title;
        fDefaultWidget = decl.defaultWidget;
    }

    IControlView* GetDialogPanel() const override {
        InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
        // The InterfacePtr gives its reference back on return, so the caller gets a borrowed
        // pointer and must not release it.
        return view.get();  // the boss holds it while the dialog lives
    }
    RsrcID GetViewNumber() const override { return fView; }
    PluginID GetPluginID() const override { return fPlugin; }
    DialogType GetDialogType() const override { return fType; }
    void SetTitle(const PMString& title) override { fTitle = title; }
    PMString GetTitle() const override { return fTitle; }

    void Open(const WidgetID& defaultWidget) override {
        // Opening an open dialog does nothing: a second reference and list entry would not be
        // matched by the single Release in Close.
        if (fOpen) return;
        InterfacePtr<IDialog> keep(this, IID_IDIALOG);  // the player may drop the caller's reference
        fOpen = kTrue;
        // Reset so that a dialog opened again does not show the reason of its last run.
        fReason = kStillOpen;
        // The caller's widget wins; an invalid ID falls back on the default from the declaration.
        fSelected = defaultWidget.IsValid() ? defaultWidget : fDefaultWidget;
        // An open dialog is kept until it closes, even when its maker lets go.
        AddRef();
        // Close looks the dialog up in this list before it releases, so the entry and the
        // reference taken above belong together.
        GetUIState().openDialogs.push_back(this);
        InterfacePtr<IDialogController> controller(this, IID_IDIALOGCONTROLLER);
        // The fields are filled before the observer attaches, so setting them does not reach it
        // through AutoAttach, and before the report, so the dump is taken of a filled dialog.
        if (controller) controller->InitializeDialogFields(HostUI::GetActiveContext());
        InterfacePtr<IObserver> observer(this, IID_IOBSERVER);
        if (observer) observer->AutoAttach();
        HostUIEvents::Report(HostUI::DumpDialog(this));
        if (fType == kMovableModal) {
            if (gPlayer) gPlayer(this);
            // True when the player gave no answer or there is none. Closing here means that a
            // movable modal dialog is closed by the time Open returns, and its caller can read the
            // reason straight away.
            if (fOpen) {
                if (controller) controller->UserCancelled();
                Close(kUnanswered);
            }
        }
    }
    bool16 IsOpen() const override { return fOpen; }
    CloseReason GetCloseReason() const override { return fReason; }
    WidgetID GetSelectedWidget() const override { return fSelected; }
    void SelectWidget(const WidgetID& widgetId) override { fSelected = widgetId; }

    ErrorCode DoOK() override {
        // A dialog that is not open, such as one already answered, gives kFailure without a call
        // to its controller.
        if (!fOpen) return kFailure;
        InterfacePtr<IDialogController> controller(this, IID_IDIALOGCONTROLLER);
        if (controller) {
            const WidgetID refused = controller->ValidateDialogFields(HostUI::GetActiveContext());
            // A valid ID names the field that was refused. It becomes the selected widget, nothing
            // is applied and the dialog stays open for another try.
            if (refused.IsValid()) {
                SelectWidget(refused);
                HostUIEvents::Report(
                    UIEvent("dialog-refused").AddNumber("view", fView).AddID("selected", refused.Get()));
                return kFailure;
            }
            controller->ApplyDialogFields(HostUI::GetActiveContext(), kOKButtonWidgetID);
            controller->ClosingDialog();
        }
        Close(kClosedOK);
        return kSuccess;
    }
    ErrorCode DoCancel() override {
        if (!fOpen) return kFailure;
        InterfacePtr<IDialogController> controller(this, IID_IDIALOGCONTROLLER);
        if (controller) {
            controller->UserCancelled();
            controller->ClosingDialog();
        }
        Close(kClosedCancel);
        return kSuccess;
    }
    void Close(CloseReason reason) override {
        if (!fOpen) return;
        // Cleared before the calls below, so a Close that comes back in while the observer
        // detaches or the event is reported returns at once, and the reference is released once.
        fOpen = kFalse;
        fReason = reason;
        InterfacePtr<IObserver> observer(this, IID_IOBSERVER);
        if (observer) observer->AutoDetach();
        HostUIEvents::Report(UIEvent("dialog-closed").AddNumber("view", fView).AddText("how", CloseName(reason)));
        std::vector<IDialog*>& open = GetUIState().openDialogs;
        for (auto it = open.begin(); it != open.end(); ++it)
            if (*it == this) {
                // Erased before the release, as the object may be gone after it. The break keeps
                // the loop from using the erased iterator.
                open.erase(it);
                Release();  // last: this may be the dialog's last reference
                break;
            }
    }

private:
    RsrcID fView = 0;
    PluginID fPlugin;
    DialogType fType = kMovableModal;
    PMString fTitle;
    WidgetID fDefaultWidget;
    WidgetID fSelected;
    bool16 fOpen = kFalse;
    CloseReason fReason = kStillOpen;
};

class DialogMgr : public CPMUnknown<IDialogMgr> {
public:
    explicit DialogMgr(IPMUnknown* boss) : CPMUnknown<IDialogMgr>(boss) {}

    // The three flags are ignored. A spec without a declaration gives nil.
    IDialog* CreateNewDialog(const RsrcSpec& spec, IDialog::DialogType type, bool16, bool16, bool16) override {
        const DialogDecl* decl = HostUIResources::FindDialog(spec.fPlugin, spec.fID);
        if (!decl) return nil;
        // The dialog boss is the root of its own widget tree, so the dialog interface is queried
        // from the panel that BuildTree returns. The panel's reference ends with this function,
        // while forget passes the dialog's reference to the caller.
        InterfacePtr<IControlView> panel(
            WidgetBuilder::BuildTree(decl->cls, kDialogBoss, WidgetID(0), decl->size, decl->widgets, decl->plugin));
        InterfacePtr<IDialog> dialog(panel, IID_IDIALOG);
        if (!dialog) return nil;
        // The cast relies on kDialogImpl being registered as Dialog, which RegisterDialogImpls
        // does.
        static_cast<Dialog*>(dialog.get())->SetUp(*decl, type);
        return dialog.forget();
    }
    std::vector<IDialog*> GetOpenDialogs() const override { return GetUIState().openDialogs; }
};

}  // namespace

// The controller's getters and setters.

IControlView* CDialogController::FindControl(const WidgetID& widgetId, IPanelControlData* panel) {
    // A nil panel stands for the dialog's own panel data. Either way data holds one reference and
    // drops it on return, and the view found is borrowed.
    InterfacePtr<IPanelControlData> data(QueryIfNilElseAddRef(panel));
    return data ? data->FindWidget(widgetId, IPanelControlData::kSearchAllLevels) : nil;
}

void CDialogController::SetTextControlData(const WidgetID& widgetId, const PMString& text, IPanelControlData* panel,
                                           bool16 invalidate, bool16 notifyOfChange) {
    InterfacePtr<ITextControlData> data(FindControl(widgetId, panel), IID_ITEXTCONTROLDATA);
    if (data) data->SetString(text, invalidate, notifyOfChange);
}

PMString CDialogController::GetTextControlData(const WidgetID& widgetId, IPanelControlData* panel) {
    IControlView* view = FindControl(widgetId, panel);
    // A drop-down's text is its selected entry.
    InterfacePtr<IDropDownListController> selection(view, IID_IDROPDOWNLISTCONTROLLER);
    InterfacePtr<IStringListControlData> list(view, IID_ISTRINGLISTCONTROLDATA);
    if (selection && list) return list->GetString(selection->GetSelected());
    InterfacePtr<ITextControlData> data(view, IID_ITEXTCONTROLDATA);
    return data ? data->GetString() : PMString();
}

void CDialogController::SetTextValue(const WidgetID& widgetId, PMReal value, IPanelControlData* panel,
                                     bool16 invalidate, bool16 notifyOfChange) {
    PMString text;
    text.AppendNumber(value);
    // Keeps GetDisplayString from sending a number through translation.
    text.SetTranslatable(kFalse);
    SetTextControlData(widgetId, text, panel, invalidate, notifyOfChange);
}

PMReal CDialogController::GetTextValue(const WidgetID& widgetId, IPanelControlData* panel, bool16* isValid) {
    int32 error = 0;
    const PMReal value = GetTextControlData(widgetId, panel).GetAsDouble(&error);
    // Text that is no number gives 0, the same as an entered 0; a caller that must tell them apart
    // has to pass isValid.
    if (isValid) *isValid = error == 0 ? kTrue : kFalse;
    return error == 0 ? value : 0;
}

void CDialogController::SetTriStateControlData(const WidgetID& widgetId, bool16 selected, IPanelControlData* panel,
                                               bool16 invalidate, bool16 notifyOfChange) {
    InterfacePtr<ITriStateControlData> data(FindControl(widgetId, panel), IID_ITRISTATECONTROLDATA);
    if (data)
        data->SetState(selected ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected, invalidate,
                       notifyOfChange);
}

int32 CDialogController::GetTriStateControlData(const WidgetID& widgetId, IPanelControlData* panel) {
    InterfacePtr<ITriStateControlData> data(FindControl(widgetId, panel), IID_ITRISTATECONTROLDATA);
    return data ? data->GetState() : ITriStateControlData::kUnselected;
}

IStringListControlData* CDialogController::QueryListControlDataInterface(const WidgetID& widgetId,
                                                                         IPanelControlData* panel) {
    IControlView* view = FindControl(widgetId, panel);
    // The list comes with a reference for the caller to release, unlike the borrowed view of
    // FindControl.
    return view ? static_cast<IStringListControlData*>(view->QueryInterface(IID_ISTRINGLISTCONTROLDATA)) : nil;
}

void CDialogController::SelectDropDownListElement(const WidgetID& widgetId, int32 index, IPanelControlData* panel,
                                                  bool16 invalidate, bool16 notifyOfChange) {
    InterfacePtr<IDropDownListController> data(FindControl(widgetId, panel), IID_IDROPDOWNLISTCONTROLLER);
    if (data) data->Select(index, invalidate, notifyOfChange);
}

int32 CDialogController::GetSelectedDropDownIndex(const WidgetID& widgetId, IPanelControlData* panel) {
    InterfacePtr<IDropDownListController> data(FindControl(widgetId, panel), IID_IDROPDOWNLISTCONTROLLER);
    return data ? data->GetSelected() : IDropDownListController::kNoSelection;
}

void CDialogController::SelectDialogWidget(const WidgetID& widgetId) {
    InterfacePtr<IDialog> dialog(this, IID_IDIALOG);
    if (dialog) dialog->SelectWidget(widgetId);
}

IPanelControlData* CDialogController::QueryIfNilElseAddRef(IPanelControlData* panel) {
    if (panel) {
        // InterfacePtr takes over a raw pointer without adding a reference, so the caller's panel
        // gets one more here to balance the later release. The query below brings its own.
        panel->AddRef();
        return panel;
    }
    return static_cast<IPanelControlData*>(QueryInterface(IID_IPANELCONTROLDATA));
}

// The dialog observer.

void CDialogObserver::AttachToWidget(const WidgetID& widgetId, const PMIID& protocol, IPanelControlData* panel) {
    InterfacePtr<IPanelControlData> data(
        panel ? (panel->AddRef(), panel) : static_cast<IPanelControlData*>(QueryInterface(IID_IPANELCONTROLDATA)));
    IControlView* view = data ? data->FindWidget(widgetId, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<ISubject> subject(view, IID_ISUBJECT);
    // Skipped when this observer is attached for the protocol already, so a repeated call does not
    // double its updates. DetachFromWidget tests the reverse.
    if (subject && !subject->IsAttached(this, protocol)) subject->AttachObserver(this, protocol);
}

void CDialogObserver::DetachFromWidget(const WidgetID& widgetId, const PMIID& protocol, IPanelControlData* panel) {
    InterfacePtr<IPanelControlData> data(
        panel ? (panel->AddRef(), panel) : static_cast<IPanelControlData*>(QueryInterface(IID_IPANELCONTROLDATA)));
    IControlView* view = data ? data->FindWidget(widgetId, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<ISubject> subject(view, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, protocol)) subject->DetachObserver(this, protocol);
}

void CDialogObserver::AutoAttach() {
    // The protocol has to be one that BooleanControlData::Press announces, and AutoDetach has to
    // name the same pairs of widget and protocol.
    AttachToWidget(kOKButtonWidgetID, IID_IBOOLEANCONTROLDATA);
    AttachToWidget(kCancelButtonWidgetID, IID_IBOOLEANCONTROLDATA);
}

void CDialogObserver::AutoDetach() {
    DetachFromWidget(kOKButtonWidgetID, IID_IBOOLEANCONTROLDATA);
    DetachFromWidget(kCancelButtonWidgetID, IID_IBOOLEANCONTROLDATA);
}

void CDialogObserver::Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void*) {
    // A press is also announced under the tri-state protocol. The test leaves that one out, so an
    // observer attached for both answers a press once.
    if (theChange != kTrueStateMessage || protocol != IID_IBOOLEANCONTROLDATA) return;
    // The subject sits on the boss of the pressed widget, so its view tells which button it was.
    InterfacePtr<IControlView> view(subject, IID_ICONTROLVIEW);
    InterfacePtr<IDialog> dialog(this, IID_IDIALOG);
    if (!view || !dialog) return;
    if (view->GetWidgetID() == kOKButtonWidgetID)
        dialog->DoOK();
    else if (view->GetWidgetID() == kCancelButtonWidgetID)
        dialog->DoCancel();
}

// The folder chooser.

bool16 SDKFolderChooser::ShowDialog() {
    // Cleared first, so a cancel or a failure does not leave an earlier choice standing. fPath
    // keeps its former value and serves as the starting text.
    fChosen = kFalse;
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    if (!mgr) return kFalse;
    InterfacePtr<IDialog> dialog(
        mgr->CreateNewDialog(RsrcSpec("", kHostPluginID, kViewRsrcType, kFolderChooserDialogView)));
    if (!dialog) return kFalse;
    if (!fTitle.IsEmpty()) dialog->SetTitle(fTitle);
    InterfacePtr<IDialogController> controller(dialog, IID_IDIALOGCONTROLLER);
    PMString start(fPath.GetPath().c_str());
    start.SetTranslatable(kFalse);
    if (controller) controller->SetTextControlData(kFolderChooserPathWidgetID, start, nil, kFalse, kFalse);
    dialog->Open();
    // A reason other than kClosedOK counts as no choice, and so does a dialog that is still open.
    if (dialog->GetCloseReason() != IDialog::kClosedOK || !controller) return kFalse;
    // The references held here keep the widgets readable although the dialog has closed and
    // dropped its own.
    const PMString path = controller->GetTextControlData(kFolderChooserPathWidgetID);
    if (path.IsEmpty()) return kFalse;
    fPath = IDFile(path);
    fChosen = kTrue;
    return kTrue;
}

namespace HostDialogs {

DialogPlayer SetDialogPlayer(DialogPlayer player) {
    const DialogPlayer former = gPlayer;
    gPlayer = player;
    // Lets a caller put the former player back when it is done.
    return former;
}

IDialogMgr* QueryDialogMgr() {
    const InterfacePtr<IPMUnknown>& app = GetUIState().application;
    return app ? static_cast<IDialogMgr*>(app->QueryInterface(IID_IDIALOGMGR)) : nil;
}

}  // namespace HostDialogs

namespace UIRegistry {
void RegisterDialogImpls() {
    RegisterHostImpl<Dialog>(kDialogImpl);
    RegisterHostImpl<DialogMgr>(kDialogMgrImpl);
    RegisterHostImpl<CDialogController>(kDialogControllerImpl);
    RegisterHostImpl<CDialogObserver>(kDialogObserverImpl);
}
}  // namespace UIRegistry
