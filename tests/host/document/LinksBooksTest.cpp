// Images and links, books, preferences, page transitions and the script runner.
#include "DocumentTestSupport.h"
#include "CaseName.h"
#include "RecordedScriptRuns.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <sstream>

// Drives the host's image, link, book, preference and script calls with real files and reads the
// results back through the matching getters. The fixtures are empty subclasses of DocumentTest,
// which gives the tests their documents, pages and file paths. Tests of stored data save, close
// and reopen a document or book and then look again; the reopened one has a new reference, so UIDs
// kept from before are wrapped anew with Ref. The script tests work on state behind static calls,
// so a receiver that a test swaps has to be put back.
class ImagesTest : public DocumentTest {};

TEST_F(ImagesTest, NaturalSizeFromTheHeader) {
    ASSERT_TRUE(WritePNG(File("a.png"), 300, 150));
    ASSERT_TRUE(WriteGIF(File("a.gif"), 64, 32));
    ASSERT_TRUE(WriteJPEG(File("a.jpg"), 40, 20));
    // The first bytes are those a JPEG begins with, so a check of the opening bytes alone would
    // take this file for an image. The expected refusal needs the header to be read further.
    ASSERT_TRUE(WriteFileText(File("not-image.jpg"), "\xFF\xD8\xFF garbage that is no JPEG"));
    // The extension promises a PNG and the content is none: the answer has to come from the
    // content.
    ASSERT_TRUE(WriteFileText(File("text.png"), "plain text"));
    // Opening a FIFO for reading normally blocks until a writer opens it, and nobody writes here,
    // so a reader that opened it plainly would hang the test instead of failing it.
    ASSERT_EQ(0, mkfifo(File("pipe.png").c_str(), 0600));  // never waited on
    // A folder passes a bare check that the path exists, yet it has no header to read.
    ASSERT_EQ(0, mkdir(File("folder.jpg").c_str(), 0700));
    const struct {
        const char* name;
        bool ok;
        PMReal w, h;
    } cases[] = {
        {"a.png", true, 300, 150},      {"a.gif", true, 64, 32},     {"a.jpg", true, 40, 20},
        {"not-image.jpg", false, 0, 0}, {"text.png", false, 0, 0},   {"missing.png", false, 0, 0},
        {"pipe.png", false, 0, 0},      {"folder.jpg", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows a call that reports success but leaves the sizes unset, since the
        // sizes expected are positive.
        PMReal w = -1, h = -1;
        // The comparison with 0 turns the call's result into a bool, to match the type of c.ok.
        EXPECT_EQ(c.ok, HostImages::GetNaturalSize(IDFile(File(c.name)), &w, &h) != 0) << c.name;
        // After a refusal nothing is asked of w and h; the test does not fix what they hold then.
        if (c.ok) {
            EXPECT_EQ(c.w, w) << c.name;
            EXPECT_EQ(c.h, h) << c.name;
        }
    }
}

TEST_F(ImagesTest, PlacedImagesCarryLinksThatGoMissingAndAreRelinked) {
    UIDRef doc = NewDoc();
    ASSERT_TRUE(WriteJPEG(File("photo.jpg"), 80, 60));
    // The frame is 100 x 100 and the photo 80 x 60, so the frame's bounds and the image's cannot
    // be mistaken for each other below.
    UIDRef frame =
        Ref(doc, HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File("photo.jpg")), PMRect(10, -300, 110, -200)));
    ASSERT_TRUE(HostPageItems::IsGraphicFrame(frame));
    EXPECT_EQ(PMString("ImageFrame"), HostPageItems::GetKindName(frame));
    UIDRef image = Ref(doc, HostImages::GetFrameContent(frame));
    // The image stands at the frame's top left corner at its natural size, not fitted to the
    // frame: 10 + 80 = 90 and -300 + 60 = -240.
    EXPECT_EQ(PMRect(10, -300, 90, -240), HostGeometry::GetPasteboardBounds(image));
    UIDRef link = Ref(doc, HostLinks::GetLinkOf(image));
    EXPECT_EQ(kLinkNormal, HostLinks::GetState(link));
    EXPECT_EQ(File("photo.jpg"), HostLinks::GetURI(link).ToFile().GetPath());
    // The link leads back to the image inside the frame, not to the frame.
    EXPECT_EQ(image.GetUID(), HostLinks::GetLinkedItem(link));
    // the file goes away: the state follows when the links are checked, or on opening
    std::remove(File("photo.jpg").c_str());
    // GetState answers the state found at the last check and does not look at the disk, so the
    // link still counts as normal although its file is gone.
    EXPECT_EQ(kLinkNormal, HostLinks::GetState(link));
    UIDRef again = SaveAndReopen(doc, "links.indd");
    UIDRef link2 = Ref(again, HostLinks::GetNthLink(again, 0));
    EXPECT_EQ(kLinkMissing, HostLinks::GetState(link2));
    URI uri = URI::FromFile(IDFile(File("photo.jpg")));
    // The search filters by file and state together: the same URI gives one link as missing and,
    // on the next line, none as normal.
    EXPECT_EQ(1, HostLinks::FindLinks(again, uri, kLinkMissing).Length());
    EXPECT_EQ(0, HostLinks::FindLinks(again, uri, kLinkNormal).Length());
    // relinking to a file that exists makes it normal again
    ASSERT_TRUE(WritePNG(File("other.png"), 10, 10));
    // Relink is given the image and not its link. The image's UID from before the save still names
    // it in the reopened document.
    ASSERT_EQ(kSuccess, HostLinks::Relink(Ref(again, image.GetUID()), IDFile(File("other.png"))));
    // The link is asked for again through the image, so the check holds whether or not relinking
    // keeps the link's UID.
    EXPECT_EQ(kLinkNormal, HostLinks::GetState(Ref(again, HostLinks::GetLinkOf(Ref(again, image.GetUID())))));
    // Relinking must not leave the old link behind beside the new one.
    EXPECT_EQ(1, HostLinks::CountLinks(again));
}

TEST_F(ImagesTest, FilesThatAreNotImagesAreNotPlaced) {
    UIDRef doc = NewDoc();
    ASSERT_TRUE(WriteFileText(File("notes.txt"), "text"));
    EXPECT_EQ(kInvalidUID,
              HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File("notes.txt")), PMRect(0, 0, 10, 10)));
    EXPECT_EQ(kInvalidUID, HostImages::ImportImage(doc, IDFile(File("missing.png"))));
    // A refused file leaves no empty frame on the page and, as the next line checks, no link in
    // the document.
    EXPECT_EQ(0, HostPages::GetItemsOnPage(Page(doc, 0)).Length());
    EXPECT_EQ(0, HostLinks::CountLinks(doc));
}

class BooksTest : public DocumentTest {};

TEST_F(BooksTest, BooksKeepTheirDocumentsInOrder) {
    UIDRef book = HostBooks::NewBook(IDFile(File("b.indb")));
    ASSERT_TRUE(HostBooks::IsBook(book));
    EXPECT_TRUE(HostDocumentFile::IsBookFile(IDFile(File("b.indb"))));
    // A path whose book is open is refused with the null reference; the caller does not get the
    // open book back.
    EXPECT_EQ(UIDRef::gNull, HostBooks::NewBook(IDFile(File("b.indb"))));  // already open
    EXPECT_EQ(UIDRef::gNull, HostBooks::NewBook(IDFile(File("no/folder/b.indb"))));
    UIDList first = HostBooks::AddDocuments(book, {IDFile(File("1.indd")), IDFile(File("2.indd"))});
    EXPECT_EQ(2, first.Length());
    // A path the book already holds is passed over, so the returned list has only the contents
    // newly made, here none.
    EXPECT_TRUE(HostBooks::AddDocuments(book, {IDFile(File("1.indd"))}).IsEmpty());
    // This test makes no folder x, so the path can match 1.indd only if "x/.." is removed from its
    // text rather than looked up on disk.
    EXPECT_TRUE(HostBooks::AddDocuments(book, {IDFile(fDir->Path() + "/x/../1.indd")}).IsEmpty());
    // a removed document can be added again
    ASSERT_EQ(kSuccess, HostBooks::RemoveContent(Ref(book, first[0])));
    // After the removal the book holds 2.indd alone. The same file given twice in one call is made
    // once, which leaves 2, 1.
    EXPECT_EQ(1, HostBooks::AddDocuments(book, {IDFile(File("1.indd")), IDFile(File("1.indd"))}).Length());
    // Takes the content at index 1, which is 1.indd, to the front: 2, 1 becomes 1, 2. Adding
    // 0.indd at index 0 then gives 0, 1, 2, the order checked here and after reopening.
    ASSERT_EQ(kSuccess, HostBooks::MoveContents(book, UIDList(Ref(book, HostBooks::GetNthContent(book, 1))), 0));
    HostBooks::AddDocuments(book, {IDFile(File("0.indd"))}, 0);
    ASSERT_EQ(3, HostBooks::CountContents(book));
    EXPECT_EQ(File("0.indd"), HostBooks::GetContentFile(Ref(book, HostBooks::GetNthContent(book, 0))).GetPath());
    BookNumberingOptions o;
    o.pageOrder = 2;
    o.insertBlankPage = kTrue;
    o.autoUpdate = kFalse;
    ASSERT_EQ(kSuccess, HostBooks::SetNumberingOptions(book, o));
    ASSERT_EQ(kSuccess, HostBooks::SaveBook(book));
    ASSERT_EQ(kSuccess, HostBooks::CloseBook(book));
    // Closing ends the reference: the book's later state has to be read through the one OpenBook
    // returns.
    EXPECT_FALSE(HostBooks::IsBook(book));
    std::string dump;
    // Reads the saved file without opening the book, so a value missing from the file is told
    // apart from one lost when reading it.
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(File("b.indb")), &dump));
    EXPECT_NE(std::string::npos, dump.find("\"pageOrder\": 2"));
    UIDRef again = HostBooks::OpenBook(IDFile(File("b.indb")));
    ASSERT_TRUE(HostBooks::IsBook(again));
    EXPECT_EQ(3, HostBooks::CountContents(again));
    EXPECT_EQ(2, HostBooks::GetNumberingOptions(again).pageOrder);
    EXPECT_EQ(File("2.indd"), HostBooks::GetContentFile(Ref(again, HostBooks::GetNthContent(again, 2))).GetPath());
    // the book read again knows its documents by path as well
    EXPECT_TRUE(HostBooks::AddDocuments(again, {IDFile(File("1.indd"))}).IsEmpty());
    // Of the two files only 3.indd is new, so one is made and the book holds 0, 1, 2, 3.
    EXPECT_EQ(1, HostBooks::AddDocuments(again, {IDFile(File("3.indd")), IDFile(File("0.indd"))}).Length());
    ASSERT_EQ(kSuccess, HostBooks::RemoveContent(Ref(again, HostBooks::GetNthContent(again, 0))));
    // Removing the first content shifts the others down by one index. 3.indd must still be found
    // as held, and 0.indd, the one removed, must be accepted again on the next line.
    EXPECT_TRUE(HostBooks::AddDocuments(again, {IDFile(File("3.indd"))}).IsEmpty());
    EXPECT_EQ(1, HostBooks::AddDocuments(again, {IDFile(File("0.indd"))}).Length());
    EXPECT_EQ(4, HostBooks::CountContents(again));
}

// A book finds its documents by path whatever the order they came in and
// went: each step adds the listed files in one call ("+") and expects so
// many of them made, or removes the listed ones ("-"); after each step the
// book holds just the files it should, each once, and turns away every one
// of them, the book read back from its file as well.
struct BookPathCase {
    const char* name;
    std::vector<std::string> steps;  // "+a b c=2": add a, b and c, 2 made; "-b": remove b
};

// The lists keep to what a sorted or indexed lookup could get wrong: paths out of order, repeats
// in one call, names that are prefixes of others, and removals at the front, middle and end. In
// AMiddlePathRemovedAndAddedAgain, b and c go, c comes back, and "+b d=1" makes one because d was
// held all along.
const BookPathCase kBookPaths[] = {
    {"PathsAddedOutOfOrder", {"+m c x a=4", "+a=0", "+x m=0", "+b=1", "+z=1"}},
    {"TheSamePathTwiceInOneCall", {"+b b a b=2", "+a b=0"}},
    {"PathsThatBeginAlike", {"+10 1 100 1.0=4", "+1=0", "+10=0", "+1000=1"}},
    {"TheFirstPathRemovedAndAddedAgain", {"+a b c=3", "-a", "+a=1", "+b c=0"}},
    {"AMiddlePathRemovedAndAddedAgain", {"+a b c d=4", "-b", "-c", "+c=1", "+b d=1"}},
    {"TheLastPathRemovedAndAddedAgain", {"+c b a=3", "-c", "+c a=1"}},
    {"EveryPathRemoved", {"+b a=2", "-a", "-b", "+a b=2", "+b=0"}},
    {"ManyPathsOneByOne", {"+k=1", "+d=1", "+q=1", "+a=1", "+z=1", "+f=1", "-q", "-a", "+q a k=2"}},
};

class BookPathTest : public BooksTest, public ::testing::WithParamInterface<BookPathCase> {};

TEST_P(BookPathTest, FindsEachDocumentByItsPath) {
    UIDRef book = HostBooks::NewBook(IDFile(File("paths.indb")));
    ASSERT_TRUE(HostBooks::IsBook(book));
    // The test's own model of the book: the file names, without extension, that it should hold
    // after the steps so far.
    std::set<std::string> held;
    const auto words = [](const std::string& list) {
        std::vector<std::string> out;
        std::istringstream in(list);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    };
    // Compares a book with the model and then offers it every held path again. Those calls must
    // add nothing, or the later steps would start from a changed book.
    const auto check = [&](const UIDRef& b, const std::string& step) {
        // A multiset keeps repeats, so a document listed twice fails the comparison where a set
        // would hide it. Both sides come out sorted, so the book's order is not checked here.
        std::multiset<std::string> listed;
        for (int32 i = 0; i < HostBooks::CountContents(b); ++i)
            listed.insert(HostBooks::GetContentFile(Ref(b, HostBooks::GetNthContent(b, i))).GetPath());
        std::multiset<std::string> wanted;
        for (const std::string& f : held) wanted.insert(File(f + ".indd"));
        EXPECT_EQ(wanted, listed) << step;
        for (const std::string& f : held)
            EXPECT_TRUE(HostBooks::AddDocuments(b, {IDFile(File(f + ".indd"))}).IsEmpty()) << step << ": " << f;
    };
    for (const std::string& step : GetParam().steps) {
        // A "-" step has no "=", and its names run to the end of the string. In "+b=1" the "=" is
        // at index 2, so one character from index 1 is taken: "b".
        const size_t eq = step.find('=');
        const std::vector<std::string> files =
            words(step.substr(1, eq == std::string::npos ? std::string::npos : eq - 1));
        if (step[0] == '+') {
            // The files go in with one call, because repeats within a call are part of what the
            // steps test.
            std::vector<IDFile> adding;
            for (const std::string& f : files) adding.push_back(IDFile(File(f + ".indd")));
            EXPECT_EQ(std::stoi(step.substr(eq + 1)), HostBooks::AddDocuments(book, adding).Length()) << step;
            // The set swallows names that were repeated or already held, as the book should.
            held.insert(files.begin(), files.end());
        } else {
            for (const std::string& f : files) {
                UID content;
                // RemoveContent wants the content's UID and a step gives a file name, so the
                // content is looked up by its path. The indices shift with each removal, which is
                // why the search starts afresh for each name.
                for (int32 i = 0; i < HostBooks::CountContents(book); ++i)
                    if (HostBooks::GetContentFile(Ref(book, HostBooks::GetNthContent(book, i))).GetPath() ==
                        File(f + ".indd"))
                        content = HostBooks::GetNthContent(book, i);
                ASSERT_EQ(kSuccess, HostBooks::RemoveContent(Ref(book, content))) << step;
                held.erase(f);
            }
        }
        check(book, step);
    }
    ASSERT_EQ(kSuccess, HostBooks::SaveBook(book));
    ASSERT_EQ(kSuccess, HostBooks::CloseBook(book));
    const UIDRef again = HostBooks::OpenBook(IDFile(File("paths.indb")));
    ASSERT_TRUE(HostBooks::IsBook(again));
    check(again, "read back");
    // A path never offered is still accepted, which shows that the lookup built on reading does
    // not simply turn everything away.
    EXPECT_EQ(1, HostBooks::AddDocuments(again, {IDFile(File("new.indd"))}).Length());
    ASSERT_EQ(kSuccess, HostBooks::CloseBook(again));
}

// The case's name becomes part of the test's name. googletest takes only letters, digits and
// underscores there and wants the names unique, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Steps, BookPathTest, ::testing::ValuesIn(kBookPaths), CaseNameOf<&BookPathCase::name>());

TEST_F(BooksTest, RepaginateNumbersOpenDocumentsOnTheWantedParity) {
    UIDRef a = NewDoc(), b = NewDoc();
    HostPages::CreatePages(Ref(a, HostSpreads::GetNthSpread(a, 0)), -1, 2);  // pages 1-3
    // The book knows its documents by path, so both need a file of their own before they are
    // added. They stay open, and the new numbers are read from them directly.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(a, IDFile(File("a.indd"))));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(b, IDFile(File("b.indd"))));
    UIDRef book = HostBooks::NewBook(IDFile(File("r.indb")));
    HostBooks::AddDocuments(book, {IDFile(File("a.indd")), IDFile(File("b.indd"))});
    const struct {
        int32 order;
        const char* firstOfB;
    } cases[] = {{0, "4"}, {1, "5"}, {2, "4"}};
    for (const auto& c : cases) {
        BookNumberingOptions o;
        o.pageOrder = c.order;
        HostBooks::SetNumberingOptions(book, o);
        ASSERT_EQ(kSuccess, HostBooks::Repaginate(book));
        EXPECT_EQ(PMString(c.firstOfB), HostPages::GetPageNumberString(Page(b, 0))) << c.order;
    }
}

class PreferencesTest : public DocumentTest {};

TEST_F(PreferencesTest, PageSetupResizesEveryPage) {
    UIDRef doc = NewDoc();
    // A second page is added so that the check of the bounds covers more than the page the
    // document began with.
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 1);
    PageSetupPrefs p;
    ASSERT_TRUE(HostPreferences::GetPageSetup(doc, &p));
    p.pageWidth = 842;
    p.pageHeight = 595;
    p.wide = kTrue;
    // The fraction shows, after reopening, that the value is not cut to a whole number.
    p.bleed[0] = 8.5;
    ASSERT_EQ(kSuccess, HostPreferences::SetPageSetup(doc, p));
    for (int32 i = 0; i < 2; ++i) EXPECT_EQ(PMRect(0, 0, 842, 595), HostPages::GetPageBounds(Page(doc, i)));
    p.pageWidth = 0;
    // A page without width is refused.
    EXPECT_EQ(kFailure, HostPreferences::SetPageSetup(doc, p));
    WatermarkPrefs w;
    w.shown = kTrue;
    w.text = PMString("DRAFT");
    // No swatch of the document has this UID, so the watermark is refused until its colour is a
    // real swatch.
    w.color = UID(999999);
    EXPECT_EQ(kFailure, HostPreferences::SetWatermark(doc, w));
    w.color = HostSwatches::FindSwatch(doc, PMString("Black"));
    EXPECT_EQ(kSuccess, HostPreferences::SetWatermark(doc, w));
    PageTransition t;
    t.classID = ClassID(0x205C8);
    t.direction = 2;
    t.speed = 60;
    UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, 1));
    ASSERT_EQ(kSuccess, HostPreferences::SetPageTransition(UIDList(spread), t));
    UIDRef again = SaveAndReopen(doc, "prefs.indd");
    PageSetupPrefs back;
    HostPreferences::GetPageSetup(again, &back);
    EXPECT_EQ(8.5, back.bleed[0]);
    EXPECT_TRUE(back.wide);
    WatermarkPrefs wb;
    HostPreferences::GetWatermark(again, &wb);
    EXPECT_EQ(PMString("DRAFT"), wb.text);
    // Transitions belong to a spread, so this one is read through the same spread's UID in the
    // reopened document.
    PageTransition tb = HostPreferences::GetPageTransition(Ref(again, spread.GetUID()));
    EXPECT_EQ(ClassID(0x205C8), tb.classID);
    EXPECT_EQ(60u, tb.speed);
}

class ScriptsTest : public DocumentTest {};

TEST_F(ScriptsTest, RunsAreRecordedWithTheirArgumentsAndNeverExecuted) {
    // The text is no valid script, so the success expected below can come only from a run that is
    // not executed.
    ASSERT_TRUE(WriteFileText(File("s.jsx"), "this would write a file if run"));
    // Set before the runs, because a run is recorded with the arguments that stand when it begins.
    HostScripts::SetScriptArgument(PMString("arg1"), PMString("one"));
    EXPECT_EQ(kSuccess, HostScripts::RunScript(IDFile(File("s.jsx"))));
    HostScripts::SetRunResult(kFailure);
    EXPECT_EQ(kFailure, HostScripts::RunScript(IDFile(File("s.jsx"))));
    EXPECT_EQ(kFileNotFoundError, HostScripts::RunScript(IDFile(File("missing.jsx"))));
    // Three calls, two runs: the missing file is answered with its own error and leaves no record.
    // The run answered with kFailure is recorded all the same.
    ASSERT_EQ(2u, HostScripts::GetRuns().size());
    EXPECT_EQ(File("s.jsx"), HostScripts::GetRuns()[0].file);
    EXPECT_EQ("one", HostScripts::GetRuns()[0].arguments.at("arg1"));
    // Running a script does not use the arguments up.
    EXPECT_EQ(PMString("one"), HostScripts::GetScriptArgument(PMString("arg1")));
    EXPECT_EQ(2, HostScripts::CountRuns());
    EXPECT_EQ(File("s.jsx"), HostScripts::GetLastRun().file);
}

namespace {
// Answers with a code that neither a plain success nor kFailure gives, so a kCancel from RunScript
// must have come from here.
ErrorCode AnswerCancelled(const ScriptRun&) { return kCancel; }
}  // namespace

TEST_F(ScriptsTest, RunsAreReportedToTheReceiverWhichAnswersTheirResult) {
    ASSERT_TRUE(WriteFileText(File("s.jsx"), "x"));
    HostScripts::ClearRuns();
    // SetRunReceiver returns the receiver it replaces. It is kept to be put back at the end, since
    // the setting would otherwise last into later tests.
    const HostScripts::RunReceiver recording = HostScripts::SetRunReceiver(&AnswerCancelled);
    ASSERT_NE(nullptr, recording) << "the testing module records the runs";
    // Runs are counted against this value because ClearRuns need not reset the runner's own count.
    const int32 before = HostScripts::CountRuns();
    EXPECT_EQ(kCancel, HostScripts::RunScript(IDFile(File("s.jsx"))));
    // Without a receiver a run succeeds; the runner still counts it.
    HostScripts::SetRunReceiver(nullptr);
    EXPECT_EQ(kSuccess, HostScripts::RunScript(IDFile(File("s.jsx"))));
    EXPECT_EQ(before + 2, HostScripts::CountRuns());
    HostScripts::SetRunReceiver(recording);
    // Neither run reached the recording receiver, so its list is still empty although the runner's
    // count rose by two.
    EXPECT_TRUE(HostScripts::GetRuns().empty());
}

// The links found by file and state against all links of the document,
// after placing, deleting, duplicating, relinking and reopening.
TEST_F(ImagesTest, LinksFoundByFileFollowEveryLinkChange) {
    UIDRef doc = NewDoc();
    ASSERT_TRUE(WritePNG(File("a.png"), 20, 10));
    ASSERT_TRUE(WritePNG(File("b.png"), 20, 10));
    // Gathers the matching links by going through all of them and expects FindLinks to give the
    // same. "none.png" is never linked, so both ways must find nothing for it.
    const auto expectFound = [&](const UIDRef& in, const char* step) {
        for (const char* name : {"a.png", "b.png", "none.png"})
            for (LinkState state : {kLinkNormal, kLinkMissing}) {
                const URI uri = URI::FromFile(IDFile(File(name)));
                std::vector<UID> all, found;
                for (int32 i = 0; i < HostLinks::CountLinks(in); ++i) {
                    const UIDRef link = Ref(in, HostLinks::GetNthLink(in, i));
                    if (HostLinks::GetURI(link) == uri && HostLinks::GetState(link) == state)
                        all.push_back(link.GetUID());
                }
                const UIDList list = HostLinks::FindLinks(in, uri, state);
                for (int32 i = 0; i < list.Length(); ++i) found.push_back(list[i]);
                // The vectors are compared element by element, so FindLinks must also give the
                // links in GetNthLink's order.
                EXPECT_EQ(all, found) << step << " " << name << " " << state;
            }
    };
    std::vector<UIDRef> frames;
    // Three links share a.png and one has b.png, so the steps below change a list of several links
    // as well as a single one.
    for (const char* name : {"a.png", "b.png", "a.png", "a.png"}) {
        frames.push_back(
            Ref(doc, HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File(name)), PMRect(10, -300, 110, -200))));
        expectFound(doc, "placed");
    }
    // This frame holds the second of the three a.png images, so the link that goes stands between
    // two that stay.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(frames[2])));
    expectFound(doc, "deleted");
    ASSERT_TRUE(UID(HostPageItems::Duplicate(frames[0], 5, 5)).IsValid());
    expectFound(doc, "duplicated");
    // Takes the link from b.png to a.png: it has to leave one file's results and join the other's.
    ASSERT_EQ(kSuccess, HostLinks::Relink(Ref(doc, HostImages::GetFrameContent(frames[1])), IDFile(File("a.png"))));
    expectFound(doc, "relinked");
    ASSERT_EQ(kSuccess,
              HostLinks::DeleteLinks(HostLinks::FindLinks(doc, URI::FromFile(IDFile(File("a.png"))), kLinkNormal)));
    expectFound(doc, "links deleted");
    ASSERT_TRUE(
        UID(HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File("b.png")), PMRect(0, 0, 10, 10))).IsValid());
    // The file goes before the document is reopened, so that opening finds the new b.png link
    // missing.
    std::remove(File("b.png").c_str());
    UIDRef again = SaveAndReopen(doc, "found.indd");
    expectFound(again, "reopened");
    // states that change after the links were looked for: the file comes
    // back beside links missing it, every link is checked, the file goes
    // again and one link is checked
    ASSERT_TRUE(WritePNG(File("b.png"), 20, 10));
    // The older link keeps its missing state while the new one is normal, so one URI now has links
    // under both states.
    ASSERT_TRUE(
        UID(HostImages::PlaceFileInNewFrame(Page(again, 0), IDFile(File("b.png")), PMRect(0, 0, 10, 10))).IsValid());
    expectFound(again, "placed beside missing links");
    HostLinks::UpdateLinkStates(again);
    expectFound(again, "every link checked");
    std::remove(File("b.png").c_str());
    // Checks the last link alone. Another link to the same lost file keeps its old state until the
    // check of every link that follows.
    HostLinks::UpdateLink(Ref(again, HostLinks::GetNthLink(again, HostLinks::CountLinks(again) - 1)));
    expectFound(again, "one link checked");
    HostLinks::UpdateLinkStates(again);
    expectFound(again, "every link checked again");
}
