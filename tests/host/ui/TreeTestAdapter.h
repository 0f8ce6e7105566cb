// A tree for the host's tree-view tests: nodes named by texts (compared
// without letter case), children listed per node, and a count of the
// child counts asked per node (what a model would fetch). The test tree
// class (kTestTreeBoss) is a tree widget whose adapter answers from it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "IControlView.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "NodeID.h"

namespace treetest {

constexpr NodeType kTestNodeType = 0x7F7701;
constexpr ClassID kTestTreeBoss = ClassID(0x7F7701);

struct TestTree {
    std::string root;
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, int> childCountAsks;
};
TestTree& Tree();

NodeID Node(const std::string& id);
// The text of a test node ID ("" for another kind).
std::string IdOf(const NodeID& node);
// The laid-out rows as "name/depth", "+" for an expanded node and "*" for a
// selected one, each node named by nameOf.
std::string RowsText(const ITreeViewMgr* view, const ITreeViewController* selection,
                     std::string (*nameOf)(const NodeID&));
// Registers the test tree class (once per host start) and makes a tree
// widget of it, 200 by 100, AddRef'd.
IControlView* MakeTestTree();

}  // namespace treetest
