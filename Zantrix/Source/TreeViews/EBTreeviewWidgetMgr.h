// EBTreeviewWidgetMgr: fills the node widgets of the extensions tree (node
// widget layout 1307, the same parts as the server trees' 1300): the node's
// display name alone, and the icon from the extensions tree's rows of the
// server trees' icon table (ProjectTVWidgetMgr::GetIconID).
#pragma once
#include "ProjectTVWidgetMgr.h"

class EBTreeviewWidgetMgr : public ProjectTVWidgetMgr {
public:
    explicit EBTreeviewWidgetMgr(IPMUnknown* boss) : ProjectTVWidgetMgr(boss) {}

    void RegisterStyles() override;
    PMString SetNodeText(ProjectTVDataNode* node) const override;
    void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const override;
};
