// RVTreeviewWidgetMgr: fills the rows of the document-links tree (node
// widget layout 1308): the expander, the node's own icon (IconID) and its
// plain display name, whether or not a user is logged on. The root, which
// has no name, shows the text "Refresh".
#pragma once
#include "ProjectTVWidgetMgr.h"

class RVTreeviewWidgetMgr : public ProjectTVWidgetMgr {
public:
    explicit RVTreeviewWidgetMgr(IPMUnknown* boss) : ProjectTVWidgetMgr(boss) {}
    ~RVTreeviewWidgetMgr() override = default;

    bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32 message) const override;
    void RegisterStyles() override;
    PMString SetNodeText(ProjectTVDataNode* node) const override;
    void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const override;
};
