// The document helpers' answers on one labelled document (LabelledPage.h):
// lists, filters, selection, pages, threads, text, locks, links, records
// and the tree walk.
#include <algorithm>

#include "CaseName.h"
#include "CommandJournal.h"
#include "DocumentTestSupport.h"
#include "IDocument.h"
#include "LabelledPage.h"
#include "LayoutContext.h"
#include "MTGeneralFunctions.h"
#include "MTQuorvaneIndex.h"
#include "TextModel.h"

namespace {

// Commas go between entries and not before the first, so {"Q4","Q11"} becomes "Q4,Q11". Entries
// are not quoted, and an empty list gives an empty string.
std::string Join(const K2Vector<PMString>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + texts[i].GetUTF8String();
    return out;
}

// Keeps the order and any repeats as given, since several cases rely on a list that is out of item
// order or names an ID twice.
K2Vector<PMString> Ids(std::initializer_list<const char*> ids) {
    K2Vector<PMString> out;
    for (const char* id : ids) out.push_back(PMString(id));
    return out;
}

// One row of the table below: what to ask of the helpers and the answer as text. Putting each
// answer into one string lets lists, flags and counts share a single comparison.
struct HelperCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. What a case
    // needs has to come through the fixture passed in.
    std::string (*answer)(LabelledPageTest& t);
    const char* expected;
};

// The second argument 0 leaves out items on hidden layers such as H1; with 1 they are included, as
// the first two cases show.
UIDList All(LabelledPageTest& t) { return MTGeneralFunctions().GetListOfAllItems(t.doc, 0); }

InterfacePtr<IDocument> Doc(LabelledPageTest& t) {
    return InterfacePtr<IDocument>(HostDocuments::QueryDocument(t.doc));
}

// What the tree walk sees: a page "page" of template P_Page above a frame
// "frame" (template P_TextFrame), below a root "root" (P_Project).
PMString TreeMaster(const PMString& id, WidgetID, WidgetID) {
    // Any other ID, "unknown" and "loop" included, gets an empty template name.
    std::string s = id.GetUTF8String();
    if (s == "frame") return PMString("P_TextFrame");
    if (s == "page") return PMString("P_Page");
    if (s == "root") return PMString("P_Project");
    return PMString();
}
// The root has no parent here, so an empty answer marks the top of the tree. "loop" is its own
// parent and is meant to be paired with LoopMaster.
PMString TreeParent(const PMString& id, WidgetID, WidgetID) {
    std::string s = id.GetUTF8String();
    if (s == "frame") return PMString("page");
    if (s == "page") return PMString("root");
    if (s == "loop") return PMString("loop");
    return PMString();
}
// A tree whose data runs in a circle: every node names itself its parent.
PMString LoopMaster(const PMString&, WidgetID, WidgetID) { return PMString("P_Folder"); }

// The caller must install its look-up pair with SetTreeLookup first. The widget IDs do not affect
// the answers, because the look-up functions here ignore those parameters.
std::string Walk(const char* id, const char* templateName) {
    return MTGeneralFunctions()
        .GetParentOfMaster(PMString(id), PMString(templateName), WidgetID(0x149700), WidgetID(0x149709))
        .GetUTF8String();
}

// Each row runs as a test of its own with a new fixture object, so a row must set up what it needs
// and not count on the rows above. Lists are compared with their order, so a helper that returns
// the right items in another order fails.
const HelperCase kHelperCases[] = {
    {"all items of visible layers, groups as members, masters last",
     [](LabelledPageTest& t) { return t.Names(All(t)); },
     "T1,T2,T3,Img,Empty,Rect,Oval,Line,Poly,Path,G1,G2,G3,Plain,Bare,T4,M1"},
    {"all items of every layer",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().GetListOfAllItems(t.doc, 1)); },
     "H1,T1,T2,T3,Img,Empty,Rect,Oval,Line,Poly,Path,G1,G2,G3,Plain,Bare,T4,M1"},
    {"items on page 1 with groups whole, hidden layers too",
     [](LabelledPageTest& t) {
         // With 0 as the last argument a group counts as one item, so Outer stands where the next
         // case, which leaves the argument out, has G1,G2,G3. H1 comes last here, although it
         // comes first in the list of every layer.
         return t.Names(MTGeneralFunctions().GetListOfItemsOnPage(t.Page(0).GetUID(), t.doc, 0));
     },
     "T1,T2,T3,Img,Empty,Rect,Oval,Line,Poly,Path,Outer,Plain,Bare,H1"},
    {"items on page 1 with group members, hidden layers too",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().GetListOfItemsOnPage(t.Page(0).GetUID(), t.doc)); },
     "T1,T2,T3,Img,Empty,Rect,Oval,Line,Poly,Path,G1,G2,G3,Plain,Bare,H1"},
    {"items on no page",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().GetListOfItemsOnPage(kInvalidUID, t.doc)); }, ""},
    {"members of nested groups depth first",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().GetGroupItems(t.Item("Outer"))); }, "G1,G2,G3"},
    {"members of a plain frame",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().GetGroupItems(t.Item("Rect"))); }, ""},
    {"labelled pages", [](LabelledPageTest& t) { return Join(MTGeneralFunctions().GetAllPagesOnDocument(Doc(t))); },
     "P2"},
    {"labelled pages of no document",
     [](LabelledPageTest&) { return Join(MTGeneralFunctions().GetAllPagesOnDocument(nil)); }, ""},
    {"filter by IDs keeps item order",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         // The IDs are given as Q6 then Q1, yet T1 (Q1) is expected before Rect (Q6): the item
         // list sets the order, and an ID without a frame adds nothing.
         K2Vector<PMString> ids = Ids({"Q6", "Q1", "nothing"});
         return t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&all, &ids));
     },
     "T1,Rect"},
    {"filter by IDs counts letter case",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         // Frames with the IDs Q1 and Dup do exist, so the empty result comes from the letter case
         // alone.
         K2Vector<PMString> ids = Ids({"q1", "DUP"});
         return t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&all, &ids));
     },
     ""},
    {"filter by an ID two frames share, with the IDs found",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         K2Vector<PMString> ids = Ids({"Dup"}), found;
         // The found list gets one entry for each frame kept, not for each ID asked, so a single
         // "Dup" yields two entries that line up with G1 and G2.
         std::string names = t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&all, &ids, &found));
         return names + " found " + Join(found);
     },
     "G1,G2 found Dup,Dup"},
    {"filter items the document's index does not list: groups and hidden layers",
     [](LabelledPageTest& t) {
         // Built by hand because All leaves out H1 and lists members in place of their groups. The
         // first reference brings the database along; the others are appended as bare UIDs.
         UIDList items(t.Item("H1"));
         items.Append(t.Item("Outer").GetUID());
         items.Append(t.Item("Inner").GetUID());
         items.Append(t.Item("Rect").GetUID());
         K2Vector<PMString> ids = Ids({"H1", "OuterID", "Q6"}), found;
         std::string kept = t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&items, &ids, &found));
         // The same four items go through both filters and split between them: three carry an ID,
         // and Inner, which has none, falls to the second filter.
         std::string unlinked = t.Names(MTGeneralFunctions().FilterNoneQuorvaneFrames(&items));
         return kept + " found " + Join(found) + " unlinked " + unlinked;
     },
     "H1,Outer,Rect found H1,OuterID,Q6 unlinked Inner"},
    {"filter by the empty ID keeps nothing",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         K2Vector<PMString> ids = Ids({""});
         return t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&all, &ids));
     },
     ""},
    {"filter linked frames",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         // Without an ID list the filter keeps frames that carry any ID. That makes 14 of the 17
         // items; the other three, G3, Plain and Bare, are the answer of the next case.
         return t.Names(MTGeneralFunctions().FilterQuorvaneFrames(&all));
     },
     "T1,T2,T3,Img,Empty,Rect,Oval,Line,Poly,Path,G1,G2,T4,M1"},
    {"filter unlinked frames, empty and absent labels alike",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         return t.Names(MTGeneralFunctions().FilterNoneQuorvaneFrames(&all));
     },
     "G3,Plain,Bare"},
    {"filter a flow",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         return t.Names(MTGeneralFunctions().FilterConnectedFrames(&all, PMString("story")));
     },
     "T1,T2,T3"},
    {"filter the empty flow",
     [](LabelledPageTest& t) {
         UIDList all = All(t);
         return t.Names(MTGeneralFunctions().FilterConnectedFrames(&all, PMString("")));
     },
     ""},
    {"filter no list", [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().FilterQuorvaneFrames(nil)); }, ""},
    {"index of a value",
     [](LabelledPageTest&) {
         // "b" stands at positions 1 and 2, and the first one counts. A missing value gives -1, as
         // the next case shows.
         return std::to_string(MTGeneralFunctions().GetIndex(Ids({"a", "b", "b"}), PMString("b")));
     },
     "1"},
    {"index in an empty list",
     [](LabelledPageTest&) { return std::to_string(MTGeneralFunctions().GetIndex({}, PMString("b"))); }, "-1"},
    {"select frames by IDs",
     [](LabelledPageTest& t) {
         K2Vector<PMString> ids = Ids({"Q7", "Q2"});
         MTGeneralFunctions().SelectPageItems(&ids, 0);
         return t.Selection();
     },
     "T2,Oval"},
    {"select by IDs no frame carries clears the selection",
     [](LabelledPageTest& t) {
         // Rect is selected beforehand so that an empty selection at the end proves it was
         // cleared, not that nothing had been selected at all.
         HostLayout::SelectItems(UIDList(t.Item("Rect")));
         K2Vector<PMString> ids = Ids({"none"});
         MTGeneralFunctions().SelectPageItems(&ids, 1);
         return t.Selection();
     },
     ""},
    {"select frames by reference",
     [](LabelledPageTest& t) {
         // Bare carries no ID, so this also shows that selecting by reference does not depend on
         // labels.
         UIDList items(t.Item("Bare"));
         items.Append(t.Item("Img").GetUID());
         MTGeneralFunctions().SelectPageItemByUIDRef(items, 1);
         return t.Selection();
     },
     "Bare,Img"},
    {"the one frame of an ID",
     [](LabelledPageTest& t) {
         // The look-up also changes the selection. It needs its own statement, because C++ does
         // not fix which operand of + is evaluated first and the selection must be read
         // afterwards.
         std::string found = t.Names(UIDList(MTGeneralFunctions().GetQvPageItemUidRef(PMString("Q9"))));
         return found + " selected " + t.Selection();
     },
     "Poly selected Poly"},
    {"no frame for an ID two frames carry, both stay selected",
     [](LabelledPageTest& t) {
         // Null here means "not exactly one" and not "none". A caller can tell the two apart by
         // the selection, which holds both frames that share the ID.
         UIDRef found = MTGeneralFunctions().GetQvPageItemUidRef(PMString("Dup"));
         return std::string(found == UIDRef::gNull ? "null" : "found") + " selected " + t.Selection();
     },
     "null selected G1,G2"},
    {"no frame for a hidden layer's ID",
     [](LabelledPageTest&) {
         // H1 does carry this ID, as the filter case above shows when it is handed the frame
         // itself. The look-up by ID does not reach its hidden layer.
         return std::string(MTGeneralFunctions().GetQvPageItemUidRef(PMString("H1")) == UIDRef::gNull ? "null"
                                                                                                      : "found");
     },
     "null"},
    {"selection check",
     [](LabelledPageTest& t) {
         HostLayout::SelectItems(UIDList(t.Item("Oval")));
         return t.Names(MTGeneralFunctions().CheckSelection());
     },
     "Oval"},
    {"selection check with nothing selected",
     [](LabelledPageTest& t) { return t.Names(MTGeneralFunctions().CheckSelection()); }, ""},
    {"deselect all",
     [](LabelledPageTest& t) {
         HostLayout::SelectItems(UIDList(t.Item("Oval")));
         MTGeneralFunctions().DeselectAll();
         return t.Selection();
     },
     ""},
    {"show the page of a server page",
     [](LabelledPageTest& t) {
         MTGeneralFunctions f;
         UID page = f.SelectPageByItemId(PMString("P2"));
         // Two flags in one string: the page returned is the second page, and that page has also
         // become the active one.
         return std::to_string(page == t.Page(1).GetUID()) + std::to_string(f.GetActivePageUID() == t.Page(1).GetUID());
     },
     "11"},
    {"no page of an unknown server page",
     [](LabelledPageTest& t) {
         MTGeneralFunctions f;
         // "P2" exists but "p2" does not, so letter case counts for pages too. The second flag
         // checks that the failed look-up leaves the first page active.
         UID page = f.SelectPageByItemId(PMString("p2"));
         return std::to_string(page == kInvalidUID) + std::to_string(f.GetActivePageUID() == t.Page(0).GetUID());
     },
     "11"},
    {"thread a flow in its order",
     [](LabelledPageTest& t) {
         // Q1 belongs to T1, which ends up last in the thread, so the ID passed need not be that
         // of the flow's first frame. The whole flow gets one fitting command, not one for each
         // frame.
         MTGeneralFunctions().ConnectTextFrames(PMString("Q1"), Doc(t));
         UIDRef story(t.doc.GetDataBase(), HostStories::GetStory(t.Item("T2")));
         return t.Names(HostStories::GetThread(story)) + " fitted " + std::to_string(t.CountCommands(kFittingCmdBoss));
     },
     "T2,T3,T1 fitted 1"},
    {"a flow of one frame is left alone",
     [](LabelledPageTest& t) {
         MTGeneralFunctions().ConnectTextFrames(PMString("Q11"), Doc(t));
         UIDRef story(t.doc.GetDataBase(), HostStories::GetStory(t.Item("T4")));
         // The two command counts are added, so 0 means that neither a link nor a fitting command
         // was run.
         return t.Names(HostStories::GetThread(story)) + " commands " +
                std::to_string(t.CountCommands(kLinkTextFramesCmdBoss) + t.CountCommands(kFittingCmdBoss));
     },
     "T4 commands 0"},
    {"unthread at a frame",
     [](LabelledPageTest& t) {
         MTGeneralFunctions f;
         // Threading first gives T2,T3,T1. Q2 is T2, the head of that thread, and after the cut
         // its story runs through T2 alone.
         f.ConnectTextFrames(PMString("Q1"), Doc(t));
         f.DisconnectTextFrames(PMString("Q2"));
         UIDRef story(t.doc.GetDataBase(), HostStories::GetStory(t.Item("T2")));
         return t.Names(HostStories::GetThread(story));
     },
     "T2"},
    {"delete a story's text but its final return",
     [](LabelledPageTest& t) {
         UIDRef story(t.doc.GetDataBase(), HostStories::GetStory(t.Item("T1")));
         // Text is added first so that there is something to delete. The remaining length of 1 is
         // the final return, which stays in the story.
         HostText::InsertText(story, 0, WideString("abc"));
         bool16 deleted = MTGeneralFunctions().DeleteTextContent(t.Item("T1"));
         return std::to_string(deleted) + " length " + std::to_string(HostText::GetLength(story));
     },
     "1 length 1"},
    {"no text to delete in a graphic frame",
     [](LabelledPageTest& t) { return std::to_string(MTGeneralFunctions().DeleteTextContent(t.Item("Img"))); }, "0"},
    {"delete frames one by one",
     [](LabelledPageTest& t) {
         UIDList items(t.Item("Rect"));
         items.Append(t.Item("Oval").GetUID());
         MTGeneralFunctions().DeleteFrames(&items);
         // The first number shows that each frame got its own delete command. The second joins
         // both checks with "or", so 0 means that neither frame is left.
         return std::to_string(t.CountCommands(kDeleteCmdBoss)) + " " +
                std::to_string(HostPageItems::IsPageItem(t.Item("Rect")) || HostPageItems::IsPageItem(t.Item("Oval")));
     },
     "2 0"},
    {"lock an image frame",
     [](LabelledPageTest& t) {
         // The answer 0 is not a failure, since the frame does get locked. It reports that no text
         // story was involved; the text frame in the next case answers 1.
         bool16 story = MTGeneralFunctions().SetInsertLock(t.Item("Img"), 1, 1, 50);
         return std::to_string(story) + " locked " + std::to_string(HostAppearance::IsLocked(t.Item("Img"))) +
                " opacity " + std::to_string(static_cast<int>(HostAppearance::GetOpacity(t.Item("Img"))));
     },
     "0 locked 1 opacity 50"},
    {"lock a text frame and its story",
     [](LabelledPageTest& t) {
         MTGeneralFunctions f;
         bool16 story = f.SetInsertLock(t.Item("T1"), 1, 0, 0);
         // The second call takes the lock off again, so the state printed is that after unlocking,
         // while the story flag comes from the first call.
         f.SetInsertLock(t.Item("T1"), 0, 0, 0);
         return std::to_string(story) + " locked " + std::to_string(HostAppearance::IsLocked(t.Item("T1")));
     },
     "1 locked 0"},
    {"relink to the file already linked updates the link",
     [](LabelledPageTest& t) {
         bool16 ok = MTGeneralFunctions().RelinkGraphicFrame(t.Item("Img"), IDFile(t.File("photo.png")));
         // Success with no relink command: when the file is the same, the helper must not replace
         // the link.
         return std::to_string(ok) + " relinks " + std::to_string(t.CountCommands(kRelinkCmdBoss));
     },
     "1 relinks 0"},
    {"relink to another file",
     [](LabelledPageTest& t) {
         // The file has to exist before the frame can be linked to it.
         WritePNG(t.File("other.png"), 10, 10);
         bool16 ok = MTGeneralFunctions().RelinkGraphicFrame(t.Item("Img"), IDFile(t.File("other.png")));
         // The content and its link are looked up after the call, starting from the frame, so the
         // check reads what the frame holds now and not an older reference.
         UIDRef image(t.doc.GetDataBase(), HostImages::GetFrameContent(t.Item("Img")));
         UIDRef link(t.doc.GetDataBase(), HostLinks::GetLinkOf(image));
         return std::to_string(ok) + " " +
                std::to_string(HostLinks::GetURI(link) == URI::FromFile(IDFile(t.File("other.png"))));
     },
     "1 1"},
    {"relink an empty frame",
     [](LabelledPageTest& t) {
         // This is the same file that works for Img, so the 0 comes from the frame having no
         // content to relink.
         return std::to_string(MTGeneralFunctions().RelinkGraphicFrame(t.Item("Empty"), IDFile(t.File("photo.png"))));
     },
     "0"},
    {"records of field-bound frames, masters left out",
     [](LabelledPageTest& t) {
         std::string out;
         // Each record is written as ID/field/reference; so a wrong value in any of the three
         // parts shows up in the comparison.
         for (const MTDataRefItem& r : MTGeneralFunctions().RetrieveTags(Doc(t)))
             out += r.QuorvaneID.GetUTF8String() + "/" + r.ItemField.GetUTF8String() + "/" +
                    r.ItemReference.GetUTF8String() + ";";
         return out;
     },
     "Q4/Photo/R4;Q11/Body/R11;"},
    {"records read again after labels, frames and names change",
     [](LabelledPageTest& t) {
         MTGeneralFunctions f;
         // A first reading whose result is dropped, so that anything the helper keeps between
         // calls is already filled when the changes below are made.
         f.RetrieveTags(Doc(t));
         // Each change must show in the second reading: Empty gains the reference it lacked and
         // appears as Q5, Img changes its field from Photo to Logo, and the record of T4 (Q11)
         // goes away with its frame.
         HostLabels::SetLabel(t.Item("Empty"), PMString("ItemReferenceID"), PMString("R5"));
         HostLabels::SetLabel(t.Item("Img"), PMString("QuorvaneFieldname"), PMString("Logo"));
         HostPageItems::Delete(UIDList(t.Item("T4")));
         std::string out;
         for (const MTDataRefItem& r : f.RetrieveTags(Doc(t)))
             out += r.QuorvaneID.GetUTF8String() + "/" + r.ItemField.GetUTF8String() + "/" +
                    r.ItemReference.GetUTF8String() + ";";
         return out;
     },
     "Q4/Logo/R4;Q5/Caption/R5;"},
    {"records of no document",
     [](LabelledPageTest&) { return std::to_string(MTGeneralFunctions().RetrieveTags(nil).size()); }, "0"},
    {"tree walk from a page to itself",
     [](LabelledPageTest&) {
         SetTreeLookup({&TreeMaster, &TreeParent});
         // The start node itself is tested before its parents, so a page asked for its page
         // answers with its own ID.
         return Walk("page", "P_Page");
     },
     "page"},
    {"tree walk from a frame to its page",
     [](LabelledPageTest&) {
         SetTreeLookup({&TreeMaster, &TreeParent});
         return Walk("frame", "P_Page");
     },
     "page"},
    {"tree walk past the root",
     [](LabelledPageTest&) {
         SetTreeLookup({&TreeMaster, &TreeParent});
         // No node has this template, so the walk climbs from frame to page to root, meets the
         // empty parent and answers with an empty ID.
         return Walk("frame", "P_Snippet");
     },
     ""},
    {"tree walk from an ID not in the tree",
     [](LabelledPageTest&) {
         SetTreeLookup({&TreeMaster, &TreeParent});
         // Unlike a walk that runs out at the root, an ID without a template comes back unchanged.
         // Callers cannot take a non-empty answer as proof that a match was found.
         return Walk("unknown", "P_Page");
     },
     "unknown"},
    {"tree walk in a circle ends",
     [](LabelledPageTest&) {
         // The template is P_Folder at each step and the parent is the same node again, so neither
         // a match nor an empty parent can stop the walk. Without a stop of its own in the helper
         // this test would hang.
         SetTreeLookup({&LoopMaster, &TreeParent});
         return Walk("loop", "P_Page");
     },
     ""},
};

// Adds the table row to the fixture. The tests further down use LabelledPageTest directly, as they
// take no parameter.
class HelperAnswerTest : public LabelledPageTest, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(HelperAnswerTest, AnswersOnTheLabelledPage) {
    // Drops the commands recorded while the page was built, so the counts in the table cover only
    // what the case itself runs.
    CmdUtils::ClearJournal();
    EXPECT_EQ(GetParam().expected, GetParam().answer(*this));
}

// Googletest requires the names in a suite to be unique, so a new row needs a name that no other
// row has.
INSTANTIATE_TEST_SUITE_P(Helpers, HelperAnswerTest, ::testing::ValuesIn(kHelperCases), CaseNameOf<&HelperCase::name>());

// The index of server IDs follows every change: relabelled, new, copied
// and deleted frames are found as they now stand, and look-ups without a
// change in between use the index made once.
TEST_F(LabelledPageTest, LookUpsByIDFollowEveryChange) {
    MTGeneralFunctions f;
    // This first look-up makes sure that the index exists before its builds are counted; otherwise
    // the look-ups in the loop could add one.
    EXPECT_EQ(Item("Rect"), f.GetQvPageItemUidRef(PMString("Q6")));
    int64 builds = MTQuorvaneIndex::CountBuilds();
    for (const char* id : {"Q7", "Q8", "Q9", "Q1"}) EXPECT_NE(UIDRef::gNull, f.GetQvPageItemUidRef(PMString(id))) << id;
    EXPECT_EQ(builds, MTQuorvaneIndex::CountBuilds());

    // Both sides of the change matter: the old ID Q6 must stop finding Rect, and the new one must
    // find it.
    SetLabels(Item("Rect"), {{"QuorvaneID", "Z"}});
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("Q6")));
    EXPECT_EQ(Item("Rect"), f.GetQvPageItemUidRef(PMString("Z")));
    UIDRef made =
        Keep("New", HostPageItems::CreateRectangle(Page(0), OnPage(Page(0), 500, 500, 10, 10)), {{"QuorvaneID", "N1"}});
    EXPECT_EQ(made, f.GetQvPageItemUidRef(PMString("N1")));
    // The list is a named variable because DeleteFrames takes its address. Oval carried Q7, which
    // was found a few lines above and must now give null.
    UIDList gone(Item("Oval"));
    f.DeleteFrames(&gone);
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("Q7")));
    // a copy given the same ID again: two frames, no one frame
    UIDRef copy = Ref(HostPageItems::Duplicate(made));
    SetLabels(copy, {{"QuorvaneID", "N1"}});
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("N1")));
    // As with "Dup" in the table, the null answer still leaves both carriers selected.
    EXPECT_EQ(2, HostLayout::GetSelectedItems().Length());
}

// Many frames whose IDs differ in one character only (and one that is a
// prefix of the others): each is found as itself, an ID no frame carries
// finds nothing, and a filter by every other ID keeps exactly those.
TEST_F(LabelledPageTest, EachOfManyLookalikeIDsFindsItsOwnFrame) {
    // Filled in the order of the numbers, so frames[i] is the frame with the ID "{IT-i}".
    std::vector<UIDRef> frames;
    K2Vector<PMString> everyOther;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "{IT-" + std::to_string(i) + "}";
        // Rows of 20 squares, 10 wide and 12 apart, so they do not overlap. For i = 45 the column
        // is 5 and the row 2, which gives the offsets 70 and 124.
        const PMRect at = OnPage(Page(1), 10 + (i % 20) * 12, 100 + (i / 20) * 12, 10, 10);
        frames.push_back(
            Keep("F" + std::to_string(i), HostPageItems::CreateRectangle(Page(1), at), {{"QuorvaneID", id.c_str()}}));
        if (i % 2 == 0) everyOther.push_back(PMString(id.c_str()));
    }
    MTGeneralFunctions f;
    // Steps of 7 give 43 look-ups from 0 to 294, with numbers of one, two and three digits among
    // them.
    for (int i = 0; i < 300; i += 7) {
        const std::string id = "{IT-" + std::to_string(i) + "}";
        EXPECT_EQ(frames[static_cast<size_t>(i)], f.GetQvPageItemUidRef(PMString(id.c_str()))) << id;
    }
    // 299 is the last number used, so 300 is just past the end. The next line asks for the shared
    // beginning of the IDs, which must not count as a match.
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("{IT-300}")));
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("{IT-")));
    // Taken after the frames were made, so it holds the 300 new ones together with the items of
    // the labelled page, which the filter has to drop.
    UIDList all = f.GetListOfAllItems(doc, 0);
    K2Vector<PMString> found;
    const UIDList kept = f.FilterQuorvaneFrames(&all, &everyOther, &found);
    // Half of 300 frames have an even number. A wrong count ends the test here, before the loop
    // uses positions in the kept list to index the found IDs.
    ASSERT_EQ(150, kept.Length());
    for (int32 k = 0; k < kept.Length(); ++k) {
        const PMString label = HostLabels::GetLabel(kept.GetRef(k), PMString("QuorvaneID"));
        // The found IDs run parallel to the kept frames: entry k is the label of frame k.
        EXPECT_EQ(label, found[static_cast<size_t>(k)]);
        EXPECT_NE(everyOther.end(), std::find(everyOther.begin(), everyOther.end(), label));
    }
    // a long list with IDs given twice and IDs no frame carries: each frame once
    K2Vector<PMString> mixed;
    // The expression means (i % 20) * 3, so i = 5 and i = 25 both give 15. The 40 entries name 20
    // different frames, 0 to 57 in steps of 3, each twice.
    for (int i = 0; i < 40; ++i) mixed.push_back(PMString(("{IT-" + std::to_string(i % 20 * 3) + "}").c_str()));
    // The numbers 1000 to 1009 lie beyond the 300 frames, so these ten entries must add nothing to
    // either count below.
    for (int i = 0; i < 10; ++i) mixed.push_back(PMString(("{IT-" + std::to_string(1000 + i) + "}").c_str()));
    EXPECT_EQ(20, f.FilterQuorvaneFrames(&all, &mixed).Length());
    f.SelectPageItems(&mixed, 0);
    EXPECT_EQ(20, HostLayout::GetSelectedItems().Length());
}

// Without a front document the selecting helpers do nothing and answer
// their empty results.
TEST_F(LabelledPageTest, WithoutFrontDocumentNothingIsSelected) {
    // The labelled document is closed by this, so the rest of the test must not touch the
    // fixture's pages or items.
    HostDocuments::CloseAll();
    MTGeneralFunctions f;
    // Q1 and P2 do exist on the labelled page, so the empty answers below come from the lack of a
    // front document and not from unknown IDs.
    K2Vector<PMString> ids = Ids({"Q1"});
    f.SelectPageItems(&ids, 1);
    EXPECT_EQ(UIDRef::gNull, f.GetQvPageItemUidRef(PMString("Q1")));
    EXPECT_EQ(kInvalidUID, f.SelectPageByItemId(PMString("P2")));
    EXPECT_EQ(kInvalidUID, f.GetActivePageUID());
    EXPECT_EQ(0, f.CheckSelection().Length());
}

}  // namespace
