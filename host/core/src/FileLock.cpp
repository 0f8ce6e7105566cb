#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FilePieces.h"

namespace FileUtils {

namespace {

// Gives the open lock file, when it is this process's user's, the rights of
// everyone who may write in its folder (the umask aside): reading and
// writing for its owner, for the folder's group where the group may write
// there (the file taken into that group when it has another), for the
// others where they may. The folder's owner, who may write there too, has
// a file of another user given to it by root, and else the others' reading,
// as has the group when the file cannot be taken into it: a lock on a local
// file system needs no more. The lock holds nothing (nothing is written into
// it nor read), so none of them gains more than the lock; a file left by a
// run of one of them never keeps another from it.
void ShareLockFile(int fd, const struct stat& folder) {
    struct stat file;
    const uid_t user = ::geteuid();
    if (::fstat(fd, &file) != 0 || file.st_uid != user) return;
    mode_t mode = S_IRUSR | S_IWUSR;
    if (folder.st_mode & S_IWGRP) {
        mode |= S_IRGRP | S_IWGRP;
        if (file.st_gid != folder.st_gid && ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) mode |= S_IROTH;
    }
    if (folder.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    const bool ownerElse = (folder.st_mode & S_IWUSR) && folder.st_uid != user;
    if (ownerElse && user != 0) mode |= S_IROTH;
    if ((file.st_mode & 07777) != mode) (void)::fchmod(fd, mode);
    if (ownerElse && user == 0) (void)::fchown(fd, folder.st_uid, static_cast<gid_t>(-1));
}

// Makes the lock file at the path whole before it has the name: made
// unnamed in the folder (O_TMPFILE), given its rights, then linked to the
// name, which fails when the name is taken. So no process finds it with
// the rights of the umask. -1 when it is not made so (the name taken, or a
// file system or system without unnamed files): the caller opens the name.
int MakeLockFile(const std::string& path, const std::string& folderPath, const struct stat& folder) {
    const int fd = ::open(folderPath.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    ShareLockFile(fd, folder);
    char name[40];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, name, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Fail(int error, std::string why) {
    fFailureCode = error;
    fFailure = std::move(why);
    fFileFailure = false;
}

bool FileLock::Open() {
    if (fFD >= 0) return true;
    const std::string& path = fFile.GetPath();
    if (path.empty()) {
        Fail(0, "no file named");
        return false;
    }
    struct stat folder;
    const std::string folderPath = GetFolderOf(path);
    const bool folderKnown = ::stat(folderPath.c_str(), &folder) == 0;
    struct stat named;
    if (folderKnown && ::lstat(path.c_str(), &named) != 0 && errno == ENOENT) {
        const int fd = MakeLockFile(path, folderPath, folder);
        if (fd >= 0) {
            fFD = fd;
            return true;
        }
    }
    // Opened for writing where the process may (a lock over NFS asks it),
    // else for reading; made here where no unnamed file could be. Only a
    // regular file of one name is the lock's.
    std::string why;
    int error = 0;
    int fd = OpenOwnFile(path, O_RDWR, true, &why, &error);
    if (fd < 0 && (error == EACCES || error == EROFS)) fd = OpenOwnFile(path, O_RDONLY, true, &why, &error);
    if (fd < 0) {
        Fail(error, std::move(why));
        // a file that stands there but cannot be opened is the lock file's
        // failure, not the folder's
        fFileFailure = error != 0 && ::lstat(path.c_str(), &named) == 0;
        return false;
    }
    if (folderKnown) ShareLockFile(fd, folder);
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
            fFileFailure = true;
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
