/*
 * Turns the string list on the list widget into tree rows and writes each row's URL into its text.
 * The adapter reads the list anew on each call and keeps no copy, so after the strings change the
 * tree has to be rebuilt by its owner. The URL travels from the adapter to the widget manager
 * inside the node ID.
 */
#include "MTConnectionsTreeView.h"

#include "ControlData.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "InterfaceFactory.h"
#include "MTConnectionsNodeID.h"
#include "ZantrixID.h"

namespace {

// The layout of one row of the list.
constexpr RsrcID kConnectionRowRsrc = 1306;

}  // namespace

NodeID MTConnectionsTreeViewAdapter::GetRootNode() const {
    PMString empty;
    empty.Translate();
    return MTConnectionsNodeID::Create(empty, 0);
}

bool16 MTConnectionsTreeViewAdapter::ShouldAddNthChild(const NodeID&, const int32&) const { return kTrue; }

int32 MTConnectionsTreeViewAdapter::GetNumListItems() const {
    InterfacePtr<IStringListControlData> list(this, IID_ISTRINGLISTCONTROLDATA);
    return list ? list->Length() : 0;
}

NodeID MTConnectionsTreeViewAdapter::GetNthListItem(const int32& nth) const {
    InterfacePtr<IStringListControlData> list(this, IID_ISTRINGLISTCONTROLDATA);
    // For a list of three, 0 to 2 give the nodes of index 1 to 3, and 3 gives the invalid node.
    // Index 0 stays free for the root.
    if (!list || nth < 0 || nth >= list->Length()) return NodeID();
    return MTConnectionsNodeID::Create(list->GetString(nth), nth + 1);
}

bool16 MTConnectionsTreeViewWidgetMgr::ApplyDataToWidget(const NodeID& node, IPanelControlData* row, int32) const {
    const MTConnectionsNodeID* id = MTConnectionsNodeID::From(node);
    IControlView* text = row ? row->FindWidget(kMTConnectionRowTextWidgetID, IPanelControlData::kSearchAllLevels) : nil;
    // A row without the text widget, or a node of another type, is left as it is.
    if (InterfacePtr<ITextControlData> data(text, IID_ITEXTCONTROLDATA); data && id) {
        PMString url = id->GetURL();
        url.SetTranslatable(kFalse);
        data->SetString(url, kTrue, kTrue);
    }
    return kTrue;
}

void MTConnectionsTreeViewWidgetMgr::RegisterStyles() {
    RegisterStyleWidget(kTreeRowStyle, kConnectionRowRsrc, kMTPluginID);
}

HOST_REGISTER_IMPL(MTConnectionsTreeViewAdapter, kMTConnectionsTVHierarchyAdapterImpl)
HOST_REGISTER_IMPL(MTConnectionsTreeViewWidgetMgr, kMTConnectionsTVWidgetMgrImpl)
