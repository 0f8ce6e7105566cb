#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FilePieces.h"

namespace FileUtils {

FileLock::~FileLock() { Release(); }

void FileLock::Fail(int error, std::string why) {
    fFailureCode = error;
    fFailure = std::move(why);
}

bool FileLock::Open() {
    if (fFD >= 0) return true;
    const std::string& path = fFile.GetPath();
    if (path.empty()) {
        Fail(0, "no file named");
        return false;
    }
    // Opened for writing where the process may (a lock over NFS asks it),
    // else for reading; no link is followed, a FIFO does not wait and a
    // device is not even opened.
    const std::string before = DescribeNotOwnFile(path, false);
    if (!before.empty()) {
        Fail(0, before);
        return false;
    }
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | kFlags, 0666);
    if (fd < 0) {
        const int error = errno;
        const std::string kind = DescribeNotOwnFile(path, false);
        if (!kind.empty())
            Fail(0, kind);
        else
            Fail(error, std::strerror(error));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        const std::string kind = DescribeNotOwnFile(path, false);
        Fail(0, kind.empty() ? std::string("not a regular file") : kind);
        return false;
    }
    fFD = fd;
    return true;
}

void FileLock::Close() {
    if (fFD >= 0) ::close(fFD);  // the lock goes with the file's last open
    fFD = -1;
    fLocked = false;
}

bool FileLock::IsFileOfName() const {
    struct stat open, named;
    return ::fstat(fFD, &open) == 0 && ::lstat(fFile.GetPath().c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

FileLock::State FileLock::TryLock() {
    Fail(0, std::string());
    if (fLocked) return State::kLocked;
    // A file removed by its holder after it was opened here is left for
    // the one at the name; that it happens again and again is as good as
    // busy.
    for (int tries = 0; tries < 100; ++tries) {
        if (!Open()) return State::kFailed;
        if (::flock(fFD, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EWOULDBLOCK) return State::kBusy;
            Close();
            Fail(error, std::strerror(error));
            return State::kFailed;
        }
        if (!IsFileOfName()) {
            Close();
            continue;
        }
        fLocked = true;
        fNote = TemporaryFileNote(fFile.GetPath());
        return State::kLocked;
    }
    return State::kBusy;
}

void FileLock::Release() {
    if (fLocked) {
        fNote.Forget();
        // only the file held: one that took its place is another's
        if (IsFileOfName()) ::unlink(fFile.GetPath().c_str());
    }
    Close();
}

}  // namespace FileUtils
