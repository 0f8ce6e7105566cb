#include "IDFile.h"

#include "FilePieces.h"
#include "ReplacingFile.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::string gCacheRoot;
}  // namespace

void HostSetCacheRoot(const std::string& root) { gCacheRoot = root; }

namespace FileUtils {
const char kDirectorySeparator = '/';

PMString IDFileToPMString(const IDFile& file) { return PMString(file.GetPath()); }
IDFile PMStringToIDFile(const PMString& path) { return IDFile(path); }

bool16 DoesFileExist(const IDFile& file) {
    std::error_code ec;
    return !file.IsEmpty() && fs::exists(fs::path(file.GetPath()), ec);
}

bool16 IsDirectory(const IDFile& file) {
    std::error_code ec;
    return !file.IsEmpty() && fs::is_directory(fs::path(file.GetPath()), ec);
}

bool16 DeleteFile(const IDFile& file) {
    std::error_code ec;
    return !file.IsEmpty() && fs::remove(fs::path(file.GetPath()), ec) && !ec;
}

bool16 DeleteFolderTree(const IDFile& folder) {
    std::error_code ec;
    if (folder.IsEmpty()) return kFalse;
    fs::remove_all(fs::path(folder.GetPath()), ec);
    return !ec;
}

namespace {
// Makes a folder of the system's own tree (the cache's root) with its
// missing parents unless it is one, by its path as the system resolves it;
// nothing when it is a folder then, else the cause the making of the
// folder that failed gave (mkdir's), or why the name is no folder.
std::error_code MakeSystemFolder(const std::string& path) {
    const fs::path p(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return {};
    std::error_code made;
    fs::create_directories(p, made);
    ec.clear();
    if (fs::is_directory(p, ec)) return {};  // also one another process made meanwhile
    if (made) return made;
    return ec ? ec : std::make_error_code(std::errc::not_a_directory);
}
}  // namespace

bool16 CreateFolderIfNeeded(const IDFile& folder, bool16 createParents) {
    if (folder.IsEmpty()) return kFalse;
    int error = 0;
    std::string refusal;
    return OpenWalkedFolder(folder.GetPath(), createParents ? FolderMaking::kAll : FolderMaking::kLast, 0777, &error,
                            &refusal)
        .IsOpen();
}

std::string DescribeUnmadeFolder(const IDFile& folder) {
    if (folder.IsEmpty()) return std::string();
    int error = 0;
    std::string refusal;
    if (OpenWalkedFolder(folder.GetPath(), FolderMaking::kAll, 0777, &error, &refusal).IsOpen()) return std::string();
    return refusal.empty() ? std::strerror(error) : refusal;
}

bool16 RenameFile(const IDFile& from, const IDFile& to) {
    // rename(2) straight, as std::filesystem::rename calls it, without
    // making the two paths' components
    return std::rename(from.GetPath().c_str(), to.GetPath().c_str()) == 0;
}

void AppendPath(IDFile* file, const PMString& part) {
    if (!file) return;
    std::string p = file->GetPath();
    std::string add = part.GetUTF8String();
    if (!p.empty() && p.back() != kDirectorySeparator && !add.empty() && add.front() != kDirectorySeparator)
        p.push_back(kDirectorySeparator);
    if (!p.empty() && p.back() == kDirectorySeparator && !add.empty() && add.front() == kDirectorySeparator)
        add.erase(0, 1);
    file->SetPath(p + add);
}

PMString GetFileName(const IDFile& file) {
    std::string p = file.GetPath();
    while (p.size() > 1 && p.back() == kDirectorySeparator) p.pop_back();
    size_t slash = p.rfind(kDirectorySeparator);
    return PMString(slash == std::string::npos ? p : p.substr(slash + 1));
}

PMString GetBaseFileName(const IDFile& file) {
    std::string name = GetFileName(file).GetUTF8String();
    size_t dot = name.rfind('.');
    return PMString(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

PMString GetExtension(const IDFile& file) {
    std::string name = GetFileName(file).GetUTF8String();
    size_t dot = name.rfind('.');
    return PMString(dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1));
}

IDFile GetPathOnly(const IDFile& file) {
    std::string p = file.GetPath();
    while (p.size() > 1 && p.back() == kDirectorySeparator) p.pop_back();
    size_t slash = p.rfind(kDirectorySeparator);
    if (slash == std::string::npos) return IDFile();
    return IDFile(slash == 0 ? std::string("/") : p.substr(0, slash));
}

int64 GetFileSize(const IDFile& file) {
    std::error_code ec;
    auto size = fs::file_size(fs::path(file.GetPath()), ec);
    return ec ? -1 : static_cast<int64>(size);
}

FILE* OpenFile(const IDFile& file, const char* mode) {
    if (file.IsEmpty() || !mode) return nil;
    return std::fopen(file.GetPath().c_str(), mode);
}

FILE* OpenRegularFile(const IDFile& file, bool16* regular) {
    if (regular) *regular = kTrue;
    if (file.IsEmpty()) return nil;
    // Devices are not even opened; the check after opening holds against a
    // file swapped in meanwhile. Without O_NONBLOCK, opening a FIFO waits
    // for a writer.
    struct stat before;
    if (::stat(file.GetPath().c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        if (regular) *regular = kFalse;
        return nil;
    }
    const int fd = ::open(file.GetPath().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nil;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (regular) *regular = kFalse;
        ::close(fd);
        return nil;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

ReadOutcome ReadRegularFile(const IDFile& file, std::string* bytes, int64 limitBytes) {
    if (file.IsEmpty()) return ReadOutcome::kNotFound;
    // As OpenRegularFile: devices are not even opened, and the check after
    // opening holds against a file swapped in meanwhile.
    struct stat before;
    if (::stat(file.GetPath().c_str(), &before) != 0) return ReadOutcome::kNotFound;
    if (!S_ISREG(before.st_mode)) return ReadOutcome::kNotRegular;
    const int fd = ::open(file.GetPath().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadOutcome::kNotFound;
    struct stat info;
    ReadOutcome outcome = ReadOutcome::kRead;
    std::string text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        outcome = ReadOutcome::kNotRegular;
    } else if (info.st_size > limitBytes) {
        outcome = ReadOutcome::kTooLarge;
    } else {
        // Room for the file's size and one byte more: a read that comes
        // short of it having given the whole size has met the end, and the
        // file is read with one read. Reads go on only for a file that grew
        // or a read cut short, and until one gives nothing.
        const size_t size = static_cast<size_t>(std::max<int64>(info.st_size, 0));
        text.resize(size + 1);
        size_t have = 0;
        for (;;) {
            if (have == text.size()) text.resize(text.size() * 2);
            const size_t asked = text.size() - have;
            const ssize_t n = ::read(fd, &text[have], asked);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                outcome = ReadOutcome::kFailed;
                break;
            }
            if (n == 0) break;
            have += static_cast<size_t>(n);
            if (static_cast<int64>(have) > limitBytes) {
                outcome = ReadOutcome::kTooLarge;
                break;
            }
            if (have == size && static_cast<size_t>(n) < asked) break;
        }
        text.resize(have);
    }
    ::close(fd);
    if (outcome == ReadOutcome::kRead) *bytes = std::move(text);
    return outcome;
}

namespace {
// Writes the pieces into the open file and closes it; false (the file
// removed again, the reason noted) when they are not all written.
bool16 WriteAndClose(int fd, const IDFile& file, const std::string_view* pieces, size_t count) {
    int error = WriteWhole(fd, pieces, count);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return kTrue;
    NoteWriteFailure(error);
    ::unlink(file.GetPath().c_str());
    return kFalse;
}
}  // namespace

const char* DescribeNotOwnKind(const struct stat& info, bool severalNames) {
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder, not a regular file";
    if (S_ISFIFO(info.st_mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "a socket, not a regular file";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (severalNames && info.st_nlink > 1) return "a file of several names (a hard link)";
    return nullptr;
}

bool16 WriteFilePieces(const IDFile& file, const std::string_view* pieces, size_t count) {
    if (file.IsEmpty()) return kFalse;
    const int fd = ::open(file.GetPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteWriteFailure(errno);
        return kFalse;
    }
    return WriteAndClose(fd, file, pieces, count);
}

std::string DescribeNotOwnFile(const std::string& path, bool severalNames) {
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) return std::string();
    const char* kind = DescribeNotOwnKind(info, severalNames);
    return kind ? kind : std::string();
}

int OpenOwnFile(const std::string& path, int access, bool severalNames, std::string* why, int* error) {
    *error = 0;
    const auto notOwn = [&](const char* kind) {
        *why = kind;
        return -1;
    };
    // What stands there is looked at before it is opened (a device is not
    // even opened), and again on the open file against one swapped in
    // meanwhile: no link is followed (O_NOFOLLOW), a FIFO does not wait
    // (O_NONBLOCK). A file there is opened without O_CREAT: in a sticky
    // folder all may write in, the system may refuse to "create" another
    // user's file (fs.protected_regular) that it lets be opened.
    struct stat info;
    const bool there = ::lstat(path.c_str(), &info) == 0;
    if (there)
        if (const char* kind = DescribeNotOwnKind(info, severalNames)) return notOwn(kind);
    const int flags = access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), there ? flags : flags | O_CREAT, 0666);
    // gone meanwhile: made
    if (fd < 0 && there && errno == ENOENT) fd = ::open(path.c_str(), flags | O_CREAT, 0666);
    if (fd < 0) {
        const int failure = errno;
        if (::lstat(path.c_str(), &info) == 0)
            if (const char* kind = DescribeNotOwnKind(info, severalNames)) return notOwn(kind);
        *error = failure;
        *why = std::strerror(failure);
        return -1;
    }
    if (const char* kind = ::fstat(fd, &info) == 0 ? DescribeNotOwnKind(info, severalNames) : "not a regular file") {
        ::close(fd);
        return notOwn(kind);
    }
    why->clear();
    return fd;
}

namespace {
// A write that failed with the error: noted, *why the system's words.
OwnWrite FailWrite(int error, std::string* why) {
    NoteWriteFailure(error);
    if (why) *why = GetLastWriteFailure();
    return OwnWrite::kFailed;
}

// Writes the pieces into the open file and closes it: kWritten, else
// kFailed with the system's words.
OwnWrite WriteOwnAndClose(int fd, const IDFile& file, const std::string_view* pieces, size_t count, std::string* why) {
    if (WriteAndClose(fd, file, pieces, count)) return OwnWrite::kWritten;
    if (why) *why = GetLastWriteFailure();
    return OwnWrite::kFailed;
}

// The same into the file open at fd from its start, cut to the pieces.
OwnWrite WriteFromStart(int fd, const IDFile& file, const std::string_view* pieces, size_t count, std::string* why) {
    if (::ftruncate(fd, 0) != 0) {
        const int failure = errno;
        ::close(fd);
        return FailWrite(failure, why);
    }
    return WriteOwnAndClose(fd, file, pieces, count, why);
}
}  // namespace

OwnWrite WriteOwnFilePieces(const IDFile& file, const std::string_view* pieces, size_t count, std::string* why) {
    if (why) why->clear();
    if (file.IsEmpty()) {
        if (why) *why = "no file named";
        return OwnWrite::kFailed;
    }
    // The file is cut to nothing only once it is known to be a regular
    // file of one name.
    std::string refusal;
    int error = 0;
    const int fd = OpenOwnFile(file.GetPath(), O_WRONLY, true, &refusal, &error);
    if (fd < 0) {
        if (error != 0) NoteWriteFailure(error);
        if (why) *why = refusal;
        return error == 0 ? OwnWrite::kNotOwn : OwnWrite::kFailed;
    }
    return WriteFromStart(fd, file, pieces, count, why);
}

OwnWrite RemakeOwnFilePieces(const IDFile& file, const std::string_view* pieces, size_t count, std::string* why) {
    if (why) why->clear();
    if (file.IsEmpty()) {
        if (why) *why = "no file named";
        return OwnWrite::kFailed;
    }
    const std::string& path = file.GetPath();
    const auto refused = [&](const char* kind) {
        if (why) *why = kind;
        return OwnWrite::kNotOwn;
    };
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (const char* kind = DescribeNotOwnKind(info, true)) return refused(kind);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            const int kept = errno;
            if (kept != EPERM && kept != EACCES && kept != EROFS) return FailWrite(kept, why);
            // Not to be removed: written in place where the caller may.
            std::string refusal;
            int error = 0;
            const int fd = OpenOwnFile(path, O_WRONLY, true, &refusal, &error);
            if (fd >= 0) return WriteFromStart(fd, file, pieces, count, why);
            if (error == 0) return refused(refusal.c_str());
            if (error != EPERM && error != EACCES && error != EROFS) return FailWrite(error, why);
            if (why)
                *why = std::string("it may be neither removed (") + std::strerror(kept) + ") nor written (" +
                       std::strerror(error) + ")";
            return OwnWrite::kKept;
        }
    }
    // Made new: O_EXCL, so a link or a file put at the name meanwhile is
    // never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int failure = errno;
        if (failure == EEXIST && ::lstat(path.c_str(), &info) == 0)
            if (const char* kind = DescribeNotOwnKind(info, true)) return refused(kind);
        return FailWrite(failure, why);
    }
    return WriteOwnAndClose(fd, file, pieces, count, why);
}

std::string DescribeUnreadable(const IDFile& file) {
    if (file.IsEmpty()) return "no file named";
    struct stat info;
    if (::stat(file.GetPath().c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return DescribeNotOwnKind(info, false);
    if (::access(file.GetPath().c_str(), R_OK) != 0) return std::strerror(errno);
    return "it cannot be opened";
}

bool16 GetAppCacheFolder(IDFile* folder) {
    if (!folder) return kFalse;
    std::string root = gCacheRoot;
    if (root.empty()) {
        const char* env = std::getenv("LAYOUT_HOST_CACHE");
        if (env && *env) root = env;
    }
    if (root.empty()) root = GetDefaultCacheRoot();
    *folder = IDFile(root);
    return !MakeSystemFolder(root);
}
bool16 LiesInside(const std::string& file, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(fs::path(file), ec);
    if (ec) return kFalse;
    const fs::path d = fs::weakly_canonical(fs::path(folder), ec);
    if (ec || d.empty() || folder.empty()) return kFalse;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue;  // the trailing "" of a folder written with "/"
        if (fi == f.end() || *fi != *di) return kFalse;
    }
    return fi != f.end() ? kTrue : kFalse;
}

}  // namespace FileUtils

namespace AFile {
bool16 Exists(const IDFile& file) {
    std::error_code ec;
    return !file.IsEmpty() && fs::is_regular_file(fs::path(file.GetPath()), ec);
}
}  // namespace AFile
