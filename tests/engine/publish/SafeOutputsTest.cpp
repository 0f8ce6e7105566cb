// A run over the outputs of an earlier run: each output replaces the
// earlier file only once it is whole, a run stopped at any of its safe
// points leaves every file it had not written yet as it was, and a write
// the file system refuses is an error entry that names the file and the
// reason while the earlier file stays.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "CaseName.h"
#include "FileJSON.h"
#include "HostStop.h"
#include "PublishFixture.h"
#include "ReplacingFile.h"

namespace {

// The project: a Book with a book, its PDF and three documents, and a Book
// whose one document is exported as PDF and SWF. Each run writes its word
// into the documents' text, and the second run gives each a second page.
std::string Project(const std::string& word, bool secondPage) {
    const auto doc = [&](const char* file) {
        return std::string("<Document Name=\"") + file + "\" QuorvaneID=\"1\" DocFilename=\"" + file +
               ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\">"
               "<ParagraphStyle>" +
               word + "</ParagraphStyle></TextFrame></Page>" + (secondPage ? "<Page/>" : "") + "</Pages></Document>\n";
    };
    return "<?xml version=\"1.0\"?>\n<Project><Books>\n"
           "<Book CreateBook=\"True\" BookFilename=\"b.indb\" ExportPDF=\"True\" PDFFilename=\"b.pdf\"><Documents>\n" +
           doc("a") + doc("b") + doc("c") +
           "</Documents></Book>\n"
           "<Book ExportPDF=\"True\" PDFFilename=\"d.pdf\" ExportSWF=\"True\" SWFFilename=\"d.swf\"><Documents>\n" +
           doc("d") + "</Documents></Book>\n</Books></Project>\n";
}

const char* const kOutputs[] = {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.pdf", "d.swf"};

// A file as it stands: its bytes and which file it is.
struct Standing {
    std::string bytes;
    ino_t inode = 0;
};


// The documents a book file lists, in order.
std::vector<std::string> BookDocuments(const std::string& bookFile) {
    std::vector<std::string> files;
    const std::string text = ReadFileText(bookFile);
    const size_t list = text.find("\"documents\":[");
    if (list == std::string::npos) return files;
    for (size_t at = list + 13; at < text.size() && text[at] != ']';) {
        const size_t open = text.find('"', at);
        const size_t close = text.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) break;
        files.push_back(std::filesystem::path(text.substr(open + 1, close - open - 1)).filename().string());
        at = close + 1;
        if (at < text.size() && text[at] == ',') ++at;
    }
    return files;
}

// The pages of a PDF file as cairo writes them.
int CountPDFPages(const std::string& bytes) {
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (at + 11 < bytes.size() && bytes[at + 11] != 's') ++pages;
    return pages;
}

Standing StandingOf(const std::string& path) {
    struct stat info {};
    Standing s;
    if (::stat(path.c_str(), &info) == 0) s.inode = info.st_ino;
    s.bytes = ReadFileText(path);
    return s;
}

class SafeOutputs : public PublishFixture {
protected:
    // Publishes the first project and keeps what each output is then.
    void PublishEarlier() {
        const std::vector<std::string> first = Publish(WriteProject(Project("FirstRunWords", false)));
        ASSERT_EQ(first.size(), std::size(kOutputs)) << ::testing::PrintToString(first);
        // A second name of each earlier file (in a folder of its own) keeps
        // its inode taken: a file written since cannot be given it again.
        std::filesystem::create_directory(InFolder("kept"));
        for (const char* name : kOutputs) {
            fEarlier[name] = StandingOf(InFolder(name));
            std::filesystem::create_hard_link(InFolder(name), InFolder(std::string("kept/") + name));
        }
        fLog = PELogWriter();
    }
    // Runs the second project; stopAt: the safe point (counted from 1) at
    // which the run is asked to stop, 0 for none; setUp sets the run up
    // further.
    std::vector<std::string> PublishLater(int stopAt, const std::function<void(TPublisher&)>& setUp = nullptr) {
        TPublisher publisher;
        publisher.logWriter = &fLog;
        int asked = 0;
        if (stopAt > 0) publisher.stopAsked = [&] { return ++asked >= stopAt; };
        if (setUp) setUp(publisher);
        const std::string result =
            publisher.Publish(PMString(WriteProject(Project("SecondRunWords", true))), 0, PMString(), PMString(), 0)
                .GetUTF8String();
        fStopped = publisher.WasStopped();
        std::vector<std::string> files;
        for (size_t from = 0, at; (at = result.find(';', from)) != std::string::npos; from = at + 1)
            files.push_back(Relative(result.substr(from, at - from)));
        return files;
    }
    // Each output is the earlier file as it was, or, when the run lists it,
    // a new file written whole; nothing else is left in the folder.
    void ExpectOldOrNew(const std::vector<std::string>& listed) {
        for (const char* name : kOutputs) {
            const Standing now = StandingOf(InFolder(name));
            const Standing& earlier = fEarlier[name];
            const bool isListed = std::find(listed.begin(), listed.end(), name) != listed.end();
            if (!isListed) {
                EXPECT_EQ(now.inode, earlier.inode) << name << " was replaced";
                EXPECT_EQ(now.bytes, earlier.bytes) << name << " was changed";
                continue;
            }
            EXPECT_NE(now.inode, earlier.inode) << name << " was not replaced";
            const std::string extension = std::filesystem::path(name).extension().string();
            if (extension == ".indd") {
                EXPECT_NE(now.bytes.find("SecondRunWords"), std::string::npos) << name;
                EXPECT_EQ(now.bytes.back(), '}') << name;
                // numbered as the book numbers it: a finished document
                EXPECT_EQ(StartNumberOf(now.bytes), StartNumberOf(earlier.bytes)) << name;
            } else if (extension == ".pdf") {
                EXPECT_EQ(now.bytes.rfind("%PDF-", 0), 0u) << name;
                EXPECT_NE(now.bytes.find("%%EOF", now.bytes.size() - 8), std::string::npos) << name;
            } else {
                EXPECT_FALSE(now.bytes.empty()) << name;
            }
        }
        std::vector<std::string> others;
        for (const auto& e : std::filesystem::directory_iterator(Folder())) {
            const std::string name = e.path().filename().string();
            if (name != "project.xml" && name != "kept" &&
                std::find(std::begin(kOutputs), std::end(kOutputs), name) == std::end(kOutputs))
                others.push_back(name);
        }
        EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
    }

    std::map<std::string, Standing> fEarlier;
    bool fStopped = false;
};

// The safe points of the second run, in order: one before each Document is
// cut (1 to 4), one before each of the first Book's Documents (5 to 7), its
// closing steps (8), each document's save (9 to 11), its book (12) and the
// book's PDF (13), between the Books (14), the second Book's Document (15),
// its closing steps (16), its document's save (17) and its exports (18). A
// Book's documents are put in place at the end of its closing steps, the
// first Book's with its book, the second's with its exports once they are
// written. Once the last Book wrote its files the run asks no more: a stop
// then leaves it finished.
struct StopCase {
    const char* name;
    int stopAt;
    std::vector<std::string> made;  // the files the stopped run made, in the result's order
    bool stops = true;              // the run is stopped
};

const StopCase kStops[] = {
    {"while cutting the first Document", 1, {}},
    {"while cutting the last Document", 4, {}},
    {"before the first document", 5, {}},
    {"after the first document", 6, {}},
    {"before the closing steps", 8, {}},
    {"before the documents are saved again", 10, {}},
    {"before the book is saved", 12, {}},
    {"before the book is exported", 13, {"b.indb", "a.indd", "b.indd", "c.indd"}},
    {"between the Books", 14, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf"}},
    {"before the second Book's document", 15, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf"}},
    {"before the second Book's document is saved again", 17, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf"}},
    {"before the exports of the second Book", 18, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf"}},
    {"after the last output", 19, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.pdf", "d.swf"}, false},
    {"never", 0, {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.pdf", "d.swf"}, false},
};

class StoppedRun : public SafeOutputs, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRun, LeavesEveryFileItHadNotWrittenAsItWas) {
    const StopCase& c = GetParam();
    PublishEarlier();
    const std::vector<std::string> made = PublishLater(c.stopAt);
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(fStopped, c.stops);
    EXPECT_EQ(HasInfo("stopped before the run ended"), c.stops);
    EXPECT_EQ(fLog.errorCount, 0);
    ExpectOldOrNew(made);
    // the run left no document open
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, StoppedRun, ::testing::ValuesIn(kStops), CaseNameOf<&StopCase::name>());

// A stop asked of the process while the book's PDF is written ends the
// export at its next page: the earlier PDF stays, the run is stopped and
// names the PDF as not written, and what it made before stays made.
TEST_F(SafeOutputs, AStopDuringTheBooksPDFEndsItAtTheNextPageAndKeepsTheEarlierPDF) {
    PublishEarlier();
    std::vector<std::pair<int32, int32>> pages;  // as the run tells them
    const std::vector<std::string> made = PublishLater(0, [&](TPublisher& publisher) {
        publisher.stopAsked = [] { return HostStop::IsAsked(); };
        publisher.closingProgress = [&](TPublisher::ClosingStep step, int32 count, int32 total) {
            if (step != TPublisher::ClosingStep::kExportingBookPDF) return;
            pages.emplace_back(count, total);
            if (count == 2) HostStop::Ask(SIGINT);
        };
    });
    HostStop::Forget();
    EXPECT_EQ(pages, (std::vector<std::pair<int32, int32>>{{1, 6}, {2, 6}}));
    EXPECT_EQ(made, (std::vector<std::string>{"b.indb", "a.indd", "b.indd", "c.indd"}));
    EXPECT_TRUE(fStopped);
    EXPECT_TRUE(HasInfo("stopped before the run ended"));
    EXPECT_TRUE(HasInfo(TPublisher::kUnfinishedOutput + InFolder("b.pdf")));
    EXPECT_EQ(fLog.errorCount, 0);
    ExpectOldOrNew(made);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

// A Book without book, stopped at each safe point of its closing steps or
// during a document's PDF (the process's stop, which the export looks for
// before each page): its documents and their PDFs are put in place together
// once the last PDF is written, so a stop before leaves every one as the
// earlier run left it, names each file held as not written, and lists
// nothing made.
struct BookWithoutBookStop {
    const char* name;
    int stopAt;                          // the safe point (from 1) the run is asked to stop at; 0 for none
    int stopInPDF;                       // the document (from 1) whose PDF the process's stop ends; 0 for none
    std::vector<std::string> unwritten;  // the files named as not written, in order
    std::vector<std::string> made;
};

class StoppedBookWithoutBook : public SafeOutputs, public ::testing::WithParamInterface<BookWithoutBookStop> {
protected:
    static std::string Project(const std::string& word) {
        std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books>\n<Book ExportPDF=\"True\"><Documents>\n";
        for (const char* name : {"a", "b", "c"})
            xml += std::string("<Document Name=\"") + name + "\" QuorvaneID=\"1\" DocFilename=\"" + name +
                   ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" "
                   "Height=\"40\"><ParagraphStyle>" +
                   word + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
        return xml + "</Documents></Book>\n</Books></Project>\n";
    }
    void TearDown() override {
        HostStop::Forget();
        SafeOutputs::TearDown();
    }
};

// The safe points: one before each Document is cut (1 to 3) and begun (4
// to 6), the closing steps (7), each document's save (8 to 10), then each
// one's exports (11 to 13).
const std::vector<std::string> kHeldDocuments = {"a.indd", "b.indd", "c.indd"};
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}
const BookWithoutBookStop kBookWithoutBookStops[] = {
    {"before the closing steps", 7, 0, kHeldDocuments, {}},
    {"before the first save", 8, 0, kHeldDocuments, {}},
    {"before the last save", 10, 0, kHeldDocuments, {}},
    {"before the first exports", 11, 0, kHeldDocuments, {}},
    {"before the second exports", 12, 0, Then(kHeldDocuments, {"a_1.pdf"}), {}},
    {"before the last exports", 13, 0, Then(kHeldDocuments, {"a_1.pdf", "b_1.pdf"}), {}},
    {"during the first PDF", 0, 1, Then({"a_1.pdf"}, kHeldDocuments), {}},
    {"during the last PDF", 0, 3, Then({"c_1.pdf"}, Then(kHeldDocuments, {"a_1.pdf", "b_1.pdf"})), {}},
    {"never", 0, 0, {}, {"a.indd", "b.indd", "c.indd", "a_1.pdf", "b_1.pdf", "c_1.pdf"}},
};

TEST_P(StoppedBookWithoutBook, LeavesEveryDocumentAndItsPDFAsTheEarlierRunLeftThem) {
    const BookWithoutBookStop& c = GetParam();
    ASSERT_EQ(Publish(WriteProject(Project("FirstRunWords"))).size(), 6u);
    std::map<std::string, ino_t> earlier;
    for (const char* name : {"a", "b", "c"})
        for (const char* extension : {".indd", "_1.pdf"})
            earlier[name + std::string(extension)] = StandingOf(InFolder(name + std::string(extension))).inode;
    fLog = PELogWriter();
    TPublisher publisher;
    publisher.logWriter = &fLog;
    int asked = 0;
    if (c.stopAt > 0) publisher.stopAsked = [&] { return ++asked >= c.stopAt; };
    if (c.stopInPDF > 0) {
        publisher.stopAsked = [] { return HostStop::IsAsked(); };
        publisher.closingProgress = [&](TPublisher::ClosingStep step, int32 count, int32) {
            if (step == TPublisher::ClosingStep::kExportingDocuments && count == c.stopInPDF) HostStop::Ask(SIGINT);
        };
    }
    const std::string result =
        publisher.Publish(PMString(WriteProject(Project("SecondRunWords"))), 0, PMString(), PMString(), 0)
            .GetUTF8String();
    HostStop::Forget();
    EXPECT_EQ(publisher.WasStopped(), !c.unwritten.empty());
    std::vector<std::string> made;
    for (size_t from = 0, at; (at = result.find(';', from)) != std::string::npos; from = at + 1)
        made.push_back(Relative(result.substr(from, at - from)));
    EXPECT_EQ(made, c.made);
    // every file held is named as not written, the PDF the stop ended first
    std::vector<std::string> unwritten;
    for (const std::string& info : Infos())
        for (const char* prefix : {TPublisher::kUnfinishedDocument, TPublisher::kUnfinishedOutput})
            if (info.rfind(prefix, 0) == 0) unwritten.push_back(Relative(info.substr(std::strlen(prefix))));
    EXPECT_EQ(unwritten, c.unwritten);
    std::vector<std::string> replaced;
    for (const auto& [name, inode] : earlier)
        if (StandingOf(InFolder(name)).inode != inode) replaced.push_back(name);
    // each PDF and its document: both the earlier run's, or both new
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(StandingOf(InFolder(name + std::string("_1.pdf"))).inode != earlier[name + std::string("_1.pdf")],
                  StandingOf(InFolder(name + std::string(".indd"))).inode != earlier[name + std::string(".indd")])
            << name << "'s PDF and document are of two runs";
    std::vector<std::string> expected = c.made;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(replaced, expected);
    EXPECT_EQ(fLog.errorCount, 0);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
    // nothing of the run is left beside the files
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Moments, StoppedBookWithoutBook, ::testing::ValuesIn(kBookWithoutBookStops),
                         CaseNameOf<&BookWithoutBookStop::name>());

// The name of the file the descriptor writes ("" when not known).
std::string NameOfDescriptor(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    return std::filesystem::path(path).filename().string();
}

// A file system that refuses the bytes of one file (it is full): the write
// of the file whose name (or whose temporary file's name) is this fails.
std::string sRefused;
ssize_t RefuseOneFile(int fd, const void* bytes, size_t count) {
    const std::string name = NameOfDescriptor(fd);
    if (!name.empty() && (name == sRefused || name.rfind(sRefused + ".zxtmp-", 0) == 0)) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, bytes, count);
}

struct RefusedCase {
    const char* name;
    const char* file;               // the file whose write fails
    const char* function;           // the error entry's function
    const char* step;               // its text up to the file
    std::vector<std::string> made;  // the files the run made
    std::vector<std::string> kept;  // the documents whose earlier files the book keeps
    bool cutFile = false;           // a Document's XML file: the log's information entry "Error opening
                                    // temp file", and an error of its own that names the file
};

const RefusedCase kRefusals[] = {
    {"a document",
     "b.indd",
     "Publish",
     "Document of DocFilename attribute could not be saved",
     {"b.indb", "a.indd", "c.indd", "b.pdf", "d.indd", "d.pdf", "d.swf"},
     {"b.indd"}},
    // the Documents from there on get no XML file: none of them is built
    {"a Document's XML file",
     "tmpDocXml2.xml",
     "Publish",
     "cannot make the Document's XML file",
     {"b.indb", "a.indd", "b.pdf"},
     {"b.indd", "c.indd"},
     true},
    {"the book",
     "b.indb",
     "Publish",
     "Book of BookFilename attribute could not be saved",
     {"a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.pdf", "d.swf"},
     {}},
    {"the book's PDF",
     "b.pdf",
     "ExportBookToPDF",
     "Book could not be exported to PDF",
     {"b.indb", "a.indd", "b.indd", "c.indd", "d.indd", "d.pdf", "d.swf"},
     {}},
    {"a document's PDF",
     "d.pdf",
     "Publish",
     "Document could not be exported to PDF",
     {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.swf"},
     {}},
    {"a document's SWF",
     "d.swf",
     "Publish",
     "Document could not be exported to SWF",
     {"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf", "d.indd", "d.pdf"},
     {}},
};

class RefusedWrite : public SafeOutputs, public ::testing::WithParamInterface<RefusedCase> {
protected:
    void TearDown() override {
        hostfile::SetFileWriteFunction(nullptr);
        SafeOutputs::TearDown();
    }
};

TEST_P(RefusedWrite, IsAnErrorThatNamesTheFileAndKeepsTheEarlierOne) {
    const RefusedCase& c = GetParam();
    PublishEarlier();
    sRefused = c.file;
    hostfile::SetFileWriteFunction(&RefuseOneFile);
    const std::vector<std::string> made = PublishLater(0);
    hostfile::SetFileWriteFunction(nullptr);
    EXPECT_EQ(made, c.made);
    std::vector<std::string> errors = {std::string(c.step) + (c.cutFile ? " " : ": ") + InFolder(c.file) + ": " +
                                       std::strerror(ENOSPC) + "."};
    EXPECT_EQ(HasInfo("Error opening temp file"), c.cutFile);
    for (const std::string& kept : c.kept)
        errors.push_back("Book of BookFilename attribute keeps the earlier file of the Document at its place: " +
                         InFolder(kept));
    EXPECT_EQ(Errors(c.function), errors);
    EXPECT_EQ(fLog.errorCount, static_cast<int32>(errors.size()));
    ExpectOldOrNew(made);
    // the book loses none of its documents
    EXPECT_EQ(BookDocuments(InFolder("b.indb")), (std::vector<std::string>{"a.indd", "b.indd", "c.indd"}));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedWrite, ::testing::ValuesIn(kRefusals), CaseNameOf<&RefusedCase::name>());

// A Document whose XML the import refuses is not written: its earlier file
// stays as it was.
TEST_F(SafeOutputs, ADocumentWhoseXMLIsRefusedKeepsItsEarlierFile) {
    const std::string doc = "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\">";
    const std::string pages =
        "<Pages><Page><Rectangle Z-Index=\"0\" X=\"9\" Y=\"9\" Width=\"9\" Height=\"9\"/></Page></Pages>";
    std::string nested;
    for (int i = 0; i < 1100; ++i) nested = "<e>" + nested + "</e>";
    const auto project = [&](const std::string& inner) {
        return "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n" + doc + inner +
               "</Document>\n</Documents></Book></Books></Project>\n";
    };
    ASSERT_EQ(Publish(WriteProject(project(pages))), std::vector<std::string>{"a.indd"});
    const Standing earlier = StandingOf(InFolder("a.indd"));
    fLog = PELogWriter();
    EXPECT_TRUE(Publish(WriteProject(project(nested))).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{"XML file could not be imported."});
    const Standing now = StandingOf(InFolder("a.indd"));
    EXPECT_EQ(now.bytes, earlier.bytes);
    EXPECT_EQ(now.inode, earlier.inode);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

// A book's Documents, one of whose XML the import refuses (nested too
// deeply): the book is written with the others.
class FailedBookDocument : public SafeOutputs {
protected:
    static std::string Document(const char* file, const std::string& word, bool refused, bool secondPage) {
        std::string inner = "<Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" "
                            "Height=\"40\"><ParagraphStyle>" +
                            word + "</ParagraphStyle></TextFrame></Page>" + (secondPage ? "<Page/>" : "") +
                            "</Pages>";
        if (refused) {
            std::string nested;
            for (int i = 0; i < 1100; ++i) nested = "<e>" + nested + "</e>";
            inner = nested;
        }
        return std::string("<Document Name=\"") + file + "\" QuorvaneID=\"1\" DocFilename=\"" + file + ".indd\">" +
               inner + "</Document>\n";
    }
    // The Book's project: the documents named, b refused when asked.
    static std::string BookProject(const std::vector<const char*>& files, const std::string& word, bool refuseB) {
        std::string xml =
            "<?xml version=\"1.0\"?>\n<Project><Books>\n<Book CreateBook=\"True\" BookFilename=\"b.indb\" "
            "ExportPDF=\"True\" PDFFilename=\"b.pdf\"><Documents>\n";
        for (const char* file : files)
            xml += Document(file, word, refuseB && std::string(file) == "b", word != "FirstRunWords");
        return xml + "</Documents></Book>\n</Books></Project>\n";
    }
    std::string Kept(const char* file) const {
        return "Book of BookFilename attribute keeps the earlier file of the Document at its place: " +
               InFolder(file);
    }
};

// The book keeps the failed Document's earlier file at its place: the book
// and its PDF hold every document, the failed one as it was.
TEST_F(FailedBookDocument, KeepsTheEarlierFileAtItsPlace) {
    ASSERT_EQ(Publish(WriteProject(BookProject({"a", "b", "c"}, "FirstRunWords", false))),
              (std::vector<std::string>{"b.indb", "a.indd", "b.indd", "c.indd", "b.pdf"}));
    const Standing earlierB = StandingOf(InFolder("b.indd"));
    fLog = PELogWriter();
    EXPECT_EQ(Publish(WriteProject(BookProject({"a", "b", "c"}, "SecondRunWords", true))),
              (std::vector<std::string>{"b.indb", "a.indd", "c.indd", "b.pdf"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"XML file could not be imported.", Kept("b.indd")}));
    EXPECT_EQ(BookDocuments(InFolder("b.indb")), (std::vector<std::string>{"a.indd", "b.indd", "c.indd"}));
    const Standing nowB = StandingOf(InFolder("b.indd"));
    EXPECT_EQ(nowB.inode, earlierB.inode);
    EXPECT_EQ(nowB.bytes, earlierB.bytes);
    // two pages of a and c each, and the earlier b's one page
    EXPECT_EQ(CountPDFPages(ReadFileText(InFolder("b.pdf"))), 5);
    // c follows the earlier b in the numbering: b on 3, c on 5
    EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("c.indd"))), "\"startNumber\":5");
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

// A failed Document that had no earlier file is left out of the book, and
// an entry says so.
TEST_F(FailedBookDocument, WithoutAnEarlierFileIsLeftOutAndNamed) {
    ASSERT_EQ(Publish(WriteProject(BookProject({"a", "c"}, "FirstRunWords", false))).size(), 4u);
    fLog = PELogWriter();
    EXPECT_EQ(Publish(WriteProject(BookProject({"a", "b", "c"}, "SecondRunWords", true))),
              (std::vector<std::string>{"b.indb", "a.indd", "c.indd", "b.pdf"}));
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "XML file could not be imported.",
                  "Book of BookFilename attribute is made without the Document, which has no earlier file: " +
                      InFolder("b.indd")}));
    EXPECT_EQ(BookDocuments(InFolder("b.indb")), (std::vector<std::string>{"a.indd", "c.indd"}));
    EXPECT_FALSE(std::filesystem::exists(InFolder("b.indd")));
}

// An earlier file that is no document cannot stand in the book: the
// earlier book and its PDF are kept as they were.
TEST_F(FailedBookDocument, WhoseEarlierFileIsNoDocumentKeepsTheEarlierBook) {
    ASSERT_EQ(Publish(WriteProject(BookProject({"a", "b", "c"}, "FirstRunWords", false))).size(), 5u);
    ASSERT_TRUE(WriteFileText(InFolder("b.indd"), "not a document"));
    const Standing book = StandingOf(InFolder("b.indb")), pdf = StandingOf(InFolder("b.pdf"));
    fLog = PELogWriter();
    EXPECT_EQ(Publish(WriteProject(BookProject({"a", "b", "c"}, "SecondRunWords", true))),
              (std::vector<std::string>{"a.indd", "c.indd"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"XML file could not be imported.",
                                                  "Book of BookFilename attribute is not written: the earlier file "
                                                  "of the Document cannot be opened, so the earlier book and its PDF "
                                                  "are kept: " +
                                                      InFolder("b.indd")}));
    EXPECT_EQ(StandingOf(InFolder("b.indb")).inode, book.inode);
    EXPECT_EQ(StandingOf(InFolder("b.pdf")).inode, pdf.inode);
    EXPECT_EQ(ReadFileText(InFolder("b.indd")), "not a document");
}

// A file system that takes a document's first save and refuses its
// later ones (it is full by then): the write of a temporary file of the
// refused document but the first one fails.
std::string sFirstAside;
ssize_t RefuseLaterSaves(int fd, const void* bytes, size_t count) {
    const std::string name = NameOfDescriptor(fd);
    if (name.rfind(sRefused + ".zxtmp-", 0) == 0) {
        if (sFirstAside.empty()) sFirstAside = name;
        if (name != sFirstAside) {
            errno = ENOSPC;
            return -1;
        }
    }
    return ::write(fd, bytes, count);
}

// A failed Document of a book numbered page after page (PageOrder
// "Previous"): one-page earlier files, two-page new ones. Whether its XML
// is refused or its save at the closing steps fails (the book numbered it
// by then), the book holds its earlier file, or leaves it out when it has
// none, and every document after it is numbered by what the book holds.
struct NumberingCase {
    const char* name;
    bool closingSaveFails;  // else its XML is refused
    bool hadEarlier;
    const char* startOfC;  // the section starts of the documents after it
    const char* startOfD;
    int bookPDFPages;
};

const NumberingCase kNumberings[] = {
    {"a closing save that fails keeps the earlier file", true, true, "\"startNumber\":4", "\"startNumber\":6", 7},
    {"a closing save that fails leaves the document out", true, false, "\"startNumber\":3", "\"startNumber\":5", 6},
    {"a refused XML keeps the earlier file", false, true, "\"startNumber\":4", "\"startNumber\":6", 7},
    {"a refused XML leaves the document out", false, false, "\"startNumber\":3", "\"startNumber\":5", 6},
};

class NumberedBook : public FailedBookDocument, public ::testing::WithParamInterface<NumberingCase> {
protected:
    void TearDown() override {
        hostfile::SetFileWriteFunction(nullptr);
        FailedBookDocument::TearDown();
    }
    static std::string Project(const std::vector<const char*>& files, bool later, bool refuseB) {
        std::string xml =
            "<?xml version=\"1.0\"?>\n<Project><Books>\n<Book CreateBook=\"True\" BookFilename=\"b.indb\" "
            "ExportPDF=\"True\" PDFFilename=\"b.pdf\" PageOrder=\"Previous\"><Documents>\n";
        for (const char* file : files)
            xml +=
                Document(file, later ? "SecondRunWords" : "FirstRunWords", refuseB && std::string(file) == "b", later);
        return xml + "</Documents></Book>\n</Books></Project>\n";
    }
};

TEST_P(NumberedBook, NumbersEveryDocumentByTheFilesItHolds) {
    const NumberingCase& c = GetParam();
    const std::vector<const char*> earlier =
        c.hadEarlier ? std::vector<const char*>{"a", "b", "c", "d"} : std::vector<const char*>{"a", "c", "d"};
    ASSERT_EQ(Publish(WriteProject(Project(earlier, false, false))).size(), earlier.size() + 2);
    const Standing earlierB = StandingOf(InFolder("b.indd"));
    fLog = PELogWriter();
    sRefused = "b.indd";
    sFirstAside.clear();
    if (c.closingSaveFails) hostfile::SetFileWriteFunction(&RefuseLaterSaves);
    EXPECT_EQ(Publish(WriteProject(Project({"a", "b", "c", "d"}, true, !c.closingSaveFails))),
              (std::vector<std::string>{"b.indb", "a.indd", "c.indd", "d.indd", "b.pdf"}));
    hostfile::SetFileWriteFunction(nullptr);
    const std::string failure = c.closingSaveFails
                                    ? "Document of DocFilename attribute could not be saved: " + InFolder("b.indd") +
                                          ": " + std::strerror(ENOSPC) + "."
                                    : "XML file could not be imported.";
    const std::string book =
        c.hadEarlier ? Kept("b.indd")
                     : "Book of BookFilename attribute is made without the Document, which has no earlier file: " +
                           InFolder("b.indd");
    EXPECT_EQ(Errors(), (std::vector<std::string>{failure, book}));
    EXPECT_EQ(BookDocuments(InFolder("b.indb")),
              c.hadEarlier ? (std::vector<std::string>{"a.indd", "b.indd", "c.indd", "d.indd"})
                           : (std::vector<std::string>{"a.indd", "c.indd", "d.indd"}));
    const Standing nowB = StandingOf(InFolder("b.indd"));
    EXPECT_EQ(nowB.inode, earlierB.inode);
    EXPECT_EQ(nowB.bytes, earlierB.bytes);
    EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("c.indd"))), c.startOfC);
    EXPECT_EQ(StartNumberOf(ReadFileText(InFolder("d.indd"))), c.startOfD);
    EXPECT_EQ(CountPDFPages(ReadFileText(InFolder("b.pdf"))), c.bookPDFPages);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
    // nothing of the run is left beside its files
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Failures, NumberedBook, ::testing::ValuesIn(kNumberings), CaseNameOf<&NumberingCase::name>());

// A Book without book whose document's save at the closing steps fails (its
// page reference is filled in then, and the disk is full by then): the
// document keeps its earlier file and its earlier PDF, with the one error
// of its save; the other document is made.
TEST_F(SafeOutputs, AFailedClosingSaveWithoutBookKeepsTheEarlierDocumentAndItsPDF) {
    const auto project = [](const std::string& word) {
        std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books>\n<Book ExportPDF=\"True\"><Documents>\n";
        for (const char* name : {"a", "b"})
            xml += std::string("<Document Name=\"") + name + "\" QuorvaneID=\"1\" DocFilename=\"" + name +
                   ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" "
                   "Height=\"40\"><ParagraphStyle>" +
                   word +
                   " <InsertVar Name='I_Here'/> <InsertVar Name='TI_Here'/></ParagraphStyle></TextFrame>"
                   "</Page></Pages></Document>\n";
        return xml + "</Documents></Book>\n</Books></Project>\n";
    };
    ASSERT_EQ(Publish(WriteProject(project("FirstRunWords"))),
              (std::vector<std::string>{"a.indd", "b.indd", "a_1.pdf", "b_1.pdf"}));
    const Standing document = StandingOf(InFolder("a.indd")), pdf = StandingOf(InFolder("a_1.pdf"));
    fLog = PELogWriter();
    sRefused = "a.indd";
    sFirstAside.clear();
    hostfile::SetFileWriteFunction(&RefuseLaterSaves);
    const std::vector<std::string> made = Publish(WriteProject(project("SecondRunWords")));
    hostfile::SetFileWriteFunction(nullptr);
    EXPECT_EQ(made, (std::vector<std::string>{"b.indd", "b_1.pdf"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Document of DocFilename attribute could not be saved: " +
                                                  InFolder("a.indd") + ": " + std::strerror(ENOSPC) + "."}));
    for (const auto& [name, earlier] : {std::pair{"a.indd", document}, std::pair{"a_1.pdf", pdf}}) {
        const Standing now = StandingOf(InFolder(name));
        EXPECT_EQ(now.inode, earlier.inode) << name;
        EXPECT_TRUE(now.bytes == earlier.bytes) << name << " was changed";
    }
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

// Documents that cannot be put in place (a folder stands at their names)
// are each an error that names it and the reason; the Book's other
// documents are put in place all the same, and the book leaves them out.
struct UnplacedCase {
    const char* name;
    bool book;
    std::vector<std::string> made;
};

const UnplacedCase kUnplaced[] = {
    {"InABook", true, {"b.indb", "a.indd", "c.indd", "b.pdf"}},
    {"WithoutBook", false, {"a.indd", "c.indd", "a_1.pdf", "c_1.pdf"}},
};

class UnplacedDocument : public SafeOutputs, public ::testing::WithParamInterface<UnplacedCase> {};

TEST_P(UnplacedDocument, IsNamedWithItsReasonAndTheOthersArePlaced) {
    const UnplacedCase& c = GetParam();
    std::string xml = std::string("<?xml version=\"1.0\"?>\n<Project><Books>\n<Book ExportPDF=\"True\"") +
                      (c.book ? " CreateBook=\"True\" BookFilename=\"b.indb\" PDFFilename=\"b.pdf\"" : "") +
                      "><Documents>\n";
    for (const char* name : {"a", "b", "c", "d"})
        xml += std::string("<Document Name=\"") + name + "\" QuorvaneID=\"1\" DocFilename=\"" + name +
               ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" "
               "Height=\"40\"><ParagraphStyle>Words</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    xml += "</Documents></Book>\n</Books></Project>\n";
    const char* const folders[] = {"b", "d"};
    for (const char* name : folders)
        ASSERT_TRUE(std::filesystem::create_directory(InFolder(name + std::string(".indd"))));
    EXPECT_EQ(Publish(WriteProject(xml)), c.made);
    std::vector<std::string> errors;
    for (const char* name : folders)
        errors.push_back("Document of DocFilename attribute could not be saved: " +
                         InFolder(name + std::string(".indd")) + ": " + std::strerror(EISDIR) + ".");
    if (c.book)
        for (const char* name : folders)
            errors.push_back(
                "Book of BookFilename attribute is made without the Document, which has no earlier file: " +
                InFolder(name + std::string(".indd")));
    EXPECT_EQ(Errors(), errors);
    if (c.book) {
        EXPECT_EQ(BookDocuments(InFolder("b.indb")), (std::vector<std::string>{"a.indd", "c.indd"}));
    }
    for (const char* name : folders) {
        EXPECT_TRUE(std::filesystem::is_directory(InFolder(name + std::string(".indd"))));
        EXPECT_FALSE(std::filesystem::exists(InFolder(name + std::string("_1.pdf"))));
    }
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Books, UnplacedDocument, ::testing::ValuesIn(kUnplaced), CaseNameOf<&UnplacedCase::name>());

// A book-making Book stopped before its closing steps are done, its
// documents new: none is written, and each is named as unfinished.
TEST_F(SafeOutputs, AStoppedBookNamesTheDocumentsItDidNotFinish) {
    TPublisher publisher;
    publisher.logWriter = &fLog;
    int asked = 0;
    // before the book is saved: after its closing steps saved each document
    publisher.stopAsked = [&] { return ++asked >= 12; };
    const PMString result =
        publisher.Publish(PMString(WriteProject(Project("Words", false))), 0, PMString(), PMString(), 0);
    EXPECT_TRUE(result.IsEmpty()) << result.GetUTF8String();
    for (const char* name : {"a.indd", "b.indd", "c.indd", "b.indb", "b.pdf"})
        EXPECT_FALSE(std::filesystem::exists(InFolder(name))) << name;
    std::vector<std::string> unfinished;
    for (const std::string& info : Infos())
        if (info.rfind("unfinished document: ", 0) == 0) unfinished.push_back(info.substr(21));
    EXPECT_EQ(unfinished, (std::vector<std::string>{InFolder("a.indd"), InFolder("b.indd"), InFolder("c.indd")}));
    // nothing of the run is left in the folder
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path().filename() != "project.xml") left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

// The log replaces an earlier log only when it is whole.
TEST_F(SafeOutputs, ALogThatCannotBeWrittenKeepsTheEarlierOne) {
    const std::string path = InFolder("run.log");
    ASSERT_TRUE(WriteFileText(path, "the earlier log"));
    PELogWriter log;
    log.WriteInfo(PMString("Publish"), PMString(std::string(100000, 'x')));
    sRefused = "run.log";
    hostfile::SetFileWriteFunction(&RefuseOneFile);
    const bool16 written = log.WriteToFile(IDFile(path));
    hostfile::SetFileWriteFunction(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(FileUtils::GetLastWriteFailure(), std::strerror(ENOSPC));
    EXPECT_EQ(ReadFileText(path), "the earlier log");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(log.WriteToFile(IDFile(path)));
    EXPECT_NE(ReadFileText(path).find(std::string(100000, 'x')), std::string::npos);
}

}  // namespace
