// MTObject: the members that choose a frame's kind by the template of its
// server item in a panel's tree: its frame XML for the items envelope and
// the load of a server frame onto the active page. The tree is read
// through the look-ups the tree core installs (SetTreeLookup); for an item
// the tree does not hold the server is asked for its template and image
// item.
#include "MTObject.h"

#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "TQuorvane.h"
#include "ZantrixID.h"

namespace {

// The templates of the server items that stand for one frame.
const char* const kFrameTemplates[] = {"P_ImageFrame", "P_TextFrame", "P_Ellipse", "P_Rectangle", "P_Path",
                                       "P_Line",       "P_Script",    "P_Polygon", "P_StickyNote"};

bool16 IsFrameTemplate(const PMString& templateName) {
    for (const char* name : kFrameTemplates)
        if (templateName.IsEqual(PMString(name), kFalse)) return kTrue;
    return kFalse;
}

bool16 IsImageFrameTemplate(const PMString& templateName) {
    return templateName.IsEqual(PMString("P_ImageFrame"), kFalse) ||
           templateName.IsEqual(PMString("P_EmptyImageFrame"), kFalse);
}

PMString TemplateOf(const PMString& itemID, WidgetID panel, WidgetID tree) {
    const MTTreeLookup& lookup = GetTreeLookup();
    const PMString held = lookup.getItemsMasterName ? lookup.getItemsMasterName(itemID, panel, tree) : PMString();
    if (!held.IsEmpty()) return held;
    TQuorvane* client = itemID.IsEmpty() ? nil : MTDocumentContext::GetClient();
    return client ? client->GetItemTemplateName(itemID) : PMString();
}

// The item's first child in the tree ("" when it has none).
PMString FirstChildOf(const PMString& itemID, WidgetID panel, WidgetID tree) {
    const MTTreeLookup& lookup = GetTreeLookup();
    if (lookup.getChildCount && lookup.getNthChildID && lookup.getChildCount(itemID, panel, tree) > 0)
        return lookup.getNthChildID(itemID, 0, panel, tree);
    TQuorvane* client = itemID.IsEmpty() ? nil : MTDocumentContext::GetClient();
    return client ? client->GetImageFrameChildID(itemID) : PMString();
}

}  // namespace

PMString MTObject::GetItemsXml(const UIDRef& frame, const PMString& itemID, WidgetID panel, WidgetID tree) {
    return GetObjectXml(frame, itemID, TemplateOf(itemID, panel, tree), panel, tree);
}

PMString MTObject::GetItemsXml(const UIDRef& frame, const PMString& itemID) {
    return GetItemsXml(frame, itemID, kMTPanelWidgetID, kMTTreeViewWidgetID);
}

PMString MTObject::GetObjectXml(const UIDRef& frame, const PMString& itemID, const PMString& templateName,
                                WidgetID panel, WidgetID tree) {
    // An image frame's XML carries its image item, the node's first child.
    const PMString imageItemID = IsImageFrameTemplate(templateName) ? FirstChildOf(itemID, panel, tree) : PMString();
    return GetTemplateXml(frame, templateName, imageItemID);
}

void MTObject::Load(const PMString& itemID, WidgetID panel, WidgetID tree) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return;
    if (IsFrameTemplate(TemplateOf(itemID, panel, tree))) LoadFrame(document, itemID);
}
