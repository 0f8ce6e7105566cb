// The project tree as the host's tree view sees it through the hierarchy
// adapter and the widget manager, against the stand-in server: node IDs,
// the adapter's answers, the requests that laying out makes, and the rows'
// texts and icons.
#include <set>

#include "HostTreeViews.h"
#include "HostUI.h"
#include "IControlView.h"
#include "IPMStream.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"
#include "MTButtonEvents.h"
#include "ProjectTVNodeID.h"
#include "TreeTestSupport.h"

namespace {

using Requests = std::vector<std::string>;

// "(none)" marks a node that is not the plug-in's own. It must differ from "", which is the ID of
// an empty tree's root.
std::string IdOf(const NodeID& node) {
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    return id ? id->GetID().GetUTF8String() : std::string("(none)");
}

// A node ID of another kind.
class OtherNodeID : public NodeIDClass {
public:
    // Differs from kProjectTVNodeType (0x149703), and ProjectTVNodeID::From answers null for such
    // a node.
    NodeType GetNodeType() const override { return 0x7F0077; }
    int32 Compare(const NodeIDClass*) const override { return 0; }
    NodeIDClass* Clone() const override { return new OtherNodeID; }
    void Read(IPMStream*) override {}
    void Write(IPMStream*) const override {}
};

// The model, the adapter and the view manager all belong to the one project tree. Most tests fill
// the model with Rebuild, clear the request log, and then drive the adapter or the view, so that
// the log holds only what that step fetched.
class ProjectTreeView : public PluginSessionTest {
public:
    void SetUp() override {
        PluginSessionTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // set-up would go on without a working session.
        if (HasFatalFailure()) return;
        tree = FindTree(kMTPanelWidgetID, kMTTreeViewWidgetID);
        ASSERT_TRUE(tree);
        model = QueryModel(kMTPanelWidgetID, kMTTreeViewWidgetID);
        adapter = InterfacePtr<ITreeViewHierarchyAdapter>(tree, UseDefaultIID());
        view = InterfacePtr<ITreeViewMgr>(tree, UseDefaultIID());
        ASSERT_TRUE(model && adapter && view);
    }
    // The fixture's members are destroyed only after TearDown, so the interfaces are released by
    // hand here, before the base class takes down what they belong to.
    void TearDown() override {
        adapter.reset();
        view.reset();
        model.reset();
        PluginSessionTest::TearDown();
    }
    // The dump's rows as "text|icon|depth", "+" for an expanded row.
    std::string Rows() const {
        std::string out;
        // Kept in a named variable because the loop walks records inside it; a temporary would be
        // gone before the first row is read.
        const UIEvent dump = HostTreeViews::DumpTree(tree);
        for (const UIEvent& row : dump.Find("rows")->records)
            out += std::string(out.empty() ? "" : " / ") + row.Find("text")->text + "|" +
                   std::to_string(row.Find("icon")->number) + "|" + std::to_string(row.Find("depth")->number) +
                   (row.Find("expanded")->flag ? "+" : "");
        return out;
    }
    // A plain pointer without a reference of its own, unlike the three interfaces queried from it.
    IControlView* tree = nullptr;
    InterfacePtr<IProjectTVDataModel> model;
    InterfacePtr<ITreeViewHierarchyAdapter> adapter;
    InterfacePtr<ITreeViewMgr> view;
};

// The stream keeps the ID's spelling: "{prj-a}" written out and read into an ID created empty
// comes back in lower case, although comparing ignores case.
TEST(ProjectTVNodeIDTest, ComparesIgnoringCaseClonesAndStreamsIntoTheGenericID) {
    const NodeID a = ProjectTVNodeID::Create("{prj-a}");
    EXPECT_EQ(a, ProjectTVNodeID::Create("{PRJ-A}"));
    EXPECT_NE(a, ProjectTVNodeID::Create("{PRJ-B}"));
    EXPECT_EQ(kProjectTVNodeType, a.GetNodeType());
    // The number is spelled out so that a change of the constant is noticed here.
    EXPECT_EQ(0x149703u, kProjectTVNodeType);
    const NodeID clone(a.Get()->Clone());
    EXPECT_EQ(a, clone);
    EXPECT_EQ(kProjectTVNodeType, clone.GetNodeType());
    MemoryWriteStream out;
    a.Get()->Write(&out);
    MemoryReadStream in(out.Bytes());
    NodeID generic = ProjectTVNodeID::Create("");
    generic.Get()->Read(&in);
    EXPECT_EQ("{prj-a}", IdOf(generic));
    EXPECT_EQ(nullptr, ProjectTVNodeID::From(NodeID(new OtherNodeID)));
    EXPECT_EQ(nullptr, ProjectTVNodeID::From(kInvalidNodeID));
}

// Node IDs are ordered as the host orders strings ignoring case, also
// where the IDs are not plain ASCII (the Kelvin sign lowers to "k").
TEST(ProjectTVNodeIDTest, OrdersAsTheHostsCaseBlindCompare) {
    // "[" and "_" lie between the upper-case and the lower-case letters in ASCII, so their order
    // against "a" shows which way the case is folded: "_x" comes before "a" when folding to lower
    // case, but after it when folding to upper case.
    const char* const ids[] = {"",
                               "a",
                               "A",
                               "ab",
                               "aB",
                               "b",
                               "{PRJ-A}",
                               "{prj-a}",
                               "{PRJ-B}",
                               "[x]",
                               "_x",
                               "tempID57",
                               "TEMPID5",
                               "\xC3\x84x",
                               "\xC3\xA4x",
                               "\xE2\x84\xAA",
                               "k",
                               "l",
                               "\xF0\x9F\x98\x80",
                               "z\xC3\x84",
                               "Z\xC3\xA4"};
    // Each ID meets every other in both orders, and itself, so a compare that is right one way
    // round only fails too.
    for (const char* a : ids)
        for (const char* b : ids) {
            const PMString x(a), y(b);
            const int32 host = x.Compare(kFalse, y);
            // Only the sign of the host's answer counts, so it is reduced to -1, 0 or 1; the
            // plug-in's compare must return exactly these.
            EXPECT_EQ(host < 0 ? -1 : (host > 0 ? 1 : 0), ProjectTVNodeID::CompareIgnoringCase(x, y))
                << "\"" << a << "\" against \"" << b << "\"";
        }
}

TEST_F(ProjectTreeView, AdapterAnswersFromTheTreesModel) {
    model->Rebuild("{PRJ-A}", false, false, kCallerProjectTree, false);
    const NodeID root = adapter->GetRootNode();
    EXPECT_EQ("{PRJ-A}", IdOf(root));
    EXPECT_FALSE(adapter->GetParentNode(root).IsValid());
    // Cleared after Rebuild and the root's own questions, so the next request can only come from
    // asking for the children.
    ClearLog();
    EXPECT_EQ(1, adapter->GetNumChildren(root));  // fetched now
    EXPECT_EQ(Requests{"{BK-A}|"}, TreeRequests());
    const NodeID book = adapter->GetNthChild(root, 0);
    EXPECT_EQ("{BK-A}", IdOf(book));
    EXPECT_EQ(root, adapter->GetParentNode(book));
    // The index is found by the ID's value: this node is newly created, not the one GetNthChild
    // returned.
    EXPECT_EQ(0, adapter->GetChildIndex(root, ProjectTVNodeID::Create("{BK-A}")));
    EXPECT_EQ(-1, adapter->GetChildIndex(book, root));
    EXPECT_TRUE(adapter->ShouldAddNthChild(root, 0));
    EXPECT_EQ("", IdOf(adapter->GetGenericNodeID()));

    // Nodes of another kind have no parent, no children and no index.
    const NodeID other(new OtherNodeID);
    EXPECT_EQ(0, adapter->GetNumChildren(other));
    EXPECT_FALSE(adapter->GetParentNode(other).IsValid());
    EXPECT_FALSE(adapter->GetNthChild(other, 0).IsValid());
    EXPECT_EQ(-1, adapter->GetChildIndex(root, other));
    EXPECT_EQ(-1, adapter->GetChildIndex(other, book));
}

TEST_F(ProjectTreeView, AnEmptyTreeHasARootWithAnEmptyIDAndNoChildrenWithoutARequest) {
    model->ClearTree();
    ClearLog();
    const NodeID root = adapter->GetRootNode();
    // The root must be valid even without a project, since the view needs a node to show as its
    // refresh row.
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ("", IdOf(root));
    EXPECT_EQ(0, adapter->GetNumChildren(root));
    EXPECT_TRUE(TreeRequests().empty());
    // The view shows it as the refresh row.
    view->ChangeRoot(kTrue);
    EXPECT_EQ("Refresh|300|0+", Rows());
}

// Fetching runs one level ahead of the rows. The documents are asked for while their book is still
// collapsed, so expanding the book asks only for the children of the two documents, in one request
// each.
TEST_F(ProjectTreeView, LayingOutFetchesOnlyTheLaidOutNodesChildren) {
    model->Rebuild("{PRJ-A}", false, false, kCallerProjectTree, false);
    ClearLog();
    view->ChangeRoot(kTrue);
    // The root's children, and the children of the one laid-out child.
    EXPECT_EQ((Requests{"{BK-A}|", "{DOC-A1}|{DOC-A2}|"}), TreeRequests());
    EXPECT_EQ("Catalogue 2027|300|0+ / Catalogue book|300|1", Rows());
    ClearLog();
    view->ExpandNode(ProjectTVNodeID::Create("{BK-A}"));
    EXPECT_EQ((Requests{"{PF-A1}|", "{PF-A2}|"}), TreeRequests());
    // document.png with bit 16 (the server's default privileges) is 304.
    EXPECT_EQ("Catalogue 2027|300|0+ / Catalogue book|300|1+ / Cover|304|2 / Products|304|2", Rows());
    // Nothing is fetched twice: collapsing and expanding again asks the model only.
    ClearLog();
    view->CollapseNode(ProjectTVNodeID::Create("{BK-A}"));
    // The other spelling must reach the same node; treated as a new one, it would be fetched
    // again.
    view->ExpandNode(ProjectTVNodeID::Create("{bk-a}"));
    EXPECT_TRUE(TreeRequests().empty());
}

// The model is filled before the user name is emptied, so the nodes are there and only their texts
// are held back. Once the name is set again, NodeChanged on the root brings back the child's text
// too, without another ChangeRoot.
TEST_F(ProjectTreeView, WhileNobodyIsLoggedInEveryRowShowsTheRefreshText) {
    model->Rebuild("{PRJ-A}", false, false, kCallerProjectTree, false);
    SetSessionValue("Username", "");
    view->ChangeRoot(kTrue);
    // Icons and expanders are still set.
    EXPECT_EQ("Refresh|300|0+ / Refresh|300|1", Rows());
    SetSessionValue("Username", "demo");
    view->NodeChanged(ProjectTVNodeID::Create("{PRJ-A}"), kTrue);
    EXPECT_EQ("Catalogue 2027|300|0+ / Catalogue book|300|1", Rows());
}

TEST_F(ProjectTreeView, RefreshingShowsTheProjectUnfoldedAndTheUserActsOnItsRows) {
    ASSERT_TRUE(HostUI::ShowPanel(kMTPanelWidgetID).IsDone());
    SetSessionValue("ProjectItemID", "{PRJ-B}");
    ClearLog();
    MTButtonEvents::RefreshProjectContext("");
    // Unfolded down to the pages; every node's children fetched once.
    EXPECT_EQ("Brochure|300|0+ / Brochure book|300|1+ / Leaflet|300|2+ / Pages|300|3+ / Front|300|4", Rows());
    const Requests requests = TreeRequests();
    // A set drops repeats, so equal sizes mean that no ID list was asked for twice.
    EXPECT_EQ(std::set<std::string>(requests.begin(), requests.end()).size(), requests.size());

    // The scripted user's acts reach the plug-in's observer.
    EXPECT_TRUE(HostTreeViews::ActOnNode(HostTreeViews::Act::kClick, kMTTreeViewWidgetID, "{doc-b}").IsDone());
    EXPECT_EQ("{DOC-B}", GetSessionValue("SelectedItemID"));
    EXPECT_EQ("P_Document", GetSessionValue("SelectedMaster"));
    // "@2" names a row by its place, counted from 1: here the second row, "Brochure book".
    EXPECT_TRUE(HostTreeViews::ActOnNode(HostTreeViews::Act::kCollapse, kMTTreeViewWidgetID, "@2").IsDone());
    EXPECT_EQ("Brochure|300|0+ / Brochure book|300|1", Rows());
    // With the book collapsed only two rows are laid out. Selecting a node that has no row is
    // refused; the tree is not unfolded to reach it.
    EXPECT_EQ(UIResult::kRefused,
              HostTreeViews::ActOnNode(HostTreeViews::Act::kSelect, kMTTreeViewWidgetID, "{PG-B}").status);
    ClearLog();
    EXPECT_TRUE(HostTreeViews::ActOnNode(HostTreeViews::Act::kExpand, kMTTreeViewWidgetID, "@2").IsDone());
    EXPECT_TRUE(TreeRequests().empty());  // held already
}

}  // namespace
