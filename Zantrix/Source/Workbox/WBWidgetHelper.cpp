/*
 * Turns the template of the selected item and its workflow record into the state of the workbox
 * panel: which buttons are on, what the lines say and which commands can be chosen.
 * EnableControlsOfMaster starts it; for a non-empty template LoadWorkflowTexts fetches the record
 * and hands its last field to LoadWorkflowCommands. The item is not passed along but read from the
 * session key SelectedItemID, which must be set before. Widgets are looked up anew at each use, so
 * no pointer outlives a closed panel.
 */
#include "WBWidgetHelper.h"

#include <boost/format.hpp>

#include "ControlData.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "TCaselessName.h"
#include "TGeneric.h"
#include "TQuorvane.h"

namespace {

const char* const kNull = "null";
const int32 kRecordFields = 9;

// The templates of items that belong to a project; "P_Pattern" is matched
// exactly, the others without regard to case.
const char* const kProjectTemplates[] = {
    "P_Project",   "P_Book",    "P_Document", "P_Page", "P_Snippet", "P_MasterSnippet", "P_Image",   "P_ImageFrame",
    "P_Rectangle", "P_Ellipse", "P_Path",     "P_Line", "P_Script",  "P_TextFrame",     "P_Polygon",
};

bool BelongsToProject(const PMString& templateName) {
    static const PMString kPattern("P_Pattern");
    if (templateName == kPattern) return true;
    const TCaselessName name(templateName);
    for (const char* entry : kProjectTemplates)
        if (name.Is(entry)) return true;
    return false;
}

bool IsNull(const PMString& text) { return text == PMString(kNull); }

PMString Translated(const char* key) {
    PMString text(key);
    text.Translate();
    return text;
}

// The translated prefix, one blank, the value.
PMString Line(const char* prefixKey, const PMString& value) {
    PMString line = Translated(prefixKey);
    line.Append(" ");
    line.Append(value);
    return line;
}

// Searches all levels below the panel. A missing panel manager, panel or widget ends in nil, so
// callers must check what they get.
IControlView* FindWidget(WidgetID widget, WidgetID panel) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* view = panels ? panels->GetVisiblePanel(panel) : nil;
    InterfacePtr<IPanelControlData> data(view, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil;
}

void EmptyLines() {
    for (WidgetID line : {kWBOwnerTextWidgetID, kWBWorkflowTextWidgetID, kWBStateTextWidgetID, kWBInfo1TextWidgetID,
                          kWBInfo2TextWidgetID})
        WBWidgetHelper::SetDisplayString("", line, kWBPanelWidgetID);
}

// The list and the accept button are switched together, so accept is not left on beside a disabled
// list.
void EnableCommands(bool enable) {
    TGeneric::EnableControl(kWBCommandsDropDownWidgetID, enable ? 1 : 0, kWBPanelWidgetID);
    TGeneric::EnableControl(kWBAcceptButtonWidgetID, enable ? 1 : 0, kWBPanelWidgetID);
}

// The record's nine fields: the first eight end at the next "|", the
// ninth is the rest. Missing fields are empty. False when the record
// begins with "|" or holds none.
bool SplitRecord(const PMString& record, PMString (&fields)[kRecordFields]) {
    const PMString bar("|");
    // Covers both refusals at once: -1 when there is no bar, 0 when the first field is empty.
    if (record.IndexOfString(bar) <= 0) return false;
    int32 start = 0;
    for (int32 i = 0; i < kRecordFields - 1; ++i) {
        // A start of -1 marks the record as used up. "Review|Open" gives "Review" with start 7,
        // then "Open" with start -1, and the remaining fields come out empty.
        const int32 end = start < 0 ? -1 : record.IndexOfString(bar, start);
        if (end < 0) {
            fields[i] = start < 0 ? PMString() : record.Substring(start);
            start = -1;
            continue;
        }
        fields[i] = record.Substring(start, end - start);
        start = end + 1;
    }
    // No search for a bar here, because the commands hold bars themselves: a ninth field
    // "1|Approve|2|Reject" stays whole.
    fields[kRecordFields - 1] = start < 0 ? PMString() : record.Substring(start);
    return true;
}

}  // namespace

PMString WBWidgetHelper::FormatLine(const PMString& format, const PMString& first, const PMString& second) {
    // Parsed without raising errors: a text with another number of
    // argument places gives the plain arguments instead.
    boost::wformat f;
    f.exceptions(boost::io::no_error_bits);
    f.parse(TGeneric::ConvertPMStringToWCharT(format));
    // The count follows the highest place number, not the number of places: "%2% / %1%" counts 2
    // and is formatted, "%1% %1%" counts 1 and falls back to the plain arguments.
    if (f.expected_args() != 2) {
        PMString plain(first);
        plain.Append(" ");
        plain.Append(second);
        return plain;
    }
    f % TGeneric::ConvertPMStringToWCharT(first) % TGeneric::ConvertPMStringToWCharT(second);
    return PMString(f.str());
}

void WBWidgetHelper::SetDisplayString(const PMString& text, WidgetID widget, WidgetID panel) {
    PMString shown = TGeneric::IsStringNullOrEmpty(text) ? PMString() : text;
    InterfacePtr<ITextControlData> data(FindWidget(widget, panel), IID_ITEXTCONTROLDATA);
    if (!data) return;
    // Must come before SetString: a server text that happens to equal a string key would otherwise
    // be open to translation.
    shown.SetTranslatable(kFalse);
    data->SetString(shown, kTrue, kTrue);
}

// Sets the workflow part first and the buttons after it. The order matters for the last lines,
// which take back what the earlier ones switched on when nobody is logged on.
void WBWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    const PMString username = MTSessionKeys::GetValue("Username");
    if (templateName.IsEmpty())
        LoadWorkflowCommands("");
    else
        LoadWorkflowTexts();
    TGeneric::EnableControl(kWBRefreshButtonWidgetID, 1, kWBPanelWidgetID);
    if (BelongsToProject(templateName)) {
        TGeneric::EnableControl(kWBOpenProjectButtonWidgetID, 1, kWBPanelWidgetID);
        return;
    }
    TGeneric::EnableControl(kWBOpenProjectButtonWidgetID, 0, kWBPanelWidgetID);
    // Reached only for templates outside the project list. LoadWorkflowTexts may have filled the
    // commands by now, so without a user name they are cleared again and refresh goes off.
    if (!username.IsEmpty()) return;
    TGeneric::EnableControl(kWBRefreshButtonWidgetID, 0, kWBPanelWidgetID);
    LoadWorkflowCommands("");
}

void WBWidgetHelper::LoadWorkflowTexts() {
    TQuorvane* client = MTTreeClient::Get();
    const PMString record =
        client ? client->GetItemWorkflowInfo(MTSessionKeys::GetValue("SelectedItemID")) : PMString();
    // No client and an empty answer are treated alike, as an item without workflow.
    if (record.IsEmpty()) {
        SetDisplayString(Line("0x149700kMTOwnedBy", Translated("0x149700kMTOwnedByUserNobody")), kWBOwnerTextWidgetID,
                         kWBPanelWidgetID);
        SetDisplayString(Translated("0x149700kWBNoWorkflowAttached"), kWBWorkflowTextWidgetID, kWBPanelWidgetID);
        for (WidgetID line : {kWBStateTextWidgetID, kWBInfo1TextWidgetID, kWBInfo2TextWidgetID})
            SetDisplayString("", line, kWBPanelWidgetID);
        // The list is cleared here by hand because LoadWorkflowCommands("") would also empty the
        // owner and workflow lines just written.
        InterfacePtr<IStringListControlData> list(FindWidget(kWBCommandsDropDownWidgetID, kWBPanelWidgetID),
                                                  IID_ISTRINGLISTCONTROLDATA);
        if (list) list->Clear(kTrue, kTrue);
        EnableCommands(false);
        return;
    }
    PMString f[kRecordFields];
    if (!SplitRecord(record, f)) {
        // A record without a proper first field: nothing of the former
        // item may stay runnable on this one.
        MTSessionKeys::SetValue("WorkflowCommands", "");
        // Empties the five lines too, so no text of the former item stays either.
        LoadWorkflowCommands("");
        return;
    }
    SetDisplayString(Line("0x149700kWBWorkflow", f[0]), kWBWorkflowTextWidgetID, kWBPanelWidgetID);
    const PMString state = TGeneric::IsStringNullOrEmpty(f[1]) ? Translated("0x149700kWBNoState") : f[1];
    SetDisplayString(Line("0x149700kWBState", state), kWBStateTextWidgetID, kWBPanelWidgetID);

    const PMString info = Translated("0x149700kWBInfo");
    PMString first, second;
    // One "null" among these four drops both formatted lines. With f[2] "null" and f[6] "Urgent"
    // the first line is empty and the second is the information label, a blank and "Urgent"; with
    // f[6] "null" as well, both are empty.
    if (IsNull(f[2]) || IsNull(f[3]) || IsNull(f[4]) || IsNull(f[5])) {
        if (!IsNull(f[6])) second = info + PMString(" ") + f[6];
    } else {
        first = FormatLine(Translated("0x149700kWBInfo1"), f[2], f[3]);
        // The format has two places for three fields, so f[5], the label and f[6] are joined into
        // the second argument.
        second = FormatLine(Translated("0x149700kWBInfo2"), f[4], f[5] + PMString(" ") + info + f[6]);
    }
    SetDisplayString(first, kWBInfo1TextWidgetID, kWBPanelWidgetID);
    SetDisplayString(second, kWBInfo2TextWidgetID, kWBPanelWidgetID);

    const PMString owner = TGeneric::IsStringNullOrEmpty(f[7]) ? Translated("0x149700kMTOwnedByUserNobody") : f[7];
    SetDisplayString(Line("0x149700kMTOwnedBy", owner), kWBOwnerTextWidgetID, kWBPanelWidgetID);

    // The session key and the list are set from the same field and must stay in step.
    MTSessionKeys::SetValue("WorkflowCommands", f[8]);
    LoadWorkflowCommands(f[8]);
}

void WBWidgetHelper::LoadWorkflowCommands(const PMString& commands) {
    IControlView* dropDown = FindWidget(kWBCommandsDropDownWidgetID, kWBPanelWidgetID);
    InterfacePtr<IStringListControlData> list(dropDown, IID_ISTRINGLISTCONTROLDATA);
    // Without the list nothing is changed, neither the buttons nor the lines.
    if (!list) return;
    // Cleared before the split, so that commands of the former item do not remain beside the new
    // ones.
    list->Clear(kTrue, kTrue);
    if (TGeneric::IsStringNullOrEmpty(commands)) {
        EnableCommands(false);
        EmptyLines();
        return;
    }
    EnableCommands(true);
    TGeneric::SplitDisplayNamesToStringList(commands, list);
    InterfacePtr<IDropDownListController> selection(dropDown, IID_IDROPDOWNLISTCONTROLLER);
    // The first command is preselected, and only when the split gave at least one entry.
    if (selection && list->Length() > 0) selection->Select(0, kTrue, kTrue);
}
