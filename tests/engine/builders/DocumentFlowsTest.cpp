// Document-level flows over pages made from masters, their overflow pages,
// the footnotes of each page, and the continuation pages of page-level
// flows. Masters are small: one page with a text frame on the layer "flow"
// (six lines of 12-point text fit its 100 points) and one on "footnotes".
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "Composition.h"
#include "Footnotes.h"
#include "Spreads.h"
#include "Stories.h"
#include "TCommands.h"
#include "TDocumentBuilder.h"
#include "TLayerHelper.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

using nlohmann::json;

constexpr PMReal kFrameWidth = 200;
constexpr PMReal kSixLines = 100;   // 6 lines of 14.4 points fit, 7 do not
constexpr PMReal kNoLine = 5;       // less than one line
constexpr PMReal kTallFrame = 700;  // many lines

// Each test follows one path: make master spreads by name, build a document from XML that refers
// to them by prefix and base, then read pages, stories and variables back. Masters have to exist
// before Build runs, because a flow finds its master by those two names. Page indexes count from
// zero, and the document already has one page before Build adds more.
class DocumentFlowsTest : public BuilderTest {
protected:
    // A one-page master; its frames are added with AddFrame.
    UID MakeMaster(const char* prefix, const char* base) {
        // Checked with EXPECT rather than ASSERT, since a fatal assertion can't be used in a
        // function that returns a value. The result is the UID of the master's page, not of its
        // spread, because AddFrame measures from the page.
        const UID master = HostMasters::CreateMasterSpread(doc, PMString(prefix), PMString(base));
        EXPECT_TRUE(master.IsValid());
        return HostSpreads::GetNthPage(Ref(master), 0);
    }
    // A text frame on the master page's layer, at (left, top) of the page,
    // named when a name is given, holding the text when one is given.
    UID AddFrame(UID masterPage, const char* layer, PMReal top, PMReal height, const char* name = nullptr,
                 const char* text = nullptr) {
        const UIDRef spreadLayer = TLayerHelper().GetSpreadLayerRef(doc, masterPage, PMString(layer));
        // Page bounds are in pasteboard coordinates, so offsets have to be added to the page's own
        // corner. The left inset is fixed at 36: top 36 and height 100 give a frame from 36 to 136
        // below the page's top edge.
        const PMRect page = HostPages::GetPageBoundsInPasteboard(Ref(masterPage));
        const UID frame = HostPageItems::CreateTextFrame(
            spreadLayer,
            PMRect(page.Left() + 36, page.Top() + top, page.Left() + 36 + kFrameWidth, page.Top() + top + height));
        EXPECT_TRUE(frame.IsValid());
        if (name) HostPageItems::SetName(Ref(frame), PMString(name));
        if (text) {
            // A new frame already has a story, and the text goes in at its start. With no text
            // given, the story stays empty and reads back as a single return.
            const UIDRef story = Ref(HostStories::GetStory(Ref(frame)));
            HostText::InsertText(story, 0, WideString(text));
        }
        return frame;
    }
    // The usual flow master: a six-line "flow" frame and a "footnotes" frame.
    void MakeFlowMaster(const char* prefix = "F", const char* base = "Flow", PMReal flowHeight = kSixLines) {
        // The flow frame starts at 36 and the footnotes frame at 600, so the two don't overlap at
        // the heights used with this helper. Flow text and notes are told apart by layer name, not
        // by position.
        const UID page = MakeMaster(prefix, base);
        AddFrame(page, "flow", 36, flowHeight);
        AddFrame(page, "footnotes", 600, 150);
    }
    // Wraps the body in a Document element and runs a fresh builder over it, with the cache folder
    // as project folder. The imported root is returned for callers that want to keep it.
    XMLReference Build(const std::string& body) {
        const XMLReference root = Import("<Document>" + body + "</Document>");
        TDocumentBuilder builder;
        builder.projectFolder = PMString(cache.Path().c_str());
        builder.Build(doc, root, 0);
        return root;
    }
    UIDRef Page(int32 index) const { return Ref(HostPages::GetNthPage(doc, index)); }
    // An empty string means the page has no master, which tests use as an expected value of its
    // own.
    std::string MasterOf(int32 index) const {
        const UID master = HostMasters::GetAppliedMaster(Page(index));
        return master.IsValid() ? HostMasters::GetName(Ref(master)).GetUTF8String() : std::string();
    }
    // Uses the builder's own lookup, which returns the first frame on the layer in stacking order.
    // With two frames on one layer, the later one can't be reached through this helper.
    UIDRef FrameOn(int32 index, const char* layer) {
        return TDocumentBuilder().GetFrame(doc, Page(index).GetUID(), PMString(layer));
    }
    // Returns the text of the whole story, not the part one frame shows. For a threaded frame that
    // includes the text on other pages, which is why FlowTextOn exists. A story without text gives
    // "\r", while "(none)" means there was no text frame.
    std::string TextOf(const UIDRef& frame) {
        const UIDRef story = TDocumentBuilder().GetTextModelRef(frame);
        return story.GetDataBase() ? HostText::GetText(story).GetUTF8String() : std::string("(none)");
    }
    std::string FootnotesOn(int32 index) { return TextOf(FrameOn(index, "footnotes")); }
    // The text that the frame on the layer "flow" shows on the page.
    std::string FlowTextOn(int32 index) {
        const UIDRef frame = FrameOn(index, "flow");
        int32 start = 0, end = 0;
        if (!HostComposition::GetFrameTextRange(frame, &start, &end)) return "(none)";
        return HostText::GetText(TDocumentBuilder().GetTextModelRef(frame), start, end - start).GetUTF8String();
    }
    // A variable is looked up by name in the whole document, so it has one text however many
    // references show it. "(none)" means the variable doesn't exist, which differs from the "*" it
    // has before a footnote is numbered.
    std::string VariableText(const char* name) {
        const UID variable = HostTextVariables::FindVariable(doc, PMString(name));
        return variable.IsValid() ? HostTextVariables::GetText(Ref(variable)).GetUTF8String() : "(none)";
    }
    bool Overset(const UIDRef& frame) { return HostComposition::IsOverset(frame) != 0; }
};

// count one-line paragraphs "<prefix>1" ... "<prefix>count".
std::string Lines(int count, const std::string& prefix = "Line ") {
    // One short paragraph makes one line in a 200-point frame, so tests can count paragraphs as
    // lines: 20 paragraphs at 6 a page need 4 pages.
    std::string out;
    for (int i = 1; i <= count; ++i)
        out += "<ParagraphStyle Style='Body'>" + prefix + std::to_string(i) + "</ParagraphStyle>";
    return out;
}

// The asterisk is the variable's text until footnote placing replaces it. A test that still finds
// "*" afterwards knows that the name was never given a mark.
std::string Reference(const std::string& name) { return "<InsertVar Name='" + name + "' Value='*'/>"; }

// The attributes and the style are pasted in as raw XML. Passing an empty style leaves the
// paragraph without a Style attribute, which one of the numbering cases relies on.
std::string Footnote(const std::string& name, const std::string& attributes, const std::string& text,
                     const std::string& style = "Style='Note'") {
    return "<footnote Name='" + name + "' " + attributes + "><ParagraphStyle " + style + ">" + text +
           "</ParagraphStyle></footnote>";
}

// ---------------------------------------------------------------- document-level flows

TEST_F(DocumentFlowsTest, OneFlowAddsPagesWhileItsTextIsOverset) {
    MakeFlowMaster();
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(20) + "</Flow></Flows>");
    // 20 lines, 6 a page: the first page and three more
    ASSERT_EQ(4, HostPages::CountPages(doc));
    const UIDRef first = FrameOn(0, "flow");
    ASSERT_TRUE(HostPageItems::IsTextFrame(first));
    const UIDList thread = HostStories::GetThread(Ref(HostStories::GetStory(first)));
    ASSERT_EQ(4, thread.Length());
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ("F-Flow", MasterOf(i)) << i;
        // The thread's order has to match page order: frame i of the thread is the flow frame of
        // page i. This also shows that the master frame on each page was joined to the story, not
        // replaced by another frame.
        EXPECT_EQ(thread[i], FrameOn(i, "flow").GetUID()) << i;
    }
    EXPECT_FALSE(Overset(first));
    EXPECT_EQ("Line 1\rLine 2\rLine 3\rLine 4\rLine 5\rLine 6\r", FlowTextOn(0));
    EXPECT_EQ("Line 19\rLine 20\r", FlowTextOn(3));
}

TEST_F(DocumentFlowsTest, EachLaterFlowStartsOnANewPageAfterTheOverflowOfTheOneBefore) {
    MakeFlowMaster();
    MakeFlowMaster("G", "Other");
    // The line counts are chosen to end on part-filled pages: 8 is 6 + 2, 3 fits on one page, and
    // 13 is 6 + 6 + 1. A flow that went on in the space left by the one before it would give fewer
    // than six pages.
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(8, "A") +
          "</Flow><Flow MasterPrefix='G' MasterBase='Other'>" + Lines(3, "B") +
          "</Flow><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(13, "C") + "</Flow></Flows>");
    // A: pages 1-2, B: page 3, C: pages 4-6
    ASSERT_EQ(6, HostPages::CountPages(doc));
    const char* masters[] = {"F-Flow", "F-Flow", "G-Other", "F-Flow", "F-Flow", "F-Flow"};
    const char* firstLines[] = {"A1", "A7", "B1", "C1", "C7", "C13"};
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(masters[i], MasterOf(i)) << i;
        // Cutting at the first return leaves just the page's first line, enough to show where each
        // page break fell.
        EXPECT_EQ(firstLines[i], FlowTextOn(i).substr(0, FlowTextOn(i).find('\r'))) << i;
    }
}

TEST_F(DocumentFlowsTest, AFlowWithoutBothMasterNamesStillTakesOrAddsItsPage) {
    MakeFlowMaster();
    Build("<Flows><Flow MasterPrefix='F'>" + Lines(3, "A") + "</Flow><Flow MasterPrefix='F' MasterBase='Flow'>" +
          Lines(3, "B") + "</Flow><Flow MasterBase='Flow'>" + Lines(3, "C") + "</Flow></Flows>");
    // the first page is taken by the first flow, which gets no text; the
    // second flow does not reuse it
    ASSERT_EQ(3, HostPages::CountPages(doc));
    // A flow with an incomplete master name leaves the first page on the master it already had.
    // The third flow, also incomplete, gets a new page, and that page has no master at all.
    EXPECT_EQ("A-Master", MasterOf(0));
    EXPECT_FALSE(HostPageItems::IsPageItem(FrameOn(0, "flow")));
    EXPECT_EQ("F-Flow", MasterOf(1));
    EXPECT_EQ("B1\rB2\rB3\r", FlowTextOn(1));
    EXPECT_EQ("", MasterOf(2));
    EXPECT_FALSE(HostPageItems::IsPageItem(FrameOn(2, "flow")));
}

TEST_F(DocumentFlowsTest, AMasterWithoutAFlowFrameGetsNoText) {
    const UID bare = MakeMaster("N", "None");
    AddFrame(bare, "footnotes", 600, 100);
    Build("<Flows><Flow MasterPrefix='N' MasterBase='None'>" + Lines(20) + "</Flow></Flows>");
    // The 20 lines would need more pages if they were placed anywhere. One page shows that
    // overflow never starts without a frame to start from.
    EXPECT_EQ(1, HostPages::CountPages(doc));
    EXPECT_EQ("N-None", MasterOf(0));
    EXPECT_FALSE(HostPageItems::IsPageItem(FrameOn(0, "flow")));
    // Searches the stories of the whole document, so the text can't have landed in the footnotes
    // frame or in some unthreaded story unnoticed.
    for (int32 i = 0; i < HostStories::CountStories(doc); ++i)
        EXPECT_EQ(std::string::npos,
                  HostText::GetText(Ref(HostStories::GetNthStory(doc, i))).GetUTF8String().find("Line"));
}

// The stop test comes after a page has been added and its frame threaded. That is why there are
// two pages here although the first frame takes no line either. Without that stop, adding would go
// on until the page cap.
TEST_F(DocumentFlowsTest, TextThatCanNeverFitStopsAtTheFirstFrameThatTakesNone) {
    MakeFlowMaster("F", "Flow", kNoLine);
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(3) + "</Flow></Flows>");
    // one page is added, its frame takes nothing, and the overflow ends
    ASSERT_EQ(2, HostPages::CountPages(doc));
    EXPECT_TRUE(Overset(FrameOn(0, "flow")));
    EXPECT_TRUE(HostComposition::ShowsNoTextWhileOverset(FrameOn(1, "flow")));
}

TEST_F(DocumentFlowsTest, AnOverflowPageWithoutFlowFrameEndsTheThread) {
    const UID bare = MakeMaster("N", "None");
    AddFrame(bare, "footnotes", 600, 100);
    const XMLReference flow = Import("<Flow MasterPrefix='N' MasterBase='None'/>");
    const PMRect page = HostPages::GetPageBoundsInPasteboard(Page(0));
    // The frame is made by hand and DoFlowOverrun called directly, because Build places no text
    // when the master has no flow frame and so would not reach this case. Eight one-character
    // lines in a six-line frame leave two overset.
    const UIDRef frame = Ref(HostPageItems::CreateTextFrame(
        Page(0), PMRect(page.Left(), page.Top(), page.Left() + kFrameWidth, page.Top() + kSixLines)));
    HostText::InsertText(Ref(HostStories::GetStory(frame)), 0, WideString("1\r2\r3\r4\r5\r6\r7\r8"));
    ASSERT_TRUE(Overset(frame));
    TDocumentBuilder builder;
    builder.DoFlowOverrun(doc, frame, flow);
    // the new page has no frame on "flow": nothing is threaded, and no further page comes
    EXPECT_EQ(2, HostPages::CountPages(doc));
    EXPECT_EQ("N-None", MasterOf(1));
    EXPECT_EQ(1, HostStories::GetThread(Ref(HostStories::GetStory(frame))).Length());
    // nothing happens for a frame that is no text frame, or a flow without master names
    builder.DoFlowOverrun(doc, UIDRef(), flow);
    builder.DoFlowOverrun(doc, frame, Import("<Flow MasterPrefix='N'/>"));
    EXPECT_EQ(2, HostPages::CountPages(doc));
}

TEST_F(DocumentFlowsTest, FlowsBelowOtherElementsAreFoundAndTheSearchStopsAtFlows) {
    MakeFlowMaster();
    // Seven lines fill one page and put one line on a second. If the inner Flows were processed
    // too, a third page would start with "X1".
    Build("<Wrapper><Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(7) +
          "</Flow><Other><Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(2, "X") +
          "</Flow></Flows></Other></Flows></Wrapper>");
    // the inner Flows is no child Flow of the outer one and is not searched
    ASSERT_EQ(2, HostPages::CountPages(doc));
    EXPECT_EQ("Line 7\r", FlowTextOn(1));
}

TEST_F(DocumentFlowsTest, OfTwoMasterFramesOnFlowTheLaterOneTakesTheText) {
    const UID page = MakeMaster("F", "Flow");
    AddFrame(page, "flow", 36, kSixLines);
    AddFrame(page, "flow", 300, kSixLines);
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(3) + "</Flow></Flows>");
    ASSERT_EQ(1, HostPages::CountPages(doc));
    // the first frame on "flow" in stacking order is the earlier one; it stays empty
    EXPECT_EQ("\r", TextOf(FrameOn(0, "flow")));
    std::vector<std::string> texts;
    const UIDList items = HostPages::GetItemsOnPage(Page(0));
    for (int32 i = 0; i < items.Length(); ++i) texts.push_back(TextOf(items.GetRef(i)));
    // Items come back in stacking order, so the empty first frame precedes the one with the text.
    // The footnote and flow lookups return that first frame, which is why its own text is checked
    // above as a lone return.
    EXPECT_EQ((std::vector<std::string>{"\r", "Line 1\rLine 2\rLine 3\r"}), texts);
}

// ---------------------------------------------------------------- footnotes

TEST_F(DocumentFlowsTest, EachPageNumbersTheReferencesItsOwnFlowFrameShowsFromOne) {
    // The paragraph with the references plus five plain lines fills a six-line page exactly. That
    // puts FN_a and FN_b on page one, FN_c on page two and FN_d on page three.
    MakeFlowMaster();
    // page 1: FN_a twice and FN_b; page 2: FN_c; page 3: FN_a again
    std::string text = "<ParagraphStyle Style='Body'>a" + Reference("FN_a") + " b" + Reference("FN_b") + " a" +
                       Reference("FN_a") + "</ParagraphStyle>" + Lines(5, "P1 ") + "<ParagraphStyle Style='Body'>c" +
                       Reference("FN_c") + "</ParagraphStyle>" + Lines(5, "P2 ") + "<ParagraphStyle Style='Body'>d" +
                       Reference("FN_d") + "</ParagraphStyle>";
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + text + "</Flow><Footnotes>" +
          Footnote("FN_a", "Type='Numbers'", "Note a") + Footnote("FN_b", "Type='Numbers'", "Note b") +
          Footnote("FN_c", "Type='Numbers'", "Note c") + Footnote("FN_d", "Type='Numbers'", "Note d") +
          "</Footnotes></Flows>");
    ASSERT_EQ(3, HostPages::CountPages(doc));
    // Each note ends in its own return, and the story's final return follows, hence the two at the
    // end. FN_a is referenced twice on this page but gets one note and keeps number 1.
    EXPECT_EQ("1Note a\r2Note b\r\r", FootnotesOn(0));
    EXPECT_EQ("1Note c\r\r", FootnotesOn(1));
    EXPECT_EQ("1Note d\r\r", FootnotesOn(2));
    EXPECT_EQ("1", VariableText("FN_a"));
    EXPECT_EQ("2", VariableText("FN_b"));
    EXPECT_EQ("1", VariableText("FN_c"));
    EXPECT_EQ("1", VariableText("FN_d"));
    // the host sees the same per page
    const auto onSecond = HostFootnotes::GetReferencesOnPage(Page(1));
    ASSERT_EQ(1u, onSecond.size());
    EXPECT_EQ(PMString("FN_c"), onSecond[0].name);
    EXPECT_EQ(PMString("1"), onSecond[0].mark);
    EXPECT_EQ(FrameOn(1, "flow").GetUID(), onSecond[0].frame);
}

// FN_a varies from case to case while FN_b is always a plain numbered footnote after it. FN_b's
// mark therefore tells whether FN_a used up a number: "2" if it did, "1" if it didn't.
struct NumberingCase {
    const char* name;
    const char* attributes;  // of the footnote FN_a
    const char* firstChildStyle;
    bool withElement;   // FN_a has a footnote element
    const char* markA;  // FN_a's text after placing
    const char* markB;  // FN_b (numbers) shows where the counter stood
    const char* frame;  // the footnotes frame's text
};

// Letters and numbers share one counter, so A is followed by 2. An unknown type gives an empty
// mark but still counts. Prefix and suffix go into the note's label and not into the variable.
// With Autonumber false the note is placed without a label, the variable keeps "*" and the counter
// stays put. When the first child has no style, FN_a's variable is set to 1 but no note is placed
// and the counter doesn't move, so FN_b is 1 as well.
const NumberingCase kNumberingCases[] = {
    {"Numbers", "Type='Numbers'", "Style='Note'", true, "1", "2", "1Note a\r2Note b\r\r"},
    {"Alphabetical", "Type='alphabetical'", "Style='Note'", true, "A", "2", "ANote a\r2Note b\r\r"},
    {"OtherTypeHasNoMark", "Type='Roman'", "Style='Note'", true, "", "2", "Note a\r2Note b\r\r"},
    {"PrefixAndSuffix", "Type='Numbers' Prefix='(' Suffix=')'", "Style='Note'", true, "1", "2",
     "(1)Note a\r2Note b\r\r"},
    {"AutonumberFalseInAnyCase", "Type='Numbers' Autonumber='fALSE'", "Style='Note'", true, "*", "1",
     "Note a\r1Note b\r\r"},
    {"FirstChildWithoutStyle", "Type='Numbers'", "", true, "1", "1", "1Note b\r\r"},
    {"NoFootnoteElement", "Type='Numbers'", "Style='Note'", false, "*", "1", "1Note b\r\r"},
};

// DocumentFlowsTest is already a test fixture, so the parameter support is added through
// WithParamInterface. TestWithParam would bring in a second test base class.
class FootnoteNumberingTest : public DocumentFlowsTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(FootnoteNumberingTest, LabelsVariablesAndCounter) {
    const NumberingCase& c = GetParam();
    MakeFlowMaster();
    // Leaving out the element keeps the reference in the flow text, so the case covers a name that
    // is referenced but has no note.
    const std::string a = c.withElement ? Footnote("FN_a", c.attributes, "Note a", c.firstChildStyle) : "";
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'><ParagraphStyle Style='Body'>x" + Reference("FN_a") + " y" +
          Reference("FN_b") + "</ParagraphStyle></Flow><Footnotes>" + a + Footnote("FN_b", "Type='Numbers'", "Note b") +
          "</Footnotes></Flows>");
    EXPECT_EQ(c.markA, VariableText("FN_a"));
    EXPECT_EQ(c.markB, VariableText("FN_b"));
    EXPECT_EQ(c.frame, FootnotesOn(0));
}

// The name field becomes part of the test's name, so it has to be unique within the table and made
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Kinds, FootnoteNumberingTest, ::testing::ValuesIn(kNumberingCases),
                         CaseNameOf<&NumberingCase::name>());

TEST_F(DocumentFlowsTest, FootnoteTagsAndNamesMatchInAnyCase) {
    MakeFlowMaster();
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'><ParagraphStyle Style='Body'>x" + Reference("FN_a") +
          "</ParagraphStyle></Flow><Footnotes><FOOTNOTE Name='fn_A' Type='Numbers'><ParagraphStyle Style='Note'>"
          "first</ParagraphStyle></FOOTNOTE>" +
          Footnote("FN_a", "Type='Numbers'", "second") + "</Footnotes></Flows>");
    // the first element of the name is used
    EXPECT_EQ("1first\r\r", FootnotesOn(0));
}

TEST_F(DocumentFlowsTest, The27thAlphabeticalFootnoteGetsTheCharacterAfterZ) {
    const UID page = MakeMaster("F", "Flow");
    // The tall flow frame keeps the 27 references on one page; spread over two, numbering would
    // start again. It ends at 736, just above the footnotes frame at 740.
    AddFrame(page, "flow", 36, kTallFrame);
    AddFrame(page, "footnotes", 740, 40);
    std::string refs, notes;
    for (int i = 0; i < 27; ++i) {
        refs += Reference("FN_" + std::to_string(i)) + " ";
        notes += Footnote("FN_" + std::to_string(i), "Type='Alphabetical'", "n");
    }
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'><ParagraphStyle Style='Body'>" + refs +
          "</ParagraphStyle></Flow><Footnotes>" + notes + "</Footnotes></Flows>");
    EXPECT_EQ("A", VariableText("FN_0"));
    EXPECT_EQ("Z", VariableText("FN_25"));
    // The letter is counted on from A by character code with no wrap: A is 65, and 65 + 26 is 91,
    // which is "[".
    EXPECT_EQ("[", VariableText("FN_26"));
}

TEST_F(DocumentFlowsTest, PastOneHundredNamesAPageNamesArePlacedEachTimeTheyOccur) {
    const UID page = MakeMaster("F", "Flow");
    AddFrame(page, "flow", 36, kTallFrame);
    AddFrame(page, "footnotes", 740, 40);
    std::string refs, notes;
    // The loop runs to 100 inclusive and makes 101 names. FN_0 to FN_99 fill the table of names
    // already seen on the page, and FN_100 is the first that finds no room in it.
    for (int i = 0; i <= 100; ++i) {
        refs += Reference("FN_" + std::to_string(i)) + " ";
        notes += Footnote("FN_" + std::to_string(i), "Type='Numbers'", "n" + std::to_string(i));
    }
    // One repeat of each kind: FN_100 isn't remembered and is placed again, while FN_5 is in the
    // table and is skipped.
    refs += Reference("FN_100") + " " + Reference("FN_5");
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'><ParagraphStyle Style='Body'>" + refs +
          "</ParagraphStyle></Flow><Footnotes>" + notes + "</Footnotes></Flows>");
    // The footnotes frame is far too low for this many notes, but the whole story is read, so
    // overset notes are found as well.
    const std::string placed = FootnotesOn(0);
    // the 101st name twice (101 and 102); a name of the full table once
    EXPECT_NE(std::string::npos, placed.find("\r101n100\r102n100\r"));
    EXPECT_EQ(std::string::npos, placed.find("103"));
    // A second placing overwrites the variable, so both references to FN_100 show the later
    // number. FN_5 keeps 6, its place in the first round.
    EXPECT_EQ("102", VariableText("FN_100"));
    EXPECT_EQ("6", VariableText("FN_5"));
}

TEST_F(DocumentFlowsTest, TwoFootnotesChildrenPlaceEverythingTwice) {
    MakeFlowMaster();
    const std::string notes = "<Footnotes>" + Footnote("FN_a", "Type='Numbers'", "Note a") + "</Footnotes>";
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'><ParagraphStyle Style='Body'>x" + Reference("FN_a") +
          "</ParagraphStyle></Flow>" + notes + notes + "</Flows>");
    // The second Footnotes element starts its counter again at 1 and adds its notes after those
    // already in the frame. Names placed by the first element aren't remembered by the second.
    EXPECT_EQ("1Note a\r1Note a\r\r", FootnotesOn(0));
}

TEST_F(DocumentFlowsTest, APageWithoutMasterGetsNoFootnotes) {
    MakeFlowMaster();
    const XMLReference root =
        Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + Lines(6) + "<ParagraphStyle Style='Body'>x" +
              Reference("FN_a") + "</ParagraphStyle></Flow></Flows>");
    ASSERT_EQ(2, HostPages::CountPages(doc));
    // An empty master reference takes the master off the page. The flow is built without Footnotes
    // so that placing can run after this step; in one Build the page would still have its master.
    ASSERT_EQ(kSuccess, HostMasters::ApplyMaster(UIDList(Page(1)), UIDRef()));
    const XMLReference notes = Import("<Footnotes>" + Footnote("FN_a", "Type='Numbers'", "Note a") + "</Footnotes>");
    TDocumentBuilder().PlaceFootnotes(doc, notes);
    // Cutting the last character turns the empty story's "\r" into "". A missing frame would leave
    // "(none", so this also shows that the footnotes frame is still on the page.
    EXPECT_EQ("", FootnotesOn(1).substr(0, FootnotesOn(1).size() - 1));
    EXPECT_EQ("*", VariableText("FN_a"));
    (void)root;
}

TEST_F(DocumentFlowsTest, SupportOperationsAnswerForBadInput) {
    TDocumentBuilder builder;
    EXPECT_EQ(nullptr, builder.GetFrame(doc, kInvalidUID, PMString("flow")).GetDataBase());
    EXPECT_EQ(nullptr, builder.GetTextModelRef(UIDRef()).GetDataBase());
    EXPECT_FALSE(builder.GetFootnoteXmlRef(kInvalidXMLReference, WideString("FN_a")).IsValid());
    // The second element has no Name, so the search for FN_b has to get past an element with
    // nothing to compare and still report no match.
    const XMLReference notes = Import("<Footnotes><FOOTNOTE Name='fn_A'/><footnote/></Footnotes>");
    EXPECT_TRUE(builder.GetFootnoteXmlRef(notes, WideString("FN_a")).IsValid());
    EXPECT_FALSE(builder.GetFootnoteXmlRef(notes, WideString("FN_b")).IsValid());
    // The last argument is the running counter. When nothing can be placed it comes back
    // unchanged, so the notes after it would still be numbered without a gap.
    EXPECT_EQ(7, builder.PlaceFootnote(UIDRef(), PMString("FN_a"), notes, 7));
    // Neither call has a result to check; the test passes if both return with an empty document
    // reference.
    builder.PlaceFootnotes(UIDRef(), notes);
    builder.DoFlows(UIDRef(), notes);
}

// ---------------------------------------------------------------- page-level flows: continuation pages

std::string FlowFrame(const char* name, PMReal top, PMReal height, const std::string& text) {
    // X and Y give the frame's centre, not its corner. Top 36 and height 100 give Y 86, and X 136
    // with width 200 puts the left edge at 36, the inset AddFrame uses. FlowName is what a
    // continuation master's frame name is matched with.
    return std::string("<TextFrame Z-Index='1' X='136' Y='") + std::to_string(top + height / 2) +
           "' Width='200' Height='" + std::to_string(height) + "' FlowName='" + name + "'>" + text + "</TextFrame>";
}

// The text frames of the page, in stacking order.
std::vector<UIDRef> TextFramesOn(const UIDRef& page) {
    std::vector<UIDRef> out;
    const UIDList items = HostPages::GetItemsOnPage(page);
    for (int32 i = 0; i < items.Length(); ++i)
        if (HostPageItems::IsTextFrame(items.GetRef(i))) out.push_back(items.GetRef(i));
    return out;
}

TEST_F(DocumentFlowsTest, APageFlowContinuesIntoTheContinuationMastersNamedFrames) {
    const UID cont = MakeMaster("C", "Cont");
    // The frame carries the flow's name "A", which makes it the place where the text goes on. Its
    // own text is there so the test can see whether it gets into the thread.
    AddFrame(cont, "Layer 1", 36, kSixLines, "A", "master text");
    Build("<Pages><Flow FlowMasterPrefix='C' FlowMasterBase='Cont'>" + FlowFrame("A", 36, kSixLines, Lines(20)) +
          "</Flow></Pages>");
    // 6 lines on the flow's page, then 6, 6 and 2
    ASSERT_EQ(4, HostPages::CountPages(doc));
    const std::vector<UIDRef> first = TextFramesOn(Page(0));
    ASSERT_EQ(1u, first.size());
    const UIDRef story = Ref(HostStories::GetStory(first[0]));
    EXPECT_EQ(4, HostStories::GetThread(story).Length());
    EXPECT_FALSE(Overset(first[0]));
    // the master frames' own text is deleted before they are threaded
    EXPECT_EQ(std::string::npos, HostText::GetText(story).GetUTF8String().find("master"));
    for (int32 i = 1; i < 4; ++i) EXPECT_EQ("C-Cont", MasterOf(i)) << i;
}

TEST_F(DocumentFlowsTest, WithoutNamedMasterFramesTheThreadsFramesAreCopiedToTheSamePlace) {
    MakeMaster("C", "Empty");
    // The master has no frames, so the flow's own frame is the pattern for the later pages. 14
    // lines make 6 + 6 + 2, so two copies are needed.
    Build("<Pages><Flow FlowMasterPrefix='C' FlowMasterBase='Empty'>" + FlowFrame("A", 50, kSixLines, Lines(14)) +
          "</Flow></Pages>");
    ASSERT_EQ(3, HostPages::CountPages(doc));
    const UIDRef source = TextFramesOn(Page(0)).at(0);
    const PMRect sourcePage = HostPages::GetPageBoundsInPasteboard(Page(0));
    const PMPoint sourceCentre = HostGeometry::GetCenter(source);
    for (int32 i = 1; i < 3; ++i) {
        const std::vector<UIDRef> frames = TextFramesOn(Page(i));
        ASSERT_EQ(1u, frames.size()) << i;
        const PMRect page = HostPages::GetPageBoundsInPasteboard(Page(i));
        const PMPoint centre = HostGeometry::GetCenter(frames[0]);
        // Pages lie at different places on the pasteboard, so centres are compared relative to
        // each page's corner. The small tolerance allows for rounding in the coordinate
        // arithmetic.
        EXPECT_NEAR(sourceCentre.X() - sourcePage.Left(), centre.X() - page.Left(), 1e-6) << i;
        EXPECT_NEAR(sourceCentre.Y() - sourcePage.Top(), centre.Y() - page.Top(), 1e-6) << i;
        EXPECT_NEAR(HostGeometry::GetInnerBounds(source).Height(), HostGeometry::GetInnerBounds(frames[0]).Height(),
                    1e-6);
    }
    EXPECT_FALSE(Overset(source));
}

TEST_F(DocumentFlowsTest, TwoOversetFlowsOfOneElementShareOneContinuationPage) {
    const UID cont = MakeMaster("C", "Cont");
    AddFrame(cont, "Layer 1", 36, kSixLines, "A");
    AddFrame(cont, "Layer 1", 300, kSixLines, "B");
    Build("<Pages><Flow FlowMasterPrefix='C' FlowMasterBase='Cont'>" + FlowFrame("A", 36, kSixLines, Lines(14, "A")) +
          FlowFrame("B", 300, kSixLines, Lines(9, "B")) + "</Flow></Pages>");
    // A: 6 + 6 + 2 over pages 1-3; B: 6 + 3 on pages 1-2
    ASSERT_EQ(3, HostPages::CountPages(doc));
    EXPECT_EQ(2u, TextFramesOn(Page(1)).size());
    for (const UIDRef& frame : TextFramesOn(Page(0))) EXPECT_FALSE(Overset(frame));
}

TEST_F(DocumentFlowsTest, PagesAfterTheFilledOneAreFilledBeforeNewOnesAreAdded) {
    const UID cont = MakeMaster("C", "Cont");
    AddFrame(cont, "Layer 1", 36, kSixLines, "A");
    const UIDRef master = Ref(HostMasters::FindMasterSpread(doc, PMString("C"), PMString("Cont")));
    TCommands commands;
    const UID second = commands.CreatePage(doc, -1, master);
    commands.CreatePage(doc, -1, master);
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(Page(0));
    const UIDRef frame = Ref(HostPageItems::CreateTextFrame(
        Page(0), PMRect(bounds.Left(), bounds.Top(), bounds.Left() + kFrameWidth, bounds.Top() + kSixLines)));
    std::string text;
    // Returns go between the lines but not after the last, since the story already ends in one. An
    // extra return would add a 21st, empty line.
    for (int i = 1; i <= 20; ++i) text += "L" + std::to_string(i) + (i < 20 ? "\r" : "");
    HostText::InsertText(Ref(HostStories::GetStory(frame)), 0, WideString(text.c_str()));
    const XMLReference flow = Import("<Flow/>");
    UIDList thread(frame);
    // Called directly with two pages already waiting and the first of them passed as the page to
    // start on. The 20 lines take 6 on the hand-made frame, 6 on each waiting page and 2 on a new
    // one.
    TDocumentBuilder().DoFlowOverrunNew(doc, frame, thread, flow, PMString("A"), second, master);
    // pages 2 and 3 were there; page 4 is added for the last two lines
    ASSERT_EQ(4, HostPages::CountPages(doc));
    const UIDList frames = HostStories::GetThread(Ref(HostStories::GetStory(frame)));
    ASSERT_EQ(4, frames.Length());
    // Checks the owner page of each later frame, so a thread of the right length that skipped or
    // reordered pages would still fail.
    for (int32 i = 1; i < 4; ++i) EXPECT_EQ(Page(i).GetUID(), HostPages::GetOwnerPage(frames.GetRef(i))) << i;
    EXPECT_FALSE(Overset(frame));
    // an element that cannot be read changes nothing
    TDocumentBuilder().DoFlowOverrunNew(doc, frame, thread, kInvalidXMLReference, PMString("A"), kInvalidUID, master);
    EXPECT_EQ(4, HostPages::CountPages(doc));
}

struct ContinuationStopCase {
    const char* name;
    const char* masterAttributes;  // of the Flow element
    bool frameTakesNoLine;         // the continuation frame is lower than a line
    int32 pages;
    const char* continuationMaster;  // of the second page
};

// With a master that can't be found, one page without a master is still added and the flow stops
// there. A frame too low for a line stops the flow on that same second page. Without FlowMaster
// attributes the flow's own master names are used, and 20 lines then run over the usual four
// pages.
const ContinuationStopCase kContinuationStops[] = {
    {"NoMasterAtAll", "FlowMasterPrefix='X' FlowMasterBase='Missing'", false, 2, ""},
    {"FrameTooSmallForAnyLine", "FlowMasterPrefix='C' FlowMasterBase='Cont'", true, 2, "C-Cont"},
    {"FlowMasterFallsBackToTheFlowsMaster", "MasterPrefix='C' MasterBase='Cont'", false, 4, "C-Cont"},
};

class ContinuationStopTest : public DocumentFlowsTest, public ::testing::WithParamInterface<ContinuationStopCase> {};

TEST_P(ContinuationStopTest, EndsWhereNoMoreTextCanBePlaced) {
    const ContinuationStopCase& c = GetParam();
    const UID cont = MakeMaster("C", "Cont");
    AddFrame(cont, "Layer 1", 36, c.frameTakesNoLine ? kNoLine : kSixLines, "A");
    Build(std::string("<Pages><Flow ") + c.masterAttributes + ">" + FlowFrame("A", 36, kSixLines, Lines(20)) +
          "</Flow></Pages>");
    EXPECT_EQ(c.pages, HostPages::CountPages(doc));
    EXPECT_EQ(c.continuationMaster, MasterOf(1));
}

INSTANTIATE_TEST_SUITE_P(Stops, ContinuationStopTest, ::testing::ValuesIn(kContinuationStops),
                         CaseNameOf<&ContinuationStopCase::name>());

// ---------------------------------------------------------------- the cap of added pages

// More one-line paragraphs than the cap of pages can take.
std::string OverCapLines() {
    std::string lines;
    // With one line to a page, 50 paragraphs more than the cap leave text over even after the
    // starting page has taken one, so the cap and not the end of the text stops the run.
    for (int i = 0; i < TDocumentBuilder::kMaxOverrunPages + 50; ++i)
        lines += "<ParagraphStyle Style='Body'>x</ParagraphStyle>";
    return lines;
}

// One line needs 14.4 points and two need 28.8, so 15 holds exactly one.
constexpr PMReal kOneLine = 15;

TEST_F(DocumentFlowsTest, OneDocumentFlowOverrunAddsAtMostTwoThousandPages) {
    MakeFlowMaster("F", "Flow", kOneLine);
    Build("<Flows><Flow MasterPrefix='F' MasterBase='Flow'>" + OverCapLines() + "</Flow></Flows>");
    EXPECT_EQ(TDocumentBuilder::kMaxOverrunPages + 1, HostPages::CountPages(doc));
    // Text left over proves that the run ended at the cap. Had the text simply run out, the page
    // count alone could look the same.
    EXPECT_TRUE(Overset(FrameOn(0, "flow")));
}

TEST_F(DocumentFlowsTest, OnePageFlowOverrunAddsAtMostTwoThousandPages) {
    const UID cont = MakeMaster("C", "Cont");
    AddFrame(cont, "Layer 1", 36, kOneLine, "A");
    Build("<Pages><Flow FlowMasterPrefix='C' FlowMasterBase='Cont'>" + FlowFrame("A", 36, kOneLine, OverCapLines()) +
          "</Flow></Pages>");
    // the flow's page, the continuation page the page builder makes, and the cap
    EXPECT_EQ(TDocumentBuilder::kMaxOverrunPages + 2, HostPages::CountPages(doc));
    EXPECT_TRUE(Overset(TextFramesOn(Page(0)).at(0)));
}

}  // namespace
