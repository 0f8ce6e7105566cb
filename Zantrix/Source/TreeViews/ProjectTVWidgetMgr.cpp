/*
 * Turns a node of the data model into what a tree row shows. The host calls ApplyDataToWidget,
 * which passes on to FillNodeWidget; that finds the row's parts, asks the hierarchy adapter for
 * the child count and calls the virtual SetIconForContent and SetNodeText, so a derived manager
 * can change the icon or the text without repeating the walk. Icons come from a static table
 * through GetIconID, texts from MakeNodeText. The tree's view, the model and the adapter are
 * queried from the manager's own boss object whenever needed, so no pointer to them is held
 * between calls.
 */
#include "ProjectTVWidgetMgr.h"

#include <string_view>

#include "ControlData.h"
#include "IPanelControlData.h"
#include "IProjectTVDataModel.h"
#include "ITreeViewHierarchyAdapter.h"
#include "InterfaceFactory.h"
#include "MTSessionKeys.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVNodeID.h"
#include "StringTables.h"
#include "WidgetData.h"

namespace {

// The node widget layout of the server trees.
constexpr RsrcID kProjectTVNodeWidgetRsrc = 1300;
// The icon of a node whose file name no row of the table holds.
constexpr RsrcID kUnknownIcon = 300;
// A node without privilege bit 16 takes its row's icon plus this.
constexpr RsrcID kWithoutBit16Offset = 30;
constexpr int32 kIconPrivilege = 16;

// The trees that have an icon table, as bits of a row's `trees`.
enum IconTree : uint8 {
    // Each value is a bit of its own, so one row can name several trees. A further tree would take
    // 128, the last bit that fits the uint8.
    kProjectTree = 1,
    kLibraryTree = 2,
    kWorkboxTree = 4,
    kImageViewerTree = 8,
    kContentTree = 16,
    kFieldsTree = 32,
    kExtensionsTree = 64,
};
constexpr uint8 kPLW = kProjectTree | kLibraryTree | kWorkboxTree;
// The four trees of kPLW and the image viewer, 1 + 2 + 4 + 8 = 15. The content, fields and
// extensions trees are not part of it; rows meant for them add those bits themselves.
constexpr uint8 kAll = kPLW | kImageViewerTree;

struct TreeIcons {
    WidgetID tree;
    IconTree bit;
};
// Links a tree's widget ID to its bit. A tree missing here has no icon table, and GetIconID
// answers false for it.
const TreeIcons kIconTrees[] = {{kIVTreeViewWidgetID, kImageViewerTree}, {kWBTreeViewWidgetID, kWorkboxTree},
                                {kMTTreeViewWidgetID, kProjectTree},     {kLBTreeViewWidgetID, kLibraryTree},
                                {kCBTreeViewWidgetID, kContentTree},     {kCBFieldsTreeViewWidgetID, kFieldsTree},
                                {kEBTreeViewWidgetID, kExtensionsTree}};

struct IconRow {
    std::string_view file;  // its length known: a row of another length is passed over at once
    RsrcID icon;  // with bit 16; without it kWithoutBit16Offset more
    uint8 trees;
};
// Adding 30 turns 301 to 325 into 331 to 355, 401 to 429 into 431 to 459, and 500 to 509 into 530
// to 539, so no shifted number meets a listed one; a new row has to keep that. List a file name
// once per tree, because the search runs to the end and a later match would replace an earlier
// one.
constexpr IconRow kIcons[] = {
    {"briefcase2.png", 301, kPLW | kContentTree | kExtensionsTree},
    {"folder.png", 302, kAll | kContentTree | kExtensionsTree},
    {"book_blue.png", 303, kPLW | kContentTree | kExtensionsTree},
    {"document.png", 304, kAll | kContentTree | kExtensionsTree},
    {"document_plain.png", 305, kPLW | kContentTree | kExtensionsTree},
    {"environment.png", 306, kPLW | kContentTree | kExtensionsTree},
    {"cubes_green.png", 307, kPLW | kContentTree | kExtensionsTree},
    {"ellipse.png", 308, kPLW | kContentTree | kExtensionsTree},
    {"line_straight_blue_h.png", 309, kPLW | kContentTree | kExtensionsTree},
    {"square.png", 310, kPLW | kContentTree | kExtensionsTree},
    {"text.png", 311, kPLW | kContentTree | kExtensionsTree},
    {"image.png", 312, kAll | kContentTree | kExtensionsTree},
    {"text_align_justified.png", 313, kPLW | kContentTree | kExtensionsTree},
    {"new_image.png", 314, kPLW | kContentTree | kExtensionsTree},
    {"fit_to_size.png", 315, kPLW | kContentTree | kExtensionsTree},
    {"gear.png", 316, kPLW | kContentTree | kExtensionsTree},
    {"line_bezier_blue.png", 317, kPLW},
    {"text_lock.png", 318, kPLW | kContentTree | kExtensionsTree},
    {"text_tree.png", 319, kPLW | kContentTree | kExtensionsTree},
    {"text_code_csharp.png", 320, kPLW | kContentTree | kExtensionsTree},
    {"field.png", 321, kPLW | kContentTree | kExtensionsTree},
    {"folder_fields.png", 322, kPLW | kContentTree | kFieldsTree | kExtensionsTree},
    {"template.png", 323, kPLW | kContentTree | kExtensionsTree},
    {"polygon_h.png", 324, kPLW | kContentTree | kExtensionsTree},
    {"note_plain.png", 325, kPLW | kContentTree | kExtensionsTree},
    {"jar.png", 401, kWorkboxTree},
    {"outbox.png", 402, kWorkboxTree},
    {"hotFolderItem.png", 403, kLibraryTree | kContentTree | kExtensionsTree},
    {"mediaPDF.png", 409, kWorkboxTree | kImageViewerTree},
    {"mediaSound.png", 410, kWorkboxTree | kImageViewerTree},
    {"mediaMovie.png", 411, kWorkboxTree | kImageViewerTree},
    {"fieldPText.png", 412, kPLW | kContentTree | kFieldsTree | kExtensionsTree},
    {"fieldSText.png", 413, kPLW | kContentTree | kFieldsTree | kExtensionsTree},
    {"imageField.png", 414, kContentTree | kFieldsTree | kExtensionsTree},
    {"barcodeItem.png", 415, kContentTree | kExtensionsTree},
    {"charStyleItem.png", 416, kContentTree | kExtensionsTree},
    {"parStyleItem.png", 417, kContentTree | kExtensionsTree},
    {"flowItem.png", 418, kContentTree | kExtensionsTree},
    {"gridItem.png", 419, kContentTree | kExtensionsTree},
    {"inlineItem.png", 420, kContentTree | kExtensionsTree},
    {"insertVarItem.png", 421, kContentTree | kExtensionsTree},
    {"pageItem.png", 422, kContentTree | kExtensionsTree},
    {"selectorItem.png", 423, kContentTree | kExtensionsTree},
    {"snippetItem.png", 424, kContentTree | kExtensionsTree},
    {"subpatternItem.png", 425, kContentTree | kExtensionsTree},
    {"xmlSnippetItem.png", 426, kContentTree | kExtensionsTree},
    {"cellItem.png", 427, kContentTree | kExtensionsTree},
    {"imageItem.png", 428, kWorkboxTree | kImageViewerTree | kContentTree | kExtensionsTree},
    {"imageFrameItem.png", 429, kContentTree | kExtensionsTree},
    {"patternItem.png", 500, kContentTree | kExtensionsTree},
    {"repeatItem.png", 501, kContentTree | kExtensionsTree},
    {"rowItem.png", 502, kContentTree | kExtensionsTree},
    {"tableItem.png", 503, kContentTree | kExtensionsTree},
    {"textFrameItem.png", 504, kContentTree | kExtensionsTree},
    {"snapshotItem.png", 505, kLibraryTree},
    {"masterDocItem.png", 506, kLibraryTree},
    {"fieldMText.png", 507, kPLW | kContentTree | kFieldsTree | kExtensionsTree},
    {"contentMerge.png", 508, kPLW | kContentTree | kExtensionsTree},
    {"text_code.png", 509, kExtensionsTree},
};

PMString Translated(const char* key) { return StringTables::Translate(PMString(key)); }

}  // namespace

bool ProjectTVWidgetMgr::GetIconID(const WidgetID& tree, const PMString& iconPath, bool hasBit16, RsrcID* iconID) {
    uint8 bit = 0;
    for (const TreeIcons& t : kIconTrees)
        if (t.tree == tree) bit = t.bit;
    // Leaves before *iconID is written, so the caller must not read it after false.
    if (!bit) return false;
    std::string file = iconPath.GetUTF8String();
    const size_t slash = file.rfind('/');
    // Cuts the path down to the bare file name: "a/b/folder.png" becomes "folder.png", while a
    // name without a slash stays whole.
    if (slash != std::string::npos) file.erase(0, slash + 1);
    *iconID = kUnknownIcon;
    // On the project tree "folder.png" gives 302 with bit 16 and 332 without it. "jar.png" is
    // listed for the workbox tree alone, so on the project tree it keeps 300, which is not shifted
    // whatever the privilege.
    for (const IconRow& row : kIcons)
        if ((row.trees & bit) && file == row.file) *iconID = hasBit16 ? row.icon : row.icon + kWithoutBit16Offset;
    return true;
}

// The first filled source decides the suffix: the additional info, then the media library
// reference, then the item reference and item field together. A node with display name "Logo" and
// additional info "v2" reads "Logo (v2)", and its references are not shown.
PMString ProjectTVWidgetMgr::MakeNodeText(const ProjectTVDataNode& node) {
    PMString suffix;
    if (!node.GetAddInfo().IsEmpty()) {
        suffix = PMString(" (") + node.GetAddInfo() + ")";
    } else if (!node.GetMediaLibraryReferenceDisplayName().IsEmpty()) {
        suffix = PMString(" (") + Translated("0x149700kMTSecPanelTitleKey") + ": " +
                 node.GetMediaLibraryReferenceDisplayName() + ")";
    } else {
        // The bracket opened here stays open because the field may follow. With reference A and
        // field B the suffix is " (label: A, label: B)"; with A alone the last branch closes it,
        // and with B alone the field opens its own bracket.
        if (!node.GetItemReferenceDisplayName().IsEmpty())
            suffix = PMString(" (") + Translated("0x149700kCBTreeTitleKey") + ": " + node.GetItemReferenceDisplayName();
        if (!node.GetItemField().IsEmpty())
            suffix += PMString(suffix.IsEmpty() ? " (" : ", ") + Translated("0x149700kMTStaticText4StringKey") + ": " +
                      node.GetItemField() + ")";
        else if (!suffix.IsEmpty())
            suffix += ")";
    }
    PMString text = node.GetDisplayName() + suffix;
    // The labels are translated already and the rest is data, so the finished text must not be
    // looked up as a string key again.
    text.SetTranslatable(kFalse);
    return text;
}

PMString ProjectTVWidgetMgr::SetNodeText(ProjectTVDataNode* node) const {
    PMString text = node ? MakeNodeText(*node) : PMString();
    text.SetTranslatable(kFalse);
    return text;
}

void ProjectTVWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    // The tree's view sits on the same boss as this manager; its widget ID selects the icon table.
    InterfacePtr<IControlView> tree(this, UseDefaultIID());
    InterfacePtr<IProjectTVDataModel> model(this, UseDefaultIID());
    if (!iconWidget || !tree) return;
    const ProjectTVDataNode* node = model ? model->GetNode(serverID) : nil;
    const bool bit16 = node && (node->GetPrivelege() & kIconPrivilege) == kIconPrivilege;
    RsrcID icon = 0;
    // A node the model does not know gives an empty path, which matches no row and so yields 300.
    // On a tree without a table the icon is 0, which clears whatever the widget showed before.
    if (!GetIconID(tree->GetWidgetID(), node ? node->GetIcon() : PMString(), bit16, &icon)) icon = 0;
    ShowIcon(iconWidget, icon);
}

void ProjectTVWidgetMgr::ShowIcon(IControlView* iconWidget, RsrcID icon) {
    if (!iconWidget) return;
    iconWidget->SetRsrcID(icon);
    // The number is stored together with the plug-in's ID, since a resource number alone does not
    // say which plug-in it belongs to.
    if (InterfacePtr<IRsrcIDData> rsrc(iconWidget, UseDefaultIID()); rsrc) rsrc->Set(icon, kMTPluginID);
    iconWidget->Invalidate();
}

void ProjectTVWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kProjectTVNodeWidgetRsrc, kMTPluginID); }

bool16 ProjectTVWidgetMgr::ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32) const {
    FillNodeWidget(node, widget, true);
    return kTrue;
}

void ProjectTVWidgetMgr::FillNodeWidget(const NodeID& node, IPanelControlData* widget, bool textNeedsUser) const {
    if (!widget) return;
    IControlView* expander = widget->FindWidget(kTreeNodeExpanderWidgetID, IPanelControlData::kSearchAllLevels);
    if (!expander) return;
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
    // Asking for the count can make the model fetch the node's children, so filling a row may cost
    // a fetch for a node nobody has opened.
    expander->Show(adapter && adapter->GetNumChildren(node) >= 1);

    IControlView* name = widget->FindWidget(kMTTreeNodeNameWidgetID, IPanelControlData::kSearchAllLevels);
    InterfacePtr<ITextControlData> nameText(name, UseDefaultIID());
    // The name part is checked before the icon is set, so a row without it keeps its old icon as
    // well as its old text.
    if (!nameText) return;
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    if (!id) return;
    const PMString serverID = id->GetID();
    if (IControlView* icon = widget->FindWidget(kMTTreeNodeIconWidgetID, IPanelControlData::kSearchAllLevels))
        SetIconForContent(icon, serverID);

    static const PMString kUsername("Username");
    PMString text;
    // With textNeedsUser set and no user name in the session the model is not asked for the text,
    // and the row falls through to the refresh label below.
    if (!textNeedsUser || !MTSessionKeys::GetValue(kUsername).IsEmpty()) {
        InterfacePtr<IProjectTVDataModel> model(this, UseDefaultIID());
        if (model) {
            // SetNodeText is virtual and must accept nil, as it does here, for an ID the model
            // does not hold. It returns text marked not translatable, so the root's mark has to be
            // set after this call.
            text = SetNodeText(model->GetNode(serverID));
            // Root names such as the panel titles a rebuild sets are string keys.
            if (ProjectTVNodeID::CompareIgnoringCase(model->GetRootItemID(), serverID) == 0)
                text.SetTranslatable(kTrue);
        }
    }
    // Reached with no user, no model, an unknown node or a text that came out empty, so a row is
    // not left blank.
    if (text.IsEmpty()) {
        text = PMString("0x149700kRefreshStringKey");
        text.SetTranslatable(kTrue);
    }
    nameText->SetString(text, kTrue, kTrue);
}

HOST_REGISTER_IMPL(ProjectTVWidgetMgr, kProjectTVWidgetMgrImpl)
