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
    // else for reading.
    std::string why;
    int error = 0;
    int fd = OpenOwnFile(path, O_RDWR, false, &why, &error);
    if (fd < 0 && (error == EACCES || error == EROFS)) fd = OpenOwnFile(path, O_RDONLY, false, &why, &error);
    if (fd < 0) {
        Fail(error, std::move(why));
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
