/*
 * Runs a right click on a tree node from the widget to the server and back to the panel.
 * RightClick finds the panel and tree and calls ProjectNodeRightButtonUp, which selects the node,
 * checks whether it may be edited, and picks a dialog by the item's template. Each dialog shows
 * the current values, writes only what differs, names first, and reports through an Outcome.
 * RightClick then uses that report to choose between no update, an update of the one node and a
 * refresh of the tree from that node.
 */
#include "MTTreeContextCommands.h"

#include <vector>

#include "CAlert.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "LocaleSetting.h"
#include "MTButtonEvents.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "MTTreeTasks.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "TreeViewWidgetMgr.h"

namespace {

const char kNoPermissionKey[] = "0x149700kNoPermissionStringKey";

// What a dialog did: whether all its changes went through (the result),
// whether any write was made at all, and the renumbering's refresh.
struct Outcome {
    // Stays kFalse when a dialog is cancelled or confirmed without any change, so RightClick then
    // shows no completion message.
    bool16 result = kFalse;
    bool16 wrote = kFalse;
    int16 refreshWholeTree = 0;
};

// The node's item and the names the server gives it.
struct Item {
    PMString id, name, displayName;
};

// Names from the server are data, so they are marked to keep them from being looked up as string
// table keys.
PMString Untranslated(PMString text) {
    text.SetTranslatable(kFalse);
    return text;
}

// The values of a "|"-joined answer; a missing value is "".
std::vector<PMString> SplitValues(const PMString& joined, size_t count) {
    std::vector<PMString> values;
    for (const PMString& value : TGeneric::SplitStringToVector(joined, PMString("|"))) values.push_back(value);
    // Callers index the result directly, so it must hold at least count entries. Two values with a
    // count of 5 become five entries, the last three empty; surplus values are kept.
    values.resize(std::max(values.size(), count));
    return values;
}

// The word "null" stands for an unset field in the server's answers. Mapping it to empty keeps it
// out of the dialog and lets an untouched unset field compare as unchanged.
PMString NullAsEmpty(const PMString& value) { return value == PMString("null") ? PMString() : value; }

// The name, then the display name, each written when it changed. False
// when a write failed (the caller stops).
bool WriteNames(TQuorvane* client, const Item& item, const PMString& name, const PMString& displayName, Outcome& out) {
    // Names are compared with those read from the server before the dialog opened; equal ones cost
    // no call and leave the outcome as it was.
    if (name != item.name) {
        if (!client->SetItemName(item.id, name)) {
            CAlert::ErrorAlert(PMString("0x149700kNoValidNameStringKey"));
            return false;
        }
        out.wrote = out.result = kTrue;
    }
    if (displayName != item.displayName) {
        if (!client->SetItemDisplayName(item.id, displayName)) {
            // The name may have been written just above. Only result is reset, while wrote keeps
            // its value, so RightClick can still update the node.
            out.result = kFalse;
            return false;
        }
        out.wrote = out.result = kTrue;
    }
    return true;
}

// ---- the dialogs, one per kind of item

typedef Outcome (*EditDialog)(TQuorvane* client, const Item& item, const char* title);

Outcome EditNames(TQuorvane* client, const Item& item, const char* title) {
    Outcome out;
    PMString name, displayName;
    if (MTGeneralEvents().DoRenameBoxDialog(PMString(title), item.name, PMString(MTTreeTasks::kNameLabel),
                                            item.displayName, PMString(MTTreeTasks::kDisplayNameLabel), &name,
                                            &displayName))
        WriteNames(client, item, name, displayName, out);
    return out;
}

Outcome EditMasterSnippet(TQuorvane* client, const Item& item, const char* title) {
    Outcome out;
    PMString name, displayName;
    if (MTGeneralEvents().DoMasterSnippetEditBoxDialog(PMString(title), item.name, item.displayName, PMString(),
                                                       PMString(), &name, &displayName, nil, nil))
        WriteNames(client, item, name, displayName, out);
    return out;
}

// A document or pages folder: names, and the pages renumbered when asked.
Outcome EditNumbering(TQuorvane* client, const Item& item, const char* title, bool folder) {
    Outcome out;
    // Only a folder has its start number read from the server; a document's dialog begins at 1.
    const PMString start = folder ? client->FetchStartNumberFirstPage(item.id) : PMString("1");
    int16 renumber = 0;
    PMString name, displayName, newStart;
    if (!MTGeneralEvents().DoDocEditBoxDialog(PMString(title), item.name, item.displayName, start, renumber, &name,
                                              &displayName, &newStart))
        return out;
    // Renumbering comes after the names and is skipped when a name was refused. Without a
    // renumbering, the outcome is that of the names alone.
    if (!WriteNames(client, item, name, displayName, out) || !renumber) return out;
    const bool16 done =
        folder ? client->RenumberPagesInFolder(item.id, newStart) : client->RenumberPagesInDocument(item.id, newStart);
    // A renumbering counts as a write even when it reports failure, so the node is updated in that
    // case too. The refresh from the node is asked for only when it succeeded.
    out.wrote = kTrue;
    out.result = done;
    out.refreshWholeTree = done ? 1 : 0;
    return out;
}
Outcome EditDocument(TQuorvane* client, const Item& item, const char* title) {
    return EditNumbering(client, item, title, false);
}
Outcome EditPagesFolder(TQuorvane* client, const Item& item, const char* title) {
    return EditNumbering(client, item, title, true);
}

Outcome EditPage(TQuorvane* client, const Item& item, const char* title) {
    Outcome out;
    enum { kMasterPrefix, kMasterBase, kFlowMasterPrefix, kFlowMasterBase, kSpreadID, kFlow, kCount };
    const std::vector<PMString> read = SplitValues(
        client->GetDataFieldsValues(
            item.id, PMString("MasterPrefix|MasterBase|FlowMasterPrefix|FlowMasterBase|Spread ID|Flow"), PMString("|")),
        kCount);
    // Holds the text fields as the dialog shows them. The loop stops before kFlow, the last index,
    // because that value is read as a flag below and its entry here stays empty.
    std::vector<PMString> old(kCount);
    for (int i = 0; i < kFlow; ++i) old[i] = NullAsEmpty(read[i]);
    const int16 oldFlow = read[kFlow].IsEqual(PMString("true"), kFalse) ? 1 : 0;
    std::vector<PMString> now(kCount);
    int16 flow = oldFlow;
    PMString name, displayName;
    if (!MTGeneralEvents().DoPageEditBoxDialog(
            PMString(title), item.name, item.displayName, old[kMasterPrefix], old[kMasterBase], old[kFlowMasterPrefix],
            old[kFlowMasterBase], old[kSpreadID], oldFlow, &name, &displayName, &now[kMasterPrefix], &now[kMasterBase],
            &now[kFlowMasterPrefix], &now[kFlowMasterBase], &now[kSpreadID], flow))
        return out;
    // A refused name ends the edit before any page field is touched.
    if (!WriteNames(client, item, name, displayName, out)) return out;
    // The fields in the order they are written, each with its refusal.
    struct Field {
        int index;
        const char* name;
        const char* refusedKey;
    };
    static const Field kFields[] = {
        {kMasterPrefix, "MasterPrefix", "0x149700kMTTreeviewEventHandler3StringKey"},
        {kMasterBase, "MasterBase", "0x149700kMTTreeviewEventHandler4StringKey"},
        {kSpreadID, "Spread ID", "0x149700kMTTreeviewEventHandler5StringKey"},
        {kFlowMasterPrefix, "FlowMasterPrefix", "0x149700kMTTreeviewEventHandler3StringKey"},
        {kFlowMasterBase, "FlowMasterBase", "0x149700kMTTreeviewEventHandler4StringKey"},
    };
    for (const Field& field : kFields) {
        // Both sides have "null" already turned into empty, so a field that was unset and is left
        // blank is not written.
        if (now[field.index] == old[field.index]) continue;
        // A count below 1 means that nothing was written. Fields before this one stay on the
        // server, and the fields after it, like the flow flag, are not attempted.
        if (client->SetDataFieldValue(item.id, PMString(field.name), now[field.index]) < 1) {
            CAlert::ErrorAlert(PMString(field.refusedKey));
            out.result = kFalse;
            return out;
        }
        out.wrote = out.result = kTrue;
    }
    // The flags are compared as on or off, so two different nonzero values count as no change.
    if ((flow != 0) != (oldFlow != 0)) {
        const int32 written = client->SetDataFieldValue(item.id, PMString("Flow"), PMString(flow ? "True" : "False"));
        out.wrote = out.wrote || written > 0;
        // This replaces the result of the earlier writes: if the fields went through but the flag
        // did not, result is kFalse while wrote stays kTrue.
        out.result = written > 0;
    }
    return out;
}

Outcome EditTextFrame(TQuorvane* client, const Item& item, const char* title) {
    Outcome out;
    const PMString answer = client->GetDataFieldsValues(
        item.id, PMString("FlowName|FlowOrder|FitFrame|Item Field|Item Reference"), PMString("|"));
    // With no answer there are no old values to show or compare with, so the dialog is not opened.
    if (answer.IsEmpty()) return out;
    // Five fields are requested but only the first three are used below; the count must still
    // cover every index that is read.
    const std::vector<PMString> read = SplitValues(answer, 5);
    const PMString flowName = NullAsEmpty(read[0]);
    const PMString flowOrder = read[1];
    // The flag counts as set for "1" or for "true" in any case; anything else, including a missing
    // value, is off.
    const int16 oldFit = read[2] == PMString("1") || read[2].IsEqual(PMString("true"), kFalse) ? 1 : 0;
    int16 fit = oldFit;
    PMString name, displayName, newFlowName, newFlowOrder;
    if (!MTGeneralEvents().DoTextFrameEditBoxDialog(PMString(title), item.name, item.displayName, flowName, flowOrder,
                                                    fit, &name, &displayName, &newFlowName, &newFlowOrder, 0))
        return out;
    if (!WriteNames(client, item, name, displayName, out)) return out;
    if (newFlowName == flowName && newFlowOrder == flowOrder && (fit != 0) == (oldFit != 0)) return out;
    // The three values travel in one call, in the order of the field names passed with them. Flow
    // name "A", order "2" and fitting on give "A|2|True".
    PMString values = newFlowName;
    values.Append("|");
    values.Append(newFlowOrder);
    values.Append(fit ? "|True" : "|False");
    const int32 written =
        client->SetDataFieldsValues(item.id, PMString("FlowName|FlowOrder|FitFrame"), values, PMString("|"));
    out.result = written > 0;
    out.wrote = out.wrote || written > 0;
    // An empty flow name means the frame belongs to no flow, so its frames are disconnected in the
    // layout as well, but only once the server has accepted the change.
    if (written > 0 && newFlowName.IsEmpty()) MTGeneralFunctions().DisconnectTextFrames(item.id);
    return out;
}

Outcome EditContentMerge(TQuorvane* client, const Item& item, const char* title) {
    Outcome out;
    // The list of scaling methods is fetched for the dialog to offer; it plays no part in the
    // comparison below.
    const PMString methods = client->FetchImageScalingMethods();
    const PMString answer = client->GetDataFieldsValues(
        item.id, PMString("Image scaling|Path|Field|Child items|Single table"), PMString("|"));
    if (answer.IsEmpty()) return out;
    const std::vector<PMString> read = SplitValues(answer, 5);
    const PMString scaling = NullAsEmpty(read[0]), path = NullAsEmpty(read[1]), field = NullAsEmpty(read[2]);
    const int16 oldChildItems = read[3] == PMString("1") ? 1 : 0;
    const int16 oldSingleTable = read[4] == PMString("1") ? 1 : 0;
    int16 childItems = oldChildItems, singleTable = oldSingleTable;
    PMString name, displayName, newScaling, newPath, newField;
    if (!MTGeneralEvents().DoMergeItemDialog(PMString(title), item.name, item.displayName, scaling, path, field,
                                             methods, &name, &displayName, &newScaling, &newPath, &newField, childItems,
                                             singleTable))
        return out;
    if (!WriteNames(client, item, name, displayName, out)) return out;
    // The five settings are written together, so one difference is enough to send them all and no
    // difference sends none.
    if (newScaling == scaling && newPath == path && newField == field && (childItems != 0) == (oldChildItems != 0) &&
        (singleTable != 0) == (oldSingleTable != 0))
        return out;
    // The order has to match the field list in the call below. Scaling "S", path "P", field "F",
    // child items on and single table off give "S|P|F|1|0".
    PMString values = newScaling;
    for (const PMString& next :
         {newPath, newField, PMString(childItems ? "1" : "0"), PMString(singleTable ? "1" : "0")}) {
        values.Append("|");
        values.Append(next);
    }
    const int32 written = client->SetDataFieldsValues(
        item.id, PMString("Image scaling|Path|Field|Child items|Single table"), values, PMString("|"));
    out.result = written > 0;
    out.wrote = out.wrote || written > 0;
    return out;
}

// The dialog of each template, in the order they are compared (ignoring
// case); any other template gets the rename dialog.
struct DialogRow {
    const char* templateName;
    EditDialog dialog;
    const char* title;
};
const DialogRow kDialogs[] = {
    {"P_Document", &EditDocument, "0x149700kMTRenumberPagesTitleStringKey"},
    {"P_Page", &EditPage, "0x149700kMTChangePageDialog"},
    {"P_TextFrame", &EditTextFrame, "0x149700kMTChangeTextFrameDialog"},
    {"P_ImageFrame", &EditNames, "0x149700kMTChangeImageFrameDialogStringKey"},
    {"P_MasterSnippet", &EditMasterSnippet, "0x149700kRenameStringKey"},
    {"Pages folder", &EditPagesFolder, "0x149700kMTRenumberPagesTitleStringKey"},
    {"ContentMerge", &EditContentMerge, "0x149700kMTDialogTitleStringKey"},
};
const DialogRow kOtherTemplates = {"", &EditNames, "0x149700kRenameStringKey"};

// Returns a reference into the constant tables, so the row stays valid after the call and an
// unknown template still yields a usable dialog.
const DialogRow& DialogFor(const PMString& templateName) {
    for (const DialogRow& row : kDialogs)
        if (templateName.IsEqual(PMString(row.templateName), kFalse)) return row;
    return kOtherTemplates;
}

bool IsSettingsTemplate(const PMString& templateName) {
    for (const char* name : {"Content browser settings", "Library browser settings", "Extensions browser settings"})
        if (templateName.IsEqual(PMString(name), kFalse)) return true;
    return false;
}

// The node widget's server item; "" for a node of another kind.
PMString ItemOfWidget(const IControlView* nodeWidget) {
    InterfacePtr<ITreeNodeIDData> node(const_cast<IControlView*>(nodeWidget), UseDefaultIID());
    return node ? ProjectTVNodes::ItemOf(node->Get()) : PMString();
}

// The refresh of a panel's tree from a node after a renumbering.
void RefreshFrom(const PMString& id, WidgetID panel, WidgetID tree) {
    // The main panel is refreshed through the button events, the same function its panel
    // registration uses; other panels refresh the given tree directly.
    if (panel == kMTPanelWidgetID)
        MTButtonEvents::RefreshProjectContext(id);
    else
        MTTreeTasks::RefreshTreeAt(id, panel, tree);
}

}  // namespace

namespace MTTreeContextCommands {

bool16 HasContextCommands(const IControlView* nodeWidget) {
    // The host is tested before the widget, so in InCopy even a server tree node gets the default
    // handling. A null widget also gives kFalse.
    if (LocaleSetting::IsProductClass(kInCopyProductFS)) return kFalse;
    return nodeWidget && nodeWidget->GetWidgetID() == kMTTreeNodeWidgetID;
}

bool16 RightClick(IControlView* nodeWidget) {
    InterfacePtr<IControlView> treeWidget(WidgetTree::QueryParentOfKind(nodeWidget, WidgetKind::kTree));
    InterfacePtr<IControlView> panelWidget(WidgetTree::QueryRootView(nodeWidget));
    // A root view that is the tree itself means there is no panel around it, so no panel and tree
    // pair to update. The click still counts as handled.
    if (!treeWidget || !panelWidget || panelWidget == treeWidget) return kTrue;
    const WidgetID panel = panelWidget->GetWidgetID(), tree = treeWidget->GetWidgetID();
    if (panel == kRVPanelWidgetID) return kTrue;
    int16 refreshWholeTree = 0;
    bool16 wrote = kFalse;
    const bool16 done = ProjectNodeRightButtonUp(nodeWidget, refreshWholeTree, &wrote);
    const PMString id = ItemOfWidget(nodeWidget);
    // Also reached after a cancel, a refusal or an unchanged dialog; wrote is kFalse then and the
    // panel is left alone.
    if (!done) {
        // Part of the changes went through: the node shows what was written.
        if (wrote && !id.IsEmpty()) ProjectTVHelper::UpdateNode(id, panel, tree);
        return kTrue;
    }
    CAlert::InformationAlert(PMString("0x149700kMTTreeviewEventHandler1StringKey"));
    if (id.IsEmpty()) return kTrue;
    // Renumbering changes other items than the clicked one, so updating a single node would leave
    // the rest of the pages showing old values.
    if (refreshWholeTree)
        RefreshFrom(id, panel, tree);
    else
        ProjectTVHelper::UpdateNode(id, panel, tree);
    return kTrue;
}

bool16 ProjectNodeRightButtonUp(IControlView* nodeWidget, int16& refreshWholeTree, bool16* wroteSomething) {
    // Cleared first so that every early return below reports no write. refreshWholeTree has no
    // such reset: it is assigned only when a dialog asks for a refresh, so the caller must set it
    // to 0 beforehand.
    if (wroteSomething) *wroteSomething = kFalse;
    InterfacePtr<IControlView> treeWidget(WidgetTree::QueryParentOfKind(nodeWidget, WidgetKind::kTree));
    InterfacePtr<ITreeViewController> selection(treeWidget, UseDefaultIID());
    const PMString id = ItemOfWidget(nodeWidget);
    if (!selection || id.IsEmpty()) return kFalse;
    // The old selection is cleared so that the clicked node is the only one selected. This happens
    // before the checks, so a refused click moves the selection too.
    selection->DeselectAll(kTrue);
    selection->Select(ProjectTVNodes::Make(id), kTrue, kTrue);
    // While this session flag is "true", in any case, editing is refused with a message before the
    // server is asked anything.
    if (MTSessionKeys::GetValue("fromWorkBox").IsEqual(PMString("true"), kFalse)) {
        CAlert::ErrorAlert(PMString("0x149700kNoChangesFromWorkBoxKey"));
        return kFalse;
    }
    // An item for which the tree of this other panel gives a template name is not edited here, and
    // the click ends without a message.
    if (!ProjectTVHelper::GetItemsMasterName(id, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID).IsEmpty()) return kFalse;
    TQuorvane* client = MTTreeClient::Get();
    // A missing client yields an empty template name, so the test below covers both cases and
    // client can be used freely after it.
    const PMString templateName = client ? client->GetItemTemplateName(id) : PMString();
    if (templateName.IsEmpty()) return kFalse;
    // Both rights are required whichever dialog follows, even if only a name is going to change;
    // the first one missing ends the click.
    for (const char* right : {"rename", "write"}) {
        if (!client->CheckRequestedPrivelege(id, PMString(right))) {
            CAlert::ErrorAlert(PMString(kNoPermissionKey));
            return kFalse;
        }
    }
    // Settings items are turned away even when the user holds both rights.
    if (IsSettingsTemplate(templateName)) {
        CAlert::WarningAlert(PMString("0x149700kLevelDeniedStringKey"));
        return kFalse;
    }
    // The names come from the server and not from the panel's node, which may be out of date;
    // WriteNames decides by them what has changed.
    const Item item{id, Untranslated(client->GetItemNameByID(id)), Untranslated(client->GetItemDisplayNameByID(id))};
    const DialogRow& row = DialogFor(templateName);
    const Outcome out = row.dialog(client, item, row.title);
    if (out.refreshWholeTree) refreshWholeTree = out.refreshWholeTree;
    if (wroteSomething) *wroteSomething = out.wrote;
    return out.result;
}

}  // namespace MTTreeContextCommands
