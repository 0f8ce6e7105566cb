// The content browser's two trees drawn as the server trees are, with
// their own node widget layouts (1303 for the items, 1302 for the fields),
// the display name alone as the node text, and their own rows of the
// server trees' icon table.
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
