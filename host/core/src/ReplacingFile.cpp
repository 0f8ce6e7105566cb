#include "ReplacingFile.h"

#include "FileJSON.h"
#include "FilePieces.h"
#include "HostBoot.h"
#include "HostStop.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

thread_local std::string tLastWriteFailure;

std::string WordsOf(int error) { return std::strerror(error != 0 ? error : EIO); }

// ---------------------------------------------------------------- owners

// Reads the process's line of /proc (".../stat"): its ID as that /proc
// counts it and its start (field 22, clock ticks after the boot). 0, or the
// error number (ENOENT or ESRCH: no such process; EINVAL: a line not read).
int ReadProcessLine(const char* path, uint64_t* process, uint64_t* start) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // the name (field 2) is at most 16 bytes, the 50 numbers after it at most 21 each
    char line[2048];
    size_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, line + size, sizeof line - 1 - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        size += static_cast<size_t>(n);
        if (n == 0 || size == sizeof line - 1) break;
    }
    ::close(fd);
    line[size] = '\0';
    // the name, in parentheses, may hold blanks and parentheses: the fields
    // after it are counted from its last ')'
    const char* nameEnd = std::strrchr(line, ')');
    if (!nameEnd || !std::isdigit(static_cast<unsigned char>(line[0]))) return EINVAL;
    *process = std::strtoull(line, nullptr, 10);
    const char* at = nameEnd + 1;
    for (int field = 3; field <= 22; ++field) {
        if (*at != ' ') return EINVAL;
        ++at;
        if (field == 22) break;
        while (*at != ' ' && *at != '\0') ++at;
    }
    if (!std::isdigit(static_cast<unsigned char>(*at))) return EINVAL;
    *start = std::strtoull(at, nullptr, 10);
    return 0;
}

// The length of a clock tick of the starts /proc shows, in nanoseconds; 0
// when the system's tick is no whole number of them.
int64_t GetTickNanoseconds() {
    static const int64_t tick = [] {
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        return perSecond > 0 && 1000000000 % perSecond == 0 ? 1000000000 / perSecond : int64_t{0};
    }();
    return tick;
}

// An offset of the boot clock that cannot be told.
constexpr int64_t kUnknownOffset = INT64_MIN;

// The boot clock's offset of this process's time namespace, in clock ticks
// (`boottime` of /proc/self/timens_offsets): /proc shows a process of that
// namespace every start moved by it. 0 on a system without time
// namespaces; kUnknownOffset when it cannot be read, is no whole number of
// ticks (a start would be rounded unlike another namespace's), or the
// process has made a namespace for its children (the file then tells
// theirs).
int64_t ReadBootOffset() {
    struct stat own, children;
    if (::stat("/proc/self/ns/time", &own) != 0) return errno == ENOENT ? 0 : kUnknownOffset;
    if (::stat("/proc/self/ns/time_for_children", &children) != 0 || children.st_dev != own.st_dev ||
        children.st_ino != own.st_ino)
        return kUnknownOffset;
    const int fd = ::open("/proc/self/timens_offsets", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kUnknownOffset;
    char text[256];
    ssize_t n;
    do n = ::read(fd, text, sizeof text - 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    const int64_t tick = GetTickNanoseconds();
    if (n <= 0 || tick == 0) return kUnknownOffset;
    text[n] = '\0';
    // lines of "CLOCK SECONDS NANOSECONDS", the clock by its name or number
    for (char* line = text; *line != '\0';) {
        char* const end = std::strchr(line, '\n');
        if (end) *end = '\0';
        char* at = line;
        while (*at == ' ') ++at;
        const bool boot = std::strncmp(at, "boottime ", 9) == 0 || std::strncmp(at, "7 ", 2) == 0;
        at = std::strchr(at, ' ');
        if (boot && at) {
            char* next = nullptr;
            errno = 0;
            const long long seconds = std::strtoll(at, &next, 10);
            const long long nanoseconds = next != at ? std::strtoll(next, &at, 10) : -1;
            // a boot clock offset is under 2^62 nanoseconds either way
            if (errno != 0 || at == next || nanoseconds < 0 || nanoseconds >= 1000000000 ||
                seconds > (INT64_C(1) << 32) || seconds < -(INT64_C(1) << 32) || nanoseconds % tick != 0)
                return kUnknownOffset;
            return seconds * (1000000000 / tick) + nanoseconds / tick;
        }
        if (!end) break;
        line = end + 1;
    }
    return kUnknownOffset;
}

// A start /proc showed a process of the boot clock offset (in ticks) as
// written in temporary names: with the offset taken off, so that every time
// namespace of a boot writes one process's start alike. 0 when it cannot be
// told (the offset unknown, or a start before the namespace's zero, which
// the kernel shows wrapped round).
uint64_t ToWrittenStart(uint64_t shown, int64_t offset) {
    const int64_t tick = GetTickNanoseconds();
    if (offset == kUnknownOffset || tick == 0 || shown > static_cast<uint64_t>(INT64_MAX / tick)) return 0;
    const int64_t start = static_cast<int64_t>(shown) - offset;
    return start > 0 ? static_cast<uint64_t>(start) : 0;
}

// This process's start as written, 0 when it cannot be read or /proc is not
// of this process's PID namespace (its line of itself names another ID).
uint64_t ReadOwnStart(pid_t own, int64_t offset) {
    uint64_t process = 0, start = 0;
    if (ReadProcessLine("/proc/self/stat", &process, &start) != 0) return 0;
    return process == static_cast<uint64_t>(own) ? ToWrittenStart(start, offset) : 0;
}

// This process's ID, start and boot clock offset, read once and again in a
// child after a fork (a child must not take its parent's temporary names,
// and may run in the time namespace its parent made for it).
std::atomic<pid_t> gProcess{0};
std::atomic<uint64_t> gStart{0};
std::atomic<int64_t> gBootOffset{kUnknownOffset};
void ForgetProcess() { gProcess.store(0); }
pid_t GetProcess(uint64_t* start, int64_t* bootOffset = nullptr) {
    static const bool forgotten = ::pthread_atfork(nullptr, nullptr, &ForgetProcess) == 0;
    pid_t process = gProcess.load(std::memory_order_acquire);
    if (process == 0 || !forgotten) {
        process = ::getpid();
        const int64_t offset = ReadBootOffset();
        gBootOffset.store(offset, std::memory_order_relaxed);
        gStart.store(ReadOwnStart(process, offset), std::memory_order_relaxed);
        gProcess.store(process, std::memory_order_release);
    }
    *start = gStart.load(std::memory_order_relaxed);
    if (bootOffset) *bootOffset = gBootOffset.load(std::memory_order_relaxed);
    return process;
}

// A 32-bit form of an ID text (FNV-1a of its letters and digits); never 0,
// which stands for an ID that could not be read.
uint32 ShortenID(const char* text, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    bool any = false;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c)) continue;  // the dashes and the line's end
        hash = (hash ^ static_cast<unsigned char>(std::tolower(c))) * 1099511628211ull;
        any = true;
    }
    if (!any) return 0;
    const uint32 folded = static_cast<uint32>(hash ^ (hash >> 32));
    return folded != 0 ? folded : 1;
}

uint32 ReadShortID(const char* file) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    ssize_t n;
    do n = ::read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? ShortenID(text, static_cast<size_t>(n)) : 0;
}

struct Place {
    uint32 machine;
    uint32 boot;
    uint32 pidNamespace;
};

// Where this process runs: read once (a fork keeps them).
const Place& GetPlace() {
    static const Place place = [] {
        Place p{};
        p.machine = ReadShortID("/etc/machine-id");
        if (p.machine == 0) p.machine = ReadShortID("/var/lib/dbus/machine-id");
        p.boot = ShortenID(HostBoot::GetID().data(), HostBoot::GetID().size());
        struct stat info;
        if (::stat("/proc/self/ns/pid", &info) == 0) p.pidNamespace = static_cast<uint32>(info.st_ino);
        return p;
    }();
    return place;
}

// Whether the owner of a temporary name of this machine, boot and PID
// namespace has surely ended: no process has its ID (kill(2) says so, and
// only that: /proc may hide a process of another user), or the one that has
// it now started at another moment (the ID was given again), read from /proc
// by a process that writes starts as the owner did (`own`, of the boot clock
// offset `bootOffset`). An owner that could not tell its start is never
// taken for gone.
bool HasEnded(const FileUtils::TemporaryOwner& owner, const FileUtils::TemporaryOwner& own, int64_t bootOffset) {
    if (owner.start == 0) return false;
    if (::kill(owner.process, 0) != 0 && errno == ESRCH) return true;
    if (own.start == 0) return false;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(owner.process));
    uint64_t process = 0, shown = 0;
    if (ReadProcessLine(path, &process, &shown) != 0 || process != static_cast<uint64_t>(owner.process)) return false;
    const uint64_t start = ToWrittenStart(shown, bootOffset);
    return start != 0 && start != owner.start;
}

// The marker of the temporary names.
constexpr char kMarker[] = ".zxtmp-";
constexpr size_t kMarkerSize = sizeof kMarker - 1;

void AppendHex(std::string& out, uint64_t value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Reads exactly `digits` lower-case hex digits, ended by `end`.
bool ReadHex(const char*& at, int digits, char end, uint64_t* value) {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9')
            v = v << 4 | static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v << 4 | static_cast<uint64_t>(c - 'a' + 10);
        else
            return false;
    }
    if (*at != end) return false;
    if (end != '\0') ++at;
    *value = v;
    return true;
}

bool ReadHex8(const char*& at, uint32* value) {
    uint64_t v = 0;
    if (!ReadHex(at, 8, '-', &v)) return false;
    *value = static_cast<uint32>(v);
    return true;
}

// Reads a decimal number without leading zeros (0 only when `zero` allows
// it), of at most `digits` digits, ended by `end`.
bool ReadDecimal(const char*& at, int digits, char end, bool zero, uint64_t* value) {
    if (*at == '0' && zero && at[1] == end) {
        at += 2;
        *value = 0;
        return true;
    }
    if (*at < '1' || *at > '9') return false;
    uint64_t v = 0;
    int count = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (++count > digits) return false;
        v = v * 10 + static_cast<uint64_t>(*at - '0');
    }
    if (*at != end) return false;
    ++at;
    *value = v;
    return true;
}

// This boot's start on the real-time clock (seconds), the boot clock
// offset (in ticks) of the process's time namespace taken off; 0 when
// unknown.
time_t GetBootStart(int64_t bootOffset) {
    const int64_t tick = GetTickNanoseconds();
    timespec now{}, sinceBoot{};
    if (bootOffset == kUnknownOffset || tick == 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return 0;
    const int64_t nanoseconds = (now.tv_sec - sinceBoot.tv_sec) * INT64_C(1000000000) + now.tv_nsec -
                                sinceBoot.tv_nsec + bootOffset * tick;
    return static_cast<time_t>(nanoseconds / 1000000000) - 1;
}

// The random part of a new temporary name: the system's random source (a
// test's function when one is put in).
std::atomic<FileUtils::TemporaryRandomFunction> gRandom{nil};

uint64_t NewRandomPart() {
    if (const FileUtils::TemporaryRandomFunction random = gRandom.load()) return random();
    uint64_t value = 0;
    for (;;) {
        const ssize_t n = ::getrandom(&value, sizeof value, 0);
        if (n == static_cast<ssize_t>(sizeof value)) return value;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // without the system's source: the clock and a count, new at each call
    // (O_EXCL keeps a guessed name from being taken over)
    static std::atomic<uint64_t> count{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    value = static_cast<uint64_t>(now.tv_sec) * 1000000007ull + static_cast<uint64_t>(now.tv_nsec) +
            (count.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    value ^= value >> 31;
    return value * 0xBF58476D1CE4E5B9ull;
}

// ---------------------------------------------------------------- syncs

// The durable replacement switch (measurements only).
std::atomic<bool> gDurable{true};
// The syncs' function (a test's, when one is put in).
std::atomic<FileUtils::SyncFunction> gSync{nil};
// The function called before a name is opened for writing (a test's).
std::atomic<FileUtils::OpeningFunction> gOpening{nil};

// Syncs the file, the folder or the file system of the descriptor: 0, or
// the error number.
int Sync(int fd, FileUtils::SyncKind kind) {
    if (const FileUtils::SyncFunction sync = gSync.load(std::memory_order_relaxed))
        return sync(fd, kind) == 0 ? 0 : errno != 0 ? errno : EIO;
    const int result = kind == FileUtils::SyncKind::kFileSystem ? ::syncfs(fd) : ::fsync(fd);
    return result == 0 ? 0 : errno;
}

// Syncs the open folder: 0, or the error number.
int SyncFolder(int fd) {
    const int error = Sync(fd, FileUtils::SyncKind::kFolder);
    // a file system that cannot sync a folder keeps its names its own way
    return error == EINVAL || error == EROFS ? 0 : error;
}

// ---------------------------------------------------------------- notes

// The process's list of its temporary files, which a signal handler reads:
// a table of places made in normal context, in chunks that are published
// whole and never freed (chunk k holds kFirstChunk << k places), each place
// an atomic pointer to a block of the heap that holds one path, of exactly
// its size. A note takes a free place (a stack of them, under a lock),
// fills its block and publishes it; forgetting it takes the block out of
// its place and frees it. A handler marks that it reads (gReading) before
// it reads the places, and a note forgotten meanwhile keeps its block
// aside, freed later once no handler reads: a handler never reads freed
// memory (each side writes its own mark, then reads the other's).
constexpr size_t kFirstChunk = 64;
constexpr int kChunks = 26;  // 64 << 26 places: their indexes take 32 bits
std::atomic<std::atomic<char*>*> gChunks[kChunks];
std::atomic<int> gChunkCount{0};
std::atomic<int> gReading{0};
static_assert(std::atomic<char*>::is_always_lock_free, "a signal handler reads the notes");
static_assert(std::atomic<std::atomic<char*>*>::is_always_lock_free, "a signal handler reads the notes");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler marks that it reads");

// What only normal context touches, under its lock.
struct NoteBook {
    std::mutex lock;
    std::vector<uint32_t> free;  // places given back
    size_t made = 0;             // places made
    std::vector<char*> aside;    // blocks a handler may have been reading
};
NoteBook& GetNoteBook() {
    static NoteBook* book = new NoteBook;  // the list outlives every static object's end
    return *book;
}

// The place of the index, in its chunk.
std::atomic<char*>& PlaceOf(size_t index) {
    const size_t ordinal = index / kFirstChunk + 1;
    const int chunk = 63 - __builtin_clzll(ordinal);
    const size_t first = kFirstChunk * ((size_t{1} << chunk) - 1);
    return gChunks[chunk].load(std::memory_order_acquire)[index - first];
}

// Frees the blocks kept aside once no handler reads (under the lock).
void FreeAside(NoteBook& book) {
    if (book.aside.empty() || gReading.load() != 0) return;
    for (char* block : book.aside) std::free(block);
    book.aside.clear();
}

thread_local FileUtils::HeldReplacements* tHolding = nil;

// The stream a ReplacingFile offers writes through here, so that a failed
// write keeps its reason.
ssize_t WriteOfStream(void* file, const char* bytes, size_t count) {
    return static_cast<FileUtils::ReplacingFile*>(file)->Write(bytes, count) ? static_cast<ssize_t>(count) : 0;
}

// A device or a FIFO, the streams a write goes into.
bool IsStream(const struct stat& info) { return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode); }

// Pours the bytes of the file of memory, from their start, into the open
// descriptor: 0, or the error number.
int PourBytes(int bytes, int fd) {
    int error = ::lseek(bytes, 0, SEEK_SET) != 0 ? errno : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(bytes, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        error = FileUtils::WriteWhole(fd, buffer, static_cast<size_t>(n));
    }
    return error;
}

// Pours the bytes of the file of memory into the device or FIFO of the
// name in the folder (AT_FDCWD: the place's path), opened as
// OpenStreamTarget opens it, never through a link nor into anything else
// swapped in meanwhile: 0, or the error number.
int PourInto(int bytes, int folder, const std::string& name, const std::string& place) {
    const int fd = FileUtils::OpenStreamTarget(folder, folder == AT_FDCWD ? place : name, place);
    if (fd < 0) return errno;
    struct stat info;
    int error = ::fstat(fd, &info) != 0 ? errno : IsStream(info) ? 0 : EPERM;
    if (error == 0) error = PourBytes(bytes, fd);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// Pours the bytes of a stream target into the descriptor of the process it
// goes into (`into`, open), or else into the device or FIFO at its place.
int PourStream(int bytes, const FileUtils::HeldDescriptor& into, int folder, const std::string& name,
               const std::string& place) {
    return into.IsOpen() ? PourBytes(bytes, into.Get()) : PourInto(bytes, folder, name, place);
}

// The name after the path's last '/' (the whole path without one).
std::string LastNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------- the walk

using FileUtils::FolderMaking;
using FileUtils::HeldDescriptor;

// The links one resolution of a name follows at most, as the system's.
constexpr int kMostLinks = 40;

// What a walk of a name's folders has met: its user, the links it followed
// (of kMostLinks in all), and why it stopped: the error number, with the
// words of a refused link.
struct NameWalk {
    uid_t user = ::geteuid();
    int links = 0;
    int error = 0;
    std::string refusal;
};

// A path in words: the rest after the folder it is taken from ("" for the
// current one; an absolute rest stands alone).
std::string JoinShown(const std::string& folder, std::string_view rest) {
    if (folder.empty() || (!rest.empty() && rest[0] == '/')) return std::string(rest);
    return folder.back() == '/' ? folder + std::string(rest) : folder + "/" + std::string(rest);
}

// Reads the text of the link open at `at` (O_PATH | O_NOFOLLOW), whose
// status is `info`, judged first: a link of another user is refused with
// `words`, the one past kMostLinks is ELOOP. 0 with *text, or the error
// number (walk.refusal set for a refusal).
int ReadJudgedLink(int at, const struct stat& info, NameWalk& walk, const std::string& words, std::string* text) {
    // in a folder others write in, a link of theirs could lead the write to
    // a file or a folder of the user's
    if (info.st_uid != walk.user && info.st_uid != 0) {
        walk.refusal = words;
        return EPERM;
    }
    if (++walk.links > kMostLinks) return ELOOP;
    text->assign(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(at, "", text->data(), text->size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) == text->size()) return ENAMETOOLONG;
    text->resize(static_cast<size_t>(n));
    return 0;
}

HeldDescriptor WalkFolder(int from, const std::string& path, const std::string& shownFrom, NameWalk& walk,
                          FolderMaking making, mode_t mode);

// Steps from the open folder into its entry `name`, a folder or a link that
// leads to one (`shown`: the entry's path in words, `shownFolder`: the
// folder's). A missing entry is made when `making` asks (kLast: as mkdir
// makes it, kAll: as mkdir -p); something that is no folder there is
// EEXIST as mkdir says, ENOTDIR else. The folder, or not open with
// walk.error.
HeldDescriptor StepInto(int folder, const std::string& name, const std::string& shown, const std::string& shownFolder,
                        NameWalk& walk, FolderMaking making, mode_t mode) {
    for (int tries = 0;; ++tries) {
        HeldDescriptor next(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (!next.IsOpen() || ::fstat(next.Get(), &info) != 0) {
            walk.error = errno;
            // made in the folder held; one made meanwhile by another is looked at again
            if (walk.error == ENOENT && making != FolderMaking::kNone && tries < 8) {
                if (::mkdirat(folder, name.c_str(), mode) == 0 || errno == EEXIST) continue;
                walk.error = errno;
            }
            return {};
        }
        if (S_ISDIR(info.st_mode)) return next;
        if (!S_ISLNK(info.st_mode)) {
            walk.error = making == FolderMaking::kLast ? EEXIST : ENOTDIR;
            return {};
        }
        std::string text;
        walk.error =
            ReadJudgedLink(next.Get(), info, walk, "a symbolic link of another user on the way: " + shown, &text);
        if (walk.error != 0) return {};
        if (text.empty()) {
            walk.error = ENOENT;
            return {};
        }
        // the folder a link leads to is never made: a dangling one stands
        // where a folder would be made, as mkdir says
        HeldDescriptor target = WalkFolder(folder, text, shownFolder, walk, FolderMaking::kNone, mode);
        if (!target.IsOpen() && making != FolderMaking::kNone && walk.refusal.empty() && walk.error == ENOENT)
            walk.error = EEXIST;
        return target;
    }
}

// Opens the folder `path` names (every name of it a folder, or a link that
// leads to one), from the folder `from` (AT_FDCWD, or the folder of the
// link whose text the path is; an absolute path from "/"), one name at a
// time; `shownFrom` is `from` in words. The folder, or not open with
// walk.error.
HeldDescriptor WalkFolder(int from, const std::string& path, const std::string& shownFrom, NameWalk& walk,
                          FolderMaking making, mode_t mode) {
    // as long a path as the system takes, whose walk it would refuse
    if (path.size() >= PATH_MAX) {
        walk.error = ENAMETOOLONG;
        return {};
    }
    const bool absolute = !path.empty() && path[0] == '/';
    HeldDescriptor at(::openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.IsOpen()) walk.error = errno;
    for (size_t begin = 0; at.IsOpen() && begin < path.size();) {
        if (path[begin] == '/') {
            ++begin;
            continue;
        }
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string name = path.substr(begin, end - begin);
        const bool last = path.find_first_not_of('/', end) == std::string::npos;
        const std::string shownFolder = JoinShown(shownFrom, std::string_view(path).substr(0, begin));
        begin = end;
        if (name == ".") continue;
        // kLast makes the last name only
        const FolderMaking step = making == FolderMaking::kLast && !last ? FolderMaking::kNone : making;
        at = StepInto(at.Get(), name, JoinShown(shownFrom, std::string_view(path).substr(0, end)), shownFolder, walk,
                      step, mode);
    }
    return at;
}

// Whether the open folder is the process's own folder of descriptors,
// reached by any of its names (/proc/self/fd, /proc/PID/fd, /dev/fd): the
// folder the process holds open is the one its /proc names find.
bool IsOwnDescriptorFolder(int folder) {
    struct stat info, own;
    if (::fstat(folder, &info) != 0) return false;
    for (const char* name : {"/proc/self/fd", "/proc/thread-self/fd"})
        if (::stat(name, &own) == 0 && own.st_dev == info.st_dev && own.st_ino == info.st_ino) return true;
    return false;
}

// The number a name of /proc/self/fd stands for ("0", "12"), -1 for any
// other name.
int ReadDescriptorNumber(const std::string& name) {
    if (name.empty() || name.size() > 9 || (name[0] == '0' && name.size() > 1)) return -1;
    int number = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// ---------------------------------------------------------------- handed descriptors

// A descriptor the program was handed: its number, and what it is open on.
struct HandedDescriptor {
    int number;
    dev_t device;
    ino_t inode;
};

// The note of the descriptors handed to the program (NoteHandedDescriptors).
struct HandedNote {
    std::mutex lock;
    std::vector<HandedDescriptor> handed;
};
HandedNote& GetHandedNote() {
    static HandedNote* note = new HandedNote;  // read by writes until the process ends
    return *note;
}

// The descriptors open now, each with what it is open on; none when
// /proc/self/fd cannot be read (nor then can a name lead into them).
std::vector<HandedDescriptor> ReadOpenDescriptors() {
    std::vector<HandedDescriptor> open;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return open;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const int number = ReadDescriptorNumber(entry->d_name);
        struct stat info;
        if (number >= 0 && number != own && ::fstat(number, &info) == 0)
            open.push_back({number, info.st_dev, info.st_ino});
    }
    ::closedir(dir);
    return open;
}

// Whether `fd`, a duplicate of the process's descriptor `number`, is open
// on what that number was open on when the program was handed it.
bool WasHandedOver(int number, int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return false;
    HandedNote& note = GetHandedNote();
    const std::lock_guard<std::mutex> guard(note.lock);
    for (const HandedDescriptor& handed : note.handed)
        if (handed.number == number) return handed.device == info.st_dev && handed.inode == info.st_ino;
    return false;
}

// Every program that uses the host library starts with the note of what it
// was handed, taken as the library is loaded.
__attribute__((constructor)) void NoteHandedDescriptorsAtLoad() { FileUtils::NoteHandedDescriptors(); }

// The receiver of the settings that could not be saved (the host's).
std::atomic<FileUtils::UnsavedSettingReceiver> gUnsavedSetting{nil};

}  // namespace

namespace FileUtils {

int OpenStreamTarget(int folder, const std::string& name, const std::string& place) {
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // A FIFO without a reader refuses an open that does not wait (ENXIO):
    // its reader is waited for in short steps, each looking for a stop, so
    // that the first stop signal ends the wait (a blocking open goes on
    // through it: the handlers restart what they come in).
    constexpr long kStepNanoseconds = 50L * 1000 * 1000;
    const auto tellAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool told = false;
    for (;;) {
        BeforeOpening(folder, name.c_str());
        const int fd = ::openat(folder, name.c_str(), kFlags | O_NONBLOCK);
        if (fd >= 0) {
            // written as a redirection writes: each write waits for room
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                const int error = errno;
                ::close(fd);
                errno = error;
                return -1;
            }
            return fd;
        }
        const int error = errno;
        if (error == EINTR) continue;
        // ENXIO from what is no FIFO (a device without its driver) is its answer
        struct stat info;
        if (error != ENXIO || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISFIFO(info.st_mode)) {
            errno = error;
            return -1;
        }
        if (HostStop::IsAsked()) {
            // nothing was opened, so nothing is sent
            HostStop::NoteOutputStopped();
            errno = ECANCELED;
            return -1;
        }
        if (!told && std::chrono::steady_clock::now() >= tellAt) {
            HostStop::TellWaiting("a reader of the FIFO " + place);
            told = true;
        }
        const struct timespec step = {0, kStepNanoseconds};
        ::nanosleep(&step, nullptr);  // a signal ends it early: looked at above
    }
}

namespace {

// Notes the path among the process's temporary files: its note (its place
// and 1), 0 when it cannot be noted (no memory).
size_t TakeNote(const char* path) {
    const size_t size = std::strlen(path) + 1;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) return 0;
    std::memcpy(block, path, size);
    NoteBook& book = GetNoteBook();
    size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(book.lock);
        FreeAside(book);
        if (!book.free.empty()) {
            index = book.free.back();
            book.free.pop_back();
        } else {
            index = book.made;
            const int chunks = gChunkCount.load(std::memory_order_relaxed);
            if (index == kFirstChunk * ((size_t{1} << chunks) - 1)) {
                if (chunks == kChunks) {
                    std::free(block);
                    return 0;
                }
                auto* chunk = new (std::nothrow) std::atomic<char*>[kFirstChunk << chunks]();
                if (!chunk) {
                    std::free(block);
                    return 0;
                }
                gChunks[chunks].store(chunk, std::memory_order_release);
                gChunkCount.store(chunks + 1);
            }
            ++book.made;
        }
    }
    PlaceOf(index).store(block);
    return index + 1;
}

void GiveNoteBack(size_t note) {
    if (note == 0) return;
    char* const block = PlaceOf(note - 1).exchange(nil);
    const bool read = gReading.load() != 0;
    NoteBook& book = GetNoteBook();
    std::lock_guard<std::mutex> guard(book.lock);
    if (read)
        book.aside.push_back(block);
    else
        std::free(block);
    book.free.push_back(static_cast<uint32_t>(note - 1));
}

}  // namespace

// ---------------------------------------------------------------- names

std::string GetFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

void HeldDescriptor::Reset(int fd) {
    if (fFD >= 0) ::close(fFD);
    fFD = fd;
}

void NoteHandedDescriptors() {
    std::vector<HandedDescriptor> open = ReadOpenDescriptors();
    HandedNote& note = GetHandedNote();
    const std::lock_guard<std::mutex> guard(note.lock);
    note.handed = std::move(open);
}

WritePlace FindWritePlace(const std::string& path) {
    WritePlace place;
    place.path = path;
    const auto refuse = [&place](int error, std::string words) {
        place.kind = WritePlace::Kind::kRefused;
        place.error = error;
        place.refusal = std::move(words);
        place.folder.Reset();
        place.descriptor.Reset();
        return std::move(place);
    };
    // Each name is looked up once, in the folder the walk holds open: the
    // folders one at a time (WalkFolder), the name itself opened as it is
    // (O_PATH | O_NOFOLLOW); a link's owner is read from its descriptor and
    // its text too (readlinkat of ""), so that what was judged is what is
    // followed; the place it leads to is a name again, in the link's folder
    // when the text is relative.
    if (path.empty()) return refuse(ENOENT, std::strerror(ENOENT));
    NameWalk walk;
    bool linked = false;
    std::string name = LastNameOf(path);
    HeldDescriptor folder = WalkFolder(AT_FDCWD, GetFolderOf(path), "", walk, FolderMaking::kNone, 0);
    for (;;) {
        if (!folder.IsOpen()) {
            // nothing is written by a path the walk could not follow
            if (!walk.refusal.empty()) return refuse(walk.error, walk.refusal);
            if (!linked) return refuse(walk.error, std::strerror(walk.error));
            if (walk.error == ENOENT || walk.error == ENOTDIR)
                return refuse(ENOENT, "a dangling symbolic link to " + place.path);
            return refuse(walk.error, "a symbolic link to " + place.path + ", " + std::strerror(walk.error));
        }
        // a name that is no file in a folder ("dir/", "dir/..") names a folder
        if (name.empty() || name == "." || name == "..") return refuse(EISDIR, std::strerror(EISDIR));
        // the process's own descriptors are written into, as they are open
        if (const int number = ReadDescriptorNumber(name); number >= 0 && IsOwnDescriptorFolder(folder.Get())) {
            const std::string words = "the process's descriptor " + name;
            // the walk's own descriptor is none of the user's
            place.descriptor.Reset(number == folder.Get() ? -1 : ::fcntl(number, F_DUPFD_CLOEXEC, 0));
            if (!place.descriptor.IsOpen() && (number == folder.Get() || errno == EBADF))
                return refuse(EBADF, words + ", which is not open");
            if (!place.descriptor.IsOpen()) return refuse(errno, words + ", " + std::strerror(errno));
            // judged on the duplicate: a number closed and taken again
            // meanwhile is judged as what it is open on now
            if (!WasHandedOver(number, place.descriptor.Get()))
                return refuse(EBADF, words + ", one the run opened itself, not one handed to it");
            const int flags = ::fcntl(place.descriptor.Get(), F_GETFL);
            if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0)
                return refuse(EBADF, words + ", which is not open for writing");
            place.kind = WritePlace::Kind::kStream;
            return place;
        }
        const HeldDescriptor at(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (!at.IsOpen() || ::fstat(at.Get(), &info) != 0) {
            const int error = errno;
            if (!linked) {
                // nothing there yet (or a name that cannot be looked at: the write says why)
                place.folder = std::move(folder);
                place.name = std::move(name);
                return place;
            }
            if (error == ENOENT || error == ENOTDIR) return refuse(ENOENT, "a dangling symbolic link to " + place.path);
            return refuse(error, "a symbolic link to " + place.path + ", " + std::strerror(error));
        }
        if (S_ISLNK(info.st_mode)) {
            std::string text;
            if (const int error = ReadJudgedLink(at.Get(), info, walk, "a symbolic link of another user", &text))
                return refuse(error, walk.refusal.empty() ? std::strerror(error) : walk.refusal);
            if (text.empty()) return refuse(ENOENT, "a dangling symbolic link to " + place.path);
            // a relative text is a name from the link's folder, the one held;
            // its folders are walked as the name's were
            const std::string from = GetFolderOf(place.path);
            folder =
                WalkFolder(folder.Get(), GetFolderOf(text), text[0] == '/' ? "" : from, walk, FolderMaking::kNone, 0);
            name = LastNameOf(text);
            place.path = text[0] == '/' ? std::move(text) : JoinShown(from, text);
            linked = true;
            continue;
        }
        // a folder is refused by the rename, in the system's words
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
            place.folder = std::move(folder);
            place.name = std::move(name);
            return place;
        }
        if (IsStream(info)) {
            // opened in the folder held, when its bytes go in
            place.kind = WritePlace::Kind::kStream;
            place.folder = std::move(folder);
            place.name = std::move(name);
            return place;
        }
        const std::string kind = DescribeNotOwnKind(info, false);
        return refuse(EPERM, linked ? "a symbolic link to " + place.path + ", " + kind : kind);
    }
}

HeldDescriptor OpenWalkedFolder(const std::string& path, FolderMaking making, mode_t mode, int* error,
                                std::string* refusal) {
    NameWalk walk;
    HeldDescriptor folder = WalkFolder(AT_FDCWD, path, "", walk, making, mode);
    *error = folder.IsOpen() ? 0 : walk.error;
    *refusal = folder.IsOpen() ? std::string() : walk.refusal;
    return folder;
}

int OpenInPlace(const std::string& path, std::string* why, int* error, InPlace mode) {
    const auto fail = [why, error](int number, std::string words) {
        *error = number;
        *why = std::move(words);
        return -1;
    };
    // a link put at the file's name after the walk fails the open; the walk
    // then goes again and judges it
    for (int tries = 0; tries < 40; ++tries) {
        WritePlace place = FindWritePlace(path);
        if (place.kind == WritePlace::Kind::kRefused) return fail(place.error, place.refusal);
        if (place.descriptor.IsOpen()) return place.descriptor.Release();
        if (place.kind == WritePlace::Kind::kStream) {
            // a FIFO's wait for its reader ends at the first stop, as every
            // output's does
            const int fd = OpenStreamTarget(place.folder.Get(), place.name, place.path);
            if (fd < 0 && errno != ELOOP) return fail(errno, std::strerror(errno));
            struct stat info;
            if (fd >= 0 && ::fstat(fd, &info) == 0 && IsStream(info)) return fd;
            if (fd >= 0) ::close(fd);
            continue;  // something else was put there: judged again
        }
        // the walk holds the folder of every place it does not refuse
        const int folder = place.folder.Get();
        const std::string& name = place.name;
        // not waiting on a FIFO put at the name meanwhile (it is judged
        // again); a file's writes wait as ever
        BeforeOpening(folder, name.c_str());
        const int kept = mode == InPlace::kAppended ? O_APPEND : O_TRUNC;
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | kept | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == ELOOP || errno == ENXIO)) continue;
        if (fd < 0) return fail(errno, std::strerror(errno));
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, kept & O_APPEND) != 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    return fail(ELOOP, std::strerror(ELOOP));
}

void SetUnsavedSettingReceiver(UnsavedSettingReceiver receiver) { gUnsavedSetting.store(receiver); }

void ReportUnsavedSetting(const std::string& file, const std::string& key, const std::string& why) {
    if (const UnsavedSettingReceiver receiver = gUnsavedSetting.load()) receiver(file, key, why);
}

TemporaryOwner GetOwnTemporaryOwner() {
    const Place& place = GetPlace();
    TemporaryOwner owner;
    owner.machine = place.machine;
    owner.boot = place.boot;
    owner.namespace_ = place.pidNamespace;
    owner.process = GetProcess(&owner.start);
    return owner;
}

std::string GetTemporaryPathBeside(const std::string& path) {
    return GetTemporaryPathOf(path, GetOwnTemporaryOwner(), NewRandomPart());
}

std::string GetTemporaryPathOf(const std::string& path, const TemporaryOwner& owner, uint64_t random) {
    std::string suffix(kMarker);
    suffix.reserve(96);
    AppendHex(suffix, owner.machine, 8);
    suffix.push_back('-');
    AppendHex(suffix, owner.boot, 8);
    suffix.push_back('-');
    AppendHex(suffix, owner.namespace_, 8);
    suffix.push_back('-');
    suffix += std::to_string(owner.process);
    suffix.push_back('-');
    suffix += std::to_string(owner.start);
    suffix.push_back('-');
    AppendHex(suffix, random, 16);
    // a name near the longest a folder takes gives up its end, not the suffix
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t nameSize = path.size() - nameStart;
    if (nameSize + suffix.size() > NAME_MAX) {
        nameSize = NAME_MAX > suffix.size() + 1 ? NAME_MAX - suffix.size() : 1;
        // not within a character of UTF-8
        while (nameSize > 1 && (static_cast<unsigned char>(path[nameStart + nameSize]) & 0xC0) == 0x80) --nameSize;
    }
    return path.substr(0, nameStart + nameSize) + suffix;
}

bool ReadTemporaryName(const char* name, TemporaryOwner* owner, uint64_t* random) {
    const char* tag = nil;
    for (const char* at = std::strstr(name, kMarker); at; at = std::strstr(at + 1, kMarker)) tag = at;
    if (!tag || tag == name) return false;
    const char* at = tag + kMarkerSize;
    TemporaryOwner read;
    uint64_t process = 0, part = 0;
    if (!ReadHex8(at, &read.machine) || !ReadHex8(at, &read.boot) || !ReadHex8(at, &read.namespace_) ||
        !ReadDecimal(at, 10, '-', false, &process) || process > INT32_MAX ||
        !ReadDecimal(at, 20, '-', true, &read.start) || !ReadHex(at, 16, '\0', &part))
        return false;
    read.process = static_cast<int32>(process);
    if (owner) *owner = read;
    if (random) *random = part;
    return true;
}

void SetTemporaryRandomFunction(TemporaryRandomFunction random) { gRandom.store(random); }

void SetSyncFunction(SyncFunction sync) { gSync.store(sync); }

void SetOpeningFunction(OpeningFunction opening) { gOpening.store(opening); }

void BeforeOpening(int folder, const char* name) {
    if (const OpeningFunction opening = gOpening.load(std::memory_order_relaxed)) opening(folder, name);
}

// ---------------------------------------------------------------- ReplacingFile

ReplacingFile::ReplacingFile(const IDFile& target, TargetNamer namer) { Open(target.GetPath(), namer); }
ReplacingFile::ReplacingFile(const std::string& target, TargetNamer namer) { Open(target, namer); }

void ReplacingFile::Open(const std::string& target, TargetNamer namer) {
    fTarget = target;
    fShort[0] = '\0';
    if (target.empty()) {
        fFailure = "no file named";
        return;
    }
    WritePlace place;
    if (namer == TargetNamer::kSystem)
        place.path = target;  // replaced whole, whatever stands there
    else
        place = FindWritePlace(target);
    fPlace = std::move(place.path);
    if (place.kind == WritePlace::Kind::kRefused) {
        Refuse(place.error, place.refusal);
        return;
    }
    if (place.kind == WritePlace::Kind::kStream) {
        // its bytes wait in memory, without a name: nothing is left behind
        fStreamed = true;
        fInto = std::move(place.descriptor);
        fFolder = std::move(place.folder);
        fName = std::move(place.name);
        fFD = ::memfd_create("zx-stream", MFD_CLOEXEC);
        if (fFD < 0) Fail(errno);
        return;
    }
    // made and renamed in the folder the walk held, by its name there
    fFolder = std::move(place.folder);
    fName = fFolder.IsOpen() ? std::move(place.name) : fPlace;
    // a name taken (by chance, or by someone who guessed it) gives way to
    // one of another random part
    int error = 0;
    for (int tries = 0; tries < 16; ++tries) {
        const std::string path = GetTemporaryPathBeside(fPlace);
        if (path.size() < sizeof fShort) {
            std::memcpy(fShort, path.c_str(), path.size() + 1);
            fPath = fShort;
        } else {
            fLong = path;
            fPath = fLong.c_str();
        }
        fNameAt = fFolder.IsOpen() ? path.rfind('/') + 1 : 0;  // npos + 1: a name without a folder
        // noted before it is made: a second signal that comes between the
        // two finds it (removing a name not made yet does no harm)
        fNote = TakeNote(fPath);
        BeforeOpening(GetFolder(), GetTemporaryName());
        fFD = ::openat(GetFolder(), GetTemporaryName(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fFD >= 0) return;
        error = errno;
        GiveNoteBack(fNote);
        fNote = 0;
        if (error != EEXIST) break;
    }
    Fail(error);
}

ReplacingFile::~ReplacingFile() {
    if (!fCommitted) Discard();
}

int ReplacingFile::GetFolder() const { return fFolder.IsOpen() ? fFolder.Get() : AT_FDCWD; }

void ReplacingFile::Fail(int error) {
    if (fFailure.empty()) {
        fError = error != 0 ? error : EIO;
        fFailure = WordsOf(error);
    }
    NoteWriteFailure(error);
}

void ReplacingFile::Refuse(int error, const std::string& words) {
    fError = error;
    fFailure = words;
    tLastWriteFailure = words;
}

void ReplacingFile::NoteFailure(int error) { Fail(error); }

void ReplacingFile::Discard() {
    if (fStream) {
        std::fclose(fStream);
        fStream = nil;
    }
    if (fFD >= 0) {
        ::close(fFD);
        fFD = -1;
        if (!fStreamed) ::unlinkat(GetFolder(), GetTemporaryName(), 0);
    }
    GiveNoteBack(fNote);
    fNote = 0;
}

FILE* ReplacingFile::GetStream() {
    if (fStream || fFD < 0) return fStream;
    cookie_io_functions_t functions{};
    functions.write = &WriteOfStream;
    fStream = ::fopencookie(this, "w", functions);
    if (!fStream) Fail(errno);
    return fStream;
}

bool ReplacingFile::Write(const void* bytes, size_t count) {
    if (fFD < 0 || !fFailure.empty()) return false;
    if (const int error = WriteWhole(fFD, bytes, count)) {
        Fail(error);
        return false;
    }
    return true;
}

int WriteWhole(int fd, const std::string_view* pieces, size_t count) {
    const hostfile::FileWriteFunction write = hostfile::GetFileWriteFunction();
    // write(2) itself takes the pieces left in one call; a write function
    // put in (a test's) takes them one by one
    const bool gather = write == &::write;
    size_t first = 0, done = 0;  // the first piece not written whole, and its bytes written
    while (first < count) {
        if (done == pieces[first].size()) {
            ++first;
            done = 0;
            continue;
        }
        ssize_t n;
        if (gather && first + 1 < count) {
            iovec parts[64];
            int used = 0;
            for (size_t i = first; i < count && used < 64; ++i) {
                const size_t skip = i == first ? done : 0;
                if (pieces[i].size() > skip)
                    parts[used++] = iovec{const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
            }
            n = ::writev(fd, parts, used);
        } else {
            n = write(fd, pieces[first].data() + done, pieces[first].size() - done);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 && errno != 0 ? errno : ENOSPC;
        for (size_t left = static_cast<size_t>(n); left > 0 && first < count;) {
            const size_t part = std::min(left, pieces[first].size() - done);
            done += part;
            left -= part;
            if (done == pieces[first].size()) {
                ++first;
                done = 0;
            }
        }
    }
    return 0;
}

int SyncFile(int fd) {
    if (!gDurable.load(std::memory_order_relaxed)) return 0;
    return Sync(fd, SyncKind::kFile);
}

int SyncFolderOf(const std::string& path) {
    if (!gDurable.load(std::memory_order_relaxed)) return 0;
    const int fd = ::open(GetFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = SyncFolder(fd);
    ::close(fd);
    return error;
}

namespace {
// Syncs the held folder (opened for it from its descriptor, not its name);
// without one, the folder of the path.
int SyncHeldFolder(const HeldDescriptor& folder, const std::string& path) {
    if (!folder.IsOpen()) return SyncFolderOf(path);
    if (!gDurable.load(std::memory_order_relaxed)) return 0;
    const HeldDescriptor open(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return open.IsOpen() ? SyncFolder(open.Get()) : errno;
}
}  // namespace

bool ReplacingFile::Commit() { return Finish(true); }

bool ReplacingFile::CommitUnsynced() { return Finish(false); }

bool ReplacingFile::Finish(bool durable) {
    if (fFD < 0) {
        if (fFailure.empty()) fFailure = WordsOf(EBADF);
        tLastWriteFailure = fFailure;
        return false;
    }
    if (fStream) {
        const bool flushed = std::fclose(fStream) == 0;
        fStream = nil;
        if (!flushed && fFailure.empty()) Fail(errno);
    }
    const int fd = fFD;
    fFD = -1;
    HeldReplacements* const holding = tHolding;
    if (fStreamed) return FinishStream(fd, holding);
    // a held file is made durable with the others of its group
    if (fFailure.empty() && !holding && durable)
        if (const int error = SyncFile(fd)) Fail(error);
    if (::close(fd) != 0 && fFailure.empty()) Fail(errno);
    if (fFailure.empty() && holding) {
        holding->Hold(
            HeldReplacements::Held{fTarget, fPath, fNote, fPlace, -1,
                                   std::make_shared<HeldDescriptor>(std::move(fFolder)), fName, fNameAt, {}});
        fNote = 0;
        fCommitted = true;
        return true;
    }
    // renamed in the folder held: a folder put at its path meanwhile is not followed
    if (fFailure.empty()) BeforeOpening(GetFolder(), fName.c_str());
    if (fFailure.empty() && ::renameat(GetFolder(), GetTemporaryName(), GetFolder(), fName.c_str()) != 0) Fail(errno);
    if (!fFailure.empty()) {
        ::unlinkat(GetFolder(), GetTemporaryName(), 0);
        GiveNoteBack(fNote);
        fNote = 0;
        tLastWriteFailure = fFailure;
        return false;
    }
    GiveNoteBack(fNote);
    fNote = 0;
    fCommitted = true;
    // the new name made durable too; a failure here leaves the new file in
    // place (it is never undone), one a crash may still take back: it is
    // kept for the caller to tell
    if (durable)
        if (const int error = SyncHeldFolder(fFolder, fPlace)) fSyncFailure = WordsOf(error);
    return true;
}

bool ReplacingFile::FinishStream(int fd, HeldReplacements* holding) {
    // nothing of a stream is synced: it keeps no file
    if (fFailure.empty() && holding) {
        holding->Hold(HeldReplacements::Held{fTarget, "", 0, fPlace, fd,
                                             std::make_shared<HeldDescriptor>(std::move(fFolder)), fName, 0,
                                             std::move(fInto)});
        fCommitted = true;
        return true;
    }
    if (fFailure.empty())
        if (const int error = PourStream(fd, fInto, GetFolder(), fName, fPlace)) Fail(error);
    ::close(fd);
    fInto.Reset();
    fFolder.Reset();
    if (!fFailure.empty()) {
        tLastWriteFailure = fFailure;
        return false;
    }
    fCommitted = true;
    return true;
}

bool16 ReplaceFilePieces(const IDFile& file, const std::string_view* pieces, size_t count) {
    ReplacingFile out(file);
    for (size_t i = 0; i < count && out.IsOpen(); ++i)
        if (!out.Write(pieces[i].data(), pieces[i].size())) break;
    return out.Commit() ? kTrue : kFalse;
}

const std::string& GetLastWriteFailure() { return tLastWriteFailure; }

void NoteWriteFailure(int error) { tLastWriteFailure = WordsOf(error); }

void ForgetLastWriteFailure() { tLastWriteFailure.clear(); }

void SetDurableReplacement(bool durable) { gDurable.store(durable); }
bool IsDurableReplacement() { return gDurable.load(); }

// ---------------------------------------------------------------- the sweep

int32 RemoveLeftTemporaryFiles(const IDFile& folder) {
    if (folder.IsEmpty()) return 0;
    const TemporaryOwner own = GetOwnTemporaryOwner();
    // without knowing where it runs, the process cannot tell whose a file
    // is; without its own start (as written), it tells only the owners that
    // no process stands for
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0) return 0;
    uint64_t start = 0;
    int64_t bootOffset = kUnknownOffset;
    GetProcess(&start, &bootOffset);
    DIR* dir = ::opendir(folder.GetPath().c_str());
    if (!dir) return 0;
    const int dirFD = ::dirfd(dir);
    const time_t bootStart = own.start != 0 ? GetBootStart(bootOffset) : 0;
    int32 removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        TemporaryOwner owner;
        if (!ReadTemporaryName(entry->d_name, &owner) || owner.machine != own.machine) continue;
        const bool earlierBoot = owner.boot != own.boot;
        // another PID namespace's process IDs are not this one's to ask; a
        // process that still runs (or one this process cannot tell) keeps its
        // file, and one that has ended never makes that name again
        if (!earlierBoot && (owner.namespace_ != own.namespace_ || !HasEnded(owner, own, bootOffset))) continue;
        struct stat info;
        if (::fstatat(dirFD, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        // a file of an earlier boot was last written before this one began
        // (a clone of this machine running now writes later)
        if (earlierBoot && (bootStart == 0 || info.st_mtime >= bootStart)) continue;
        if (::unlinkat(dirFD, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void RemoveTemporaryFilesUnderWay() {
    // marked first: a note forgotten from now on keeps its block
    gReading.fetch_add(1);
    const int chunks = gChunkCount.load();
    for (int chunk = 0; chunk < chunks; ++chunk) {
        std::atomic<char*>* const places = gChunks[chunk].load();
        for (size_t i = 0; i < kFirstChunk << chunk; ++i)
            if (const char* path = places[i].load()) ::unlink(path);
    }
    gReading.fetch_sub(1);
}

// ---------------------------------------------------------------- held replacements

namespace {
// The function PlaceAll calls after each target it put in place (a test's).
std::atomic<PlacedFunction> gPlaced{nil};
}  // namespace

void SetPlacedFunction(PlacedFunction placed) { gPlaced.store(placed); }

HeldReplacements::HeldReplacements() = default;

HeldReplacements::~HeldReplacements() { Discard(); }

int HeldReplacements::FolderOf(const Held& held) {
    return held.folder && held.folder->IsOpen() ? held.folder->Get() : AT_FDCWD;
}

void HeldReplacements::Hold(Held&& taken) {
    std::lock_guard<std::mutex> guard(fLock);
    struct stat info;
    if (taken.folder && taken.folder->IsOpen() && ::fstat(taken.folder->Get(), &info) == 0) {
        std::weak_ptr<HeldDescriptor>& shared = fFolders[{info.st_dev, info.st_ino}];
        if (std::shared_ptr<HeldDescriptor> same = shared.lock())
            taken.folder = std::move(same);  // its own descriptor is closed
        else
            shared = taken.folder;
    }
    const auto [at, isNew] = fPlaceOf.try_emplace(taken.target, fHeld.size());
    if (isNew) {
        fHeld.push_back(std::move(taken));
        return;
    }
    Held& held = fHeld[at->second];
    Remove(held);
    // its place in the order and its leader stay
    const size_t leader = held.leader;
    held = std::move(taken);
    held.leader = leader;
}

void HeldReplacements::Remove(Held& held) {
    if (!held.temporary.empty())
        ::unlinkat(FolderOf(held), held.temporary.c_str() + held.nameAt, 0);
    if (held.stream >= 0) ::close(held.stream);
    held.stream = -1;
    held.folder.reset();
    held.into.Reset();
    GiveNoteBack(held.note);
    held.note = 0;
    held.temporary.clear();
}

bool HeldReplacements::IsHeld(const std::string& target) const {
    std::lock_guard<std::mutex> guard(fLock);
    return fPlaceOf.count(target) != 0;
}

size_t HeldReplacements::CountHeld() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fPlaceOf.size();
}

std::vector<std::string> HeldReplacements::GetTargets() const {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<std::string> targets;
    targets.reserve(fPlaceOf.size());
    for (const Held& held : fHeld)
        if (!held.discarded) targets.push_back(held.target);
    return targets;
}

bool HeldReplacements::PlaceAll(std::vector<std::string>* placed) {
    std::lock_guard<std::mutex> guard(fLock);
    fFailure.clear();
    fFailures.clear();
    if (placed) placed->clear();
    const bool durable = gDurable.load(std::memory_order_relaxed);
    constexpr size_t kNone = ~size_t{0};  // no target
    // The folders, open: each file system synced once before the renames,
    // each folder once after them. A folder that cannot be opened, or a file
    // system that cannot be synced, keeps its targets from being placed.
    struct Folder {
        int fd = -1;
        int error = 0;               // why its files are not made durable
        size_t firstPlaced = kNone;  // the first target placed in it, by its first commit
    };
    std::unordered_map<std::string, Folder> folders;
    const auto noteFailure = [this](const std::string& target, int error) {
        if (fFailure.empty()) fFailure = target + ": " + WordsOf(error);
        tLastWriteFailure = WordsOf(error);
    };
    // The order of the renames: each target tied to none, in the order of
    // their first commit, each followed at once by its followers (in the
    // same order, each with its own): a process ended among the renames
    // leaves at most one leader in place without its followers. Made before
    // the renames begin.
    const size_t count = fHeld.size();
    std::vector<size_t> firstFollower(count, kNoLeader), nextFollower(count, kNoLeader);
    for (size_t i = count; i-- > 0;) {
        const size_t leader = fHeld[i].leader;
        if (leader == kNoLeader) continue;
        nextFollower[i] = firstFollower[leader];
        firstFollower[leader] = i;
    }
    std::vector<size_t> order, pending;  // pending: those still to take, the next last
    order.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (fHeld[i].leader != kNoLeader) continue;
        pending.push_back(i);
        while (!pending.empty()) {
            const size_t at = pending.back();
            pending.pop_back();
            order.push_back(at);
            const size_t from = pending.size();
            for (size_t f = firstFollower[at]; f != kNoLeader; f = nextFollower[f]) pending.push_back(f);
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());
        }
    }
    if (placed) placed->reserve(count);
    // what could not be placed, by the place of its first commit
    std::vector<std::pair<size_t, int>> failed;
    if (durable) {
        std::unordered_map<dev_t, int> synced;  // each file system, and its sync's error
        for (const Held& held : fHeld) {
            if (held.discarded || held.stream >= 0) continue;
            const auto [at, isNew] = folders.try_emplace(GetFolderOf(held.temporary));
            if (!isNew) continue;
            Folder& folder = at->second;
            // the folder held since the walk, not the one at its path now
            folder.fd = FolderOf(held) != AT_FDCWD
                            ? ::openat(FolderOf(held), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : ::open(at->first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat info;
            if (folder.fd < 0 || ::fstat(folder.fd, &info) != 0) {
                folder.error = errno;
                continue;
            }
            const auto [device, first] = synced.try_emplace(info.st_dev, 0);
            if (first) device->second = Sync(folder.fd, SyncKind::kFileSystem);
            folder.error = device->second;
        }
    }
    const PlacedFunction placedHook = gPlaced.load(std::memory_order_relaxed);
    for (const size_t at : order) {
        Held& held = fHeld[at];
        if (held.discarded) continue;
        // a follower whose leader is not in place stays as it was, and is removed below
        if (held.leader != kNoLeader && !fHeld[held.leader].placed) continue;
        Folder* folder = nullptr;
        if (durable && held.stream < 0) {
            folder = &folders[GetFolderOf(held.temporary)];
            if (folder->error != 0) {
                failed.emplace_back(at, folder->error);
                continue;
            }
        }
        if (const int error = Put(held)) {
            failed.emplace_back(at, error);
            continue;
        }
        held.temporary.clear();  // it is the target now
        held.placed = true;
        GiveNoteBack(held.note);
        held.note = 0;
        if (placed) placed->push_back(held.target);
        // the target's folder is the temporary file's, already open
        if (folder) folder->firstPlaced = std::min(folder->firstPlaced, at);
        if (placedHook) placedHook(held.target);
    }
    // told in the order of their first commit
    std::sort(failed.begin(), failed.end());
    for (const auto& [at, error] : failed) {
        fFailures.emplace_back(fHeld[at].target, WordsOf(error));
        noteFailure(fHeld[at].target, error);
    }
    for (auto& [path, folder] : folders) {
        if (folder.firstPlaced != kNone)
            if (const int error = SyncFolder(folder.fd)) noteFailure(fHeld[folder.firstPlaced].target, error);
        if (folder.fd >= 0) ::close(folder.fd);
    }
    // what was not placed is removed
    for (Held& held : fHeld) Remove(held);
    fHeld.clear();
    fPlaceOf.clear();
    return fFailure.empty();
}

int HeldReplacements::Put(Held& held) {
    if (held.stream >= 0) {
        const int error = PourStream(held.stream, held.into, FolderOf(held), held.name, held.place);
        ::close(held.stream);
        held.stream = -1;
        held.into.Reset();
        held.folder.reset();
        return error;
    }
    const int folder = FolderOf(held);
    BeforeOpening(folder, held.name.c_str());
    return ::renameat(folder, held.temporary.c_str() + held.nameAt, folder, held.name.c_str()) == 0 ? 0 : errno;
}

bool HeldReplacements::Tie(const std::string& follower, const std::string& leader) {
    std::lock_guard<std::mutex> guard(fLock);
    const auto f = fPlaceOf.find(follower), l = fPlaceOf.find(leader);
    if (f == fPlaceOf.end() || l == fPlaceOf.end() || l->second >= f->second) return false;
    fHeld[f->second].leader = l->second;
    return true;
}

void HeldReplacements::Discard(const std::string& target) {
    std::lock_guard<std::mutex> guard(fLock);
    const auto at = fPlaceOf.find(target);
    if (at == fPlaceOf.end()) return;
    // its entry stays, marked, so that no other moves
    Held& held = fHeld[at->second];
    fPlaceOf.erase(at);
    Remove(held);
    held.discarded = true;
}

void HeldReplacements::Discard() {
    std::lock_guard<std::mutex> guard(fLock);
    for (Held& held : fHeld) Remove(held);
    fHeld.clear();
    fPlaceOf.clear();
}

std::string HeldReplacements::GetFailure() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fFailure;
}

std::vector<std::pair<std::string, std::string>> HeldReplacements::GetFailures() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fFailures;
}

HoldingReplacements::HoldingReplacements(HeldReplacements& group) : fOuter(tHolding) { tHolding = &group; }

HoldingReplacements::~HoldingReplacements() { tHolding = fOuter; }

// ---------------------------------------------------------------- notes

TemporaryFileNote::TemporaryFileNote(const std::string& path) : fNote(TakeNote(path.c_str())) {}

TemporaryFileNote::~TemporaryFileNote() { Forget(); }

TemporaryFileNote::TemporaryFileNote(TemporaryFileNote&& other) noexcept : fNote(other.fNote) { other.fNote = 0; }

TemporaryFileNote& TemporaryFileNote::operator=(TemporaryFileNote&& other) noexcept {
    if (this != &other) {
        Forget();
        fNote = other.fNote;
        other.fNote = 0;
    }
    return *this;
}

void TemporaryFileNote::Forget() {
    GiveNoteBack(fNote);
    fNote = 0;
}

}  // namespace FileUtils
