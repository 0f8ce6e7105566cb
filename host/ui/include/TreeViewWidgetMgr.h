// The widget manager of a tree: it makes the widget of each node the view
// lays out, from the node widget layout registered for the tree's row
// style, and fills it for its node. Every tree widget serves it; a tree's
// class replaces it with a class derived from CTreeViewWidgetMgr that
// registers its own layout (RegisterStyles) and fills the widgets
// (ApplyDataToWidget). Each node widget knows its node (ITreeNodeIDData).
#pragma once
#include <map>
#include <utility>
#include "IControlView.h"
#include "IPMUnknown.h"
#include "NodeID.h"
#include "TreeViewIDs.h"

class IPanelControlData;
struct NodeWidgetDecl;

class ITreeViewWidgetMgr : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1602 };

    // Registers the node widget layouts; the view calls it once, before it
    // makes its first node widget.
    virtual void RegisterStyles() = 0;
    // A new node widget for the node (from the layout registered for the
    // tree's row style), AddRef'd; nil when none is registered or the
    // layout cannot be made.
    virtual IControlView* CreateWidgetForNode(const NodeID& node) const = 0;
    // Readies a node widget that this manager made, taken from a row that
    // went, for another node: its parts back as its layout makes them and
    // its node set, as CreateWidgetForNode would give it; false (the view
    // then makes a new one) when it cannot.
    virtual bool16 ReuseWidgetForNode(IControlView* widget, const NodeID& node) const = 0;
    // Fills a node widget for its node (made or told that its node changed).
    virtual bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32 message) const = 0;
    // The indent of a node at that depth (the root at 0), in points.
    virtual PMReal GetIndentForDepth(int32 depth) const = 0;
};

// The host's widget manager. Its default registers the host's own layout
// (expander, icon, name text) and fills it with the node's description.
class CTreeViewWidgetMgr : public CPMUnknown<ITreeViewWidgetMgr> {
public:
    // The options value is kept (GetOptions); the host gives it no meaning.
    explicit CTreeViewWidgetMgr(IPMUnknown* boss, int32 options = 0)
        : CPMUnknown<ITreeViewWidgetMgr>(boss), fOptions(options) {}

    void RegisterStyles() override;
    IControlView* CreateWidgetForNode(const NodeID& node) const override;
    bool16 ReuseWidgetForNode(IControlView* widget, const NodeID& node) const override;
    // The default: the expander shown when the adapter gives the node
    // children, the name text the node's description (not translatable).
    bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32 message) const override;
    PMReal GetIndentForDepth(int32 depth) const override { return 16 * depth; }

    int32 GetOptions() const { return fOptions; }

protected:
    // The node widget layout `widgetRsrc` of the plug-in makes the rows of
    // the style (the layouts are declared under "nodeWidgets" of the
    // plug-in's resource file).
    void RegisterStyleWidget(int32 style, RsrcID widgetRsrc, PluginID plugin);

private:
    // The layout of the row style; nil when none is registered or declared.
    const NodeWidgetDecl* FindRowLayout() const;

    int32 fOptions;
    std::map<int32, std::pair<RsrcID, PluginID>> fStyles;
};

// The node that a node widget shows.
class ITreeNodeIDData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1603 };
    virtual void Set(const NodeID& node) = 0;
    virtual const NodeID& Get() const = 0;
};
