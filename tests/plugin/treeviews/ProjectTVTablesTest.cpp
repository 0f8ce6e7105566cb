// The widget manager's tables: the icon of a node by tree, icon file name
// and privilege bit 16, and the name text with its suffix rules.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVWidgetMgr.h"
#include "ZantrixID.h"

namespace {

// One call of ProjectTVWidgetMgr::GetIconID and what it must answer. The return value and the icon
// are checked apart, because a tree that has a table answers true even for a name its table lacks,
// and the icon is then the fallback 300.
struct IconCase {
    const char* label;
    WidgetID tree;
    const char* icon;
    // Where a name is tested both ways, the icon with the bit is 30 below the one without it:
    // folder.png gives 302 and 332, jar.png 401 and 431. The fallback 300 is the same with and
    // without the bit.
    bool bit16;
    bool hasTable;
    RsrcID expected;
};

// The name is what follows the last slash, matched with case: "a/b.png/c/hotFolderItem.png" is
// looked up as "hotFolderItem.png" and gives 403, while "icons/folder.png/" leaves an empty name
// and gives 300. A name counts per tree, so jar.png without the bit is 431 on the workbox but 300
// on the project tree.
const IconCase kIconCases[] = {
    {"folder on the project tree with bit 16", kMTTreeViewWidgetID, "icons/folder.png", true, true, 302},
    {"folder on the project tree without bit 16", kMTTreeViewWidgetID, "icons/folder.png", false, true, 332},
    {"a name that differs in case", kMTTreeViewWidgetID, "icons/Folder.png", true, true, 300},
    {"jar on the workbox", kWBTreeViewWidgetID, "jar.png", true, true, 401},
    {"jar on the workbox without bit 16", kWBTreeViewWidgetID, "jar.png", false, true, 431},
    {"jar on the project tree", kMTTreeViewWidgetID, "jar.png", false, true, 300},
    {"an unknown name", kLBTreeViewWidgetID, "icons/unknown.png", false, true, 300},
    {"an empty name", kIVTreeViewWidgetID, "", false, true, 300},
    {"only the last part of the path counts", kLBTreeViewWidgetID, "a/b.png/c/hotFolderItem.png", true, true, 403},
    {"a name ending in a slash", kMTTreeViewWidgetID, "icons/folder.png/", true, true, 300},
    {"media on the image viewer", kIVTreeViewWidgetID, "mediaPDF.png", false, true, 439},
    {"a project icon on the image viewer", kIVTreeViewWidgetID, "briefcase2.png", true, true, 300},
    {"snapshots on the library", kLBTreeViewWidgetID, "snapshotItem.png", true, true, 505},
    {"snapshots on the workbox", kWBTreeViewWidgetID, "snapshotItem.png", true, true, 300},
    {"the last row", kWBTreeViewWidgetID, "contentMerge.png", false, true, 538},
    {"the extensions tree's own row", kEBTreeViewWidgetID, "text_code.png", true, true, 509},
    {"an image field on the content fields tree", kCBFieldsTreeViewWidgetID, "imageField.png", false, true, 444},
    {"a template on the content fields tree", kCBFieldsTreeViewWidgetID, "template.png", true, true, 300},
    {"a template on the content items tree", kCBTreeViewWidgetID, "template.png", true, true, 323},
    {"the document links tree", kRVTreeViewWidgetID, "folder.png", true, false, 0},
};

class IconTableTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTableTest, ChoosesTheIconByTreeFileNameAndBit16) {
    const IconCase& c = GetParam();
    // Set to 0 first, so that the tree without a table, which expects 0, shows that it did not get
    // the fallback 300 either.
    RsrcID icon = 0;
    EXPECT_EQ(c.hasTable, ProjectTVWidgetMgr::GetIconID(c.tree, PMString(c.icon), c.bit16, &icon));
    EXPECT_EQ(c.expected, icon);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconTableTest, ::testing::ValuesIn(kIconCases), CaseNameOf<&IconCase::label>());

// The properties of one node and the text they must give. An empty string stands for a property
// the node lacks, as each one is set on the node in any case.
struct TextCase {
    const char* label;
    const char* displayName;
    const char* addInfo;
    const char* media;
    const char* itemReference;
    const char* field;
    const char* expected;
};

// The translations of the plug-in's string tables: media "Media", items
// "Content", fields "Field".
const TextCase kTextCases[] = {
    {"no reference", "Cover", "", "", "", "", "Cover"},
    {"additional information wins", "Cover", "v2", "Sunset", "Item 1", "Title", "Cover (v2)"},
    {"a media reference", "Photo", "", "Sunset", "", "", "Photo (Media: Sunset)"},
    {"a media reference wins over an item", "Photo", "", "Sunset", "Item 1", "Title", "Photo (Media: Sunset)"},
    {"an item reference alone", "Box", "", "", "Item 1", "", "Box (Content: Item 1)"},
    {"a field alone", "Box", "", "", "", "Title", "Box (Field: Title)"},
    {"an item and its field", "Box", "", "", "Item 1", "Title", "Box (Content: Item 1, Field: Title)"},
    {"no name and no suffix", "", "", "", "", "", ""},
    {"no name with a field", "", "", "", "", "Title", " (Field: Title)"},
};

class NodeTextTest : public ::testing::TestWithParam<TextCase> {};

// Additional information beats a media reference, which beats the item and its field. Only those
// last two share a suffix: "Item 1" and "Title" on "Box" give "Box (Content: Item 1, Field:
// Title)". The blank before the bracket belongs to the suffix, so a node without a name gets "
// (Field: Title)".
TEST_P(NodeTextTest, BuildsTheSuffixByTheFirstRuleThatApplies) {
    const TextCase& c = GetParam();
    ProjectTVDataNode node;
    node.SetDisplayName(PMString(c.displayName));
    node.SetAddInfo(PMString(c.addInfo));
    node.SetMediaLibraryReferenceDisplayName(PMString(c.media));
    node.SetItemReferenceDisplayName(PMString(c.itemReference));
    node.SetItemField(PMString(c.field));
    const PMString text = ProjectTVWidgetMgr::MakeNodeText(node);
    EXPECT_EQ(c.expected, text.GetUTF8String());
    // The text holds names from the server and words already translated, so the host must not look
    // it up in the string tables again.
    EXPECT_FALSE(text.IsTranslatable());
}

INSTANTIATE_TEST_SUITE_P(Texts, NodeTextTest, ::testing::ValuesIn(kTextCases), CaseNameOf<&TextCase::label>());

}  // namespace
