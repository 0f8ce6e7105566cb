// The tree model of the project panel's tree against the stand-in server:
// what it fetches, when, and what it keeps; the answers a server should
// not give (cycles, repeated IDs, "null") leave a sound tree.
#include <memory>
#include <string>

#include "IControlView.h"
#include "ProjectTVDataModel.h"
#include "ProjectTVDataNode.h"
#include "TreeTestSupport.h"

namespace {

using Requests = std::vector<std::string>;

class TreeModel : public TreeServerTest {
public:
    // The base class has to run first because it provides the logged-in client. If the widget is
    // not found, the ASSERT leaves SetUp and GoogleTest skips the test body, so the null model is
    // not used.
    void SetUp() override {
        TreeServerTest::SetUp();
        // The model on the project tree's widget, made by this test so that
        // it uses this test's logged-in client.
        IControlView* tree = FindTree(kMTPanelWidgetID, kMTTreeViewWidgetID);
        ASSERT_TRUE(tree);
        owned = std::make_unique<ProjectTVDataModel>(tree);
        // The tests go through the interface pointer, while the unique_ptr owns the model and
        // frees it with the fixture.
        model = owned.get();
    }
    // Answers are used up in the order they are scripted, so each test lists them in the order the
    // model will ask. Records are parted by "#" and fields by ";". The first field is the ID, the
    // second the name, the fourth the template, the sixth the path and the eighth the child IDs,
    // parted by "|".
    void Answer(const std::string& value) { server.Script("CollectDataStringCaller", ScriptedAnswer::Value(value)); }
    // GetChildCount loads the children if they have not been fetched, so this helper also opens a
    // node by one level. For a node that is not in the tree it gives "" and sends nothing.
    std::string Children(const char* id) {
        std::string out;
        const int32 n = model->GetChildCount(id);
        for (int32 i = 0; i < n; ++i) out += model->GetNthChildItemID(id, i).GetUTF8String() + " ";
        return out;
    }
    std::unique_ptr<ProjectTVDataModel> owned;
    IProjectTVDataModel* model = nullptr;
};

TEST_F(TreeModel, RebuildReadsTheRootRecordOnly) {
    model->Rebuild("{PRJ-A}", false, false, kCallerProjectTree, false);
    EXPECT_EQ(TreeRequests(), Requests{"{PRJ-A}"});
    EXPECT_EQ(model->GetRootItemID(), PMString("{PRJ-A}"));
    const ProjectTVDataNode* root = model->GetNode("{PRJ-A}");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetDisplayName(), PMString("Catalogue 2027"));
    EXPECT_EQ(root->GetToolTip(), PMString("The catalogue"));
    EXPECT_EQ(root->GetPrivelege(), 56);
    // The count comes from the child list in the root's own record; the child itself has not been
    // loaded.
    EXPECT_EQ(root->GetStoredChildCount(), 1);
    EXPECT_EQ(root->GetParent(), nullptr);
}

TEST_F(TreeModel, RebuildWithoutARootLeavesAnEmptyTree) {
    model->Rebuild("{PRJ-A}", false, false, kCallerProjectTree, false);
    // The tree holds a root before the loop, so the first round has something to empty. An empty
    // ID and the text "null" both mean no root, and neither sends a request: the log still shows
    // just the first Rebuild.
    for (const char* none : {"", "null"}) {
        model->Rebuild(none, false, false, kCallerProjectTree, false);
        EXPECT_TRUE(model->IsEmpty()) << none;
        EXPECT_EQ(model->GetRootItemID(), PMString());
    }
    EXPECT_EQ(TreeRequests(), Requests{"{PRJ-A}"});
}

TEST_F(TreeModel, FetchesANodesChildrenOnceInOneRequest) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    ClearLog();
    EXPECT_EQ(Children("{PF-A1}"), "{PG-A1} {PG-A2} ");
    // The index and the parents are answered from the loaded nodes, so the request check below
    // still finds a single entry for both pages.
    EXPECT_EQ(model->GetChildIndexFor("{PF-A1}", "{PG-A2}"), 1);
    EXPECT_EQ(model->GetParentItemID("{PG-A2}"), PMString("{PF-A1}"));
    EXPECT_EQ(model->GetParentItemID("{PF-A1}"), PMString());
    EXPECT_EQ(TreeRequests(), Requests{"{PG-A1}|{PG-A2}|"});
    EXPECT_EQ(model->GetChildCount("{FR-A1}"), 0);  // not in the tree
    EXPECT_EQ(model->GetChildCount("{PG-A1}"), 2);
    EXPECT_EQ(model->GetChildCount("{FR-A1}"), 0);  // no children: no request
    // Of the three counts above only the one for {PG-A1} reached the server. {FR-A1} gave 0 twice
    // without a request, first as an unknown node and then as a loaded one with an empty child
    // list.
    EXPECT_EQ(TreeRequests(), (Requests{"{PG-A1}|{PG-A2}|", "{FR-A1}|{FR-A2}|"}));
}

TEST_F(TreeModel, KeepsTheChildrenTheServerSendsRecordsFor) {
    Answer("R;Root;;P_Project;;;;a|b|c;0;;;;;;;");
    // The root lists a, b and c, but no record comes for b. The model drops b from the stored list
    // as well, so c moves to index 1 and index 2 is past the end.
    Answer("a;A;;P_Book;;;;;0;;;;;;;#c;C;;P_Book;;;;;0;;;;;;;#");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    EXPECT_EQ(model->GetChildCount("R"), 2);
    EXPECT_EQ(model->GetNode("R")->GetChildIds(), PMString("a|c|"));
    EXPECT_EQ(model->GetNthChildItemID("R", 1), PMString("c"));
    EXPECT_EQ(model->GetNthChildItemID("R", 2), PMString());
    EXPECT_EQ(TreeRequests(), (Requests{"R", "a|b|c"}));
}

TEST_F(TreeModel, RefusesAnAnswerThatListsTheNodeOrAnAncestorAsAChild) {
    // The first answer is the root, which lists itself. The second sends the root again beside a,
    // and only a is taken. The third, for the children of a, holds its ancestor R and a itself,
    // and both are refused.
    Answer("R;Root;;P_Project;;;;R|a;0;;;;;;;");
    Answer("R;Root again;;P_Project;;;;R|a;0;;;;;;;#a;A;;P_Book;;;;R|a;0;;;;;;;");
    Answer("R;Root;;P_Project;;;;R|a;0;;;;;;;#a;A;;P_Book;;;;R|a;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    EXPECT_EQ(Children("R"), "a ");
    EXPECT_EQ(Children("a"), "");
    // The refused second record for R must not overwrite the node already there, so the name stays
    // "Root" and not "Root again".
    EXPECT_EQ(model->GetNode("R")->GetName(), PMString("Root"));
    EXPECT_EQ(model->GetParentItemID("a"), PMString("R"));
    EXPECT_EQ(model->GetNode("a")->GetChildIds(), PMString());
    // With the loop cut out of the child lists this search comes to an end, and it needs no
    // request beyond the three counted below.
    EXPECT_FALSE(model->HasDescendantOfTemplate("R", "P_Page"));
    EXPECT_EQ(TreeRequests().size(), 3u);
}

TEST_F(TreeModel, KeepsTheFirstNodeOfAnIDListedTwice) {
    // a occurs three times: twice in the root's list and once more below b. The answers fit the
    // order of opening, which is R, then a, then b.
    Answer("R;Root;;P_Project;;;;a|b|a;0;;;;;;;");
    Answer("a;A;;P_Book;;;;x;0;;;;;;;#b;B;;P_Book;;;;a;0;;;;;;;#a;A twice;;P_Book;;;;;0;;;;;;;");
    Answer("x;X;;P_Page;;;;;0;;;;;;;");
    Answer("a;A elsewhere;;P_Book;;;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    EXPECT_EQ(Children("R"), "a b ");
    EXPECT_EQ(Children("a"), "x ");
    EXPECT_EQ(Children("b"), "");  // a stays where it was first loaded
    const ProjectTVDataNode* a = model->GetNode("a");
    EXPECT_EQ(a->GetName(), PMString("A"));
    EXPECT_EQ(model->GetParentItemID("x"), PMString("a"));
    EXPECT_EQ(model->GetParentItemID("a"), PMString("R"));
    // The same pointer is expected, so the repeated records have neither replaced the first node
    // of a nor moved its child to another one.
    EXPECT_EQ(model->GetNode("x")->GetParent(), a);
}

TEST_F(TreeModel, TakesNullForNoID) {
    Answer("R;Root;;P_Project;;;;null|a;0;;;;;;;");
    // The server even sends a full record for the ID "null", and the model still makes no node of
    // it.
    Answer("null;Nothing;;P_Book;;;;;0;;;;;;;#a;A;;P_Book;;;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    EXPECT_EQ(Children("R"), "a ");
    EXPECT_EQ(model->GetNode("null"), nullptr);
}

TEST_F(TreeModel, RemovingTheRootEmptiesTheTree) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    // Loads the pages, so the last check can show that removing the root takes its children along.
    model->GetChildCount("{PF-A1}");
    model->ClearTree(K2Vector<PMString>{"{PF-A1}"});
    EXPECT_TRUE(model->IsEmpty());
    EXPECT_EQ(model->GetRootItemID(), PMString());
    EXPECT_EQ(model->GetNode("{PG-A1}"), nullptr);
}

TEST_F(TreeModel, RemovingANodeTakesItsLoadedSubtree) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    // Each call opens one level and works only on a node already loaded, so the order from the top
    // down matters. It leaves {IM-A2} three levels below the root for the removal to reach.
    Children("{PF-A1}");
    Children("{PG-A1}");
    Children("{FR-A2}");
    // The unknown ID is passed over and does not keep the removal of the other from taking effect.
    model->ClearTree(K2Vector<PMString>{"{PG-A1}", "{unknown}"});
    for (const char* gone : {"{PG-A1}", "{FR-A1}", "{FR-A2}", "{IM-A2}"}) {
        EXPECT_EQ(model->GetNode(gone), nullptr) << gone;
        EXPECT_EQ(model->GetParentItemID(gone), PMString()) << gone;
    }
    ClearLog();
    // The parent's child list was corrected during the removal, so the remaining page is answered
    // without asking the server again.
    EXPECT_EQ(Children("{PF-A1}"), "{PG-A2} ");
    EXPECT_TRUE(TreeRequests().empty());
}

TEST_F(TreeModel, APartialRefreshReadsTheNodeAndThenItsChildrenAgain) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    Children("{PF-A1}");
    Children("{PG-A1}");
    RenameItem("{PG-A1}", "Page one");
    DeleteItem("{FR-A1}");
    // {FR-A3} comes from {PG-A2}, which was not opened in this test. The tree does not hold it
    // yet, so its new parent can take it.
    MoveItem("{FR-A3}", "{PG-A1}");
    // This drops the node's loaded children at once and marks the node. The next call for its
    // children reads the node's record first, since the list of children may have changed, and
    // then the children: two requests. The mark is gone afterwards.
    model->PrepareNodeForRefresh("{PG-A1}");
    EXPECT_EQ(model->GetNode("{FR-A1}"), nullptr);
    ClearLog();
    EXPECT_EQ(Children("{PG-A1}"), "{FR-A2} {FR-A3} ");
    EXPECT_EQ(TreeRequests(), (Requests{"{PG-A1}", "{FR-A2}|{FR-A3}|"}));
    EXPECT_EQ(model->GetNode("{PG-A1}")->GetName(), PMString("Page one"));
    EXPECT_EQ(model->GetNode("{PG-A1}")->IsForPartialRefresh(), 0);
}

TEST_F(TreeModel, UpdatingANodeKeepsItsChildren) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    Children("{PF-A1}");
    RenameItem("{PF-A1}", "Renamed");
    // Only the node's own record is read again. Unlike PrepareNodeForRefresh, this keeps the
    // loaded children, so listing them below sends no request.
    model->UpdateSingleNode("{PF-A1}");
    EXPECT_EQ(model->GetNode("{PF-A1}")->GetName(), PMString("Renamed"));
    ClearLog();
    EXPECT_EQ(Children("{PF-A1}"), "{PG-A1} {PG-A2} ");
    EXPECT_TRUE(TreeRequests().empty());
}

TEST_F(TreeModel, FindsATemplateBelowANodeLevelByLevel) {
    model->Rebuild("{PRJ-B}", false, false, kCallerProjectTree, false);
    // Only the root is loaded at this point, so the search has to fetch the levels below as it
    // goes. The template is matched without regard to case.
    EXPECT_TRUE(model->HasDescendantOfTemplate("{PRJ-B}", "p_snippet"));
    // A node does not count as its own descendant, so the snippet does not find itself here, nor
    // does the project in the check further down.
    EXPECT_FALSE(model->HasDescendantOfTemplate("{SN-B}", "P_Snippet"));
    // The page is in the list because the search above loaded it, so this line depends on that
    // call.
    EXPECT_EQ(model->GetItemsOfTemplate("P_PAGE"), K2Vector<PMString>{"{PG-B}"});
    EXPECT_FALSE(model->HasDescendantOfTemplate("{PRJ-B}", "P_Project"));
    // The path is taken from the node and looked up again. The ASSERT keeps the next line from
    // following a null pointer.
    ASSERT_TRUE(model->GetNodeByPath(model->GetNode("{PG-B}")->GetQVPath()));
    EXPECT_EQ(model->GetNodeByPath(model->GetNode("{PG-B}")->GetQVPath())->GetQuorvaneID(), PMString("{PG-B}"));
}

TEST_F(TreeModel, ListsNodesOfATemplateAndFindsAPathInIDOrder) {
    // Twelve pages sent in falling ID order, all on one path (in two
    // spellings), and one book: whatever order the model keeps its nodes
    // in, the lists and the path's node go by ID.
    std::string ids, records, expected;
    // The letter's code picks the spelling. For 'a', 97 is odd and not a multiple of 3, which
    // gives "P_Page" and "/Pages/P"; for 'c', 99 is a multiple of 3, which gives "/pages/p". Both
    // spellings have to count as the same.
    for (char c = 'l'; c >= 'a'; --c) {
        const std::string id(1, c);
        ids += id + "|";
        records += id + ";" + id + ";;" + (c % 2 ? "P_Page" : "p_page") + ";;" + (c % 3 ? "/Pages/P" : "/pages/p") +
                   ";;;0;;;;;;;#";
    }
    for (char c = 'a'; c <= 'l'; ++c) expected += std::string(1, c) + " ";
    // The collected IDs end in a bar, so adding "m" completes the list: twelve pages and one book,
    // the 13 children counted below.
    Answer("R;Root;;P_Project;;/Pages;;" + ids + "m;0;;;;;;;");
    Answer(records + "m;M;;P_Book;;/Pages/P;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    ASSERT_EQ(model->GetChildCount("R"), 13);
    std::string listed;
    for (const PMString& id : model->GetItemsOfTemplate("P_PAGE")) listed += id.GetUTF8String() + " ";
    EXPECT_EQ(listed, expected);
    // Thirteen nodes match this path when case is ignored, because the book m has it too. The
    // lowest ID, a, must win although its record came after those of the other pages.
    const ProjectTVDataNode* onPath = model->GetNodeByPath("/PAGES/P");
    ASSERT_TRUE(onPath);
    EXPECT_EQ(onPath->GetQuorvaneID(), PMString("a"));
}

TEST_F(TreeModel, BrowserRootsAreNamedByTheirTitleKeys) {
    // Built this way the root takes both its names from the key of the browser's title and not
    // from the server's record, and its stored child count starts at 0. Its children are found all
    // the same once they are asked for.
    model->Rebuild("{PRJ-A}", false, false, kCallerExtensionsBrowser, true);
    const ProjectTVDataNode* root = model->GetNode("{PRJ-A}");
    EXPECT_EQ(root->GetName(), PMString("0x149700kEBTreeTitleKey"));
    EXPECT_EQ(root->GetDisplayName(), PMString("0x149700kEBTreeTitleKey"));
    EXPECT_EQ(root->GetStoredChildCount(), 0);
    EXPECT_EQ(Children("{PRJ-A}"), "{BK-A} ");
    // The caller given to Rebuild is passed on to the children loaded later.
    EXPECT_EQ(model->GetNode("{BK-A}")->GetCaller(), kCallerExtensionsBrowser);
}

TEST_F(TreeModel, AnEmptyChildrenAnswerIsNotAskedAgain) {
    model->Rebuild("{PF-A1}", false, false, kCallerProjectTree, false);
    ClearLog();
    // Only one fault is scripted. The second count must come from what the model remembers, which
    // the single request in the log confirms.
    server.Script("CollectDataStringCaller", ScriptedAnswer::Fault("busy"));
    EXPECT_EQ(model->GetChildCount("{PF-A1}"), 0);
    EXPECT_EQ(model->GetChildCount("{PF-A1}"), 0);
    EXPECT_EQ(TreeRequests().size(), 1u);
}

TEST_F(TreeModel, AChildsIndexFollowsTheRemovalOfAnEarlierSibling) {
    Answer("R;Root;;P_Project;;;;a|b|c|d;0;;;;;;;");
    Answer("a;A;;P_Book;;;;;0;;;;;;;#b;B;;P_Book;;;;;0;;;;;;;#c;C;;P_Book;;;;;0;;;;;;;#d;D;;P_Book;;;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    ASSERT_EQ(model->GetChildCount("R"), 4);
    EXPECT_EQ(model->GetChildIndexFor("R", "c"), 2);
    model->ClearTree(K2Vector<PMString>{"b"});
    // c was answered as 2 just before, so a remembered index would now be wrong. With b gone, a, c
    // and d stand at 0, 1 and 2.
    EXPECT_EQ(model->GetChildIndexFor("R", "c"), 1);
    EXPECT_EQ(model->GetChildIndexFor("R", "d"), 2);
    EXPECT_EQ(model->GetChildIndexFor("R", "b"), -1);
    // c is in the tree but below R, so it has no index under a.
    EXPECT_EQ(model->GetChildIndexFor("a", "c"), -1);
    EXPECT_EQ(model->GetChildIndexFor("R", "C"), -1);  // the exact text
}

// A path that continues the parent's keeps only its end: the node, its
// copies and a copy made before its parents went still answer it whole.
TEST_F(TreeModel, PathsThatContinueTheParentsAnswerWhole) {
    Answer("R;Root;;P_Project;;/Cat;;a|b;0;;;;;;;");
    // "/Cat/A" continues the root's "/Cat", while "/Elsewhere/B" shares nothing with it. The two
    // ways of keeping a path must give the same kind of answer.
    Answer("a;A;;P_Book;;/Cat/A;;;0;;;;;;;#b;B;;P_Book;;/Elsewhere/B;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    ASSERT_EQ(model->GetChildCount("R"), 2);
    EXPECT_EQ(model->GetNode("a")->GetQVPath(), PMString("/Cat/A"));
    EXPECT_EQ(model->GetNode("b")->GetQVPath(), PMString("/Elsewhere/B"));
    EXPECT_EQ(model->GetNode("R")->GetNthChild(0).GetQVPath(), PMString("/Cat/A"));
    EXPECT_EQ(model->GetNodeByPath("/cat/a"), model->GetNode("a"));
    // The copy is made while the root still exists and read after ClearTree has removed all nodes.
    // It must therefore hold on to whatever part of the path it shares with the parent.
    const ProjectTVDataNode copy(*model->GetNode("a"));
    model->ClearTree();
    EXPECT_EQ(copy.GetQVPath(), PMString("/Cat/A"));

    // A chain: each node's path its parent's and one more name.
    std::vector<std::unique_ptr<ProjectTVDataNode>> chain;
    std::string path;
    for (int i = 0; i < 50; ++i) {
        path += "/" + std::to_string(i);
        auto node = std::make_unique<ProjectTVDataNode>();
        node->SetQVPath(PMString(path));
        // The node's own path is set first, because sharing compares it with the parent's. The
        // first node has no parent and keeps "/0" whole; the second, "/0/1", continues it.
        if (!chain.empty()) node->ShareQVPathOf(*chain.back());
        chain.push_back(std::move(node));
    }
    const ProjectTVDataNode last(*chain.back());
    // Destroys all fifty nodes. The copy has to rebuild the path from all fifty names, so the
    // shared parts must live as long as a node still needs them.
    chain.clear();
    EXPECT_EQ(last.GetQVPath().GetUTF8String(), path);
}

// Opened a step at a time, a chain checks each child's path against the
// whole path of the node loaded last: a path that continues it shares it,
// one that differs inside it (or is no longer) is kept as it came.
TEST_F(TreeModel, AChainOpenedAStepAtATimeAnswersEachPathWhole) {
    // The five answers follow the order of opening: the root, a, b, the four children of b and
    // finally g below d. Each Children call further down uses one of them.
    Answer("R;Root;;P_Project;;/R;;a;0;;;;;;;");
    Answer("a;A;;P_Book;;/R/A;;b;0;;;;;;;");
    Answer("b;B;;P_Book;;/R/A/B;;c|d|e|f;0;;;;;;;");
    Answer(
        "c;C;;P_Book;;/R/X/B/C;;;0;;;;;;;#d;D;;P_Book;;/R/A/B/D;;g;0;;;;;;;#e;E;;P_Book;;/R/A;;;0;;;;;;;#"
        "f;F;;P_Book;;;;;0;;;;;;;");
    Answer("g;G;;P_Page;;/R/A/B/D/G;;;0;;;;;;;");
    model->Rebuild("R", false, false, kCallerProjectTree, false);
    EXPECT_EQ(Children("R"), "a ");
    EXPECT_EQ(Children("a"), "b ");
    // The four children try the cases against b's "/R/A/B". c is longer but differs inside it at
    // X, d continues it, e is "/R/A" and ends before it, and f has no path at all.
    EXPECT_EQ(Children("b"), "c d e f ");
    EXPECT_EQ(Children("d"), "g ");
    const std::pair<const char*, const char*> paths[] = {{"a", "/R/A"},      {"b", "/R/A/B"}, {"c", "/R/X/B/C"},
                                                         {"d", "/R/A/B/D"},  {"e", "/R/A"},   {"f", ""},
                                                         {"g", "/R/A/B/D/G"}};
    // a and e have the same path by different ways, one continuing its parent's and one kept as it
    // came, and both must be answered in full.
    for (const auto& [id, path] : paths) EXPECT_EQ(model->GetNode(id)->GetQVPath(), PMString(path)) << id;
    EXPECT_EQ(model->GetNodeByPath("/r/a/b/d/g"), model->GetNode("g"));
    // The index of a node that is not a child, found without the siblings.
    EXPECT_EQ(model->GetChildIndexFor("b", "b"), -1);
    EXPECT_EQ(model->GetChildIndexFor("b", "a"), -1);
    EXPECT_EQ(model->GetChildIndexFor("b", "g"), -1);
    EXPECT_EQ(model->GetChildIndexFor("b", "f"), 3);
}

}  // namespace
