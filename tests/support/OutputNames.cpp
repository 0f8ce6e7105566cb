/*
 * Sets up what may stand at an output's name, writes there in the ways an output can, and gives
 * the tests text to compare. A case from either table goes to its maker, which builds it on disk
 * and returns an empty string or the reason it could not. NameStandingOf and DescribeTree capture
 * the state of a name or a folder, to be taken before and after a write. FifoReader and
 * LinkSwapper each run a thread from construction, and what the threads gather is handed out only
 * after they are joined.
 */
#include "OutputNames.h"


#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ReplacingFile.h"

// The second column is matched as text by MakeStanding and FifoOf, so a new kind needs a branch
// there too. RefusalOf fills in FOLDER.
const StandingCase kStandingCases[9] = {
    {"a character device", "device", StandingCase::kStreamed, ""},
    {"a FIFO", "fifo", StandingCase::kStreamed, ""},
    {"the users link to a file", "link", StandingCase::kThrough, ""},
    {"the users link to a link to a file", "linkToLink", StandingCase::kThrough, ""},
    {"the users link to a FIFO", "linkToFifo", StandingCase::kStreamed, ""},
    {"a dangling link", "dangling", StandingCase::kRefused, "a dangling symbolic link to FOLDER/gone"},
    {"another users link in a shared folder", "othersLink", StandingCase::kRefused, "a symbolic link of another user"},
    {"a socket", "socket", StandingCase::kRefused, "a socket, not a regular file"},
    {"a block device", "block", StandingCase::kRefused, "a device, not a regular file"},
};

// In the second case DIR/mine holds the text shared/sub/inner, so mine/out.txt passes through
// shared/sub and ends at DIR/victims/inner/out.txt; that is why its last column is "inner".
const LinkOnTheWayCase kLinksOnTheWay[4] = {
    {"a folder of the name", {}, "shared/sub/out.txt", "shared/sub/new", ""},
    {"a folder within the text of the users link", {{"mine", "shared/sub/inner"}}, "mine/out.txt", "mine/new", "inner"},
    {"the link the users link leads to", {{"mine", "DIR/shared/sub"}}, "mine/out.txt", "mine/new", ""},
    {"a folder within the text of the users link at the name",
     {{"out.txt", "shared/sub/inner/out.txt"}, {"made", "DIR/shared/sub/inner"}},
     "out.txt",
     "made/new",
     "inner"},
};

namespace {

// Expects a path with a slash: "/tmp/a/out" gives "/tmp/a", while a bare name comes back whole.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Reads errno, so it must be called before any other call that could change it.
std::string Words(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Looks at the name itself and follows no link. A name that lstat cannot reach gives the defaults,
// and the device number is kept for devices only, so it stays 0 for the other types.
NameStanding NameStandingOf(const std::string& path) {
    NameStanding s;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return s;
    s.there = true;
    s.type = info.st_mode & S_IFMT;
    s.inode = info.st_ino;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) s.device = info.st_rdev;
    if (S_ISLNK(info.st_mode)) {
        char text[4096];
        const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
        // readlink adds no terminating null, so the length it returns sets the end of the text.
        if (n > 0) s.linkText.assign(text, static_cast<size_t>(n));
    }
    return s;
}

// Two absent names are equal, as both hold the defaults. A file replaced by another with the same
// bytes differs by its inode while both exist.
bool operator==(const NameStanding& a, const NameStanding& b) {
    return a.there == b.there && a.type == b.type && a.inode == b.inode && a.device == b.device &&
           a.linkText == b.linkText;
}

FifoReader::FifoReader(const std::string& path) {
    // Opened without waiting for a writer; poll waits for one, and reports
    // the end only once one has come and gone.
    fFifo = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fFifo < 0 || ::pipe2(fStop, O_CLOEXEC) != 0) {
        ADD_FAILURE() << Words("the FIFO cannot be read") << " " << path;
        return;
    }
    // Started last, because Read polls both the FIFO and the stop pipe.
    fThread = std::thread([this] { Read(); });
}

FifoReader::~FifoReader() { Stop(); }

// Waits on the FIFO and the stop pipe together, without a time limit. The FIFO is looked at first
// and each successful read goes back to poll, so bytes already waiting are taken before a stop is
// obeyed.
void FifoReader::Read() {
    char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{fFifo, POLLIN, 0}, {fStop[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(fFifo, buffer, sizeof buffer);
            if (n > 0) {
                fBytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) return;  // the writer has gone
            // With EAGAIN there is nothing to read at the moment, so control falls through to the
            // stop check.
            if (errno != EAGAIN && errno != EINTR) return;
        }
        if (fds[1].revents != 0) return;
    }
}

// Wakes the thread through the pipe, joins it, and only then closes the descriptors it was polling
// and reads fBytes. A second call, such as the destructor's after a test's own, finds no thread
// and no open descriptor and returns the same bytes.
std::string FifoReader::Stop() {
    if (fThread.joinable()) {
        const char stop = 1;
        (void)!::write(fStop[1], &stop, 1);
        fThread.join();
    }
    for (int* fd : {&fFifo, &fStop[0], &fStop[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    return fBytes;
}

// Makes one kind per call and returns at once. The helper entries middle-link and pipe go into the
// name's own folder, so two cases that need the same helper cannot share a folder.
std::string MakeStanding(const StandingCase& c, const std::string& name, const std::string& file) {
    const std::string folder = FolderOf(name);
    const std::string kind = c.kind;
    if (kind == "device" || kind == "block") {
        // the numbers of /dev/null and of the first loop device
        const mode_t type = kind == "device" ? S_IFCHR : S_IFBLK;
        const dev_t device = kind == "device" ? ::makedev(1, 3) : ::makedev(7, 0);
        if (::mknod(name.c_str(), type | 0666, device) != 0) return Words("mknod is not permitted here");
        return "";
    }
    if (kind == "fifo") return ::mkfifo(name.c_str(), 0666) == 0 ? "" : Words("mkfifo");
    if (kind == "link") return ::symlink(file.c_str(), name.c_str()) == 0 ? "" : Words("symlink");
    if (kind == "linkToLink") {
        // a relative link to an absolute one
        const std::string middle = folder + "/middle-link";
        if (::symlink(file.c_str(), middle.c_str()) != 0) return Words("symlink");
        return ::symlink("middle-link", name.c_str()) == 0 ? "" : Words("symlink");
    }
    // The link's text is relative and resolves in the folder that holds the link; FifoOf builds
    // the same pipe path for the reader.
    if (kind == "linkToFifo") {
        if (::mkfifo((folder + "/pipe").c_str(), 0666) != 0) return Words("mkfifo");
        return ::symlink("pipe", name.c_str()) == 0 ? "" : Words("symlink");
    }
    // Nothing here makes "gone", and the path matches the FOLDER/gone of the case's refusal.
    if (kind == "dangling") return ::symlink((folder + "/gone").c_str(), name.c_str()) == 0 ? "" : Words("symlink");
    if (kind == "othersLink") {
        if (::geteuid() != 0) return "only root makes a link of another user";
        if (::chmod(folder.c_str(), 01777) != 0) return Words("chmod");
        if (::symlink(file.c_str(), name.c_str()) != 0) return Words("symlink");
        // lchown changes the owner of the link itself; chown would follow it and change the user's
        // file.
        return ::lchown(name.c_str(), 65534, 65534) == 0 ? "" : Words("lchown");
    }
    if (kind == "socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The terminating null must fit as well, so a name exactly as long as sun_path is refused.
        if (name.size() >= sizeof address.sun_path) return "the path is too long for a socket";
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Words("socket");
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // The words are taken before close, which could change errno. Closing the descriptor
        // leaves the bound name in the folder, so a socket still stands there.
        const std::string why = bound ? "" : Words("bind");
        ::close(fd);
        return why;
    }
    return "no such kind";
}

std::string FifoOf(const StandingCase& c, const std::string& name) {
    const std::string kind = c.kind;
    if (kind == "fifo") return name;
    if (kind == "linkToFifo") return FolderOf(name) + "/pipe";
    return "";
}

// With the folder /tmp/a, the dangling case gives "a dangling symbolic link to /tmp/a/gone". A
// refusal without FOLDER is returned as it is.
std::string RefusalOf(const StandingCase& c, const std::string& folder) {
    std::string words = c.refusal;
    const size_t at = words.find("FOLDER");
    if (at != std::string::npos) words.replace(at, 6, folder);
    return words;
}

// The strings are captured by value, since the thread may outlive the caller's arguments. fThread
// is the last member declared, so the others are initialized before Swap can touch them.
LinkSwapper::LinkSwapper(const std::string& name, const std::string& mine, const std::string& victim)
    : fThread([this, name, mine, victim] { Swap(name, mine, victim); }) {}

// Waits for the swapping to end, which can take about four seconds, and drops the failure; a test
// that wants it calls Join first.
LinkSwapper::~LinkSwapper() {
    std::string failure;
    Join(&failure);
}

void LinkSwapper::Swap(const std::string& name, const std::string& mine, const std::string& victim) {
    const std::string own = FolderOf(name) + "/own.link", others = FolderOf(name) + "/others.link";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (long k = 0; k < 100000 && std::chrono::steady_clock::now() < deadline; ++k) {
        const bool theirs = k % 2 == 0;
        const std::string& spare = theirs ? others : own;
        // The spare link gets its owner before the rename, so the victim's link never shows at the
        // name as the run's own. The rename replaces the name in one step, leaving no moment
        // without a link, and uses up the spare so that its name is free for the next round.
        if (::symlink((theirs ? victim : mine).c_str(), spare.c_str()) != 0 ||
            (theirs && ::lchown(spare.c_str(), 65534, 65534) != 0) || ::rename(spare.c_str(), name.c_str()) != 0) {
            fFailure = Words("a swap");
            break;
        }
        ++fSwaps;
    }
    fDone.store(true);
}

// fSwaps and fFailure are not atomic; joining first is what makes them ready to read. Later calls
// return the same values.
long LinkSwapper::Join(std::string* failure) {
    if (fThread.joinable()) fThread.join();
    *failure = fFailure;
    return fSwaps;
}

// Builds the shared folder, the victims' tree, the link between them, and then the user's own
// links. The paths in *made are filled in before anything is created.
std::string MakeLinkOnTheWay(const LinkOnTheWayCase& c, const std::string& dir, uid_t owner, LinkOnTheWayPaths* made) {
    if (owner != ::geteuid() && ::geteuid() != 0) return "only root makes a link of another user";
    const std::string shared = dir + "/shared";
    made->victims = dir + "/victims";
    made->into = *c.into ? made->victims + "/" + c.into : made->victims;
    made->link = shared + "/sub";
    made->file = dir + "/" + c.file;
    made->folder = dir + "/" + c.folder;
    // The mode given to mkdir is cut by the umask, so chmod sets the full 1777 afterwards.
    if (::mkdir(shared.c_str(), 0777) != 0 || ::chmod(shared.c_str(), 01777) != 0) return Words("the shared folder");
    if (::mkdir(made->victims.c_str(), 0755) != 0 || ::mkdir((made->victims + "/inner").c_str(), 0755) != 0)
        return Words("mkdir");
    for (const char* file : {"/out.txt", "/inner/out.txt"})
        if (FILE* f = std::fopen((made->victims + file).c_str(), "w")) {
            std::fputs("Key=old\n", f);
            std::fclose(f);
        } else {
            return Words("the victim's file");
        }
    if (::symlink(made->victims.c_str(), made->link.c_str()) != 0) return Words("symlink");
    if (::lchown(made->link.c_str(), owner, owner) != 0) return Words("lchown");
    for (const LinkOnTheWayCase::Link& link : c.links) {
        if (!link.name) continue;
        std::string text = link.text;
        // With dir /tmp/a, "DIR/shared/sub" becomes "/tmp/a/shared/sub". Other texts stay relative
        // and resolve from dir, where these links are made.
        if (text.rfind("DIR", 0) == 0) text.replace(0, 3, dir);
        if (::symlink(text.c_str(), (dir + "/" + link.name).c_str()) != 0) return Words("symlink");
    }
    return "";
}

std::string DescribeTree(const std::string& folder) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto at = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && at != std::filesystem::recursive_directory_iterator(); at.increment(ec)) {
        const std::string path = at->path().string();
        const NameStanding s = NameStandingOf(path);
        std::string line = path.substr(folder.size()) + " " + std::to_string(s.type) + " " + std::to_string(s.inode);
        // Only regular files are opened: opening a FIFO to read would wait for a writer.
        if (s.type == S_IFREG) {
            std::ifstream in(path, std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        lines.push_back(std::move(line));
    }
    // An error ends the loop early, and its message is returned in place of a partial tree.
    if (ec) return "cannot be read: " + ec.message();
    // in the order of the names, whatever order the folder lists them in
    std::sort(lines.begin(), lines.end());
    std::string tree;
    for (const std::string& line : lines) tree += line + "\n";
    return tree;
}

std::string WriteReplacedAtOnce(const std::string& name, std::string_view bytes) {
    FileUtils::ReplacingFile out(name);
    out.Write(bytes.data(), bytes.size());
    return out.Commit() ? "" : out.GetFailure();
}

// The hold is in force only while Commit runs. The inner block ends both it and the file object
// before PlaceAll puts the group in place. When placing fails, the first file's own reason is
// preferred to the group's.
std::string WriteReplacedHeld(const std::string& name, std::string_view bytes) {
    FileUtils::HeldReplacements group;
    {
        FileUtils::ReplacingFile out(name);
        out.Write(bytes.data(), bytes.size());
        const FileUtils::HoldingReplacements holding(group);
        if (!out.Commit()) return out.GetFailure();
    }
    if (group.PlaceAll()) return "";
    const auto failures = group.GetFailures();
    return failures.empty() ? group.GetFailure() : failures.front().second;
}

std::string WriteOpenedInPlace(const std::string& name, std::string_view bytes) {
    std::string why;
    int error = 0;
    const int fd = FileUtils::OpenInPlace(name, &why, &error);
    if (fd < 0) return why;
    // The descriptor is closed whether or not the write succeeded, and a write error is reported
    // ahead of a close error.
    const int written = FileUtils::WriteWhole(fd, bytes.data(), bytes.size());
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return written != 0 ? std::strerror(written) : closed != 0 ? std::strerror(closed) : "";
}
