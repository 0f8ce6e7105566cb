/*
 * Builds the row widgets of a tree view and fills them with a node's data. A style names a widget
 * resource and a plug-in, and the row layout found through it gives the parts that a new row is
 * built from and a reused row is reset to. Both paths end by storing the NodeID on the row, while
 * the name text and the expander are set separately by ApplyDataToWidget. RegisterStyles has to
 * run first, since without a row style no layout is found and no row is made.
 */
#include "TreeViewWidgetMgr.h"

#include "ControlData.h"
#include "HostRegistration.h"
#include "IPanelControlData.h"
#include "ITreeViewHierarchyAdapter.h"
#include "UIRegistry.h"
#include "UIResources.h"
#include "WidgetBuilder.h"

namespace {

WidgetDecl Part(WidgetID id, WidgetKind kind, const PMRect& frame) {
    WidgetDecl d;
    d.id = id;
    d.kind = kind;
    d.frame = frame;
    d.translatable = kFalse;
    return d;
}

// The host's own row: expander, icon and name text, 16 points high.
void DeclareDefaultLayout() {
    // A layout already declared for this view is kept, so a repeated call changes nothing.
    if (HostUIResources::FindNodeWidget(kHostPluginID, kDefaultTreeNodeView)) return;
    NodeWidgetDecl d;
    d.plugin = kHostPluginID;
    d.view = kDefaultTreeNodeView;
    d.id = kTreeNodeWidgetID;
    d.size = PMPoint(300, 16);
    d.widgets = {Part(kTreeNodeExpanderWidgetID, WidgetKind::kButton, PMRect(0, 0, 16, 16)),
                 Part(kTreeNodeIconWidgetID, WidgetKind::kPicture, PMRect(18, 0, 34, 16)),
                 Part(kTreeNodeNameWidgetID, WidgetKind::kText, PMRect(36, 0, 300, 16))};
    std::string error;
    HostUIResources::DeclareNodeWidget(d, &error);
}

class TreeNodeIDData : public CPMUnknown<ITreeNodeIDData> {
public:
    explicit TreeNodeIDData(IPMUnknown* boss) : CPMUnknown<ITreeNodeIDData>(boss) {}
    void Set(const NodeID& node) override { fNode = node; }
    const NodeID& Get() const override { return fNode; }

private:
    NodeID fNode;
};

}  // namespace

void CTreeViewWidgetMgr::RegisterStyles() {
    DeclareDefaultLayout();
    RegisterStyleWidget(kTreeRowStyle, kDefaultTreeNodeView, kHostPluginID);
}

void CTreeViewWidgetMgr::RegisterStyleWidget(int32 style, RsrcID widgetRsrc, PluginID plugin) {
    // Registering a style again replaces its pair, and rows built or reused afterwards take the
    // new layout.
    fStyles[style] = {widgetRsrc, plugin};
}

const NodeWidgetDecl* CTreeViewWidgetMgr::FindRowLayout() const {
    auto style = fStyles.find(kTreeRowStyle);
    // The pair holds the resource first and the plug-in second, while the lookup takes them the
    // other way round.
    return style == fStyles.end() ? nil : HostUIResources::FindNodeWidget(style->second.second, style->second.first);
}

IControlView* CTreeViewWidgetMgr::CreateWidgetForNode(const NodeID& node) const {
    const NodeWidgetDecl* layout = FindRowLayout();
    if (!layout) return nil;
    // The tree may name a class of its own for its rows.
    InterfacePtr<IControlView> tree(this, UseDefaultIID());
    // Without a tree, or when it names no class for this layout, the row gets the layout's own
    // class.
    const ClassID treeClass =
        tree ? HostUIResources::FindNodeWidgetClass(layout->plugin, layout->view, tree->GetWidgetID()) : kInvalidClass;
    InterfacePtr<IControlView> widget(WidgetBuilder::BuildTree(treeClass.IsValid() ? treeClass : layout->cls,
                                                               kTreeNodeWidgetBoss, layout->id, layout->size,
                                                               layout->widgets, layout->plugin));
    if (!widget) return nil;
    // A row without node data is still returned; it just doesn't carry its NodeID.
    if (InterfacePtr<ITreeNodeIDData> data(widget, UseDefaultIID()); data) data->Set(node);
    // forget() gives up the pointer without releasing it, so the reference passes to the caller.
    return widget.forget();
}

bool16 CTreeViewWidgetMgr::ReuseWidgetForNode(IControlView* widget, const NodeID& node) const {
    const NodeWidgetDecl* layout = FindRowLayout();
    InterfacePtr<ITreeNodeIDData> data(widget, UseDefaultIID());
    // The ID is compared before ResetTree, so a row of another layout is turned down untouched.
    // The stored node changes only after every test has passed.
    if (!layout || !data || widget->GetWidgetID() != layout->id ||
        !WidgetBuilder::ResetTree(widget, layout->widgets, layout->plugin))
        return kFalse;
    data->Set(node);
    return kTrue;
}

bool16 CTreeViewWidgetMgr::ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32) const {
    if (!widget) return kTrue;
    if (IControlView* expander = widget->FindWidget(kTreeNodeExpanderWidgetID, IPanelControlData::kSearchAllLevels)) {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        // Show is called either way because a reused row may still have the state of its former
        // node: 3 children show the expander, 0 hide it, and so does a missing adapter.
        expander->Show(adapter && adapter->GetNumChildren(node) > 0);
    }
    IControlView* name = widget->FindWidget(kTreeNodeNameWidgetID, IPanelControlData::kSearchAllLevels);
    if (InterfacePtr<ITextControlData> text(name, UseDefaultIID()); text)
        text->SetString(node.GetDescription(), kTrue, kFalse);
    return kTrue;
}

namespace UIRegistry {
void RegisterTreeRowImpls() {
    RegisterHostImpl<CTreeViewWidgetMgr>(kDefaultTreeViewWidgetMgrImpl);
    RegisterHostImpl<TreeNodeIDData>(kTreeNodeIDDataImpl);
}
}  // namespace UIRegistry
