#include "ReplacingFile.h"

#include "FileJSON.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The temporary files of the writes under way: a few places, each taken by
// a write while its file exists. A signal handler reads them, so a place
// is filled before it is marked taken, and given back before it is used
// again.
struct UnderWay {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a file's
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the places");
constexpr int kPlaces = 16;
UnderWay gUnderWay[kPlaces];

int TakePlace(const char* path) {
    const size_t size = std::strlen(path);
    if (size >= PATH_MAX) return -1;
    for (int i = 0; i < kPlaces; ++i) {
        int expected = 0;
        if (!gUnderWay[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gUnderWay[i].path, path, size + 1);
        gUnderWay[i].state.store(2);
        return i;
    }
    return -1;  // more writes at once than places: this one is not known
}

void GivePlaceBack(int place) {
    if (place >= 0) gUnderWay[place].state.store(0);
}

thread_local std::string tLastWriteFailure;

std::string WordsOf(int error) { return std::strerror(error != 0 ? error : EIO); }

// The ID of the process whose temporary file the name is ("NAME.tmp-ID"),
// 0 when it is none.
pid_t TemporaryFileOwner(const char* name) {
    const char* const tag = std::strstr(name, ".tmp-");
    if (!tag || tag == name) return 0;
    // the last ".tmp-" of the name
    const char* last = tag;
    for (const char* next = std::strstr(last + 1, ".tmp-"); next; next = std::strstr(next + 1, ".tmp-")) last = next;
    const char* digits = last + 5;
    if (*digits == '\0' || *digits == '0' || std::strlen(digits) > 9) return 0;
    long id = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        id = id * 10 + (*c - '0');
    }
    return static_cast<pid_t>(id);
}

// The stream a ReplacingFile offers writes through here, so that a failed
// write keeps its reason.
ssize_t WriteOfStream(void* file, const char* bytes, size_t count) {
    return static_cast<FileUtils::ReplacingFile*>(file)->Write(bytes, count) ? static_cast<ssize_t>(count) : 0;
}

}  // namespace

namespace FileUtils {

ReplacingFile::ReplacingFile(const IDFile& target) { Open(target.GetPath()); }
ReplacingFile::ReplacingFile(const std::string& target) { Open(target); }

void ReplacingFile::Open(const std::string& target) {
    fTarget = target;
    fShort[0] = '\0';
    if (target.empty()) {
        fFailure = "no file named";
        return;
    }
    // the target's name and this process's part: a short text
    const std::string suffix = GetTemporaryPathBeside(std::string());
    if (target.size() + suffix.size() < sizeof fShort) {
        std::memcpy(fShort, target.data(), target.size());
        std::memcpy(fShort + target.size(), suffix.c_str(), suffix.size() + 1);
    } else {
        fLong = GetTemporaryPathBeside(target);
        fPath = fLong.c_str();
    }
    fFD = ::open(fPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fFD < 0) {
        Fail(errno);
        return;
    }
    fSlot = TakePlace(fPath);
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
    GivePlaceBack(fSlot);
    fSlot = -1;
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
    const char* at = static_cast<const char*>(bytes);
    const hostfile::FileWriteFunction write = hostfile::GetFileWriteFunction();
    while (count > 0) {
        const ssize_t done = write(fFD, at, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            Fail(done < 0 ? errno : ENOSPC);
            return false;
        }
        at += done;
        count -= static_cast<size_t>(done);
    }
    return true;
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
    if (::close(fd) != 0 && fFailure.empty()) Fail(errno);
    // rename(2) straight, as FileUtils::RenameFile does
    if (fFailure.empty() && std::rename(fPath, fTarget.c_str()) != 0) Fail(errno);
    if (!fFailure.empty()) {
        ::unlink(fPath);
        GivePlaceBack(fSlot);
        fSlot = -1;
        tLastWriteFailure = fFailure;
        return false;
    }
    GivePlaceBack(fSlot);
    fSlot = -1;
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

int32 RemoveLeftTemporaryFiles(const IDFile& folder) {
    if (folder.IsEmpty()) return 0;
    DIR* dir = ::opendir(folder.GetPath().c_str());
    if (!dir) return 0;
    const int dirFD = ::dirfd(dir);
    const pid_t own = ::getpid();
    int32 removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryFileOwner(entry->d_name);
        if (owner <= 0 || owner == own) continue;
        // a process that still runs (or one this process may not ask) keeps its file
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat info;
        if (::fstatat(dirFD, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(dirFD, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void RemoveTemporaryFilesUnderWay() {
    for (UnderWay& place : gUnderWay)
        if (place.state.load() == 2) ::unlink(place.path);
}

}  // namespace FileUtils
