// The content browser's two trees drawn as the server trees are, with
// their own node widget layouts (1303 for the items, 1302 for the fields),
// the display name alone as the node text, and their own icon tables.
#pragma once
#include "ProjectTVWidgetMgr.h"

class CBTreeviewWidgetMgr : public ProjectTVWidgetMgr {
public:
    explicit CBTreeviewWidgetMgr(IPMUnknown* boss) : ProjectTVWidgetMgr(boss) {}
    void RegisterStyles() override;
    // The node's display name; empty for nil.
    PMString SetNodeText(ProjectTVDataNode* node) const override;
    void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const override;
};

class CBFieldsTreeviewWidgetMgr : public ProjectTVWidgetMgr {
public:
    explicit CBFieldsTreeviewWidgetMgr(IPMUnknown* boss) : ProjectTVWidgetMgr(boss) {}
    void RegisterStyles() override;
    PMString SetNodeText(ProjectTVDataNode* node) const override;
    void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const override;
};

namespace CBTreeIcons {
// The icon of a node of the content browser's tree (items or fields):
// the table's ID for the file name (after the last "/", compared exactly)
// with privilege bit 16, 30 more without it; 300 when no row matches.
RsrcID GetIconID(WidgetID tree, const PMString& iconPath, bool hasBit16);
}  // namespace CBTreeIcons
