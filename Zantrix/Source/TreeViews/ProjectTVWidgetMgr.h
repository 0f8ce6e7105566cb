// ProjectTVWidgetMgr: fills the node widgets of the server trees (node
// widget layout 1300): the expander shown when the node has children, the
// icon from the node's server icon file name and its privilege bit 16, and
// the name text (the display name with a bracketed suffix naming what the
// node refers to). Derived managers of other panels replace SetNodeText
// and SetIconForContent.
#pragma once
#include "TreeViewWidgetMgr.h"

class ProjectTVDataNode;

class ProjectTVWidgetMgr : public CTreeViewWidgetMgr {
public:
    explicit ProjectTVWidgetMgr(IPMUnknown* boss) : CTreeViewWidgetMgr(boss, 1) {}
    ~ProjectTVWidgetMgr() override = default;

    bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32 message) const override;
    // Registers the layout 1300 for the trees' row style.
    void RegisterStyles() override;

    // The text shown for the node (not translatable); empty for nil.
    virtual PMString SetNodeText(ProjectTVDataNode* node) const;
    // Sets the icon widget's resource ID for the node of that server ID
    // (from the icon table of the tree; none on a tree without one).
    virtual void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const;
    // Shows the icon (0: none) on the icon widget, in place of any it showed.
    static void ShowIcon(IControlView* iconWidget, RsrcID icon);

    // The display name and its suffix (SetNodeText's text).
    static PMString MakeNodeText(const ProjectTVDataNode& node);
    // The icon of a node on a tree: the row of the table that lists the
    // file name (the part after the last "/", compared exactly) for that
    // tree, plus 30 without bit 16; 300 when no row matches. False (and
    // nothing set) for a tree without an icon table.
    static bool GetIconID(const WidgetID& tree, const PMString& iconPath, bool hasBit16, RsrcID* iconID);

protected:
    // Fills a node widget: the expander, the icon, then the text (the
    // root's marked translatable, an empty one "Refresh"); with
    // textNeedsUser the text is left empty while nobody is logged on.
    void FillNodeWidget(const NodeID& node, IPanelControlData* widget, bool textNeedsUser) const;
};
