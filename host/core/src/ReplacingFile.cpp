#include "ReplacingFile.h"

#include "FileJSON.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace FileUtils {
struct TemporaryNote {
    std::atomic<int> state{0};      // 0 free, 1 being filled, 2 a file's
    std::atomic<unsigned> uses{0};  // how often it was taken: a reader sees a path taken again meanwhile
    TemporaryNote* next = nil;      // set before it is listed, never changed
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the notes");
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler reads the notes");
static_assert(std::atomic<TemporaryNote*>::is_always_lock_free, "a signal handler walks the notes");
}  // namespace FileUtils

namespace {

thread_local std::string tLastWriteFailure;

std::string WordsOf(int error) { return std::strerror(error != 0 ? error : EIO); }

// ---------------------------------------------------------------- owners

// This process's ID, asked once and again in a child after a fork (a child
// must not take its parent's temporary names).
std::atomic<pid_t> gProcess{0};
void ForgetProcess() { gProcess.store(0); }
pid_t GetProcess() {
    static const bool forgotten = ::pthread_atfork(nullptr, nullptr, &ForgetProcess) == 0;
    pid_t process = gProcess.load();
    if (process == 0 || !forgotten) {
        process = ::getpid();
        gProcess.store(process);
    }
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
        p.boot = ReadShortID("/proc/sys/kernel/random/boot_id");
        struct stat info;
        if (::stat("/proc/self/ns/pid", &info) == 0) p.pidNamespace = static_cast<uint32>(info.st_ino);
        return p;
    }();
    return place;
}

// The marker of the temporary names and their number within the process.
constexpr char kMarker[] = ".zxtmp-";
constexpr size_t kMarkerSize = sizeof kMarker - 1;
std::atomic<uint64_t> gSequence{0};

void AppendHex8(std::string& out, uint32 value) {
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Reads exactly 8 lower-case hex digits and the '-' after them.
bool ReadHex8(const char*& at, uint32* value) {
    uint32 v = 0;
    for (int i = 0; i < 8; ++i, ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9')
            v = v << 4 | static_cast<uint32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v << 4 | static_cast<uint32>(c - 'a' + 10);
        else
            return false;
    }
    if (*at != '-') return false;
    ++at;
    *value = v;
    return true;
}

// Reads a decimal number without leading zeros, of at most `digits`
// digits, ended by `end`.
bool ReadDecimal(const char*& at, int digits, char end, uint64_t* value) {
    if (*at < '1' || *at > '9') return false;
    uint64_t v = 0;
    int count = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (++count > digits) return false;
        v = v * 10 + static_cast<uint64_t>(*at - '0');
    }
    if (*at != end) return false;
    if (end != '\0') ++at;
    *value = v;
    return true;
}

// This boot's start on the real-time clock (seconds), 0 when unknown.
time_t GetBootStart() {
    timespec now{}, sinceBoot{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) return 0;
    return now.tv_sec - sinceBoot.tv_sec - 1;
}

// ---------------------------------------------------------------- notes

// The durable replacement switch (measurements only).
std::atomic<bool> gDurable{true};

// The process's list of its temporary files: places made in normal context,
// linked at the head with atomics and never freed, each taken by a file
// while it is noted and kept for a later one after. A signal handler walks
// the list and reads the places marked a file's, so a place is filled
// before it is marked and given back before it is filled again.
std::atomic<FileUtils::TemporaryNote*> gNotes{nil};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

thread_local FileUtils::HeldReplacements* tHolding = nil;

// The stream a ReplacingFile offers writes through here, so that a failed
// write keeps its reason.
ssize_t WriteOfStream(void* file, const char* bytes, size_t count) {
    return static_cast<FileUtils::ReplacingFile*>(file)->Write(bytes, count) ? static_cast<ssize_t>(count) : 0;
}

}  // namespace

namespace FileUtils {

namespace {

// Notes the path among the process's temporary files; nil when it is too
// long to be a path.
TemporaryNote* TakeNote(const char* path) {
    const size_t size = std::strlen(path);
    if (size >= PATH_MAX) return nil;
    TemporaryNote* note = nil;
    for (TemporaryNote* n = gNotes.load(); n && !note; n = n->next) {
        int expected = 0;
        if (n->state.compare_exchange_strong(expected, 1)) note = n;
    }
    if (!note) {
        note = new TemporaryNote;
        note->state.store(1);
        note->next = gNotes.load();
        while (!gNotes.compare_exchange_weak(note->next, note)) {}
    }
    note->uses.fetch_add(1);
    std::memcpy(note->path, path, size + 1);
    note->state.store(2);
    return note;
}

void GiveNoteBack(TemporaryNote* note) {
    if (note) note->state.store(0);
}

}  // namespace

// ---------------------------------------------------------------- names

TemporaryOwner GetOwnTemporaryOwner() {
    const Place& place = GetPlace();
    TemporaryOwner owner;
    owner.machine = place.machine;
    owner.boot = place.boot;
    owner.namespace_ = place.pidNamespace;
    owner.process = GetProcess();
    return owner;
}

std::string GetTemporaryPathBeside(const std::string& path) {
    return GetTemporaryPathOf(path, GetOwnTemporaryOwner(), gSequence.fetch_add(1) + 1);
}

std::string GetTemporaryPathOf(const std::string& path, const TemporaryOwner& owner, uint64_t number) {
    std::string suffix(kMarker);
    suffix.reserve(64);
    AppendHex8(suffix, owner.machine);
    suffix.push_back('-');
    AppendHex8(suffix, owner.boot);
    suffix.push_back('-');
    AppendHex8(suffix, owner.namespace_);
    suffix.push_back('-');
    suffix += std::to_string(owner.process);
    suffix.push_back('-');
    suffix += std::to_string(number);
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

bool ReadTemporaryName(const char* name, TemporaryOwner* owner) {
    const char* tag = nil;
    for (const char* at = std::strstr(name, kMarker); at; at = std::strstr(at + 1, kMarker)) tag = at;
    if (!tag || tag == name) return false;
    const char* at = tag + kMarkerSize;
    TemporaryOwner read;
    uint64_t process = 0, sequence = 0;
    if (!ReadHex8(at, &read.machine) || !ReadHex8(at, &read.boot) || !ReadHex8(at, &read.namespace_) ||
        !ReadDecimal(at, 10, '-', &process) || process > INT32_MAX || !ReadDecimal(at, 20, '\0', &sequence))
        return false;
    read.process = static_cast<int32>(process);
    if (owner) *owner = read;
    return true;
}

// ---------------------------------------------------------------- ReplacingFile

ReplacingFile::ReplacingFile(const IDFile& target) { Open(target.GetPath()); }
ReplacingFile::ReplacingFile(const std::string& target) { Open(target); }

void ReplacingFile::Open(const std::string& target) {
    fTarget = target;
    fShort[0] = '\0';
    if (target.empty()) {
        fFailure = "no file named";
        return;
    }
    // a name taken (a file an ended process of the same ID left) gives way
    // to the next one
    for (int tries = 0; tries < 16; ++tries) {
        const std::string path = GetTemporaryPathBeside(target);
        if (path.size() < sizeof fShort) {
            std::memcpy(fShort, path.c_str(), path.size() + 1);
            fPath = fShort;
        } else {
            fLong = path;
            fPath = fLong.c_str();
        }
        // noted before it is made: a second signal that comes between the
        // two finds it (removing a name not made yet does no harm)
        fNote = TakeNote(fPath);
        fFD = ::open(fPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fFD >= 0) break;
        const int error = errno;
        GiveNoteBack(fNote);
        fNote = nil;
        errno = error;
        if (error != EEXIST) break;
    }
    if (fFD < 0) Fail(errno);
}

ReplacingFile::~ReplacingFile() {
    if (!fCommitted) Discard();
}

void ReplacingFile::Fail(int error) {
    if (fFailure.empty()) fFailure = WordsOf(error);
    NoteWriteFailure(error);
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
        ::unlink(fPath);
    }
    GiveNoteBack(fNote);
    fNote = nil;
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
    return ::fsync(fd) == 0 ? 0 : errno;
}

namespace {
// Syncs the open folder: 0, or the error number.
int SyncFolder(int fd) {
    if (::fsync(fd) == 0) return 0;
    // a file system that cannot sync a folder keeps its names its own way
    return errno == EINVAL || errno == EROFS ? 0 : errno;
}
}  // namespace

int SyncFolderOf(const std::string& path) {
    if (!gDurable.load(std::memory_order_relaxed)) return 0;
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = SyncFolder(fd);
    ::close(fd);
    return error;
}

bool ReplacingFile::Commit() {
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
    // a held file is made durable with the others of its group
    if (fFailure.empty() && !holding)
        if (const int error = SyncFile(fd)) Fail(error);
    if (::close(fd) != 0 && fFailure.empty()) Fail(errno);
    if (fFailure.empty() && holding) {
        holding->Hold(fTarget, fPath, fNote);
        fNote = nil;
        fCommitted = true;
        return true;
    }
    // rename(2) straight, as FileUtils::RenameFile does
    if (fFailure.empty() && std::rename(fPath, fTarget.c_str()) != 0) Fail(errno);
    if (!fFailure.empty()) {
        ::unlink(fPath);
        GiveNoteBack(fNote);
        fNote = nil;
        tLastWriteFailure = fFailure;
        return false;
    }
    GiveNoteBack(fNote);
    fNote = nil;
    fCommitted = true;
    // the new name made durable too; a failure here leaves the new file in
    // place, but one a crash may still take back: it is told all the same
    if (const int error = SyncFolderOf(fTarget)) {
        Fail(error);
        tLastWriteFailure = fFailure;
        return false;
    }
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
    // without knowing where it runs, the process cannot tell whose a file is
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0) return 0;
    DIR* dir = ::opendir(folder.GetPath().c_str());
    if (!dir) return 0;
    const int dirFD = ::dirfd(dir);
    const time_t bootStart = GetBootStart();
    int32 removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        TemporaryOwner owner;
        if (!ReadTemporaryName(entry->d_name, &owner) || owner.machine != own.machine) continue;
        const bool earlierBoot = owner.boot != own.boot;
        if (!earlierBoot) {
            // another PID namespace's process IDs are not this one's to ask
            if (owner.namespace_ != own.namespace_ || owner.process == own.process) continue;
            // a process that still runs (or one this process may not ask) keeps its file
            if (::kill(owner.process, 0) == 0 || errno != ESRCH) continue;
        }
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
    // Each path is copied and removed only when its place was a file's, the
    // same taking, before and after the copy: another thread that gives a
    // place back and takes it again meanwhile leaves no path of two halves.
    char path[PATH_MAX];
    for (TemporaryNote* n = gNotes.load(); n; n = n->next) {
        const unsigned uses = n->uses.load();
        if (n->state.load() != 2) continue;
        size_t i = 0;
        for (; i + 1 < sizeof path && n->path[i] != '\0'; ++i) path[i] = n->path[i];
        path[i] = '\0';
        if (n->state.load() == 2 && n->uses.load() == uses) ::unlink(path);
    }
}

// ---------------------------------------------------------------- held replacements

HeldReplacements::HeldReplacements() = default;

HeldReplacements::~HeldReplacements() { Discard(); }

void HeldReplacements::Hold(const std::string& target, const char* temporary, TemporaryNote* note) {
    std::lock_guard<std::mutex> guard(fLock);
    const auto [at, isNew] = fPlaceOf.try_emplace(target, fHeld.size());
    if (isNew) {
        fHeld.push_back(Held{target, temporary, note});
        return;
    }
    Held& held = fHeld[at->second];
    Remove(held);
    held.temporary = temporary;
    held.note = note;
}

void HeldReplacements::Remove(Held& held) {
    if (!held.temporary.empty()) ::unlink(held.temporary.c_str());
    GiveNoteBack(held.note);
    held.note = nil;
    held.temporary.clear();
}

bool HeldReplacements::IsHeld(const std::string& target) const {
    std::lock_guard<std::mutex> guard(fLock);
    return fPlaceOf.count(target) != 0;
}

size_t HeldReplacements::CountHeld() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fHeld.size();
}

std::vector<std::string> HeldReplacements::GetTargets() const {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<std::string> targets;
    targets.reserve(fHeld.size());
    for (const Held& held : fHeld) targets.push_back(held.target);
    return targets;
}

bool HeldReplacements::PlaceAll(std::vector<std::string>* placed) {
    std::lock_guard<std::mutex> guard(fLock);
    fFailure.clear();
    fFailures.clear();
    if (placed) placed->clear();
    const bool durable = gDurable.load(std::memory_order_relaxed);
    // The folders, open: each file system synced once before the renames,
    // each folder once after them. A folder that cannot be opened, or a file
    // system that cannot be synced, keeps its targets from being placed.
    struct Folder {
        int fd = -1;
        int error = 0;                             // why its files are not made durable
        const std::string* firstPlaced = nullptr;  // the first target placed in it
    };
    std::unordered_map<std::string, Folder> folders;
    const auto noteFailure = [this](const std::string& target, int error) {
        if (fFailure.empty()) fFailure = target + ": " + WordsOf(error);
        tLastWriteFailure = WordsOf(error);
    };
    if (durable) {
        std::unordered_map<dev_t, int> synced;  // each file system, and its sync's error
        for (const Held& held : fHeld) {
            const auto [at, isNew] = folders.try_emplace(FolderOf(held.temporary));
            if (!isNew) continue;
            Folder& folder = at->second;
            folder.fd = ::open(at->first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat info;
            if (folder.fd < 0 || ::fstat(folder.fd, &info) != 0) {
                folder.error = errno;
                continue;
            }
            const auto [device, first] = synced.try_emplace(info.st_dev, 0);
            if (first && ::syncfs(folder.fd) != 0) device->second = errno;
            folder.error = device->second;
        }
    }
    for (Held& held : fHeld) {
        Folder* folder = nullptr;
        if (durable) {
            folder = &folders[FolderOf(held.temporary)];
            if (folder->error != 0) {
                fFailures.emplace_back(held.target, WordsOf(folder->error));
                noteFailure(held.target, folder->error);
                continue;
            }
        }
        if (std::rename(held.temporary.c_str(), held.target.c_str()) != 0) {
            const int error = errno;
            fFailures.emplace_back(held.target, WordsOf(error));
            noteFailure(held.target, error);
            continue;
        }
        held.temporary.clear();  // it is the target now
        GiveNoteBack(held.note);
        held.note = nil;
        if (placed) placed->push_back(held.target);
        if (durable) {
            // the target's folder is the temporary file's, already open
            if (!folder->firstPlaced) folder->firstPlaced = &held.target;
        }
    }
    for (auto& [path, folder] : folders) {
        if (folder.firstPlaced)
            if (const int error = SyncFolder(folder.fd)) noteFailure(*folder.firstPlaced, error);
        if (folder.fd >= 0) ::close(folder.fd);
    }
    // what was not placed is removed
    for (Held& held : fHeld) Remove(held);
    fHeld.clear();
    fPlaceOf.clear();
    return fFailure.empty();
}

void HeldReplacements::Discard(const std::string& target) {
    std::lock_guard<std::mutex> guard(fLock);
    const auto at = fPlaceOf.find(target);
    if (at == fPlaceOf.end()) return;
    const size_t place = at->second;
    fPlaceOf.erase(at);
    Remove(fHeld[place]);
    fHeld.erase(fHeld.begin() + static_cast<std::ptrdiff_t>(place));
    for (auto& entry : fPlaceOf)
        if (entry.second > place) --entry.second;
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

TemporaryFileNote::TemporaryFileNote(TemporaryFileNote&& other) noexcept : fNote(other.fNote) { other.fNote = nil; }

TemporaryFileNote& TemporaryFileNote::operator=(TemporaryFileNote&& other) noexcept {
    if (this != &other) {
        Forget();
        fNote = other.fNote;
        other.fNote = nil;
    }
    return *this;
}

void TemporaryFileNote::Forget() {
    GiveNoteBack(fNote);
    fNote = nil;
}

}  // namespace FileUtils
