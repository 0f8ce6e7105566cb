#include "MTTreeviewObserver.h"

#include <cstring>

#include "CAlert.h"
#include "IControlView.h"
#include "IProjectTVDataModel.h"
#include "ITreeViewController.h"
#include "InterfaceFactory.h"
#include "MTImageViewerLink.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "ProjectTVNodeID.h"
#include "ProjectTVTree.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "TreeViewIDs.h"

namespace {

// What a selection in each server tree does beyond the keys.
struct TreeRole {
    WidgetID tree;
    WidgetID panel;
    WidgetID enabling;            // the registry's entry whose buttons follow
    const char* flag;             // set to "true" on a selection (nil: none)
    const char* resetFlag;        // written "false" again after the keys (nil: none)
    bool refreshesFields;         // the content browser's fields follow the item
    bool emptiesFields;           // an emptied selection empties the fields tree
    bool disablesInsertVariable;  // an emptied selection disables insert variable
};

const TreeRole kRoles[] = {
    {kMTTreeViewWidgetID, kMTPanelWidgetID, kMTPanelWidgetID, nullptr, nullptr, false, false, false},
    {kIVTreeViewWidgetID, kIVPanelWidgetID, kIVPanelWidgetID, nullptr, nullptr, false, false, false},
    {kWBTreeViewWidgetID, kWBPanelWidgetID, kWBPanelWidgetID, "fromWorkBox", nullptr, false, false, false},
    {kLBTreeViewWidgetID, kLBPanelWidgetID, kLBPanelWidgetID, "fromLibraryBrowser", nullptr, false, false, false},
    {kEBTreeViewWidgetID, kEBPanelWidgetID, kEBPanelWidgetID, nullptr, "fromLibraryBrowser", false, false, false},
    {kCBTreeViewWidgetID, kCBPanelWidgetID, kCBPanelWidgetID, nullptr, "fromLibraryBrowser", true, true, true},
    {kCBFieldsTreeViewWidgetID, kCBPanelWidgetID, kCBFieldsTreeViewWidgetID, nullptr, "fromLibraryBrowser", false,
     false, true},
    {kRVTreeViewWidgetID, kRVPanelWidgetID, kRVPanelWidgetID, nullptr, nullptr, false, false, false},
};

const TreeRole* FindRole(WidgetID tree) {
    for (const TreeRole& role : kRoles)
        if (role.tree == tree) return &role;
    return nullptr;
}

// The two source flags: "false" after every selection, but for the flag of
// the tree's role once its node is taken. Each is written once, when the
// observer is done, with the value it ends with (and only when that
// changes the store), not "false" first and "true" again at every
// selection in the same tree.
class SourceFlags {
public:
    SourceFlags() = default;
    SourceFlags(const SourceFlags&) = delete;
    SourceFlags& operator=(const SourceFlags&) = delete;
    ~SourceFlags() {
        static const PMString kTrueText("true"), kFalseText("false");
        PMString values[kFlagCount];
        for (int32 i = 0; i < kFlagCount; ++i) values[i] = fRaised[i] ? kTrueText : kFalseText;
        MTSessionKeys::ChangeValues(Keys(), values, kFlagCount);
    }
    // Nil names none.
    void Set(const char* key, bool raised) {
        for (int32 i = 0; i < kFlagCount; ++i)
            if (key && std::strcmp(kNames[i], key) == 0) fRaised[i] = raised;
    }

private:
    static constexpr int32 kFlagCount = 2;
    static constexpr const char* kNames[kFlagCount] = {"fromLibraryBrowser", "fromWorkBox"};
    static const PMString* Keys() {
        static const PMString keys[kFlagCount] = {kNames[0], kNames[1]};
        return keys;
    }
    bool fRaised[kFlagCount] = {false, false};
};

// What a selection writes of its node, in this order.
const PMString kSelectionKeys[] = {"SelectedMaster", "SelectedItemID"};

}  // namespace

void MTTreeviewObserver::AutoAttach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && !subject->IsAttached(this, IID_ITREEVIEWCONTROLLER))
        subject->AttachObserver(this, IID_ITREEVIEWCONTROLLER);
}

void MTTreeviewObserver::AutoDetach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, IID_ITREEVIEWCONTROLLER))
        subject->DetachObserver(this, IID_ITREEVIEWCONTROLLER);
}

void MTTreeviewObserver::Update(const ClassID& theChange, ISubject*, const PMIID&, void*) {
    if (theChange != kTreeSelectionChangedMessage) return;
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    if (view) HandleSelectionChanged(view->GetWidgetID());
}

bool MTTreeviewObserver::CheckIfItemExists(const PMString& id) {
    TQuorvane* client = MTTreeClient::Get();
    return client && client->CheckIfItemExist(id);
}

void MTTreeviewObserver::HandleSelectionChanged(WidgetID tree) {
    InterfacePtr<ITreeViewController> selection(this, IID_ITREEVIEWCONTROLLER);
    InterfacePtr<IProjectTVDataModel> model(this, IID_IPROJECTTVDATAMODEL);
    if (!selection || !model) return;
    const NodeIDList selected = selection->GetSelectedItems();
    SourceFlags flags;
    const TreeRole* role = FindRole(tree);
    if (!selected.empty()) {
        if (selected.front().GetNodeType() != kProjectTVNodeType) return;
        const PMString id = ProjectTVNodes::ItemOf(selected.front());
        if (tree == kRVTreeViewWidgetID) {
            // The document links: no existence check, and the template key
            // stays; the load button follows the node's kind.
            if (!model->GetNode(id)) return;
            MTSessionKeys::ChangeValue("SelectedItemID", id);
            MTPanelRegistry::EnableControlsOfSelectedItem(kRVPanelWidgetID);
            return;
        }
        if (!CheckIfItemExists(id)) CAlert::WarningAlert("0x149700kInvalidMasterSnippetReference");
        const ProjectTVDataNode* node = model->GetNode(id);
        if (!node || !role) return;
        const PMString master = node->GetMaster();
        if (role->tree == kIVTreeViewWidgetID) {
            // The media tree: a media folder fills the grid; the preview goes.
            PMString lower = master;
            lower.ToLower();
            if (lower == PMString("media folder")) MTImageViewerLink::FillListContent();
            MTImageViewerLink::ShowHidePreview(kFalse);
        }
        const PMString selection[] = {master, id};
        MTSessionKeys::ChangeValues(kSelectionKeys, selection, 2);
        flags.Set(role->flag, true);
        flags.Set(role->resetFlag, false);
        MTPanelRegistry::EnableControlsOfMaster(role->enabling, master);
        if (role->refreshesFields) MTPanelRegistry::RefreshProjectContext(kCBFieldsTreeViewWidgetID, id);
        return;
    }
    const PMString none[2];
    MTSessionKeys::ChangeValues(kSelectionKeys, none, 2);
    if (!role) return;
    if (role->emptiesFields) ProjectTVHelper::ClearTree(kCBPanelWidgetID, kCBFieldsTreeViewWidgetID);
    if (role->disablesInsertVariable) TGeneric::EnableControl(kCBInsertVarButtonWidgetID, 0, kCBPanelWidgetID);
    if (role->tree != kCBFieldsTreeViewWidgetID) MTPanelRegistry::EnableControlsOfMaster(role->enabling, "");
}

HOST_REGISTER_IMPL(MTTreeviewObserver, kMTTreeviewObserverImpl)
