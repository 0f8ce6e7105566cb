// A Book without book of many documents, each exported as PDF, run over the
// files of an earlier run and ended while it puts its held files in place
// (killed, or by a second stop signal): each document and its PDF are both
// the earlier run's or both new, but for at most one pair.
//
// The run is held at the start of its placing step (the sync before the
// renames, through the syncs' function). There each end is a child forked
// from it that goes on with the renames and ends itself after a chosen one
// (FileUtils::SetPlacedFunction); the folder is put back as it was between
// two. Then the run goes on and puts everything in place.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HostStop.h"
#include "PublishFixture.h"
#include "ReplacingFile.h"

namespace {

constexpr int kDocuments = 200;
constexpr int kEnds = 20;  // of each kind

std::string DocumentName(int i) { return "doc" + std::to_string(i) + ".indd"; }
std::string PDFName(int i) { return "D" + std::to_string(i) + "_" + std::to_string(i) + ".pdf"; }

std::string Project(const std::string& word) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book ExportPDF=\"True\"><Documents>\n";
    for (int i = 1; i <= kDocuments; ++i)
        xml += "<Document Name=\"D" + std::to_string(i) + "\" QuorvaneID=\"" + std::to_string(i) + "\" DocFilename=\"" +
               DocumentName(i) +
               "\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\">"
               "<ParagraphStyle>" +
               word + " " + std::to_string(i) + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    return xml + "</Documents></Book></Books></Project>\n";
}

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// How a child ends among the renames.
struct End {
    // SIGKILL; else a first stop (SIGTERM), then a second one (SIGINT: the
    // same signal again from the same process at once is the same stop)
    bool killed;
    int firstAfter;  // the rename after which the first stop comes
    int after;       // the rename after which it ends
};

// The ends, spread over the renames (two for each document).
std::vector<End> Ends() {
    std::vector<End> ends;
    for (int i = 0; i < kEnds; ++i) ends.push_back(End{true, 0, 2 + i * 19 + i % 2});
    for (int i = 0; i < kEnds; ++i) ends.push_back(End{false, 1 + i * 19, 1 + i * 19 + 3 + i % 2});
    return ends;
}

// The child's end (read in the child only).
End sEnd{};
int sRenames = 0;

void EndAfterRename(const std::string&) {
    ++sRenames;
    if (!sEnd.killed && sRenames == sEnd.firstAfter) {
        ::raise(SIGTERM);
        if (HostStop::GetSignal() != SIGTERM) ::_exit(5);
    }
    if (sRenames == sEnd.after) ::raise(sEnd.killed ? SIGKILL : SIGINT);
}

// An exit status of a child that put everything in place (it was not ended).
constexpr int kPlacedAll = 7;

class PlacedPairs : public PublishFixture {
protected:
    void TearDown() override {
        FileUtils::SetSyncFunction(nullptr);
        FileUtils::SetPlacedFunction(nullptr);
        sFixture = nullptr;
        PublishFixture::TearDown();
    }

    // The syncs' function: the first sync of a file system (the placing
    // step's, before its renames) runs the ends first, in the run's process.
    static int Sync(int fd, FileUtils::SyncKind kind) {
        if (sFixture && kind == FileUtils::SyncKind::kFileSystem && ::getpid() == sFixture->fRun) {
            PlacedPairs* const fixture = sFixture;
            sFixture = nullptr;
            fixture->EndAmongTheRenames();
            if (sChild) return 0;  // a child goes on with the renames
        }
        // a child that put everything in place ends before it syncs the folder
        if (sChild && kind == FileUtils::SyncKind::kFolder) ::_exit(kPlacedAll);
        return kind == FileUtils::SyncKind::kFileSystem ? ::syncfs(fd) : ::fsync(fd);
    }

    // Ends a child forked here at each end, and puts the folder back as it
    // is here after each.
    void EndAmongTheRenames() {
        // the folder as it is: a second name of each file keeps it
        std::map<std::string, ino_t> standing;
        const std::string stash = InFolder("stash");
        std::filesystem::create_directory(stash);
        for (const auto& e : std::filesystem::directory_iterator(Folder())) {
            if (!e.is_regular_file()) continue;
            const std::string name = e.path().filename().string();
            standing[name] = InodeOf(e.path().string());
            std::filesystem::create_hard_link(e.path(), stash + "/" + name);
        }
        for (const End& end : Ends()) {
            const pid_t child = ::fork();
            if (child == 0) {
                sChild = true;
                sEnd = end;
                // a child that does not end is ended: the wait for it is bounded
                ::alarm(120);
                if (!end.killed) HostStop::InstallSignalHandlers();
                FileUtils::SetPlacedFunction(&EndAfterRename);
                return;
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const std::string how =
                std::string(end.killed ? "killed" : "stopped twice") + " after rename " + std::to_string(end.after);
            if (end.killed) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << how << ": " << status;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << how << ": " << status;
            }
            int split = 0, replaced = 0;
            for (int i = 1; i <= kDocuments; ++i) {
                const bool document = InodeOf(InFolder(DocumentName(i))) != standing[DocumentName(i)];
                const bool pdf = InodeOf(InFolder(PDFName(i))) != standing[PDFName(i)];
                split += document != pdf;
                replaced += document + pdf;
            }
            EXPECT_EQ(replaced, end.after) << how;
            EXPECT_LE(split, 1) << how << ": documents and PDFs of two runs";
            // back as it was: each file whose name stands for another now,
            // or is gone
            for (const auto& [name, inode] : standing) {
                const std::string path = InFolder(name);
                if (InodeOf(path) == inode) continue;
                const std::string back = InFolder("put-back");
                ASSERT_EQ(::link((stash + "/" + name).c_str(), back.c_str()), 0) << name;
                ASSERT_EQ(::rename(back.c_str(), path.c_str()), 0) << name;
            }
        }
        std::filesystem::remove_all(stash);
    }

    static PlacedPairs* sFixture;
    static bool sChild;
    pid_t fRun = 0;
};

PlacedPairs* PlacedPairs::sFixture = nullptr;
bool PlacedPairs::sChild = false;

TEST_F(PlacedPairs, AnEndAmongTheRenamesSplitsAtMostOnePair) {
    ASSERT_EQ(Publish(WriteProject(Project("FirstRunWords"))).size(), 2u * kDocuments);
    std::map<std::string, ino_t> earlier;
    for (int i = 1; i <= kDocuments; ++i)
        for (const std::string& name : {DocumentName(i), PDFName(i)}) earlier[name] = InodeOf(InFolder(name));
    // a second name of each keeps its inode taken
    std::filesystem::create_directory(InFolder("kept"));
    for (const auto& [name, inode] : earlier)
        std::filesystem::create_hard_link(InFolder(name), InFolder("kept/" + name));
    fLog = PELogWriter();
    fRun = ::getpid();
    sFixture = this;
    FileUtils::SetSyncFunction(&Sync);
    const std::vector<std::string> made = Publish(WriteProject(Project("SecondRunWords")));
    FileUtils::SetSyncFunction(nullptr);
    EXPECT_EQ(sFixture, nullptr) << "the run put nothing in place";
    // then the run put everything in place, each document with its PDF
    EXPECT_EQ(made.size(), 2u * kDocuments);
    EXPECT_EQ(fLog.errorCount, 0);
    for (const auto& [name, inode] : earlier) EXPECT_NE(InodeOf(InFolder(name)), inode) << name;
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

}  // namespace
