/*
 * Runs the image viewer panel around its grid: the media tree's refresh, the filling and searching
 * of the grid, the preview with its info lines, and the names of cached files. The tree's
 * selection is the link between the parts, because FillListContent and Find both work on the
 * selected item rather than on an ID passed in. The class keeps no state here; it looks up the
 * panel's widgets, the session keys and the server client anew when needed. GetCacheBase and
 * CheckIfFileExtists work as a pair: the first builds a path without extension, the second finds
 * the file that exists under it.
 */
#include "IVWidgetHelper.h"

#include <filesystem>

#include "CAlert.h"
#include "ControlData.h"
#include "Cursors.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "IVListBoxHelper.h"
#include "MTCachePath.h"
#include "MTGeneralEvents.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "StringTables.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

// Gives nil when the panel or the widget is not there; callers must check the result or pass it on
// to something that accepts nil.
IControlView* FindInPanel(WidgetID widget) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kIVPanelWidgetID));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nullptr;
}

bool16 IsLoggedOn() { return !MTSessionKeys::GetValue("Username").IsEmpty(); }

PMString SelectedMediaItem() { return ProjectTVHelper::GetSelectedTreeItemId(kIVPanelWidgetID, kIVTreeViewWidgetID); }

// A label's translation, then the value when there is one. A label that
// ends in ":" itself takes the separator without its own ":".
PMString InfoLine(const char* key, const char* separator, const PMString& value) {
    PMString text = StringTables::Translate(PMString(key));
    PMString tail(separator);
    // With the separator ": " a label "Name:" and the value "a" give "Name: a", not "Name:: a"; a
    // label "Name" gives the same line.
    if (tail.BeginsWith(PMString(":")) && text.EndsWith(PMString(":"))) tail.Remove(0, 1);
    text.Append(tail);
    text.Append(value);
    // The finished line holds server data, so it is marked as plain text and not looked up as a
    // string key.
    text.SetTranslatable(kFalse);
    return text;
}

}  // namespace

// Four cases: logged off, the tree and grid are emptied; for an empty ID or the root, the whole
// tree is rebuilt; for an item the server still has, its node is refreshed; for one it no longer
// has, the node is removed. The last three end by filling the grid again, unless the server names
// no root.
void IVWidgetHelper::RefreshTV(const PMString& itemID) {
    ShowHidePreview(kFalse);
    if (!IsLoggedOn()) {
        ProjectTVTree t(kIVPanelWidgetID, kIVTreeViewWidgetID);
        if (!t.model) return;
        t.model->ClearTree();
        if (!t.view) return;
        t.view->ChangeRoot(kFalse);
        IVListBoxHelper().RemoveAll();
        return;
    }
    ProjectTVTree t(kIVPanelWidgetID, kIVTreeViewWidgetID);
    if (!t.IsComplete()) return;
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return;
    if (itemID.IsEmpty() || itemID == ProjectTVHelper::GetRootNode(kIVPanelWidgetID, kIVTreeViewWidgetID)) {
        // The root is asked from the server again rather than taken from the tree, so a rebuild
        // follows a changed start node.
        const PMString root = client->GetImagesLibStartNodeId();
        if (root.IsEmpty()) {
            t.model->ClearTree();
            t.view->ChangeRoot(kFalse);
            return;
        }
        t.model->Rebuild(root, false, true, kCallerImageViewer, false);
        t.view->ChangeRoot(kFalse);
    } else if (client->CheckIfItemExist(itemID)) {
        t.model->PrepareNodeForRefresh(itemID);
        t.view->NodeChanged(ProjectTVNodes::Make(itemID), kTrue, kFalse);
    } else {
        // The parent must be read while the item is still in the model. The view is likewise told
        // before the model drops the node, as it needs the node for its own clean-up.
        const PMString parent = ProjectTVHelper::GetParentID(itemID, kIVPanelWidgetID, kIVTreeViewWidgetID);
        t.view->BeforeNodeDelete(ProjectTVNodes::Make(itemID));
        t.model->ClearTree(K2Vector<PMString>{itemID});
        // Selecting the parent gives the fill below a valid selection to work on.
        if (!parent.IsEmpty()) t.selection->Select(ProjectTVNodes::Make(parent), kTrue, kTrue);
    }
    // What is shown follows the tree's selection, which need not be the item that was refreshed.
    FillListContent();
}

void IVWidgetHelper::FillListContent() {
    if (!FindInPanel(kIVScrollPanelWidgetID)) return;
    AcquireWaitCursor wait;
    IVListBoxHelper grid;
    // Emptied before the selection is examined, so that selecting something other than a folder
    // leaves no thumbnails of the previous one.
    grid.RemoveAll();
    const PMString id = SelectedMediaItem();
    PMString templateName = ProjectTVHelper::GetItemsMasterName(id, kIVPanelWidgetID, kIVTreeViewWidgetID);
    templateName.ToLower();
    // Any template with "folder" in its name fills the grid, whatever its case.
    // EnableControlsOfMaster is stricter and wants the exact name "media folder".
    if (!id.IsEmpty() && templateName.IndexOfString("folder") >= 0) grid.FillThumbnailsList(id, PMString());
}

void IVWidgetHelper::Find() {
    const PMString id = SelectedMediaItem();
    if (id.IsEmpty()) {
        CAlert::WarningAlert("0x149700kNoItemSelectedStringKey");
        return;
    }
    PMString text;
    // A cancelled dialog or an empty text ends here, before the preview is hidden, so the present
    // grid and preview stay.
    if (!MTGeneralEvents().DoEditBoxDialog("0x149700kIVFindButtonStringKey", PMString(),
                                           "0x149700kIVFindDialogLabelStringKey", PMString(), &text, 252) ||
        text.IsEmpty())
        return;
    ShowHidePreview(kFalse);
    // The result is the position of the last well-formed record, not the number of thumbnails
    // made, so zero means the search gave no usable record.
    if (IVListBoxHelper().FillThumbnailsList(id, text) == 0)
        CAlert::InformationAlert("0x149700kIVWidgetHelper1StringKey");
}

void IVWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    PMString lower = templateName;
    lower.ToLower();
    // The whole name must match apart from case: "Media Folder" enables both buttons, "Media
    // Folder 2" disables them.
    const int16 enable = lower == PMString("media folder") ? 1 : 0;
    TGeneric::EnableControl(kIVRefreshButtonWidgetID, enable, kIVPanelWidgetID);
    TGeneric::EnableControl(kIVFindButtonWidgetID, enable, kIVPanelWidgetID);
}

PMString IVWidgetHelper::CheckIfFileExtists(const PMString& base) {
    if (base.IsEmpty()) return PMString();
    // The order decides when several files share a base: with both x.jpg and x.png present, x.jpg
    // is returned. The error code keeps an unreadable path from throwing, so it counts as missing.
    for (const char* extension : {".jpg", ".jpeg", ".png", ".gif"}) {
        PMString path = base;
        path.Append(extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(path.GetUTF8String(), error)) return path;
    }
    return PMString();
}

void IVWidgetHelper::ShowHidePreview(bool16 show) {
    // HideControl takes a hide flag, hence the inversion: showing passes 0, hiding 1.
    TGeneric::HideControl(kIVPreviewAreaWidgetID, show ? 0 : 1, kIVPanelWidgetID);
}

void IVWidgetHelper::DoBigPreview(const IDFile& file) {
    IControlView* preview = FindInPanel(kIVPreviewWidgetID);
    if (!preview) return;
    InterfacePtr<IBoolData> rebuild(preview, IID_IBOOLDATA);
    InterfacePtr<ISysFileData> data(preview, IID_ISYSFILEDATA);
    if (rebuild) rebuild->Set(kTrue);
    if (data) data->Set(file);
    // Invalidated last, so that the redraw finds both the flag and the new file already set.
    preview->Invalidate();
}

void IVWidgetHelper::SetImageInfo(const PMString& mediaID) {
    const WidgetID ids[] = {kIVItemNameInfoWidgetID, kIVDisplayNameInfoWidgetID, kIVDimensionsInfoWidgetID,
                            kIVFormatInfoWidgetID, kIVSizeInfoWidgetID};
    // The five texts are gathered before the server is asked: if one is missing, no line changes
    // and no request is made. The indexes used at the end follow the order of the ID array above.
    InterfacePtr<ITextControlData> lines[5];
    for (int i = 0; i < 5; ++i) {
        lines[i] = InterfacePtr<ITextControlData>(FindInPanel(ids[i]), IID_ITEXTCONTROLDATA);
        if (!lines[i]) return;
    }
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return;
    const PMString name = client->GetItemNameByID(mediaID);
    const PMString displayName = client->GetItemDisplayNameByID(mediaID);
    const PMString dimensions = client->GetDataFieldValue(mediaID, "Dimensions");
    const PMString format = client->GetDataFieldValue(mediaID, "Mime Type");
    const PMString size = client->GetDataFieldValue(mediaID, "Size");
    PMString sizeLine = InfoLine("0x149700kIVImageInfoSize", " ", size);
    // The unit is added just for a known size, so an empty value does not leave a unit standing
    // without a number.
    if (!size.IsEmpty()) {
        sizeLine.Append(" ");
        sizeLine.Append(StringTables::Translate(PMString("0x149700kIVImageInfoBytes")));
        sizeLine.SetTranslatable(kFalse);
    }
    lines[0]->SetString(InfoLine("0x149700kMTItemNameStringKey", ": ", name), kTrue, kTrue);
    lines[1]->SetString(InfoLine("0x149700kMTItemDisplayNameStringKey", ": ", displayName), kTrue, kTrue);
    lines[2]->SetString(InfoLine("0x149700kIVImageInfoSizeDimensions", " ", dimensions), kTrue, kTrue);
    lines[3]->SetString(InfoLine("0x149700kIVImageInfoFormat", " ", format), kTrue, kTrue);
    lines[4]->SetString(sizeLine, kTrue, kTrue);
}

PMString IVWidgetHelper::GetCacheBase(const PMString& mediaID, const char* suffix) {
    const PMString base = MTCachePath::MakeMediaFileBase(mediaID, suffix);
    const PMString projectFolder = MTSessionKeys::GetValue("ProjectFolder");
    // An empty result tells callers that the item has no place in the cache, either because its ID
    // gives no file name or because no project folder is set.
    if (base.IsEmpty() || projectFolder.IsEmpty()) return PMString();
    IDFile folder(projectFolder);
    // The path is built as project folder, server host, "ImageViewer", file base. The host level
    // keeps equal IDs from different servers apart, and it is made a safe path component first.
    FileUtils::AppendPath(&folder, MTCachePath::MakeSafeComponent(MTSessionKeys::GetValue("ServerHost")));
    FileUtils::AppendPath(&folder, PMString("ImageViewer"));
    // The folder is created even for a mere lookup, so it is there when a download follows.
    FileUtils::CreateFolderIfNeeded(folder, kTrue);
    IDFile file = folder;
    FileUtils::AppendPath(&file, base);
    return FileUtils::IDFileToPMString(file);
}
