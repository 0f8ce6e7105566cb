/*
 * Takes one reading of a page item into a record. The template name picks the icon from a fixed
 * table, the labels fill the link fields, and the host's name stands in where no field name is
 * found.
 */
#include "MTDataRefItem.h"

#include "MTPageItemKind.h"
#include "PageItems.h"
#include "ScriptLabels.h"

namespace {
const struct {
    const char* kind;
    int32 icon;
} kIcons[] = {
    {"P_ImageFrame", kMTIconImageFrame}, {"P_TextFrame", kMTIconTextFrame}, {"P_EmptyImageFrame", kMTIconImageFrame},
    {"P_Rectangle", kMTIconRectangle},   {"P_Ellipse", kMTIconEllipse},     {"P_Line", kMTIconLine},
    {"P_Polygon", kMTIconPolygon},       {"P_Path", kMTIconPath},
};
}  // namespace

int32 MTDataRefItem::GetIconIDOfKind(const PMString& kind) {
    for (const auto& k : kIcons)
        if (kind.IsEqual(PMString(k.kind), kFalse)) return k.icon;
    // An empty or unknown kind ends here; "p_line" would have matched "P_Line" and given 309.
    return kMTIconDefault;
}

MTDataRefItem::MTDataRefItem(const UIDRef& item) : Item(item) {
    Kind = GetPageItemTemplate(item);
    IconID = GetIconIDOfKind(Kind);
    if (item.GetDataBase() && HostLabels::HasLabels(item)) {
        QuorvaneID = HostLabels::GetLabel(item, PMString("QuorvaneID"));
        // An item with UID 345 gets "tempID345"; one without any labels skips this block and gets
        // no such ID.
        if (QuorvaneID.IsEmpty()) {
            QuorvaneID = PMString("tempID");
            QuorvaneID.AppendNumber(static_cast<int32>(item.GetUID().Get()));
        }
        ItemField = HostLabels::GetLabel(item, PMString("QuorvaneFieldname"));
        RenderingID = HostLabels::GetLabel(item, PMString("RenderingID"));
        ItemReference = HostLabels::GetLabel(item, PMString("ItemReferenceID"));
        ItemReferenceDisplayName = HostLabels::GetLabel(item, PMString("ItemReferenceDisplayName"));
        DisplayName = ItemField;
    }
    if (DisplayName.IsEmpty()) DisplayName = HostPageItems::GetNameText(item);
}
