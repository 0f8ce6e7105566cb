// Table-of-contents styles, the build of a table of contents from the
// paragraph styles and the composition, its records, the document file
// and the dump.
#include <nlohmann/json.hpp>
#include "Books.h"
#include "DocumentTestSupport.h"
#include "DocumentFile.h"
#include "TablesOfContents.h"
#include "TextDump.h"
#include "TextTestSupport.h"

namespace {

using nlohmann::json;

// Runs table-of-contents styles through a real document: the tests write styled paragraphs into
// page frames, build the list into another story and compare the exact text. The fixture gives the
// tests their paragraph styles and the helpers that add pages, frames, text and a two-level style.
// The helpers work on whatever document fDoc holds, so a test that needs a second document swaps
// fDoc and puts it back. Later tests check the record that ties a story to its style, through
// deletion, saving, linking of frames and damaged files. The last test lists across a book.
class TablesOfContentsTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        UseFixedPitch();
        // Styles are found by name later, both in Write and in the entries MakeStyle sets up, so
        // these four have to exist before a test body runs.
        for (const char* name : {"Heading", "Sub", "TOC 1", "TOC 2"})
            HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, PMString(name));
    }
    // A page added at the end.
    UIDRef AddPage() {
        const UIDRef last = Page(HostPages::CountPages(fDoc) - 1);
        const UIDList made = HostPages::CreatePages(Ref(HostSpreads::GetSpreadOf(last)), -1, 1);
        // EXPECT is used because a fatal ASSERT compiles only in a function that returns void, and
        // this one returns the page.
        EXPECT_EQ(1, made.Length());
        return Ref(made[0]);
    }
    // A text frame of 200 x 100 points on the page.
    UIDRef FrameOn(const UIDRef& page, PMReal height = 100) {
        // The frame is created in pasteboard coordinates, so both corners go from page to
        // pasteboard space first. With the default height the frame covers x 50 to 250 and y 50 to
        // 150 on its own page, whichever spread that page is on.
        const PMMatrix m = HostPages::GetPageToPasteboard(page);
        return Ref(HostPageItems::CreateTextFrame(
            page, PMRect(m.Transform(PMPoint(50, 50)), m.Transform(PMPoint(250, 50 + height))), 1, 12));
    }
    // Puts the paragraphs (text, paragraph style) into the frame's story.
    void Write(const UIDRef& frame, const std::vector<std::pair<std::string, const char*>>& paragraphs) {
        const UIDRef story = StoryOf(frame);
        for (const auto& p : paragraphs) {
            // A story ends in a return of its own, so length - 1 is where the new paragraph
            // begins. The position is taken before Put because the length grows with it. A range
            // of length 0 there is enough to style the whole paragraph, and the story's last,
            // empty paragraph keeps its style.
            const int32 at = HostText::GetLength(story) - 1;
            Put(story, p.first + "\r");
            HostText::ApplyParagraphStyle(story, at, 0, Style(kParagraphStyleKind, p.second));
        }
    }
    // Two entries tell the cases apart: "Heading" is listed in "TOC 1" with its page number, "Sub"
    // in "TOC 2" at level 2 without one. The separator stays at its default, which the expected
    // texts show to be a tab. The result is an invalid UID when the document already has a style
    // of that name.
    UID MakeStyle(const char* name, bool16 includeBook = kFalse) {
        TOCStyleInfo info;
        info.name = PMString(name);
        info.title = PMString("Contents");
        info.titleStyle = PMString("TOC 1");
        TOCStyleEntry heading;
        heading.paragraphStyle = PMString("Heading");
        heading.entryStyle = PMString("TOC 1");
        TOCStyleEntry sub;
        sub.paragraphStyle = PMString("Sub");
        sub.entryStyle = PMString("TOC 2");
        sub.level = 2;
        sub.pageNumber = kFalse;
        info.entries = {heading, sub};
        info.includeBookDocuments = includeBook;
        return HostTablesOfContents::CreateStyle(fDoc, info);
    }
    // The index is a character position in the story, not a paragraph number.
    std::string ParagraphStyleAt(const UIDRef& story, int32 index) const {
        return HostTextStyles::GetName(Ref(HostText::GetParagraphStyle(story, index))).GetUTF8String();
    }
};

TEST_F(TablesOfContentsTest, ABuildListsTheStyledParagraphsPageByPageWithTheirPageNumbers) {
    const UIDRef second = AddPage();
    const UIDRef third = AddPage();
    // made first, so its story comes first in the story list, yet it lists last
    Write(FrameOn(third), {{"Late", "Heading"}});
    // Three cases in one story: a listed heading, a paragraph whose style is not among the entries
    // and so is skipped, and a heading with a tab inside. That tab comes out as a space, so it
    // can't be confused with the separator before a page number.
    Write(FrameOn(Page(0)), {{"Intro", "Heading"}, {"body text", "[Basic Paragraph]"}, {"Part\tone", "Sub"}});
    const UIDRef toc = StoryOf(FrameOn(second, 300));
    // The build replaces the story's text, so none of this may be left in the result.
    Put(toc, "old text");
    const UIDRef style = Ref(MakeStyle("Book"));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Contents\rIntro\t1\rPart one\rLate\t3\r", Text(toc));
    EXPECT_EQ("TOC 1", ParagraphStyleAt(toc, 0));
    // Positions follow from the text above: "Contents" and its return take 0 to 8, so "Intro"
    // starts at 9. "Intro", tab, "1" and return take 8 more, so "Part one" starts at 17.
    EXPECT_EQ("TOC 1", ParagraphStyleAt(toc, 9));
    EXPECT_EQ("TOC 2", ParagraphStyleAt(toc, 17));
    EXPECT_EQ((std::vector<UID>{style.GetUID()}), HostTablesOfContents::GetStoryRecords(fDoc, toc.GetUID()));
    // The whole build, with title, entries, styles and record, counts as one build command.
    EXPECT_EQ(1, CountCommands(kBuildTOCCmdBoss));
    // a second build does not list the table of contents itself
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Contents\rIntro\t1\rPart one\rLate\t3\r", Text(toc));
}

TEST_F(TablesOfContentsTest, ParagraphsThatNoFrameShowsAreLeftOut) {
    // one line fits (14.4 pt); the second heading is overset
    Write(FrameOn(Page(0), 20), {{"Shown", "Heading"}, {"Overset", "Heading"}});
    const UIDRef toc = StoryOf(FrameOn(AddPage(), 300));
    TOCStyleInfo info;
    info.name = PMString("Plain");
    // This style sets no title and no entry style. The list therefore starts straight with the
    // first entry, without an empty title paragraph.
    info.entries.resize(1);
    info.entries[0].paragraphStyle = PMString("Heading");
    info.entries[0].separator = PMString(" ... ");
    const UIDRef style = Ref(HostTablesOfContents::CreateStyle(fDoc, info));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Shown ... 1\r", Text(toc));
    // an unknown entry style gives the default paragraph style
    EXPECT_EQ("[Basic Paragraph]", ParagraphStyleAt(toc, 0));
}

TEST_F(TablesOfContentsTest, ABuildThatCannotRunChangesNothing) {
    const UIDRef toc = StoryOf(FrameOn(Page(0)));
    Put(toc, "keep");
    const UIDRef style = Ref(MakeStyle("S"));
    // the host regenerates in place only
    EXPECT_EQ(kFailure, HostTablesOfContents::BuildTableOfContents(style, toc, kFalse));
    // The UID of a story stands in for the style here: it is a real object in the document but not
    // a table-of-contents style.
    EXPECT_EQ(kFailure, HostTablesOfContents::BuildTableOfContents(Ref(toc.GetUID()), toc, kTrue));
    EXPECT_EQ(kFailure, HostTablesOfContents::BuildTableOfContents(style, UIDRef(), kTrue));
    const UIDRef other = HostDocuments::NewDocument();
    // This story is valid but lives in another document's database. A style can only build into a
    // story of its own document.
    const UIDRef foreign(other.GetDataBase(),
                         HostStories::GetStory(UIDRef(other.GetDataBase(),
                                                      HostPageItems::CreateTextFrame(
                                                          UIDRef(other.GetDataBase(), HostPages::GetNthPage(other, 0)),
                                                          PMRect(0, 0, 100, 100), 1, 12))));
    EXPECT_EQ(kFailure, HostTablesOfContents::BuildTableOfContents(style, foreign, kTrue));
    // One check after all four refusals: neither the text nor the records of the story were
    // touched by any of them.
    EXPECT_EQ("keep\r", Text(toc));
    EXPECT_TRUE(HostTablesOfContents::GetStoryRecords(fDoc, toc.GetUID()).empty());
    HostDocuments::CloseDocument(other);
}

TEST_F(TablesOfContentsTest, StylesAreNamedOnceAndADeletedStyleLeavesAnInvalidRecord) {
    const UIDRef first = Ref(MakeStyle("First"));
    ASSERT_TRUE(first.GetUID().IsValid());
    EXPECT_FALSE(MakeStyle("First").IsValid());
    // A default TOCStyleInfo has no name, and a style can't be made without one.
    EXPECT_FALSE(HostTablesOfContents::CreateStyle(fDoc, TOCStyleInfo()).IsValid());
    const UIDRef second = Ref(MakeStyle("Second"));
    EXPECT_EQ(2, HostTablesOfContents::CountStyles(fDoc));
    EXPECT_EQ(first.GetUID(), HostTablesOfContents::GetNthStyle(fDoc, 0));
    EXPECT_EQ(second.GetUID(), HostTablesOfContents::FindStyle(fDoc, PMString("Second")));
    // The lookup is case-sensitive.
    EXPECT_FALSE(HostTablesOfContents::FindStyle(fDoc, PMString("second")).IsValid());
    TOCStyleInfo info;
    ASSERT_TRUE(HostTablesOfContents::GetStyle(second, &info));
    // Names stay unique through edits as well: taking the name of another style is refused. The
    // info read back below still says "Second", so the refused edit left the style as it was, and
    // setting the flag changed nothing but the flag.
    info.name = PMString("First");
    EXPECT_EQ(kFailure, HostTablesOfContents::EditStyle(second, info));
    ASSERT_EQ(kSuccess, HostTablesOfContents::SetIncludeBookDocuments(second, kTrue));
    ASSERT_TRUE(HostTablesOfContents::GetStyle(second, &info));
    EXPECT_TRUE(info.includeBookDocuments);
    EXPECT_EQ(PMString("Second"), info.name);

    const UIDRef toc = StoryOf(FrameOn(Page(0)));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(second, toc, kTrue));
    // Deleting a style does not remove the record from the story it was built into. The record
    // stays with kInvalidUID in its place, so the story still counts as a table of contents, and
    // the dump writes null for the style.
    ASSERT_EQ(kSuccess, HostTablesOfContents::DeleteStyle(second));
    EXPECT_FALSE(HostTablesOfContents::IsStyle(second));
    EXPECT_EQ(1, HostTablesOfContents::CountStyles(fDoc));
    EXPECT_EQ((std::vector<UID>{kInvalidUID}), HostTablesOfContents::GetStoryRecords(fDoc, toc.GetUID()));
    const json dump = json::parse(HostTextDump::DumpTextAsJSON(fDoc))["tablesOfContents"];
    ASSERT_EQ(1u, dump["stories"].size());
    EXPECT_TRUE(dump["stories"][0]["styles"][0].is_null());
}

TEST_F(TablesOfContentsTest, StylesAndRecordsAreKeptInTheDocumentFile) {
    Write(FrameOn(Page(0)), {{"Intro", "Heading"}});
    const UIDRef toc = StoryOf(FrameOn(AddPage()));
    const UIDRef style = Ref(MakeStyle("Kept", kTrue));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    // The plain UID is kept because the refs belong to the document as it was before reopening.
    // The story has the same UID afterwards, while the style is looked up again by its index.
    const UID tocUID = toc.GetUID();
    SaveAndReopen("toc.indd");
    ASSERT_EQ(1, HostTablesOfContents::CountStyles(fDoc));
    const UIDRef kept = Ref(HostTablesOfContents::GetNthStyle(fDoc, 0));
    TOCStyleInfo info;
    ASSERT_TRUE(HostTablesOfContents::GetStyle(kept, &info));
    EXPECT_EQ(PMString("Kept"), info.name);
    EXPECT_TRUE(info.includeBookDocuments);
    ASSERT_EQ(2u, info.entries.size());
    EXPECT_EQ(PMString("TOC 2"), info.entries[1].entryStyle);
    EXPECT_EQ(2, info.entries[1].level);
    EXPECT_FALSE(info.entries[1].pageNumber);
    EXPECT_EQ((std::vector<UID>{kept.GetUID()}), HostTablesOfContents::GetStoryRecords(fDoc, tocUID));

    std::string dump;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(fDir->File("toc.indd")), &dump));
    // This adds the "text" part to the dump that DumpFile has just filled, so the two calls have
    // to come in this order.
    HostTextDump::AddTextToFileDump(IDFile(fDir->File("toc.indd")), &dump);
    const json j = json::parse(dump)["text"]["tablesOfContents"];
    EXPECT_EQ("Kept", j["styles"][0]["name"]);
    EXPECT_EQ("Heading", j["styles"][0]["entries"][0]["paragraphStyle"]);
    ASSERT_EQ(1u, j["stories"].size());
    EXPECT_EQ("Contents\rIntro\t1\r", j["stories"][0]["text"]);
    EXPECT_EQ("Kept", j["stories"][0]["styles"][0]);
}

TEST_F(TablesOfContentsTest, ATableOfContentsJoinedIntoAnotherStoryPassesItsRecordsOn) {
    const UIDRef first = FrameOn(Page(0), 20);
    const UIDRef tocFrame = FrameOn(AddPage());
    const UIDRef style = Ref(MakeStyle("S"));
    // The document has no headings, so only the title is written, but a build without entries
    // still leaves a record.
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, StoryOf(tocFrame), kTrue));
    // Linking makes the second frame's story part of the first frame's story. The record has to
    // move along, or the table of contents would no longer be known by the story that now holds
    // it.
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, tocFrame));
    EXPECT_EQ((std::vector<UID>{style.GetUID()}), HostTablesOfContents::GetStoryRecords(fDoc, StoryOf(first).GetUID()));
}

// One damage to a saved section, done as a text replacement. The section is dumped without spaces,
// so "from" has to be written that way too, and only its first occurrence is replaced.
struct DamagedSection {
    const char* name;
    const char* from;  // text of the saved file
    const char* to;
    const char* failure;  // the key path the reader names
};

class TablesOfContentsFile : public TablesOfContentsTest, public ::testing::WithParamInterface<DamagedSection> {};

// A section that does not hold together refuses the whole file.
TEST_P(TablesOfContentsFile, ADamagedSectionRefusesTheFile) {
    const UIDRef toc = StoryOf(FrameOn(Page(0)));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(Ref(MakeStyle("S")), toc, kTrue));
    const std::string path = fDir->File("damaged.indd");
    // A copy is damaged, so the open document is not involved in the read that follows.
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(fDoc, IDFile(path)));
    json file = json::parse(ReadWholeFileText(path));
    json& section = file["modules"]["tablesOfContents"];
    ASSERT_TRUE(section.is_object());
    const std::string text = section.dump();
    const size_t at = text.find(GetParam().from);
    // Stops the case if the text to replace isn't there. Without this an unchanged or broken
    // section would be tested and the result would mean nothing.
    ASSERT_NE(std::string::npos, at) << text;
    // The result is parsed again before it is stored, so each replacement has to leave valid JSON.
    // The file is then refused for what the section says, not for its syntax.
    section = json::parse(text.substr(0, at) + GetParam().to + text.substr(at + std::string(GetParam().from).size()));
    ASSERT_TRUE(WriteFileText(path, file.dump()));
    ErrorCode error = kSuccess;
    EXPECT_FALSE(HostDocuments::IsDocument(HostDocuments::OpenDocument(IDFile(path), &error)));
    EXPECT_EQ(kNotADocumentError, error);
    // The reader's failure path is checked as well as the error code, since a file refused for
    // some other reason would give the same code.
    EXPECT_EQ(GetParam().failure, HostDocumentFile::GetReadFailure());
}

// The replacements with "x" keep the JSON valid by moving the old value to a key of its own:
// "uid":5 becomes "uid":9999,"x":5, and 9999 names no such object. The wrong flag type is put in
// behind the name. The JSON library writes keys in sorted order and keeps the last of two equal
// keys when parsing, so the 0 wins over a flag that was already written.
const DamagedSection kDamagedSections[] = {
    {"UnknownVersion", "\"version\":1", "\"version\":2", "modules.tablesOfContents.version"},
    {"RecordOfNoStory", "\"story\":", "\"story\":9999,\"x\":", "modules.tablesOfContents.records[0].story"},
    {"StyleWithoutName", "\"name\":\"S\"", "\"name\":\"\"", "modules.tablesOfContents.styles[0].name"},
    {"FlagOfTheWrongType", "\"name\":\"S\"", "\"name\":\"S\",\"includeBookDocuments\":0",
     "modules.tablesOfContents.styles[0].includeBookDocuments"},
    {"StyleOfNoObject", "\"uid\":", "\"uid\":9999,\"x\":", "modules.tablesOfContents.styles[0].uid"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TablesOfContentsFile, ::testing::ValuesIn(kDamagedSections),
                         [](const ::testing::TestParamInfo<DamagedSection>& info) {
                             // Names the test after the case instead of its index. Test names may
                             // hold only letters, digits and underscores, so the names in the
                             // table have to keep to that.
                             return std::string(info.param.name);
                         });

TEST_F(TablesOfContentsTest, ABookStyleListsTheOpenDocumentsOfTheBookInBookOrder) {
    // the chapter: two pages, a heading on each
    const UIDRef toc = StoryOf(FrameOn(Page(0)));
    Write(FrameOn(Page(0), 20), {{"Preface", "Heading"}});
    const UIDRef mine = fDoc;
    const UIDRef chapter = HostDocuments::NewDocument();
    // FrameOn, AddPage and Write all use fDoc, so the chapter takes its place while it is filled.
    fDoc = chapter;
    // The chapter needs a "Heading" style of its own. The table-of-contents style lives in the
    // other document and names its paragraph styles, so the name is what connects the two.
    HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, PMString("Heading"));
    Write(FrameOn(Page(0)), {{"One", "Heading"}});
    Write(FrameOn(AddPage()), {{"Two", "Heading"}});
    // A book lists files, so both documents need one before AddDocuments. They also stay open,
    // because the build reads the open documents of the book.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(chapter, IDFile(fDir->File("chapter.indd"))));
    fDoc = mine;
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(mine, IDFile(fDir->File("front.indd"))));
    const UIDRef style = Ref(MakeStyle("Book", kTrue));

    // not in a book: the document alone
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Contents\rPreface\t1\r", Text(toc));

    const UIDRef book = HostBooks::NewBook(IDFile(fDir->File("all.indb")));
    // The order given here is the order of the list: front matter first, then the chapter.
    HostBooks::AddDocuments(book, {IDFile(fDir->File("front.indd")), IDFile(fDir->File("chapter.indd"))});
    BookNumberingOptions options;
    options.pageOrder = 0;  // the next number
    HostBooks::SetNumberingOptions(book, options);
    // Numbers have to be assigned before the build, which takes them as they stand. The front
    // document has one page, so the chapter's two pages continue as 2 and 3; without this "One"
    // would not follow on from "Preface".
    ASSERT_EQ(kSuccess, HostBooks::Repaginate(book));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Contents\rPreface\t1\rOne\t2\rTwo\t3\r", Text(toc));
    // without the option: the document alone again
    ASSERT_EQ(kSuccess, HostTablesOfContents::SetIncludeBookDocuments(style, kFalse));
    ASSERT_EQ(kSuccess, HostTablesOfContents::BuildTableOfContents(style, toc, kTrue));
    EXPECT_EQ("Contents\rPreface\t1\r", Text(toc));
    HostBooks::CloseBook(book);
    HostDocuments::CloseDocument(chapter);
}

}  // namespace
