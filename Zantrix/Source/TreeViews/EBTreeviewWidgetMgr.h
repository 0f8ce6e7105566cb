// EBTreeviewWidgetMgr: fills the node widgets of the extensions tree (node
// widget layout 1307, the same parts as the server trees' 1300): the node's
// display name alone, and the icon from the extensions' own table of icon
// file names (the part after the last "/", compared exactly), plus 30 for
// a node without privilege bit 16; 300 for a name the table does not hold.
#pragma once
#include "ProjectTVWidgetMgr.h"

class EBTreeviewWidgetMgr : public ProjectTVWidgetMgr {
public:
    explicit EBTreeviewWidgetMgr(IPMUnknown* boss) : ProjectTVWidgetMgr(boss) {}

    void RegisterStyles() override;
    PMString SetNodeText(ProjectTVDataNode* node) const override;
    void SetIconForContent(IControlView* iconWidget, const PMString& serverID) const override;

    // The icon of a node of the extensions tree.
    static RsrcID GetIconID(const PMString& iconPath, bool hasBit16);
};
