// MTTipHandler: the tool tips of the plug-in's widgets. The panels'
// buttons show a fixed tip per widget, one string key chosen by the
// widget's ID (translated when shown); the project tree's node widgets
// show the node's own tip text, untranslated, when the node has a
// template. Every other widget shows none. It keeps nothing.
//
// The node's fields come from the tree that shows it, through the node
// source the tree installs (SetProjectTreeNodeSource); without one, a
// node shows no tip.
#pragma once
#include "PMString.h"
#include "Tips.h"

class MTTipHandler final : public AbstractTip {
public:
    explicit MTTipHandler(IPMUnknown* boss) : AbstractTip(boss) {}
    ~MTTipHandler() override = default;

    PMString GetTipText(const PMPoint& mouseLocation) override;
    void SetTipText(PMString) override {}

    // The tip of the project-tree node this widget shows, or "".
    PMString GetProjectTVNodeTip();

    // The string key of a widget's tip; "" for a widget without one.
    static PMString GetTipKey(const WidgetID& widget);

    // What a node tip needs of the project tree's node: its template name
    // and its ToolTip field.
    struct NodeTipFields {
        PMString templateName;
        PMString toolTip;
    };
    // Finds the node shown by the node widget; false when the widget shows
    // no server item of the project tree.
    typedef bool (*NodeSource)(IPMUnknown* nodeWidget, NodeTipFields* fields);
    // Installs the project tree's node source; returns the former one.
    static NodeSource SetProjectTreeNodeSource(NodeSource source);
    // The node tip from the node's fields: its ToolTip when it has a
    // template, else "".
    static PMString GetNodeTip(const NodeTipFields& fields);
};
