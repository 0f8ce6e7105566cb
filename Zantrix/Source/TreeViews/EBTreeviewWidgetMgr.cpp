#include "EBTreeviewWidgetMgr.h"

#include <string>

#include "ControlData.h"
#include "IProjectTVDataModel.h"
#include "InterfaceFactory.h"
#include "ProjectTVDataNode.h"
#include "WidgetData.h"

namespace {

constexpr RsrcID kEBNodeWidgetRsrc = 1307;
constexpr RsrcID kUnknownIcon = 300;
constexpr RsrcID kWithoutBit16Offset = 30;
constexpr int32 kIconPrivilege = 16;

struct IconRow {
    const char* file;
    RsrcID icon;  // with bit 16; without it kWithoutBit16Offset more
};
constexpr IconRow kIcons[] = {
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
    {"new_image.png", 314},
    {"fit_to_size.png", 315},
    {"gear.png", 316},
    {"text_lock.png", 318},
    {"text_tree.png", 319},
    {"text_code_csharp.png", 320},
    {"field.png", 321},
    {"folder_fields.png", 322},
    {"template.png", 323},
    {"polygon_h.png", 324},
    {"note_plain.png", 325},
    {"hotFolderItem.png", 403},
    {"fieldPText.png", 412},
    {"fieldSText.png", 413},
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
    {"fieldMText.png", 507},
    {"contentMerge.png", 508},
    {"text_code.png", 509},
};

}  // namespace

RsrcID EBTreeviewWidgetMgr::GetIconID(const PMString& iconPath, bool hasBit16) {
    std::string file = iconPath.GetUTF8String();
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos) file.erase(0, slash + 1);
    for (const IconRow& row : kIcons)
        if (file == row.file) return hasBit16 ? row.icon : row.icon + kWithoutBit16Offset;
    return kUnknownIcon;
}

void EBTreeviewWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kEBNodeWidgetRsrc, kMTPluginID); }

PMString EBTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const {
    PMString text = node ? node->GetDisplayName() : PMString();
    text.SetTranslatable(kFalse);
    return text;
}

void EBTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    InterfacePtr<IProjectTVDataModel> model(this, UseDefaultIID());
    if (!iconWidget) return;
    const ProjectTVDataNode* node = model ? model->GetNode(serverID) : nil;
    const bool bit16 = node && (node->GetPrivelege() & kIconPrivilege) == kIconPrivilege;
    const RsrcID icon = GetIconID(node ? node->GetIcon() : PMString(), bit16);
    iconWidget->SetRsrcID(icon);
    if (InterfacePtr<IRsrcIDData> rsrc(iconWidget, UseDefaultIID()); rsrc) rsrc->Set(icon, kMTPluginID);
    iconWidget->Invalidate();
}

HOST_REGISTER_IMPL(EBTreeviewWidgetMgr, kEBTreeviewWidgetMgrImpl)
