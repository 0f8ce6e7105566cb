// The tree node records: the tokenizer of one record and the node's
// children and copies.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "MTDataCollector.h"
#include "ProjectTVDataNode.h"

namespace {

// Every field of a collector as one line, empty fields left out.
std::string Fields(const MTDataCollector& c) {
    std::string out;
    // The space depends on whether out is still empty, not on the field's place, so a record
    // without an ID would still give a line with no leading space.
    auto add = [&](const char* name, const PMString& value) {
        if (!value.IsEmpty()) out += std::string(out.empty() ? "" : " ") + name + "=" + value.GetUTF8String();
    };
    // The calls follow the order of the tokens in a record, which is why the record numbered 1 to
    // 20 reads back in rising order.
    add("id", c.QuorvaneID);
    add("name", c.Name);
    add("display", c.DisplayName);
    add("master", c.Master);
    add("tip", c.ToolTip);
    add("path", c.QVPath);
    add("seven", c.Unused);
    add("children", c.ChildIds);
    // Rights are a number, so 0 counts as empty here: a token such as "many" leaves no rights
    // entry, just as a missing one does.
    if (c.Privelege != 0) out += std::string(out.empty() ? "" : " ") + "rights=" + std::to_string(c.Privelege);
    add("icon", c.Icon);
    add("info", c.AddInfo);
    add("field", c.ItemField);
    add("ref", c.ItemReference);
    add("refname", c.ItemReferenceDisplayName);
    add("media", c.MediaLibraryReferenceDisplayName);
    return out;
}

struct RecordCase {
    const char* label;
    const char* record;
    const char* fields;
};

// A token counts only once its semicolon closes it. "I;N;;" closes an empty third token, so the
// display name falls back to N, while "I;N;D" never closes it and the display name stays empty. An
// empty first token leaves the whole collector empty, and tokens after the fifteenth are dropped.
const RecordCase kRecords[] = {
    {"fifteen tokens with an empty display name", "I;N;;P_Page;tip;/a/N;x;c1|c2|;48;i.png;more;F;R;RN;MN;",
     "id=I name=N display=N master=P_Page tip=tip path=/a/N seven=x children=c1|c2| rights=48 icon=i.png info=more "
     "field=F ref=R refname=RN media=MN"},
    {"third token without its end", "I;N;D", "id=I name=N"},
    {"a record starting with the separator", ";N;D;P_Page;tip;", ""},
    {"twenty tokens", "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;",
     "id=1 name=2 display=3 master=4 tip=5 path=6 seven=7 children=8 rights=9 icon=10 info=11 field=12 ref=13 "
     "refname=14 media=15"},
    {"an ID and three separators", "I;;;", "id=I"},
    {"the empty record", "", ""},
    {"no separator at all", "just text", ""},
    {"a hash inside a record", "I#1;N#2;;", "id=I#1 name=N#2 display=N#2"},
    {"rights that are no number", "I;N;D;M;;;;;many;", "id=I name=N display=D master=M"},
    {"text after the last separator", "I;N;D;M;tail", "id=I name=N display=D master=M"},
    {"a display name of its own", "I;N;D;", "id=I name=N display=D"},
};

class RecordTokens : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTokens, FillTheFieldsInOrder) {
    const MTDataCollector collector{PMString(GetParam().record)};
    EXPECT_EQ(Fields(collector), GetParam().fields);
    // The records that yield no ID skip this check, as there is no text whose translatable flag
    // matters.
    if (!collector.QuorvaneID.IsEmpty()) EXPECT_FALSE(collector.QuorvaneID.IsTranslatable());
    EXPECT_EQ(MTDataCollector(collector).QuorvaneID, collector.QuorvaneID);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordTokens, ::testing::ValuesIn(kRecords), CaseNameOf<&RecordCase::label>());

ProjectTVDataNode Node(const char* id, const char* name = "") {
    ProjectTVDataNode node;
    node.SetQuorvaneID(id);
    node.SetName(name);
    return node;
}

std::string ChildIDs(const ProjectTVDataNode& node) {
    std::string out;
    // Each ID is followed by a space, the last one too, so expected lists end in a space and a
    // node without children gives an empty string.
    for (int32 i = 0; i < node.ChildCount(); ++i) out += node.GetNthChild(i).GetQuorvaneID().GetUTF8String() + " ";
    return out;
}

TEST(TreeNode, RemovesOnlyTheFirstChildOfAnIDAndKeepsTheOrder) {
    ProjectTVDataNode parent = Node("p");
    for (const char* id : {"a", "b", "a", "c"}) parent.AddChild(Node(id));
    // No child has this ID, so the list must stay as it was.
    parent.RemoveChild(Node("x"));
    EXPECT_EQ(ChildIDs(parent), "a b a c ");
    // The differing name shows that the match is by ID. Taking the first "a" leaves "b a c";
    // taking the second would leave "a b c".
    parent.RemoveChild(Node("a", "another name"));
    EXPECT_EQ(ChildIDs(parent), "b a c ");
}

TEST(TreeNode, CopiesAnswerAsTheOriginalWithItsChildrenAndParent) {
    ProjectTVDataNode grand = Node("g");
    ProjectTVDataNode node = Node("n", "Name");
    node.SetParent(&grand);
    node.SetMaster("P_Page");
    node.SetPrivelege(56);
    node.SetChildIds("a|b|");
    node.SetCaller(6);
    node.SetForPartialRefresh(1);
    // 7 differs from the two children added below, so the copies must carry the stored number and
    // not a fresh count.
    node.SetChildCount(7);
    ProjectTVDataNode child = Node("a");
    child.AddChild(Node("a1"));
    node.AddChild(child);
    node.AddChild(Node("b"));

    ProjectTVDataNode copy(node);
    ProjectTVDataNode deep;
    // This child must be gone afterwards: deepcopy replaces the children and does not append to
    // them.
    deep.AddChild(Node("old"));
    deep.deepcopy(node);
    for (const ProjectTVDataNode* c : {&copy, &deep}) {
        // The parent is compared by address, so copies share the original's parent and do not
        // clone it.
        EXPECT_EQ(c->GetParent(), &grand);
        EXPECT_EQ(c->GetName(), PMString("Name"));
        EXPECT_EQ(c->GetMaster(), PMString("P_Page"));
        EXPECT_EQ(c->GetPrivelege(), 56);
        EXPECT_EQ(c->GetChildIds(), PMString("a|b|"));
        EXPECT_EQ(c->GetCaller(), 6);
        EXPECT_EQ(c->IsForPartialRefresh(), 1);
        EXPECT_EQ(c->GetStoredChildCount(), 7);
        EXPECT_EQ(ChildIDs(*c), "a b ");
        EXPECT_EQ(ChildIDs(c->GetNthChild(0)), "a1 ");
    }
    // A node may take a copy of its own child.
    node.deepcopy(node.GetNthChild(0));
    // The source lies among the children that the copy replaces, so its ID and its own child must
    // survive their removal.
    EXPECT_EQ(node.GetQuorvaneID(), PMString("a"));
    EXPECT_EQ(ChildIDs(node), "a1 ");
}

TEST(TreeNode, IsEqualByIDAlone) {
    EXPECT_TRUE(Node("x", "one") == Node("x", "two"));
    // IDs differing only in case are different nodes.
    EXPECT_FALSE(Node("x") == Node("X"));
}

TEST(TreeNode, RemovingAllChildrenResetsTheStoredCount) {
    ProjectTVDataNode node = Node("n");
    node.AddChild(Node("a"));
    // 4 differs from the one real child, so both counts have to reach zero separately.
    node.SetChildCount(4);
    node.RemoveAllChildren();
    EXPECT_EQ(node.ChildCount(), 0);
    EXPECT_EQ(node.GetStoredChildCount(), 0);
}

}  // namespace
