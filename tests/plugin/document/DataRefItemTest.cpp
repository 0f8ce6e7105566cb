// The tagged page-item record per kind of page item, and the plug-in's
// selection suites with and without a layout selection.
#include "CaseName.h"
#include "ISelectionSuite.h"
#include "ISession.h"
#include "LabelledPage.h"
#include "LayoutContext.h"
#include "MTDataRefItem.h"
#include "MTGeneralFunctions.h"

namespace {

// One row gives one run of RecordTest. The item name is both the key for Item() and the name of
// the run, so two rows must not share it.
struct RecordCase {
    const char* item;  // of the labelled page
    const char* kind;
    int32 icon;
    const char* id;  // "tempID" gets the item's UID
    const char* displayName;
    const char* field;
    const char* reference;
};

// A row with a field expects that field as its display name, so Img is shown as Photo and Empty as
// Caption, while the rows without one expect the item's own name. Outer has no kind and expects
// icon 300, the value GetIconIDOfKind gives for an empty kind.
const RecordCase kRecordCases[] = {
    {"T1", "P_TextFrame", 313, "Q1", "T1", "", ""},
    {"Img", "P_ImageFrame", 312, "Q4", "Photo", "Photo", "R4"},
    {"Empty", "P_EmptyImageFrame", 312, "Q5", "Caption", "Caption", ""},
    {"Rect", "P_Rectangle", 310, "Q6", "Rect", "", ""},
    {"Oval", "P_Ellipse", 308, "Q7", "Oval", "", ""},
    {"Line", "P_Line", 309, "Q8", "Line", "", ""},
    {"Poly", "P_Polygon", 324, "Q9", "Poly", "", ""},
    {"Path", "P_Path", 317, "Q10", "Path", "", ""},
    {"Outer", "", 300, "OuterID", "Outer", "", ""},
    {"G3", "P_Rectangle", 310, "tempID", "G3", "", ""},
    {"Plain", "P_Rectangle", 310, "tempID", "Plain", "", ""},
};

class RecordTest : public LabelledPageTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, HoldsTheKindIconIDAndLinkLabels) {
    const RecordCase& c = GetParam();
    UIDRef item = Item(c.item);
    // These two labels are the same for all rows, and they must be written before the record is
    // built, because its constructor fills the members compared below.
    SetLabels(item, {{"RenderingID", "Rend"}, {"ItemReferenceDisplayName", "Shown"}});
    MTDataRefItem record(item);
    EXPECT_EQ(c.kind, record.Kind.GetUTF8String());
    EXPECT_EQ(c.icon, record.IconID);
    std::string id = c.id;
    // The UID is known only at run time, so the table holds just the prefix: for G3 with UID 245
    // the expected ID becomes tempID245. Other IDs are compared as they stand in the table.
    if (id == "tempID") id += std::to_string(item.GetUID().Get());
    EXPECT_EQ(id, record.QuorvaneID.GetUTF8String());
    EXPECT_EQ(c.displayName, record.DisplayName.GetUTF8String());
    EXPECT_EQ(c.field, record.ItemField.GetUTF8String());
    EXPECT_EQ(c.reference, record.ItemReference.GetUTF8String());
    EXPECT_EQ("Shown", record.ItemReferenceDisplayName.GetUTF8String());
    EXPECT_EQ("Rend", record.RenderingID.GetUTF8String());
    EXPECT_EQ(item, record.Item);
    // A record built from an item alone has no master and a zero privilege, whatever the kind, so
    // these two values are not in the table.
    EXPECT_EQ("", record.Master.GetUTF8String());
    EXPECT_EQ(0, record.Privelege);
    // a copy is the same record
    K2Vector<MTDataRefItem> copies{record};
    // The ID, kind and icon stand for the whole record here; they are compared with the source
    // record, not with the table.
    EXPECT_EQ(record.QuorvaneID, copies[0].QuorvaneID);
    EXPECT_EQ(record.Kind, copies[0].Kind);
    EXPECT_EQ(record.IconID, copies[0].IconID);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordTest, ::testing::ValuesIn(kRecordCases), CaseNameOf<&RecordCase::item>());

TEST_F(LabelledPageTest, AnUnnamedUntaggedFrameIsShownByItsKind) {
    // The frame is made directly on the page and gets neither a name nor labels, so both the ID
    // and the display name have to come from fallbacks.
    UIDRef frame = Ref(HostPageItems::CreateTextFrame(Page(0), OnPage(Page(0), 400, 400, 50, 50)));
    MTDataRefItem record(frame);
    EXPECT_EQ("tempID" + std::to_string(frame.GetUID().Get()), record.QuorvaneID.GetUTF8String());
    // The fallback name is the kind without its P_ prefix, in angle brackets, while the icon is
    // still that of P_TextFrame.
    EXPECT_EQ("<TextFrame>", record.DisplayName.GetUTF8String());
    EXPECT_EQ(313, record.IconID);
}

// An object without labels (a spread) keeps an empty ID: the fallback needs
// labels that could be read.
TEST_F(LabelledPageTest, AnObjectWithoutLabelsKeepsAnEmptyID) {
    // The reference is to a real spread in an open document, so the empty ID comes from the kind
    // of object and not from a null reference.
    MTDataRefItem record(UIDRef(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0)));
    EXPECT_EQ("", record.QuorvaneID.GetUTF8String());
    EXPECT_EQ(300, record.IconID);
}

// The lookup is static and needs no record, so this runs without the page fixture. Kinds that are
// empty or not in the lookup, such as P_Group, fall back to icon 300.
TEST(RecordIcons, KindsCompareWithoutCase) {
    EXPECT_EQ(313, MTDataRefItem::GetIconIDOfKind(PMString("p_textframe")));
    EXPECT_EQ(312, MTDataRefItem::GetIconIDOfKind(PMString("P_EMPTYIMAGEFRAME")));
    EXPECT_EQ(300, MTDataRefItem::GetIconIDOfKind(PMString("")));
    EXPECT_EQ(300, MTDataRefItem::GetIconIDOfKind(PMString("P_Group")));
}

// ---- selection suites

InterfacePtr<ISelectionSuite> ActiveSuite() {
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    // Without the utilities the result is an empty pointer, so callers must check it before use;
    // the tests do so with an assertion.
    return InterfacePtr<ISelectionSuite>(utils ? utils->QuerySuite<ISelectionSuite>() : nil);
}

// The layout selection's own suite, behind the abstract selection.
InterfacePtr<ISelectionSuite> LayoutSuite() {
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    // The manager is borrowed from the utilities and must not be released here, unlike the queried
    // pointers, which the InterfacePtr objects release.
    ISelectionManager* manager = utils ? utils->GetActiveSelection() : nil;
    InterfacePtr<IIntegratorTarget> target(manager, UseDefaultIID());
    // Both a missing active selection and a selection without this interface end here with an
    // empty suite.
    if (!target) return InterfacePtr<ISelectionSuite>();
    std::vector<IPMUnknown*> suites = target->QueryConcreteSuites(PMIID(ISelectionSuite::kDefaultIID));
    EXPECT_EQ(1u, suites.size());
    // Each returned pointer is a reference that the caller owns. The expectation above does not
    // stop the function, so any surplus suites are released here; the loop starts at 1 because the
    // first reference passes to the returned InterfacePtr. With no suites it does not run.
    for (size_t i = 1; i < suites.size(); ++i) suites[i]->Release();
    return InterfacePtr<ISelectionSuite>(suites.empty() ? nil : static_cast<ISelectionSuite*>(suites[0]));
}

TEST_F(LabelledPageTest, SuitesGiveTheSelectedItems) {
    UIDList items(Item("Rect"));
    items.Append(Item("Oval").GetUID());
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(items));
    // Both ways of reaching the selection must agree, and the names must come back in the order in
    // which the items were selected.
    for (InterfacePtr<ISelectionSuite> suite : {ActiveSuite(), LayoutSuite()}) {
        ASSERT_TRUE(suite);
        EXPECT_FALSE(suite->SelectionIsEmpty());
        EXPECT_EQ("Rect,Oval", Names(suite->GetSelection()));
    }
}

TEST_F(LabelledPageTest, SuitesWithNothingSelectedAreEmpty) {
    HostLayout::DeselectAll();
    for (InterfacePtr<ISelectionSuite> suite : {ActiveSuite(), LayoutSuite()}) {
        // An empty selection still has a suite; what changes is its answer. This differs from a
        // front document without a window, where the suite itself is missing.
        ASSERT_TRUE(suite);
        EXPECT_TRUE(suite->SelectionIsEmpty());
    }
    EXPECT_EQ(0, MTGeneralFunctions().CheckSelection().Length());
}

TEST_F(LabelledPageTest, ATextSelectionLeavesTheLayoutSelectionEmpty) {
    // An item is selected first, so the empty result at the end is due to the text selection
    // replacing it and not to a selection that was never made.
    HostLayout::SelectItems(UIDList(Item("Rect")));
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ITextSelectionSuite> text(utils->QuerySuite<ITextSelectionSuite>());
    ASSERT_TRUE(text);
    // The range 0 to 0 is an insertion point at the start of T1's story, so even a bare text
    // cursor has to empty the layout selection.
    ASSERT_EQ(kSuccess, text->SetTextSelection(UIDRef(doc.GetDataBase(), HostStories::GetStory(Item("T1"))), 0, 0));
    InterfacePtr<ISelectionSuite> suite(ActiveSuite());
    ASSERT_TRUE(suite);
    EXPECT_TRUE(suite->SelectionIsEmpty());
}

TEST_F(LabelledPageTest, ItemsInsideALockedGroupStaySelected) {
    // The lock is put on the group and not on G1, and before the selection is made, so both
    // selecting and reading back happen under the lock.
    HostAppearance::SetLocked(UIDList(Item("Outer")), kTrue);
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Item("G1"))));
    InterfacePtr<ISelectionSuite> suite(ActiveSuite());
    ASSERT_TRUE(suite);
    EXPECT_EQ("G1", Names(suite->GetSelection()));
}

// A front document without a layout window has no layout selection: no
// suite, and the selection check answers an empty list.
TEST_F(LabelledPageTest, WithoutALayoutSelectionThereIsNoSuite) {
    NewDocumentOptions options;
    options.openWindow = kFalse;
    UIDRef windowless = HostDocuments::NewDocument(options);
    ASSERT_TRUE(HostDocuments::IsDocument(windowless));
    // The change of front document has to be announced before the suite is asked for.
    HostLayout::NotifyContextChanges();
    EXPECT_FALSE(ActiveSuite());
    UIDList selection = MTGeneralFunctions().CheckSelection();
    EXPECT_EQ(0, selection.Length());
    // The nil database shows that the list is not tied to any document, which the length alone
    // would not tell.
    EXPECT_EQ(nil, selection.GetDataBase());
}

}  // namespace
