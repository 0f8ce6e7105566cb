#include "CBTreeviewWidgetMgr.h"

#include <string>

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "WidgetData.h"

namespace {

constexpr RsrcID kItemsNodeWidgetRsrc = 1303;
constexpr RsrcID kFieldsNodeWidgetRsrc = 1302;
constexpr RsrcID kUnknownIcon = 300;
constexpr RsrcID kWithoutBit16Offset = 30;
constexpr int32 kIconPrivilege = 16;

struct IconRow {
    const char* file;
    RsrcID icon;  // with bit 16
};

const IconRow kItemIcons[] = {
    {"briefcase2.png", 301},
    {"folder.png", 302},
    {"book_blue.png", 303},
    {"document.png", 304},
    {"document_plain.png", 305},
    {"environment.png", 306},
    {"cubes_green.png", 307},
    {"ellipse.png", 308},
    {"line_straight_blue_h.png", 309},
    {"square.png", 310},
    {"text.png", 311},
    {"image.png", 312},
    {"text_align_justified.png", 313},
    {"text_lock.png", 318},
    {"new_image.png", 314},
    {"fit_to_size.png", 315},
    {"gear.png", 316},
    {"text_tree.png", 319},
    {"text_code_csharp.png", 320},
    {"field.png", 321},
    {"folder_fields.png", 322},
    {"template.png", 323},
    {"imageField.png", 414},
    {"barcodeItem.png", 415},
    {"charStyleItem.png", 416},
    {"parStyleItem.png", 417},
    {"flowItem.png", 418},
    {"gridItem.png", 419},
    {"inlineItem.png", 420},
    {"insertVarItem.png", 421},
    {"pageItem.png", 422},
    {"selectorItem.png", 423},
    {"snippetItem.png", 424},
    {"subpatternItem.png", 425},
    {"xmlSnippetItem.png", 426},
    {"cellItem.png", 427},
    {"imageItem.png", 428},
    {"imageFrameItem.png", 429},
    {"patternItem.png", 500},
    {"repeatItem.png", 501},
    {"rowItem.png", 502},
    {"tableItem.png", 503},
    {"textFrameItem.png", 504},
    {"hotFolderItem.png", 403},
    {"polygon_h.png", 324},
    {"note_plain.png", 325},
    {"fieldPText.png", 412},
    {"fieldSText.png", 413},
    {"fieldMText.png", 507},
    {"contentMerge.png", 508},
};

const IconRow kFieldIcons[] = {
    {"folder_fields.png", 322}, {"imageField.png", 414}, {"fieldPText.png", 412},
    {"fieldSText.png", 413},    {"fieldMText.png", 507},
};

template <size_t N>
RsrcID Lookup(const IconRow (&table)[N], const std::string& file, bool hasBit16) {
    for (const IconRow& row : table)
        if (file == row.file) return hasBit16 ? row.icon : row.icon + kWithoutBit16Offset;
    return kUnknownIcon;
}

PMString DisplayName(ProjectTVDataNode* node) {
    PMString text = node ? node->GetDisplayName() : PMString();
    text.SetTranslatable(kFalse);
    return text;
}

void SetIcon(IControlView* iconWidget, const PMString& serverID, WidgetID tree) {
    if (!iconWidget) return;
    const bool bit16 = ProjectTVHelper::CheckPrivelege(serverID, kIconPrivilege, kCBPanelWidgetID, tree) != kFalse;
    const RsrcID icon =
        CBTreeIcons::GetIconID(tree, ProjectTVHelper::GetItemsIcon(serverID, kCBPanelWidgetID, tree), bit16);
    iconWidget->SetRsrcID(icon);
    if (InterfacePtr<IRsrcIDData> rsrc(iconWidget, UseDefaultIID()); rsrc) rsrc->Set(icon, kMTPluginID);
    iconWidget->Invalidate();
}

}  // namespace

RsrcID CBTreeIcons::GetIconID(WidgetID tree, const PMString& iconPath, bool hasBit16) {
    std::string file = iconPath.GetUTF8String();
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos) file.erase(0, slash + 1);
    return tree == kCBFieldsTreeViewWidgetID ? Lookup(kFieldIcons, file, hasBit16) : Lookup(kItemIcons, file, hasBit16);
}

void CBTreeviewWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kItemsNodeWidgetRsrc, kMTPluginID); }

PMString CBTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const { return DisplayName(node); }

void CBTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    SetIcon(iconWidget, serverID, kCBTreeViewWidgetID);
}

void CBFieldsTreeviewWidgetMgr::RegisterStyles() {
    RegisterStyleWidget(kTreeRowStyle, kFieldsNodeWidgetRsrc, kMTPluginID);
}

PMString CBFieldsTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const { return DisplayName(node); }

void CBFieldsTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    SetIcon(iconWidget, serverID, kCBFieldsTreeViewWidgetID);
}

HOST_REGISTER_IMPL(CBTreeviewWidgetMgr, kCBTreeviewWidgetMgrImpl)
HOST_REGISTER_IMPL(CBFieldsTreeviewWidgetMgr, kCBFieldsTreeviewWidgetMgrImpl)
