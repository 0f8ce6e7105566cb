#include "MTTipHandler.h"

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "ZantrixID.h"

namespace {

// The project tree's node widget: its tip is the node's own.
constexpr WidgetID kProjectTreeNodeWidgetID = WidgetID(kMTPrefix + 0x0A);

struct TipRow {
    uint32 offset;  // the widget, from the plug-in prefix
    const char* key;
};

// The buttons with a tip, in widget order. Panels share one key for the
// same kind of button.
const TipRow kTips[] = {
    {0x001, "0x149700kMTAddButtonStringKey"},                // project panel
    {0x002, "0x149700kMTLoadButtonStringKey"},               // project panel
    {0x003, "0x149700kMTSaveButtonStringKey"},               // project panel
    {0x004, "0x149700kMTSaveContentButtonStringKey"},        // project panel
    {0x005, "0x149700kMTDeleteButtonStringKey"},             // project panel
    {0x006, "0x149700kMTUpButtonStringKey"},                 // project panel
    {0x007, "0x149700kMTDownButtonStringKey"},               // project panel
    {0x008, "0x149700kMTRefreshButtonStringKey"},            // project panel
    {0x029, "0x149700kMTMoveFirstButtonStringKey"},          // project panel
    {0x02A, "0x149700kMTMoveLastButtonStringKey"},           // project panel
    {0x02F, "0x149700kMTDuplicateButtonStringKey"},          // project panel
    {0x03A, "0x149700kMTSelectFrameInTreeStringKey"},        // project panel
    {0x03B, "0x149700kMTSelectFrameInTreeStringKey"},        // document links
    {0x04D, "0x149700kMTRefreshButtonStringKey"},            // image viewer
    {0x050, "0x149700kMTAddNoteStringKey"},                  // project panel
    {0x051, "0x149700kIVFindButtonStringKey"},               // image viewer
    {0x054, "0x149700kMTUpdateLanguageStringKey"},           //
    {0x060, "0x149700kMTPlaceStringKey"},                    //
    {0x061, "0x149700kMTEmptyStringKey"},                    //
    {0x072, "0x149700kMTSetSnippetStringKey"},               //
    {0x07D, "0x149700kWBRefreshImageButtonStringKey"},       // workbox
    {0x07F, "0x149700kWBOpenProjectImageButtonStringKey"},   // workbox
    {0x084, "0x149700kWBCheckOutImageButtonStringKey"},      // project panel
    {0x085, "0x149700kWBCheckInImageButtonStringKey"},       // project panel
    {0x086, "0x149700kWBAcceptImageButtonStringKey"},        // workbox
    {0x093, "0x149700kLBRefreshButtonStringKey"},            // library browser
    {0x096, "0x149700kMTLoadButtonStringKey"},               // library browser
    {0x097, "0x149700kMTSaveButtonStringKey"},               // library browser
    {0x098, "0x149700kLBAddButtonStringKey"},                // library browser
    {0x09A, "0x149700kLBAddFolderButtonStringKey"},          // library browser
    {0x09B, "0x149700kMTDeleteButtonStringKey"},             // library browser
    {0x09E, "0x149700kLBCutButtonStringKey"},                // library browser
    {0x09F, "0x149700kLBCopyButtonStringKey"},               // library browser
    {0x0A0, "0x149700kLBPasteButtonStringKey"},              // library browser
    {0x0BE, "0x149700kCBRefreshButtonStringKey"},            // extensions browser
    {0x0C0, "0x149700kMTLoadButtonStringKey"},               // extensions browser
    {0x0C1, "0x149700kMTSaveButtonStringKey"},               // extensions browser
    {0x0FB, "0x149700kCBRefreshButtonStringKey"},            // content browser
    {0x110, "0x149700kMTInsertVarButtonStringKey"},          // content browser's fields
    {0x118, "0x149700kLBAddButtonStringKey"},                // extensions browser
    {0x119, "0x149700kLBAddFolderButtonStringKey"},          // extensions browser
    {0x11A, "0x149700kMTDeleteButtonStringKey"},             // extensions browser
    {0x11B, "0x149700kLBCutButtonStringKey"},                // extensions browser
    {0x11C, "0x149700kLBCopyButtonStringKey"},               // extensions browser
    {0x11D, "0x149700kLBPasteButtonStringKey"},              // extensions browser
    {0x11E, "0x149700kMTMoveFirstButtonStringKey"},          // extensions browser
    {0x11F, "0x149700kMTMoveLastButtonStringKey"},           // extensions browser
    {0x120, "0x149700kMTUpButtonStringKey"},                 // extensions browser
    {0x121, "0x149700kMTDownButtonStringKey"},               // extensions browser
    {0x122, "0x149700kMTInsertVarButtonStringKey"},          // extensions browser
    {0x1F4, "0x149700kMTMoveFirstButtonStringKey"},          // library browser
    {0x1F5, "0x149700kMTMoveLastButtonStringKey"},           // library browser
    {0x1F6, "0x149700kMTUpButtonStringKey"},                 // library browser
    {0x1F7, "0x149700kMTDownButtonStringKey"},               // library browser
    {0x1F8, "0x149700kMTFindItemButtonStringKey"},           // project panel
    {0x22B, "0x149700kMTUpdateCorrespondingItemStringKey"},  // document links
};

MTTipHandler::NodeSource gNodeSource = nil;

}  // namespace

PMString MTTipHandler::GetTipKey(const WidgetID& widget) {
    for (const TipRow& row : kTips)
        if (WidgetID(kMTPrefix + row.offset) == widget) return PMString(row.key);
    return PMString();
}

MTTipHandler::NodeSource MTTipHandler::SetProjectTreeNodeSource(NodeSource source) {
    const NodeSource former = gNodeSource;
    gNodeSource = source;
    return former;
}

PMString MTTipHandler::GetNodeTip(const NodeTipFields& fields) {
    return fields.templateName.IsEmpty() ? PMString() : fields.toolTip;
}

PMString MTTipHandler::GetTipText(const PMPoint&) {
    PMString tip;
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    if (!view || view->GetWidgetID() == kInvalidWidgetID) return tip;
    const WidgetID widget = view->GetWidgetID();
    if (widget == kProjectTreeNodeWidgetID) {
        tip = GetProjectTVNodeTip();
        tip.SetTranslatable(kFalse);
    } else {
        tip = GetTipKey(widget);
    }
    return tip;
}

PMString MTTipHandler::GetProjectTVNodeTip() {
    NodeTipFields fields;
    if (!gNodeSource || !gNodeSource(this, &fields)) return PMString();
    return GetNodeTip(fields);
}

HOST_REGISTER_IMPL(MTTipHandler, kMTTipImpl)
