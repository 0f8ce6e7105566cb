/*
 * Shows the plug-in's modal dialogs and hands what the user entered back to the caller. Each
 * operation follows one path: build a ModalDialog from a layout number, stop if it is not ready,
 * fill the widgets, Run it, and read the widgets back only after OK. On a cancel or a missing host
 * object the out-arguments stay untouched and a failure value is returned: kFalse, -1 or -1.0.
 * Text goes out through pointers that may be nil. The dialogs share cancel flags kept by the two
 * dialog controllers.
 */
#include "MTGeneralEvents.h"

#include "Application.h"
#include "CAlert.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "IControlView.h"
#include "ISession.h"
#include "IStringListControlData.h"
#include "ITreeViewMgr.h"
#include "LocaleSetting.h"
#include "MTAddConnectionDialogController.h"
#include "MTDialogController.h"
#include "TGeneric.h"
#include "WideString.h"
#include "ZantrixID.h"

namespace {

// The settings dialog refuses a joined server list this long or longer.
const int32 kMaxWebHostsLength = 2621;
const char* const kListSeparator = "|";
// DoMergeItemDialog looks for this entry when the item has no scaling ID.
const char* const kNoScalingID = "None";

// The shared cancel flag a dialog resets before it opens and reads after.
struct CancelFlag {
    // Plain pointers to static functions, so that Run can work with either controller class.
    void (*set)(bool);
    bool (*get)();
};
const CancelFlag kDialogFlag = {&MTDialogController::SetStatusUserCancelled,
                                &MTDialogController::GetStatusUserCancelled};
// The connection dialog opens above the settings dialog, whose Run reads kDialogFlag when it
// closes. With a flag of its own, the upper dialog neither clears nor sets the one the lower
// dialog depends on.
const CancelFlag kConnectionFlag = {&MTAddConnectionDialogController::SetStatusUserCancelled,
                                    &MTAddConnectionDialogController::GetStatusUserCancelled};

// One modal dialog of the plug-in from its layout number: made, titled,
// filled through its controller, run, and read back. Not ready when any
// host object is missing; then the operation gives its failure value.
class ModalDialog {
public:
    // Every step needs the one before, so the first missing object ends the set-up and leaves the
    // later members empty. Callers must ask IsReady before anything else: Run, Text, CheckBox and
    // QueryList use the members without a test.
    ModalDialog(RsrcID view, const PMString& title, bool16 secondFlag = kTrue) {
        ISession* session = GetExecutionContextSession();
        if (!session) return;
        InterfacePtr<IApplication> application(session->QueryApplication());
        if (!application) return;
        InterfacePtr<IDialogMgr> manager(application->QueryDialogMgr());
        if (!manager) return;
        // The layout is looked up by the current locale, the plug-in's ID and the view number.
        const RsrcSpec spec(LocaleSetting::GetLocaleName(), kMTPluginID, kViewRsrcType, view, kTrue);
        fDialog.reset(manager->CreateNewDialog(spec, IDialog::kMovableModal, secondFlag, kTrue, kFalse));
        if (!fDialog) return;
        IControlView* panel = fDialog->GetDialogPanel();
        if (!panel) return;
        fController = InterfacePtr<IDialogController>(panel, IID_IDIALOGCONTROLLER);
        if (!fController) return;
        fDialog->SetTitle(title);
        fPanelData.reset(fController->QueryIfNilElseAddRef());
    }

    bool IsReady() const { return fDialog && fController && fPanelData; }
    IDialogController* Controller() const { return fController.get(); }
    IPanelControlData* PanelData() const { return fPanelData.get(); }

    IControlView* FindWidget(const WidgetID& widget) const {
        return fPanelData ? fPanelData->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil;
    }
    // For widgets an operation cannot do without; it is asked before Run, so the user never fills
    // in a dialog whose answer could not be read.
    bool HasWidgets(std::initializer_list<WidgetID> widgets) const {
        for (const WidgetID& w : widgets)
            if (!FindWidget(w)) return false;
        return true;
    }
    void EnableWidget(const WidgetID& widget, bool enable) const {
        if (IControlView* view = FindWidget(widget)) {
            if (enable)
                view->Enable();
            else
                view->Disable();
        }
    }
    // Empty when the widget has no string list, so each caller tests the result.
    InterfacePtr<IStringListControlData> QueryList(const WidgetID& widget) const {
        return InterfacePtr<IStringListControlData>(fController->QueryListControlDataInterface(widget));
    }

    // Opens the dialog with the flag cleared; true when it closed with OK
    // and nobody cancelled.
    bool Run(const CancelFlag& flag) {
        // The flag is static and outlives each dialog, so a cancel from an earlier one would make
        // this one fail.
        flag.set(false);
        fDialog->Open();
        // Both tests are needed: the flag reports the controller's cancel call, and the close
        // reason rules out every other way of closing.
        return !flag.get() && fDialog->GetCloseReason() == IDialog::kClosedOK;
    }

    // Reading back.
    PMString Text(const WidgetID& widget) const { return fController->GetTextControlData(widget); }
    // A new string of the field's characters alone.
    PMString PlainText(const WidgetID& widget) const { return PMString(WideString(Text(widget))); }
    // Only the selected state counts as 1; unselected and mixed both give 0.
    short CheckBox(const WidgetID& widget) const {
        return fController->GetTriStateControlData(widget) == ITriStateControlData::kSelected ? 1 : 0;
    }

private:
    InterfacePtr<IDialog> fDialog;
    InterfacePtr<IDialogController> fController;
    InterfacePtr<IPanelControlData> fPanelData;
};

// The text is taken by value, so the caller's string keeps its own setting.
PMString Untranslatable(PMString text) {
    text.SetTranslatable(kFalse);
    return text;
}

// A nil pointer means the caller does not want that value.
void SetText(PMString* out, const PMString& value) {
    if (out) *out = value;
}

// A choice list into the drop-down: emptied, then the names of the
// alternating ID and name pieces appended; the pieces are returned.
K2Vector<PMString> FillChoices(const ModalDialog& dialog, const WidgetID& dropDown, const PMString& choices) {
    InterfacePtr<IStringListControlData> list(dialog.QueryList(dropDown));
    K2Vector<PMString> pieces;
    if (!list) return pieces;
    // Entries left in the list would shift the positions, and ReadChoiceID relies on entry i
    // belonging to piece 2 x i.
    list->Clear(kTrue, kFalse);
    // The call appends the names to the list and returns all pieces. The caller must keep them
    // until after Run, as the drop-down shows names and not IDs.
    if (!choices.IsEmpty()) pieces = TGeneric::SplitDisplayNamesToStringList(choices, list);
    return pieces;
}

// A missing list counts as empty, so callers skip selecting an entry.
int32 EntryCount(const ModalDialog& dialog, const WidgetID& dropDown) {
    InterfacePtr<IStringListControlData> list(dialog.QueryList(dropDown));
    return list ? list->Length() : 0;
}

// The ID of the chosen entry: piece 2 x i, when an entry is chosen and
// that piece exists; otherwise the out-argument stays.
void ReadChoiceID(const ModalDialog& dialog, const WidgetID& dropDown, const K2Vector<PMString>& pieces,
                  PMString* out) {
    const int32 index = dialog.Controller()->GetSelectedDropDownIndex(dropDown);
    // With the pieces "a1", "Red", "b2", "Blue", entry 1 gives piece 2, "b2". Entry 2 would need
    // piece 4 of 4 and is refused. A negative index means nothing is chosen.
    if (index < 0 || 2 * index >= static_cast<int32>(pieces.size())) return;
    SetText(out, pieces[2 * index]);
}

}  // namespace

// -1.0 answers both a missing dialog and a cancel, so a caller has to treat it as no number and
// not as an entered value.
PMReal MTGeneralEvents::DoNumEditBoxDialog(PMString title, PMReal value, PMString label) {
    ModalDialog dialog(256, title);
    if (!dialog.IsReady()) return -1.0;
    dialog.Controller()->SetTextValue(kMTNumberEditBoxWidgetID, value);
    dialog.Controller()->SetTextControlData(kMTNumberLabelWidgetID, label);
    if (!dialog.Run(kDialogFlag)) return -1.0;
    return dialog.Controller()->GetTextValue(kMTNumberEditBoxWidgetID);
}

// The caller picks the layout; value, label and hint go to fixed widget IDs, so a layout passed
// here should carry those widgets.
bool16 MTGeneralEvents::DoEditBoxDialog(PMString title, PMString value, PMString label, PMString hint, PMString* text,
                                        const uint32& resourceID) {
    ModalDialog dialog(static_cast<RsrcID>(resourceID), title);
    if (!dialog.IsReady()) return kFalse;
    dialog.Controller()->SetTextControlData(kMTEditBoxWidgetID, value);
    dialog.Controller()->SetTextControlData(kMTEditBoxLabelWidgetID, label);
    dialog.Controller()->SetTextControlData(kMTEditBoxHintWidgetID, hint);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    // PlainText rebuilds the string from its characters, so no other property of the field's
    // string reaches the caller.
    SetText(text, dialog.PlainText(kMTEditBoxWidgetID));
    return kTrue;
}

// Both names are returned together or not at all: a cancel leaves outName and outDisplayName as
// they were.
bool16 MTGeneralEvents::DoRenameBoxDialog(PMString title, PMString name, PMString nameLabel, PMString displayName,
                                          PMString displayNameLabel, PMString* outName, PMString* outDisplayName) {
    ModalDialog dialog(277, title);
    if (!dialog.IsReady()) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTDisplayNameWidgetID, displayName);
    c->SetTextControlData(kMTDisplayNameLabelWidgetID, displayNameLabel);
    c->SetTextControlData(kMTEditBoxLabelWidgetID, nameLabel);
    // The name is the user's data; marked untranslatable, it is shown as it stands even if it
    // matches a string key.
    c->SetTextControlData(kMTEditBoxWidgetID, Untranslatable(name));
    if (!dialog.Run(kDialogFlag)) return kFalse;
    SetText(outName, dialog.PlainText(kMTEditBoxWidgetID));
    SetText(outDisplayName, dialog.PlainText(kMTDisplayNameWidgetID));
    return kTrue;
}

// Returns the position of the chosen entry, counted from 0 in the caller's list, and its text
// through the pointer. -1 covers a missing widget, a cancel and no selection.
int32 MTGeneralEvents::DoDropDownDialog(PMString title, K2Vector<PMString>* entries, int32 selected, PMString label,
                                        PMString* text) {
    ModalDialog dialog(251, title);
    if (!dialog.IsReady() || !dialog.HasWidgets({kMTDropDownWidgetID})) return -1;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTDropDownLabelWidgetID, label);
    InterfacePtr<IStringListControlData> list(dialog.QueryList(kMTDropDownWidgetID));
    if (!list) return -1;
    // Emptied first, so that the returned index counts the caller's entries alone.
    list->Clear(kTrue, kFalse);
    if (entries)
        for (const PMString& entry : *entries)
            list->AddString(Untranslatable(entry), IStringListControlData::kEnd, kFalse, kFalse);
    // Selecting must follow the filling, since the position refers to the entries just added. The
    // number is passed on without a range check here.
    c->SelectDropDownListElement(kMTDropDownWidgetID, selected);
    if (!dialog.Run(kDialogFlag)) return -1;
    SetText(text, c->GetTextControlData(kMTDropDownWidgetID));
    return c->GetSelectedDropDownIndex(kMTDropDownWidgetID);
}

bool16 MTGeneralEvents::DoMasterSnippetEditBoxDialog(PMString title, PMString name, PMString displayName, PMString,
                                                     PMString, PMString* outName, PMString* outDisplayName, PMString*,
                                                     PMString*) {
    // Only the name and the display name are shown and read back.
    ModalDialog dialog(264, title);
    if (!dialog.IsReady()) return kFalse;
    dialog.Controller()->SetTextControlData(kMTItemNameWidgetID, name);
    dialog.Controller()->SetTextControlData(kMTItemDisplayNameWidgetID, displayName);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    SetText(outName, dialog.Text(kMTItemNameWidgetID));
    SetText(outDisplayName, dialog.Text(kMTItemDisplayNameWidgetID));
    return kTrue;
}

// fitFrame works both ways: it sets the check box and receives its state after OK. A nonzero
// lockFitFrame shows the box but keeps the user from changing it.
bool16 MTGeneralEvents::DoTextFrameEditBoxDialog(PMString title, PMString name, PMString displayName, PMString flowName,
                                                 PMString flowOrder, short& fitFrame, PMString* outName,
                                                 PMString* outDisplayName, PMString* outFlowName,
                                                 PMString* outFlowOrder, short lockFitFrame) {
    ModalDialog dialog(265, title);
    if (!dialog.IsReady()) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTItemNameWidgetID, name);
    c->SetTextControlData(kMTItemDisplayNameWidgetID, displayName);
    c->SetTextControlData(kMTThirdTextWidgetID, flowName);
    c->SetTextControlData(kMTFlowOrderWidgetID, flowOrder);
    // Any nonzero value ticks the box, but the value read back is 1 or 0: a 5 passed in returns as
    // 1.
    c->SetTriStateControlData(kMTPropertyCheckBoxWidgetID, fitFrame != 0);
    if (!dialog.HasWidgets({kMTPropertyCheckBoxWidgetID})) return kFalse;
    dialog.EnableWidget(kMTPropertyCheckBoxWidgetID, lockFitFrame == 0);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    // A locked box is read as well, so the caller gets its starting state back as 0 or 1.
    fitFrame = dialog.CheckBox(kMTPropertyCheckBoxWidgetID);
    SetText(outName, dialog.PlainText(kMTItemNameWidgetID));
    SetText(outDisplayName, dialog.PlainText(kMTItemDisplayNameWidgetID));
    SetText(outFlowName, dialog.Text(kMTThirdTextWidgetID));
    SetText(outFlowOrder, dialog.Text(kMTFlowOrderWidgetID));
    return kTrue;
}

// The choices arrive as one string of alternating IDs and names; the user sees the names and the
// caller gets the ID of the chosen one.
bool16 MTGeneralEvents::DoCreateStaticTextDialog(PMString title, PMString name, PMString displayName,
                                                 PMString listLabel, PMString choices, PMString* outName,
                                                 PMString* outDisplayName, PMString* outChoiceID) {
    ModalDialog dialog(263, title);
    if (!dialog.IsReady() || !dialog.HasWidgets({kMTChoiceDropDownWidgetID})) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTChoiceLabelWidgetID, listLabel);
    c->SetTextControlData(kMTItemNameWidgetID, Untranslatable(name));
    c->SetTextControlData(kMTItemDisplayNameWidgetID, displayName);
    const K2Vector<PMString> pieces = FillChoices(dialog, kMTChoiceDropDownWidgetID, choices);
    // The first entry is preselected, so a plain OK still yields an ID. An empty list has nothing
    // to select, and outChoiceID then stays as it was.
    if (EntryCount(dialog, kMTChoiceDropDownWidgetID) > 0) c->SelectDropDownListElement(kMTChoiceDropDownWidgetID, 0);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    SetText(outName, dialog.Text(kMTItemNameWidgetID));
    SetText(outDisplayName, dialog.Text(kMTItemDisplayNameWidgetID));
    // The pieces are those of the filling before Run, which keeps positions and IDs matched.
    ReadChoiceID(dialog, kMTChoiceDropDownWidgetID, pieces, outChoiceID);
    return kTrue;
}

bool16 MTGeneralEvents::DoPageEditBoxDialog(PMString title, PMString name, PMString displayName, PMString masterPrefix,
                                            PMString masterBase, PMString flowMasterPrefix, PMString flowMasterBase,
                                            PMString spreadID, short flow, PMString* outName, PMString* outDisplayName,
                                            PMString* outMasterPrefix, PMString* outMasterBase,
                                            PMString* outFlowMasterPrefix, PMString* outFlowMasterBase,
                                            PMString* outSpreadID, short& outFlow) {
    ModalDialog dialog(266, title);
    if (!dialog.IsReady()) return kFalse;
    // The three arrays run in parallel: entry i names the widget, its starting value and its
    // out-pointer. A field added or moved in one must be added or moved in all, and the 7 in both
    // loops must follow.
    const WidgetID fields[] = {kMTItemNameWidgetID,   kMTItemDisplayNameWidgetID,  kMTMasterPrefixWidgetID,
                               kMTMasterBaseWidgetID, kMTFlowMasterPrefixWidgetID, kMTFlowMasterBaseWidgetID,
                               kMTSpreadIDWidgetID};
    const PMString values[] = {name, displayName, masterPrefix, masterBase, flowMasterPrefix, flowMasterBase, spreadID};
    PMString* outs[] = {outName,           outDisplayName, outMasterPrefix, outMasterBase, outFlowMasterPrefix,
                        outFlowMasterBase, outSpreadID};
    IDialogController* c = dialog.Controller();
    for (size_t i = 0; i < 7; ++i) c->SetTextControlData(fields[i], values[i]);
    c->SetTriStateControlData(kMTFlowCheckBoxWidgetID, flow != 0);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    // Nil pointers among the outs are allowed, as SetText skips them.
    for (size_t i = 0; i < 7; ++i) SetText(outs[i], dialog.Text(fields[i]));
    // Unlike the strings, outFlow is a reference and must exist; it is written only after OK.
    outFlow = dialog.CheckBox(kMTFlowCheckBoxWidgetID);
    return kTrue;
}

// flag is read to set the check box and overwritten with 1 or 0 after OK; a cancel leaves the
// caller's value.
bool16 MTGeneralEvents::DoDocEditBoxDialog(PMString title, PMString name, PMString displayName, PMString third,
                                           short& flag, PMString* outName, PMString* outDisplayName,
                                           PMString* outThird) {
    ModalDialog dialog(268, title);
    if (!dialog.IsReady()) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTItemNameWidgetID, name);
    c->SetTextControlData(kMTItemDisplayNameWidgetID, displayName);
    c->SetTextControlData(kMTThirdTextWidgetID, third);
    c->SetTriStateControlData(kMTPropertyCheckBoxWidgetID, flag != 0);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    flag = dialog.CheckBox(kMTPropertyCheckBoxWidgetID);
    SetText(outName, dialog.PlainText(kMTItemNameWidgetID));
    SetText(outDisplayName, dialog.PlainText(kMTItemDisplayNameWidgetID));
    SetText(outThird, dialog.Text(kMTThirdTextWidgetID));
    return kTrue;
}

// Asks two yes-or-no questions whose labels come from the caller. A lock greys out its box without
// changing the state shown, so a caller can display a fixed answer.
bool16 MTGeneralEvents::DoSaveItemDialog(PMString title, PMString firstLabel, PMString secondLabel, short& first,
                                         short& second, short lockFirst, short lockSecond) {
    ModalDialog dialog(273, title);
    if (!dialog.IsReady()) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTSaveFirstCheckBoxWidgetID, firstLabel);
    c->SetTriStateControlData(kMTSaveFirstCheckBoxWidgetID, first != 0);
    c->SetTextControlData(kMTSaveSecondCheckBoxWidgetID, secondLabel);
    c->SetTriStateControlData(kMTSaveSecondCheckBoxWidgetID, second != 0);
    // EnableWidget silently skips a missing widget, so both boxes are made sure of here; otherwise
    // a lock could go unapplied unnoticed.
    if (!dialog.HasWidgets({kMTSaveFirstCheckBoxWidgetID, kMTSaveSecondCheckBoxWidgetID})) return kFalse;
    dialog.EnableWidget(kMTSaveFirstCheckBoxWidgetID, lockFirst == 0);
    dialog.EnableWidget(kMTSaveSecondCheckBoxWidgetID, lockSecond == 0);
    if (!dialog.Run(kDialogFlag)) return kFalse;
    // Written only after OK: on a cancel both variables still hold what the caller passed in.
    first = dialog.CheckBox(kMTSaveFirstCheckBoxWidgetID);
    second = dialog.CheckBox(kMTSaveSecondCheckBoxWidgetID);
    return kTrue;
}

// The scaling method goes in as an ID and comes back as an ID, while the drop-down shows names.
// The two check boxes are read from and written to childItems and singleTable.
bool16 MTGeneralEvents::DoMergeItemDialog(PMString title, PMString name, PMString displayName, PMString scalingID,
                                          PMString path, PMString field, PMString scalingMethods, PMString* outName,
                                          PMString* outDisplayName, PMString* outScalingID, PMString* outPath,
                                          PMString* outField, short& childItems, short& singleTable) {
    ModalDialog dialog(275, title);
    if (!dialog.IsReady() || !dialog.HasWidgets({kMTScalingDropDownWidgetID})) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTItemNameWidgetID, name);
    c->SetTextControlData(kMTItemDisplayNameWidgetID, displayName);
    c->SetTextControlData(kMTMergePathWidgetID, path);
    c->SetTextControlData(kMTMergeFieldWidgetID, field);
    c->SetTriStateControlData(kMTChildItemsCheckBoxWidgetID, childItems != 0);
    c->SetTriStateControlData(kMTSingleTableCheckBoxWidgetID, singleTable != 0);
    const K2Vector<PMString> pieces = FillChoices(dialog, kMTScalingDropDownWidgetID, scalingMethods);
    if (EntryCount(dialog, kMTScalingDropDownWidgetID) > 0) {
        // The entry of the ID (or of the name that follows it); none
        // when no piece matches.
        const PMString wanted = scalingID.IsEmpty() ? PMString(kNoScalingID) : scalingID;
        for (size_t p = 0; p < pieces.size(); ++p)
            if (pieces[p] == wanted) {
                // Each entry takes two pieces, so halving the piece number gives the entry. With
                // "a1", "Fit", "b2", "Fill", both "b2" (piece 2) and "Fill" (piece 3) select entry
                // 1.
                c->SelectDropDownListElement(kMTScalingDropDownWidgetID, static_cast<int32>(p / 2));
                // The first match wins when an ID or a name occurs twice.
                break;
            }
    }
    if (!dialog.Run(kDialogFlag)) return kFalse;
    SetText(outName, dialog.Text(kMTItemNameWidgetID));
    SetText(outDisplayName, dialog.Text(kMTItemDisplayNameWidgetID));
    // When no entry was selected, outScalingID is left alone and the caller keeps its former
    // value.
    ReadChoiceID(dialog, kMTScalingDropDownWidgetID, pieces, outScalingID);
    SetText(outPath, dialog.Text(kMTMergePathWidgetID));
    SetText(outField, dialog.Text(kMTMergeFieldWidgetID));
    childItems = dialog.CheckBox(kMTChildItemsCheckBoxWidgetID);
    singleTable = dialog.CheckBox(kMTSingleTableCheckBoxWidgetID);
    return kTrue;
}

// Repeats until the user cancels or the joined server list is short enough. The out-arguments are
// set only on that last, accepted round, so a cancel after a refusal still changes nothing for the
// caller.
bool16 MTGeneralEvents::DoChooseCacheFolderDialog(PMString title, PMString projectFolder, PMString webHosts,
                                                  PMString* outProjectFolder, PMString* outWebHosts) {
    for (;;) {
        // A closed dialog is not reused: each round builds a new one and fills it again.
        ModalDialog dialog(276, title, kFalse);
        if (!dialog.IsReady()) return kFalse;
        InterfacePtr<IStringListControlData> list(dialog.QueryList(kMTConnectionsListWidgetID));
        // The same widget carries the strings and the tree that shows them, so both interfaces are
        // needed.
        InterfacePtr<ITreeViewMgr> view(dialog.FindWidget(kMTConnectionsListWidgetID), IID_ITREEVIEWMGR);
        if (!list || !view) return kFalse;
        list->Clear();
        for (const PMString& host : TGeneric::SplitStringToVector(webHosts, kListSeparator))
            list->AddString(Untranslatable(host));
        // The tree takes its rows from the string list, so it is rebuilt after the last entry is
        // in.
        view->ChangeRoot(kTrue);
        dialog.Controller()->SetTextControlData(kMTProjectFolderWidgetID, Untranslatable(projectFolder));
        if (!dialog.Run(kDialogFlag)) return kFalse;

        const PMString folder = dialog.Text(kMTProjectFolderWidgetID);
        PMString joined;
        joined.SetTranslatable(kFalse);
        // The list is read back from the widget and not from webHosts, since the add, edit and
        // remove buttons work on the open dialog.
        for (int32 i = 0; i < list->Length(); ++i) {
            const PMString entry = list->GetString(i);
            if (entry.IsEmpty()) continue;
            // The separator goes only between kept entries: "a", "" and "b" give "a|b", without a
            // leading, trailing or double bar.
            if (!joined.IsEmpty()) joined.Append(kListSeparator);
            joined.Append(entry);
        }
        if (joined.CharCount() < kMaxWebHostsLength) {
            SetText(outProjectFolder, folder);
            SetText(outWebHosts, joined);
            return kTrue;
        }
        // Too long to keep: said, and the dialog again with the joined list
        // and the folder it was opened with.
        CAlert::WarningAlert(PMString("0x149700kMTDomainCountExeededStringKey"));
        // The next round starts from the user's edited list, so entries can be removed without
        // typing the rest again.
        webHosts = joined;
    }
}

// Serves both adding and editing: the caller passes an empty url for a new server and the present
// one for a change.
bool16 MTGeneralEvents::DoEditConnectionDialog(PMString title, PMString url, PMString label, PMString hint,
                                               PMString* outUrl) {
    ModalDialog dialog(278, title);
    if (!dialog.IsReady()) return kFalse;
    IDialogController* c = dialog.Controller();
    c->SetTextControlData(kMTEditBoxWidgetID, Untranslatable(url));
    c->SetTextControlData(kMTEditBoxLabelWidgetID, label);
    c->SetTextControlData(kMTEditBoxHintWidgetID, hint);
    // Uses the connection flag, so the settings dialog underneath keeps its own cancel state.
    if (!dialog.Run(kConnectionFlag)) return kFalse;
    // The address is handed back as entered; putting it into the list is the caller's step.
    SetText(outUrl, dialog.Text(kMTEditBoxWidgetID));
    return kTrue;
}
