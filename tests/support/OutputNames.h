// What may stand at the name of an output a user or a project names, for
// the tests of the one rule all outputs keep (FileUtils::FindWritePlace): a
// character device, a FIFO whose reader takes what is written, the user's
// own link (to a file, to a link, to a FIFO), a dangling link, another
// user's link in a shared folder, a socket, a block device; and where a
// link may stand on the way to it (LinkOnTheWayCase).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

// One case: what stands at the name and what a write there does.
struct StandingCase {
    const char* label;
    // device, fifo, link, linkToLink, linkToFifo, dangling, othersLink, socket, block
    const char* kind;
    enum Outcome { kStreamed, kThrough, kRefused } outcome;
    // kRefused: the words that say what stands there, FOLDER for the folder
    // the name is in
    const char* refusal;
};

inline void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.label; }

// The cases, in the table every output's test goes through.
extern const StandingCase kStandingCases[9];

// What stands at a name, to tell that it is still what it was.
struct NameStanding {
    bool there = false;
    mode_t type = 0;  // S_IFMT's part of the mode
    ino_t inode = 0;
    dev_t device = 0;      // of a device
    std::string linkText;  // of a link
};
NameStanding NameStandingOf(const std::string& path);
bool operator==(const NameStanding& a, const NameStanding& b);

// Reads a FIFO to its end on a thread of its own, from the moment it is
// made: a writer's open finds it there. Stop ends it (a reader that no
// writer came to included) and gives what it read.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    // Waits until a writer has come and gone (or Stop is called elsewhere).
    std::string Stop();

private:
    void Read();
    int fFifo = -1;
    int fStop[2] = {-1, -1};
    std::string fBytes;
    std::thread fThread;
};

// Makes what the case's kind stands for at `name`; `file` is the user's
// file the links lead to; for "othersLink" the name's folder is made one
// all may write in, sticky (1777) as /tmp is. "" when made; else why it
// cannot be made here (the test skips).
std::string MakeStanding(const StandingCase& c, const std::string& name, const std::string& file);
// The FIFO a reader of the case reads (the name, or the one its link leads
// to); "" for a case without one.
std::string FifoOf(const StandingCase& c, const std::string& name);
// The words of the case's refusal with FOLDER filled in.
std::string RefusalOf(const StandingCase& c, const std::string& folder);

// Renames the run's own link (to `mine`) and another user's link (to
// `victim`, its owner changed to 65534) over `name`, in turn, on a thread of
// its own, from the moment it is made: up to 100,000 swaps or for four
// seconds, whichever ends first (the other user's link first). Its spare
// links are made in the name's folder. Root only (lchown).
class LinkSwapper {
public:
    LinkSwapper(const std::string& name, const std::string& mine, const std::string& victim);
    ~LinkSwapper();
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;
    // Whether it has made its last swap.
    bool IsDone() const { return fDone.load(); }
    // Waits for the last swap: the swaps made; *failure says why a swap
    // failed ("" when none did).
    long Join(std::string* failure);

private:
    void Swap(const std::string& name, const std::string& mine, const std::string& victim);
    std::atomic<bool> fDone{false};
    long fSwaps = 0;
    std::string fFailure;
    std::thread fThread;
};

// Where a link stands on the way to an output: in the folder DIR/shared,
// one all may write in (sticky, 1777, as /tmp is), the link shared/sub
// leads to DIR/victims, a folder of the run's user that holds out.txt and
// inner/out.txt ("Key=old"). The output's name, or the folder to make,
// reaches that link as a folder of the name, within the text of the user's
// own link, or as the link a link of the user's leads to.
struct LinkOnTheWayCase {
    const char* label;
    // the user's own links made in DIR first: its name and its text (DIR in
    // a text stands for the folder); nil names for none
    struct Link {
        const char* name;
        const char* text;
    } links[2];
    const char* file;    // the name of a file output, in DIR
    const char* folder;  // a folder to make, in DIR
    const char* into;    // the folder of DIR/victims they lead to ("" for itself)
};

inline void PrintTo(const LinkOnTheWayCase& c, std::ostream* os) { *os << c.label; }

extern const LinkOnTheWayCase kLinksOnTheWay[4];

// A case made in a folder, by full paths.
struct LinkOnTheWayPaths {
    std::string file;     // the file output's name
    std::string folder;   // the folder to make
    std::string victims;  // the folder shared/sub leads to
    std::string into;     // the folder of it the output reaches
    std::string link;     // shared/sub, as the refusal names it
};

// Makes the case in `dir`, the link shared/sub of the user `owner` (lchown:
// another user's needs root). "" when made; else why it cannot be made
// here (the test skips).
std::string MakeLinkOnTheWay(const LinkOnTheWayCase& c, const std::string& dir, uid_t owner, LinkOnTheWayPaths* made);

// Every entry below the folder, one a line: its path, kind and inode, and
// a file's bytes; to tell that nothing in it was written, made or replaced.
std::string DescribeTree(const std::string& folder);

// The ways an output that keeps the rule writes `bytes` at a name: a file
// replaced whole at once, one replaced held and placed with its group, one
// opened in place as the session transcript is. "" when written, else the
// words of why not (a held one's: the reason its commit or its placing gave).
std::string WriteReplacedAtOnce(const std::string& name, std::string_view bytes);
std::string WriteReplacedHeld(const std::string& name, std::string_view bytes);
std::string WriteOpenedInPlace(const std::string& name, std::string_view bytes);
