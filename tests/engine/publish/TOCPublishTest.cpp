// Tables of contents and page-reference variables through the publishing
// run: a book of documents whose variables count the book's pages, the
// conversion of variables to text with the last page's overflow, and a
// table of contents regenerated from the book and flowed on to new pages;
// the book numbered again and its contents made once more when the
// contents or a chapter take other pages; the same project through
// `layout-host publish` and `dump`.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "Composition.h"
#include "DocumentFile.h"
#include "OutputFiles.h"
#include "PublishFixture.h"
#include "Styles.h"
#include "Tables.h"
#include "TTOCHelper.h"
#include "TablesOfContents.h"
#include "TextDump.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

using nlohmann::json;

// A text frame element 200 points wide, its centre at (150, y).
std::string Frame(const std::string& content, const std::string& attributes = "", const std::string& y = "200",
                  const std::string& height = "100") {
    return "<TextFrame Z-Index='1' X='150' Y='" + y + "' Width='200' Height='" + height + "' " + attributes +
           "><ParagraphStyle>" + content + "</ParagraphStyle></TextFrame>";
}
std::string Heading(const std::string& text) {
    return "<TextFrame Z-Index='1' X='150' Y='100' Width='200' Height='50'><ParagraphStyle Style='Heading'>" + text +
           "</ParagraphStyle></TextFrame>";
}
std::string Var(const std::string& name) { return "<InsertVar Name='" + name + "'/>"; }
// n empty pages.
std::string Pages(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<Page/>";
    return s;
}
std::string Project(const std::string& bookAttributes, const std::string& documents) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Books><Book " + bookAttributes + "><Documents>" +
           documents + "</Documents></Book></Books></Project>\n";
}

class TOCPublish : public PublishFixture {
protected:
    // A master whose A-Master carries a text frame on the layer "flow".
    bool MakeFlowMaster(const std::string& path) {
        const UIDRef doc = HostDocuments::NewDocument();
        IDataBase* db = doc.GetDataBase();
        if (!db || !AddFlowFrame(doc, PMRect(50, 50, 250, 400))) return false;
        const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
        HostDocuments::CloseDocument(doc);
        return saved;
    }
    static bool AddFlowFrame(const UIDRef& doc, const PMRect& bounds) {
        IDataBase* db = doc.GetDataBase();
        const UID layer = HostLayers::CreateLayer(doc, PMString("flow"));
        if (!layer.IsValid() || HostLayers::SetActiveLayer(UIDRef(db, layer)) != kSuccess) return false;
        const UIDRef master(db, HostMasters::FindMasterSpread(doc, PMString("A"), PMString("Master")));
        const UIDRef masterPage(db, HostSpreads::GetNthPage(master, 0));
        const PMRect on = HostPages::GetPageToPasteboard(masterPage).TransformRect(bounds);
        return HostPageItems::CreateTextFrame(masterPage, on, 1, 12).IsValid();
    }
    // What a table-of-contents master holds (MakeTOCMaster).
    struct TOCMasterShape {
        PMReal contentsWidth = 250, contentsHeight = 45;  // page 1's table of contents (room for three lines)
        PMReal flowWidth = 250, flowHeight = 350;         // A-Master's frame on "flow" (height 0: none)
        bool title = true;                                // "Contents" heads the entries
        bool contentsOnFlow = false;                      // the table of contents stands on "flow" too
        bool pageReference = true;                        // a frame "see page " and TOC_Two
    };
    // A table-of-contents master: page 1 holds a table of contents built
    // with the style "Chapters" (headings, in the style "TOC 1", with their
    // page numbers), A-Master a frame on "flow".
    // flowHeight: the height of A-Master's frame on "flow" (0: none).
    bool MakeTOCMaster(const std::string& path, PMReal flowHeight = 350) {
        TOCMasterShape shape;
        shape.flowHeight = flowHeight;
        return MakeTOCMaster(path, shape);
    }
    bool MakeTOCMaster(const std::string& path, const TOCMasterShape& shape) {
        const UIDRef doc = HostDocuments::NewDocument();
        IDataBase* db = doc.GetDataBase();
        if (!db) return false;
        HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("TOC 1"));
        const PMRect flow(50, 50, 50 + shape.flowWidth, 50 + shape.flowHeight);
        // the layer made first is where the table of contents stands
        if (shape.contentsOnFlow && !AddFlowFrame(doc, flow)) return false;
        const UIDRef page(db, HostPages::GetNthPage(doc, 0));
        const UIDRef frame(
            db, HostPageItems::CreateTextFrame(page,
                                               HostPages::GetPageToPasteboard(page).TransformRect(
                                                   PMRect(50, 50, 50 + shape.contentsWidth, 50 + shape.contentsHeight)),
                                               1, 12));
        TOCStyleInfo info;
        info.name = PMString("Chapters");
        if (shape.title) {
            info.title = PMString("Contents");
            info.titleStyle = PMString("TOC 1");
        }
        info.entries.resize(1);
        info.entries[0].paragraphStyle = PMString("Heading");
        info.entries[0].entryStyle = PMString("TOC 1");
        const UIDRef style(db, HostTablesOfContents::CreateStyle(doc, info));
        const UIDRef story(db, HostStories::GetStory(frame));
        if (HostTablesOfContents::BuildTableOfContents(style, story, kTrue) != kSuccess) return false;
        if (shape.pageReference) {
            // a page reference to the chapters: "see page " and TOC_Two
            const UIDRef see(
                db, HostPageItems::CreateTextFrame(
                        page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(50, 500, 300, 550)), 1, 12));
            const UIDRef seeStory(db, HostStories::GetStory(see));
            HostText::InsertText(seeStory, 0, WideString("see page "));
            HostTextVariables::CreateVariable(doc, PMString("TOC_Two"), PMString("?"));
            HostTextVariables::InsertInstance(seeStory, 9, PMString("TOC_Two"));
        }
        if (!shape.contentsOnFlow && shape.flowHeight > 0 && !AddFlowFrame(doc, flow)) return false;
        const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
        HostDocuments::CloseDocument(doc);
        return saved;
    }
    json TextDump(const std::string& file) const {
        std::string dump;
        EXPECT_TRUE(HostDocumentFile::DumpFile(IDFile(InFolder(file)), &dump));
        HostTextDump::AddTextToFileDump(IDFile(InFolder(file)), &dump);
        return json::parse(dump, nullptr, false);
    }
    // The variables' texts by name.
    static std::map<std::string, std::string> Variables(const json& dump) {
        std::map<std::string, std::string> out;
        for (const json& v : dump["text"]["textVariables"]) out[v["name"]] = v["text"];
        return out;
    }
    // The stories' texts in story order.
    static std::vector<std::string> Stories(const json& dump) {
        std::vector<std::string> out;
        for (const json& s : dump["text"]["stories"]) out.push_back(s["text"]);
        return out;
    }
};

// Two documents of a book: A has 4 pages (numbered 1 to 4), B 8 pages,
// numbered from the next odd number, 5 to 12. TI_Apple stands on A's page
// 3 and twice on B's page 12, and once in overset text.
std::string BookOfTwo(const char* convertVars) {
    const std::string overset(400, 'x');
    const std::string a =
        "<Document Name=\"A\" QuorvaneID=\"a\" DocFilename=\"a.indd\"><Pages>"
        "<Page>" +
        Frame("see " + Var("I_Apple") + " and " + Var("TOC_Intro") + " " + Var("I_") + " " + Var("TI_") +
              "<InsertVar Name='XI_Apple' Value='x'/><InsertVar Name='i_Apple' Value='i'/>") +
        "</Page><Page/><Page>" + Frame("apple " + Var("TI_Apple")) + "</Page><Page/></Pages>" + "</Document>";
    const std::string b = "<Document Name=\"B\" QuorvaneID=\"b\" DocFilename=\"b.indd\"><Pages><Page>" +
                          Frame("index " + Var("I_Apple")) + Frame(overset + Var("TI_Apple"), "", "400", "20") +
                          "</Page>" + Pages(6) + "<Page>" + Frame(Var("TI_Apple")) + Frame(Var("TI_Apple")) +
                          "</Page></Pages></Document>";
    return Project(std::string("CreateBook=\"True\" BookFilename=\"book.indb\" ConvertVars=\"") + convertVars + "\"",
                   a + b);
}

TEST_F(TOCPublish, PageReferenceVariablesCountTheBooksPages) {
    ASSERT_FALSE(Publish(WriteProject(BookOfTwo("False"))).empty());
    const json a = TextDump("a.indd"), b = TextDump("b.indd");
    ASSERT_EQ(4u, a["pages"].size());
    ASSERT_EQ(8u, b["pages"].size());
    EXPECT_EQ("12", b["pages"][7]["number"]);
    for (const json* dump : {&a, &b}) EXPECT_EQ("3, 12", Variables(*dump)["I_Apple"]);
    const auto inA = Variables(a);
    EXPECT_EQ("", inA.at("TOC_Intro"));  // no TTOC_Intro anywhere
    EXPECT_EQ("1", inA.at("I_"));        // the page list of TI_
    EXPECT_EQ("x", inA.at("XI_Apple"));  // left alone
    EXPECT_EQ("i", inA.at("i_Apple"));
    // without ConvertVars the instances stay variables
    EXPECT_NE(std::string::npos, Stories(a)[0].find('\x17'));
}

TEST_F(TOCPublish, ConvertVarsTurnsIndexReferencesIntoText) {
    ASSERT_FALSE(Publish(WriteProject(BookOfTwo("True"))).empty());
    const json a = TextDump("a.indd"), b = TextDump("b.indd");
    // I_ instances are text now; TOC_ and the targets stay variables
    const std::string first = Stories(a)[0];
    EXPECT_EQ(0u, first.rfind("see 3, 12 and \x17 1 \x17", 0)) << first;
    EXPECT_EQ(0u, Stories(b)[0].rfind("index 3, 12\r", 0)) << Stories(b)[0];
    EXPECT_EQ("3, 12", Variables(a)["I_Apple"]);
}

TEST_F(TOCPublish, ConvertVarsGivesEachOversetFlowFrameOfTheLastPageOnePage) {
    ASSERT_TRUE(MakeFlowMaster(InFolder("flow.indd")));
    const std::string words = [] {
        std::string s;
        for (int i = 0; i < 600; ++i) s += "word ";
        return s;
    }();
    const std::string doc =
        "<Document Name=\"F\" QuorvaneID=\"f\" DocFilename=\"f.indd\" MasterFilename=\"flow.indd\"><Pages>"
        "<Page MasterPrefix='A' MasterBase='Master'>" +
        Frame(words, "LayerName='flow'") + Frame(words, "LayerName='FLOW'", "400") +
        Frame(words, "LayerName='Other'", "600") + "</Page></Pages></Document>";
    ASSERT_FALSE(Publish(WriteProject(Project("ConvertVars=\"True\"", doc))).empty());
    const json f = TextDump("f.indd");
    // two overset frames on "flow" (any case): two pages, each with the master and a frame
    ASSERT_EQ(3u, f["pages"].size());
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ("A-Master", f["pages"][i]["master"]);
        ASSERT_EQ(1u, f["pages"][i]["items"].size());
        EXPECT_EQ("flow", f["pages"][i]["items"][0]["layer"]);
    }
    int threaded = 0;
    for (const json& s : f["text"]["stories"])
        if (s["frames"].size() == 2) ++threaded;
    EXPECT_EQ(2, threaded);
}

// A book of a table of contents and two chapters: the table lists the
// chapters' headings with the book's page numbers and flows on to a page
// made from the Flow element's master.
// withFlow: the table-of-contents document's XML has a Flow element.
std::string TOCBook(bool withFlow = true) {
    const std::string toc = std::string(
                                "<Document Name=\"T\" QuorvaneID=\"t\" DocFilename=\"toc.indd\" "
                                "MasterFilename=\"tocmaster.indd\" Type=\"TableOfContents\">") +
                            (withFlow ? "<Flows><Flow MasterPrefix='A' MasterBase='Master'/></Flows>" : "<Flows/>") +
                            "</Document>";
    const std::string one = "<Document Name=\"One\" QuorvaneID=\"1\" DocFilename=\"one.indd\"><Pages><Page>" +
                            Heading("Start") + "</Page><Page>" + Heading("Middle") + "</Page><Page>" + Heading("End") +
                            "</Page></Pages></Document>";
    const std::string two = "<Document Name=\"Two\" QuorvaneID=\"2\" DocFilename=\"two.indd\"><Pages><Page>" +
                            Heading("Again") + "</Page><Page>" + Heading("Last" + Var("TTOC_Two")) +
                            "</Page></Pages></Document>";
    return Project("CreateBook=\"True\" BookFilename=\"book.indb\"", toc + one + two);
}

TEST_F(TOCPublish, ATableOfContentsListsTheBookAndFlowsOnToNewPages) {
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
    ASSERT_FALSE(Publish(WriteProject(TOCBook())).empty());
    const json toc = TextDump("toc.indd");
    const json& tables = toc["text"]["tablesOfContents"]["stories"];
    ASSERT_EQ(1u, tables.size());
    // The TOC document keeps page 1 and gets page 2 for the overflow; the
    // chapters start on the next odd numbers: 3 and 7.
    EXPECT_EQ("Contents\rStart\t3\rMiddle\t4\rEnd\t5\rAgain\t7\rLast\t8\r", tables[0]["text"]);
    ASSERT_EQ(2u, toc["pages"].size());
    EXPECT_EQ("A-Master", toc["pages"][1]["master"]);
    bool threaded = false;
    for (const json& s : toc["text"]["stories"])
        if (s["text"] == tables[0]["text"]) threaded = s["frames"].size() == 2;
    EXPECT_TRUE(threaded);
    EXPECT_EQ("8", Variables(toc)["TOC_Two"]);
    EXPECT_NE(Stories(toc).end(), std::find(Stories(toc).begin(), Stories(toc).end(), "see page \x17\r"));
    EXPECT_EQ("3", TextDump("one.indd")["pages"][0]["number"]);
    EXPECT_EQ("7", TextDump("two.indd")["pages"][0]["number"]);
}

TEST_F(TOCPublish, DocumentsWithoutATableOfContentsAreLeftAlone) {
    ASSERT_TRUE(MakeMaster(InFolder("plain.indd"), 1));
    const UIDRef doc = HostDocuments::OpenDocument(IDFile(InFolder("plain.indd")));
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    TTOCHelper helper(PMString(Folder().c_str()));
    helper.UpdateTOC(doc);
    helper.UpdateTOC(UIDRef());
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    EXPECT_EQ(1, HostPages::CountPages(doc));
    // nothing to reach: nothing happens
    K2Vector<UIDRef> none;
    helper.UpdateVariables(UIDRef(), &none);
    helper.ConvertVariablesToText(UIDRef());
    helper.DoLastPageOverflow(UIDRef());
    K2Vector<int32> numbers;
    helper.CollectPageNumbers(&none, &numbers, PMString("TI_x"));
    EXPECT_TRUE(numbers.empty());
}

// A master refused while it is read (its table of contents read, its
// text section damaged) leaves nothing to the next document of the run:
// no module keeps data of it, and the next document, made from a good
// master, is written with none of it and reads back.
TEST_F(TOCPublish, AMasterRefusedWhileReadLeavesNothingToTheNextDocument) {
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
    std::string text;
    ASSERT_TRUE(HostDocumentFile::GetWholeFileText(IDFile(InFolder("tocmaster.indd")), &text));
    json damaged = json::parse(text);
    ASSERT_TRUE(damaged["modules"].contains("tablesOfContents"));
    damaged["modules"]["text"] = json::array();
    std::ofstream(InFolder("refused.indd"), std::ios::binary) << damaged.dump();
    ASSERT_TRUE(MakeMaster(InFolder("plain.indd"), 1));
    const std::string documents =
        "<Document Name=\"R\" QuorvaneID=\"r\" DocFilename=\"r.indd\" MasterFilename=\"refused.indd\">"
        "<Pages><Page/></Pages></Document>"
        "<Document Name=\"P\" QuorvaneID=\"p\" DocFilename=\"p.indd\" MasterFilename=\"plain.indd\">"
        "<Pages><Page>" +
        Frame("plain") + "</Page></Pages></Document>";
    Publish(WriteProject(Project("", documents)));
    const std::vector<std::string> errors = Errors();
    EXPECT_NE(errors.end(),
              std::find(errors.begin(), errors.end(), "Document of MasterFilename attribute could not be opened."));
    HostDocuments::CloseAll();
    for (IDocumentModule* m : HostDocumentFile::GetModules())
        EXPECT_EQ(0u, m->CountDocumentsHeld()) << m->GetSectionName();
    ErrorCode error = kFailure;
    const UIDRef p = HostDocuments::OpenDocument(IDFile(InFolder("p.indd")), &error);
    ASSERT_EQ(kSuccess, error) << HostDocumentFile::GetReadFailure();
    EXPECT_EQ(0, HostTablesOfContents::CountStyles(p));
    HostDocuments::CloseDocument(p);
}

struct OverflowCase {
    const char* name;
    double flowHeight;  // of the master's frame on "flow"; 0: none
    size_t pages;       // of the table-of-contents document
    bool withFlow = true;
};

class TOCOverflow : public TOCPublish, public ::testing::WithParamInterface<OverflowCase> {};

// Text that can never fit adds one page, not pages without end.
TEST_P(TOCOverflow, StopsWhenTheNewPageTakesNoText) {
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd"), GetParam().flowHeight));
    ASSERT_FALSE(Publish(WriteProject(TOCBook(GetParam().withFlow))).empty());
    const json toc = TextDump("toc.indd");
    EXPECT_EQ(GetParam().pages, toc["pages"].size());
    // the table of contents is rebuilt whatever becomes of its overflow
    EXPECT_EQ(0u,
              toc["text"]["tablesOfContents"]["stories"][0]["text"].get<std::string>().rfind("Contents\rStart\t", 0));
}

const OverflowCase kOverflowCases[] = {
    {"RoomForAll", 350, 2},           {"TooLowForALine", 5, 2}, {"NoFlowFrame", 0, 2},
    {"OneLineAPage", 20, 4},  // three lines on page 1, then one line a page
    {"NoFlowElement", 350, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TOCOverflow, ::testing::ValuesIn(kOverflowCases),
                         [](const ::testing::TestParamInfo<OverflowCase>& info) {
                             return std::string(info.param.name);
                         });

// The master documents a NoFlowFrame case publishes with.
enum class FlowMasters { kTOCMaster, kTOCMasterWithoutFlowFrame, kPlainMaster };

struct NoFlowFrameCase {
    const char* name;
    FlowMasters masters;
    std::string project;
    const char* warning;  // the console's words after "warning: " ("": none on "flow")
};

void PrintTo(const NoFlowFrameCase& theCase, std::ostream* out) { *out << theCase.name; }

class NoFlowFrame : public TOCPublish, public ::testing::WithParamInterface<NoFlowFrameCase> {};

// A flow or an overflow whose added page takes no text frame on the layer
// "flow" from the master it applies leaves the page as it is and says so
// on the console, naming the master, at the Flow's line (the document's
// for the last page's overflow); the run still exits 0.
TEST_P(NoFlowFrame, IsAWarningThatNamesTheMaster) {
    const NoFlowFrameCase& theCase = GetParam();
    switch (theCase.masters) {
        case FlowMasters::kTOCMaster:
            ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
            break;
        case FlowMasters::kTOCMasterWithoutFlowFrame:
            ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd"), 0));
            break;
        case FlowMasters::kPlainMaster:
            ASSERT_TRUE(MakeMaster(InFolder("plain.indd"), 1));
            break;
    }
    const std::string path = WriteProject(theCase.project);
    TempDir cache;
    const Outcome published = RunLayoutHost(cache.Path(), "publish " + Quote(path));
    EXPECT_EQ(0, published.exitCode) << published.err;
    if (*theCase.warning == '\0') {
        EXPECT_EQ(std::string::npos, published.err.find("layer \"flow\"")) << published.err;
        return;
    }
    EXPECT_NE(std::string::npos,
              published.err.find(std::string("layout-host publish: warning: ") + theCase.warning + "\n"))
        << published.err;
    // and with the warnings of --json
    const Outcome withJson = RunLayoutHost(cache.Path(), "publish --json " + Quote(path));
    const json result = json::parse(withJson.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << withJson.out;
    const std::string warning = theCase.warning;
    const std::string text = warning.substr(warning.find("): ") + 3);
    bool found = false;
    for (const json& w : result["warnings"]) found |= w["text"] == text;
    EXPECT_TRUE(found) << withJson.out;
}

// A Dynamic document made from plain.indd (whose A-Master has no frame on
// "flow") with the page's items and a Flows element.
std::string PlainDocument(const std::string& pageItems, const std::string& flows = "") {
    return "<Document Name=\"F\" QuorvaneID=\"f\" DocFilename=\"f.indd\" MasterFilename=\"plain.indd\"><Pages>"
           "<Page MasterPrefix='A' MasterBase='Master'>" +
           pageItems + "</Page></Pages>" + flows + "</Document>";
}

// 600 words: more than a frame of the cases holds.
std::string LongText() {
    std::string words;
    for (int i = 0; i < 600; ++i) words += "word ";
    return words;
}

// TOCBook with another Flow in place of its own.
std::string TOCBookFlowing(const std::string& flow) {
    std::string project = TOCBook();
    const std::string own = "<Flow MasterPrefix='A' MasterBase='Master'/>";
    return project.replace(project.find(own), own.size(), flow);
}

const NoFlowFrameCase kNoFlowFrameCases[] = {
    {"ContentsFlowOntoAMasterWithout", FlowMasters::kTOCMasterWithoutFlowFrame, TOCBook(),
     "toc.indd (Document \"T\", project.xml line 2): the Flow's master \"A-Master\" has no text frame on the layer "
     "\"flow\", so the page added for the text that does not fit stays empty"},
    {"ContentsFlowNamingNoMaster", FlowMasters::kTOCMaster,
     TOCBookFlowing("<Flow MasterPrefix='Z' MasterBase='None'/>"),
     "toc.indd (Document \"T\", project.xml line 2): the Flow's master \"Z-None\" is no master of the document, so "
     "the page added for the text that does not fit stays empty"},
    {"DocumentFlow", FlowMasters::kPlainMaster,
     Project("", PlainDocument("", "<Flows><Flow MasterPrefix='A' MasterBase='Master'><ParagraphStyle>" + LongText() +
                                       "</ParagraphStyle></Flow></Flows>")),
     "f.indd (Document \"F\", project.xml line 2): the Flow's master \"A-Master\" has no text frame on the layer "
     "\"flow\", so its text is not placed"},
    {"LastPagesOverflow", FlowMasters::kPlainMaster,
     Project("ConvertVars=\"True\"", PlainDocument(Frame(LongText(), "LayerName='flow'"))),
     "f.indd (Document \"F\", project.xml line 2): the last page's master \"A-Master\" has no text frame on the "
     "layer \"flow\", so the page added for the text that does not fit its frame on \"flow\" stays empty"},
    // a master with one: the contents flow on, and nothing is said of it
    {"ContentsFlowOntoAMasterWithOne", FlowMasters::kTOCMaster, TOCBook(), ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoFlowFrame, ::testing::ValuesIn(kNoFlowFrameCases),
                         [](const ::testing::TestParamInfo<NoFlowFrameCase>& info) {
                             return std::string(info.param.name);
                         });

// The same book through layout-host: its dump shows the table of contents
// and the variables' texts.
TEST_F(TOCPublish, LayoutHostPublishesTheTableOfContentsAndItsDumpShowsIt) {
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
    const std::string project = WriteProject(TOCBook());
    TempDir cache;
    const Outcome published = RunLayoutHost(cache.Path(), "publish " + Quote(project));
    ASSERT_EQ(0, published.exitCode) << published.err;
    EXPECT_NE(std::string::npos, published.out.find(InFolder("toc.indd") + ";"));
    const Outcome dumped = RunLayoutHost(cache.Path(), "dump " + Quote(InFolder("toc.indd")));
    ASSERT_EQ(0, dumped.exitCode) << dumped.err;
    const json dump = json::parse(dumped.out, nullptr, false);
    ASSERT_TRUE(dump.is_object());
    const json& tables = dump["text"]["tablesOfContents"];
    ASSERT_EQ(1u, tables["stories"].size());
    EXPECT_EQ("Contents\rStart\t3\rMiddle\t4\rEnd\t5\rAgain\t7\rLast\t8\r", tables["stories"][0]["text"]);
    EXPECT_EQ("Chapters", tables["styles"][0]["name"]);
    EXPECT_TRUE(tables["styles"][0]["includeBookDocuments"].get<bool>());
    EXPECT_EQ("8", Variables(dump)["TOC_Two"]);
}

// An instance on a master page names no page of the document: it adds no
// number (a master page's number string would read as 0).
TEST_F(TOCPublish, InstancesOnMasterPagesAddNoPageNumber) {
    const UIDRef doc = HostDocuments::NewDocument();
    IDataBase* db = doc.GetDataBase();
    const UIDRef master(db, HostMasters::FindMasterSpread(doc, PMString("A"), PMString("Master")));
    const UIDRef masterPage(db, HostSpreads::GetNthPage(master, 0));
    const UIDRef page(db, HostPages::GetNthPage(doc, 0));
    HostTextVariables::CreateVariable(doc, PMString("I_M"), PMString("old"));
    HostTextVariables::CreateVariable(doc, PMString("TI_M"), PMString(""));
    for (const UIDRef& on : {masterPage, page, masterPage}) {
        const UIDRef frame(db,
                           HostPageItems::CreateTextFrame(
                               on, HostPages::GetPageToPasteboard(on).TransformRect(PMRect(50, 50, 250, 150)), 1, 12));
        ASSERT_TRUE(
            HostTextVariables::InsertInstance(UIDRef(db, HostStories::GetStory(frame)), 0, PMString("TI_M")).IsValid());
    }
    K2Vector<UIDRef> documents{doc};
    TTOCHelper(PMString("")).UpdateVariables(doc, &documents);
    EXPECT_EQ(PMString("1"), HostTextVariables::GetText(UIDRef(db, HostTextVariables::FindVariable(doc, "I_M"))));
    HostDocuments::CloseDocument(doc);
}

// A target in a table cell counts on the page of the frame that shows the table.
TEST_F(TOCPublish, InstancesInTableCellsCountOnThePageOfTheirTable) {
    const UIDRef doc = HostDocuments::NewDocument();
    IDataBase* db = doc.GetDataBase();
    const UIDRef first(db, HostPages::GetNthPage(doc, 0));
    const UIDList added = HostPages::CreatePages(UIDRef(db, HostSpreads::GetSpreadOf(first)), -1, 1);
    ASSERT_EQ(1, added.Length());
    const UIDRef page(db, added[0]);
    const UIDRef frame(db,
                       HostPageItems::CreateTextFrame(
                           page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(50, 50, 250, 350)), 1, 12));
    const UIDRef story(db, HostStories::GetStory(frame));
    const UIDRef table(db, HostTables::InsertTable(story, 0, 1, 1, 0, 0, 20, 100, kInvalidUID));
    ASSERT_TRUE(table.GetUID().IsValid());
    const TableTextRange cell = HostTables::GetCellText(table, 0, 0);
    HostTextVariables::CreateVariable(doc, PMString("TI_C"), PMString(""));
    ASSERT_TRUE(HostTextVariables::InsertInstance(cell.story, 0, PMString("TI_C")).IsValid());
    K2Vector<UIDRef> documents{doc};
    K2Vector<int32> numbers;
    TTOCHelper(PMString("")).CollectPageNumbers(&documents, &numbers, PMString("TI_C"));
    EXPECT_EQ((K2Vector<int32>{2}), numbers);
    HostDocuments::CloseDocument(doc);
}

// Page number strings are read as numbers: a roman "i" counts as 0.
TEST_F(TOCPublish, PageNumbersAreReadAsNumbers) {
    const UIDRef doc = HostDocuments::NewDocument();
    IDataBase* db = doc.GetDataBase();
    const UIDRef section(db, HostSections::GetNthSection(doc, 0));
    SectionInfo info;
    ASSERT_TRUE(HostSections::GetSection(section, &info));
    info.style = kLowerRomanNumbers;
    ASSERT_EQ(kSuccess, HostSections::SetSection(section, info));
    const UIDRef page(db, HostPages::GetNthPage(doc, 0));
    ASSERT_EQ(PMString("i"), HostPages::GetPageNumberString(page));
    HostTextVariables::CreateVariable(doc, PMString("TI_R"), PMString(""));
    const UIDRef frame(db,
                       HostPageItems::CreateTextFrame(
                           page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(50, 50, 250, 150)), 1, 12));
    HostTextVariables::InsertInstance(UIDRef(db, HostStories::GetStory(frame)), 0, PMString("TI_R"));
    K2Vector<UIDRef> documents{doc};
    K2Vector<int32> numbers;
    TTOCHelper(PMString("")).CollectPageNumbers(&documents, &numbers, PMString("TI_R"));
    EXPECT_EQ((K2Vector<int32>{0}), numbers);
    HostDocuments::CloseDocument(doc);
}

// What a chapter of ChaptersBook holds besides its heading: attributes of
// its Document and of its Page, and the Page's other items.
struct ChapterParts {
    std::string document, page, items;
};

// The parts with two pages' text added on the layer "flow" of a page made
// from flow.indd (MakeFlowMaster): with ConvertVars the last page's
// overflow gives the chapter one more page.
ChapterParts OverflowingChapter(ChapterParts parts = ChapterParts()) {
    std::string words;
    for (int i = 0; i < 100; ++i) words += "word ";
    parts.document += " MasterFilename=\"flow.indd\"";
    parts.page += " MasterPrefix='A' MasterBase='Master'";
    parts.items += Frame(words, "LayerName='flow'", "400");
    return parts;
}

// The heading of chapter i (from 1) of ChaptersBook.
std::string ChapterHeading(int i) {
    char heading[32];
    std::snprintf(heading, sizeof heading, "Chapter %03d", i);
    return heading;
}

// The chapters of a book numbered straight on (PageOrder "Previous"), each
// one page with its heading (ChapterHeading) and the parts `parts` gives
// it, after a table-of-contents document made from tocmaster.indd whose
// Flow lets its contents flow onto added pages.
std::string ChaptersBook(int chapters, const std::string& bookAttributes,
                         const std::function<ChapterParts(int)>& parts = nullptr) {
    std::string documents =
        "<Document Name=\"T\" QuorvaneID=\"t\" DocFilename=\"toc.indd\" MasterFilename=\"tocmaster.indd\" "
        "Type=\"TableOfContents\"><Flows><Flow MasterPrefix='A' MasterBase='Master'/></Flows></Document>";
    for (int i = 1; i <= chapters; ++i) {
        const ChapterParts chapter = parts ? parts(i) : ChapterParts();
        documents += "<Document Name=\"C" + std::to_string(i) + "\" QuorvaneID=\"" + std::to_string(i) +
                     "\" DocFilename=\"c" + std::to_string(i) + ".indd\"" + chapter.document + "><Pages><Page" +
                     chapter.page + ">" + Heading(ChapterHeading(i)) + chapter.items + "</Page></Pages></Document>";
    }
    return Project("CreateBook=\"True\" BookFilename=\"book.indb\" PageOrder=\"Previous\" " + bookAttributes,
                   documents);
}

// The entries of a table of contents's text ("Contents" title left out):
// each heading with the page it gives.
std::vector<std::pair<std::string, int>> Entries(const std::string& text) {
    std::vector<std::pair<std::string, int>> entries;
    for (size_t from = 0, end; (end = text.find('\r', from)) != std::string::npos; from = end + 1) {
        const std::string line = text.substr(from, end - from);
        const size_t tab = line.rfind('\t');
        if (tab != std::string::npos) entries.emplace_back(line.substr(0, tab), std::atoi(line.c_str() + tab + 1));
    }
    return entries;
}

// The text of each page of a PDF, in order (none, and a failure, when the
// file cannot be read).
std::vector<std::string> PdfPages(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadPdfText(path, &text)) << path;
    std::vector<std::string> pages;
    for (size_t from = 0, end; (end = text.find('\f', from)) != std::string::npos; from = end + 1)
        pages.push_back(text.substr(from, end - from));
    return pages;
}

// The first page (from 1) from the index `from` on whose text holds the
// text; 0 for none.
int PageHolding(const std::vector<std::string>& pages, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < pages.size(); ++i)
        if (pages[i].find(text) != std::string::npos) return static_cast<int>(i + 1);
    return 0;
}

// A book's contents that flow onto added pages move every chapter on: the
// book is numbered again and the contents made from that numbering before
// anything is saved or exported, so each entry gives the page its heading
// stands on in the book's PDF (and, numbered straight on, that page's
// number). 40 chapters take the contents onto two added pages.
TEST_F(TOCPublish, ContentsThatFlowOntoAddedPagesGiveThePagesTheirHeadingsStandOn) {
    constexpr int kChapters = 40;
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
    ASSERT_FALSE(Publish(WriteProject(ChaptersBook(kChapters, "ExportPDF=\"True\" PDFFilename=\"book.pdf\""))).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    for (const std::string& info : Infos()) EXPECT_NE(info.rfind(TPublisher::kContentsUnsettled, 0), 0u) << info;
    const json toc = TextDump("toc.indd");
    const size_t contentsPages = toc["pages"].size();
    ASSERT_GT(contentsPages, 2u);
    const std::vector<std::pair<std::string, int>> entries =
        Entries(toc["text"]["tablesOfContents"]["stories"][0]["text"].get<std::string>());
    ASSERT_EQ(entries.size(), static_cast<size_t>(kChapters));
    const std::vector<std::string> pages = PdfPages(InFolder("book.pdf"));
    ASSERT_EQ(pages.size(), contentsPages + kChapters);
    for (const auto& [heading, page] : entries) EXPECT_EQ(page, PageHolding(pages, heading, contentsPages)) << heading;
    EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("c1.indd"))), "\"startNumber\":" + std::to_string(contentsPages + 1));
}

// Contents on the layer "flow" without a Flow to carry them on: with
// ConvertVars the last page's overflow gives them one more page, which
// moves every chapter on; the book is numbered again and the contents made
// once more, so each entry gives the page its heading stands on.
TEST_F(TOCPublish, ContentsThatTheLastPagesOverflowCarriesOnGiveThePagesTheirHeadingsStandOn) {
    // page 1's table of contents and A-Master's frame, both on "flow"
    TOCMasterShape shape;
    shape.contentsOnFlow = true;
    shape.pageReference = false;
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd"), shape));
    std::string project = ChaptersBook(5, "ConvertVars=\"True\"");
    const std::string flow = "<Flows><Flow MasterPrefix='A' MasterBase='Master'/></Flows>";
    project.replace(project.find(flow), flow.size(), "<Flows/>");
    ASSERT_FALSE(Publish(WriteProject(project)).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const json toc = TextDump("toc.indd");
    ASSERT_EQ(toc["pages"].size(), 2u);
    const std::vector<std::pair<std::string, int>> entries =
        Entries(toc["text"]["tablesOfContents"]["stories"][0]["text"].get<std::string>());
    ASSERT_EQ(entries.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        const std::string start = StartNumberOf(ReadFileText(InFolder("c" + std::to_string(i) + ".indd")));
        EXPECT_EQ("\"startNumber\":" + std::to_string(entries[static_cast<size_t>(i - 1)].second), start)
            << entries[static_cast<size_t>(i - 1)].first;
    }
    EXPECT_EQ(entries.front().second, 3);
}

struct OverflowingChapters {
    const char* name;
    std::vector<int> chapters;  // those whose last page overflows on "flow" (from 1)
};

class ChaptersThatOverflow : public TOCPublish, public ::testing::WithParamInterface<OverflowingChapters> {};

// A chapter whose last page's overflow (ConvertVars) gives it another page
// moves every chapter after it on: the book is numbered again before the
// next chapter's variables are made, and the contents made once more from
// that numbering before anything is saved or exported. Each chapter's page
// reference turned into text ("cN at page " and I_PN of a target beside
// it), its first page's number, each contents entry and the contents' page
// reference to the last chapter (TOC_Two) give the page that holds them in
// the book's PDF.
TEST_P(ChaptersThatOverflow, LaterChaptersAndTheContentsGiveThePagesTheyStandOn) {
    constexpr int kChapters = 6;
    const std::vector<int>& overflowing = GetParam().chapters;
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd")));
    ASSERT_TRUE(MakeFlowMaster(InFolder("flow.indd")));
    const auto reference = [](int i) { return "c" + std::to_string(i) + " at page "; };
    const std::string project =
        ChaptersBook(kChapters, "ConvertVars=\"True\" ExportPDF=\"True\" PDFFilename=\"book.pdf\"", [&](int i) {
            ChapterParts parts;
            const std::string key = "P" + std::to_string(i);
            parts.items =
                Frame(reference(i) + Var("I_" + key) + Var("TI_" + key) + (i == kChapters ? Var("TTOC_Two") : ""));
            return std::count(overflowing.begin(), overflowing.end(), i) > 0 ? OverflowingChapter(parts) : parts;
        });
    ASSERT_FALSE(Publish(WriteProject(project)).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    for (const std::string& info : Infos()) EXPECT_NE(info.rfind(TPublisher::kContentsUnsettled, 0), 0u) << info;
    const json toc = TextDump("toc.indd");
    const size_t contentsPages = toc["pages"].size();
    const std::vector<std::string> pages = PdfPages(InFolder("book.pdf"));
    ASSERT_EQ(pages.size(), contentsPages + kChapters + overflowing.size());
    const std::vector<std::pair<std::string, int>> entries =
        Entries(toc["text"]["tablesOfContents"]["stories"][0]["text"].get<std::string>());
    ASSERT_EQ(entries.size(), static_cast<size_t>(kChapters));
    for (const auto& [heading, page] : entries) EXPECT_EQ(page, PageHolding(pages, heading, contentsPages)) << heading;
    for (int i = 1; i <= kChapters; ++i) {
        const int standsOn = PageHolding(pages, reference(i), contentsPages);
        ASSERT_GT(standsOn, 0) << reference(i);
        const std::string& text = pages[static_cast<size_t>(standsOn - 1)];
        EXPECT_EQ(std::atoi(text.c_str() + text.find(reference(i)) + reference(i).size()), standsOn) << reference(i);
        EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("c" + std::to_string(i) + ".indd"))),
                  "\"startNumber\":" + std::to_string(PageHolding(pages, ChapterHeading(i), contentsPages)))
            << ChapterHeading(i);
    }
    const std::string last = std::to_string(PageHolding(pages, reference(kChapters), contentsPages));
    EXPECT_EQ(Variables(toc)["TOC_Two"], last);
    EXPECT_EQ(PageHolding(pages, "see page " + last), 1);
}

const OverflowingChapters kOverflowingChapters[] = {
    {"OneMiddleChapter", {3}},
    {"TwoChapters", {2, 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChaptersThatOverflow, ::testing::ValuesIn(kOverflowingChapters),
                         [](const ::testing::TestParamInfo<OverflowingChapters>& info) {
                             return std::string(info.param.name);
                         });

struct UnsettledCase {
    const char* name;
    int chapters;
    int addedPageLines;      // the entries an added page of the contents holds
    int overflowingChapter;  // its last page overflows on "flow" with ConvertVars (from 1; 0: none)
};

class ContentsMadeAgain : public TOCPublish, public ::testing::WithParamInterface<UnsettledCase> {};

// Contents made again whose page count changes once more (an entry's page
// number grows a digit and takes another line, which the flow's page has
// no room for) are a warning of the run, not a third making: the book is
// numbered by the pages they take, and the run ends. They are made again
// after their own flow took a page, or after a chapter's last page's
// overflow moved the chapters after it.
TEST_P(ContentsMadeAgain, ThatTakeOtherPagesAgainAreAWarning) {
    const UnsettledCase& theCase = GetParam();
    // A frame width that holds "H<tab>9" on one line and not "H<tab>10",
    // and heights that hold three and addedPageLines lines and no more, as
    // this machine's faces set them.
    const auto fits = [](PMReal width, PMReal height, const std::string& text) {
        const UIDRef doc = HostDocuments::NewDocument();
        IDataBase* db = doc.GetDataBase();
        const UIDRef page(db, HostPages::GetNthPage(doc, 0));
        const UIDRef frame(
            db, HostPageItems::CreateTextFrame(
                    page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(50, 50, 50 + width, 50 + height)),
                    1, 12));
        const UIDRef story(db, HostStories::GetStory(frame));
        HostText::InsertText(story, 0, WideString(text));
        const bool fit = !HostComposition::IsOverset(story);
        HostDocuments::CloseDocument(doc);
        return fit;
    };
    PMReal line = 0;
    for (PMReal h = 8; h < 40 && line == 0; h += 0.5)
        if (fits(300, h, "H")) line = h;
    ASSERT_GT(line, 0);
    PMReal width = 0;
    for (PMReal w = 20; w < 120 && width == 0; w += 0.5)
        if (fits(w, line, "H\t9") && !fits(w, line, "H\t10")) width = w;
    ASSERT_GT(width, 0) << "no width holds one digit and not two";
    // the height that holds n lines and not n + 1 (0: none)
    const auto linesHeight = [&](int n) {
        std::string lines = "H";
        for (int i = 1; i < n; ++i) lines += "\rH";
        for (PMReal h = line; h < 20 * line; h += 0.5)
            if (fits(width, h, lines) && !fits(width, h, lines + "\rH")) return h;
        return PMReal(0);
    };
    const PMReal addedPageHeight = linesHeight(theCase.addedPageLines);
    ASSERT_GT(addedPageHeight, 0);
    const PMReal threeLines = linesHeight(3);
    ASSERT_GT(threeLines, 0);

    // The contents' master: page 1 holds three entries, each added page
    // addedPageLines.
    TOCMasterShape shape;
    shape.contentsWidth = shape.flowWidth = width;
    shape.contentsHeight = threeLines;
    shape.flowHeight = addedPageHeight;
    shape.title = false;
    shape.pageReference = false;
    ASSERT_TRUE(MakeTOCMaster(InFolder("tocmaster.indd"), shape));
    ASSERT_TRUE(MakeFlowMaster(InFolder("flow.indd")));
    // Chapters each headed "H": first on pages 2 on (the contents take one
    // added page), then, the book numbered again, on 3 on; the last on 10,
    // whose "10" takes another line and a second added page.
    std::string project =
        ChaptersBook(theCase.chapters, theCase.overflowingChapter > 0 ? "ConvertVars=\"True\"" : "",
                     [&](int i) { return i == theCase.overflowingChapter ? OverflowingChapter() : ChapterParts(); });
    for (size_t at; (at = project.find("Chapter 00")) != std::string::npos;) project.replace(at, 11, "H");
    const std::string path = WriteProject(project);
    ASSERT_FALSE(Publish(path).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_TRUE(HasInfo(TPublisher::kContentsUnsettled + InFolder("toc.indd")));
    const json toc = TextDump("toc.indd");
    EXPECT_EQ(toc["pages"].size(), 3u);
    // made once more from the numbering after the first added page
    EXPECT_EQ(Entries(toc["text"]["tablesOfContents"]["stories"][0]["text"].get<std::string>()).back(),
              (std::pair<std::string, int>{"H", 10}));
    // the book numbered by the pages the contents took
    EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("c1.indd"))), "\"startNumber\":4");
    // through layout-host: a warning on the contents document, exit 0
    TempDir cache;
    const Outcome published = RunLayoutHost(cache.Path(), "publish " + Quote(path));
    EXPECT_EQ(published.exitCode, 0) << published.err;
    EXPECT_NE(published.err.find("layout-host publish: warning: toc.indd (Document \"T\", project.xml line 2): the "
                                 "contents took other pages again when made from the book's new page numbers, so "
                                 "their page numbers may not match the pages\n"),
              std::string::npos)
        << published.err;
}

const UnsettledCase kUnsettledCases[] = {
    // eight lines on pages 2 to 9, then 3 to 10
    {"AfterTheirFlow", 8, 5, 0},
    // seven lines on pages 2 to 8 fill the added page, then 3 to 9; the
    // sixth chapter's added page moves the seventh to 10
    {"AfterAChaptersOverflow", 7, 4, 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContentsMadeAgain, ::testing::ValuesIn(kUnsettledCases),
                         [](const ::testing::TestParamInfo<UnsettledCase>& info) {
                             return std::string(info.param.name);
                         });

struct FindCase {
    const char* name;
    const char* xml;
    const char* tag;
    const char* expected;  // the found element's Id, "" for none
};

class RecurseToChild : public TOCPublish, public ::testing::WithParamInterface<FindCase> {};

TEST_P(RecurseToChild, FindsTheFirstElementBelowInDocumentOrder) {
    const UIDRef doc = HostDocuments::NewDocument();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, GetParam().xml));
    TTOCHelper helper(PMString(""));
    const XMLReference found = helper.RecurseToChild(HostXML::GetRootElement(doc), WideString(GetParam().tag));
    InterfacePtr<IIDXMLElement> e(found.Instantiate());
    EXPECT_EQ(std::string(GetParam().expected),
              e ? PMString(e->GetAttributeValue(WideString("Id"))).GetUTF8String() : std::string());
    HostDocuments::CloseDocument(doc);
}

const FindCase kFindCases[] = {
    {"DepthFirst", "<Document><A><Flow Id='deep'/></A><Flow Id='shallow'/></Document>", "Flow", "deep"},
    {"TheStartNeverMatches", "<Flow Id='root'><B/></Flow>", "Flow", ""},
    {"CaseCounts", "<Document><flow Id='lower'/><Flow Id='upper'/></Document>", "Flow", "upper"},
    {"NoneBelow", "<Document><Pages/></Document>", "Flow", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecurseToChild, ::testing::ValuesIn(kFindCases),
                         [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

}  // namespace
