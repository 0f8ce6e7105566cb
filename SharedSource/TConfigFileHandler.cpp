// TConfigFileHandler: config.ini lines are read whole, whatever their
// length; a rewrite goes to a temporary copy that replaces the file by an
// atomic rename only when every write has succeeded.
#include "TConfigFileHandler.h"

#include <boost/algorithm/string/trim.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>
#include <string>

#include "FilePieces.h"
#include "IDFile.h"
#include "ReplacingFile.h"

namespace {

// Reads one whole line, its line feed included when there is one. False at
// the end of the file or on a read error (the caller tells them apart with
// ferror).
bool ReadLine(FILE* file, std::string& line) {
    line.clear();
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !line.empty();
}

bool BeginsWith(const std::string& line, const std::string& key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Creates the copy new, at exactly its name in the folder, never through a
// link. Whatever stands there that is not a folder (a copy left by an
// interrupted rewrite, a link planted at the name) is removed first:
// removing a link leaves the file it points to alone. Nil, with the error
// number, when the copy cannot be created.
FILE* CreateCopy(int folder, const std::string& name, int* error) {
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileUtils::BeforeOpening(folder, name.c_str());
    int fd = ::openat(folder, name.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        struct stat info;
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            errno = EISDIR;
        else if (::unlinkat(folder, name.c_str(), 0) == 0) {
            FileUtils::BeforeOpening(folder, name.c_str());
            fd = ::openat(folder, name.c_str(), flags, 0600);
        }
    }
    if (fd < 0) {
        *error = errno;
        return nil;
    }
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        *error = errno;
        ::close(fd);
        ::unlinkat(folder, name.c_str(), 0);
    }
    return file;
}

bool WriteAll(FILE* file, const std::string& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The open files of one rewrite, in the folder the file stands in (held
// from the walk of the rule every output keeps, FileUtils::FindWritePlace:
// the user's own or root's links followed, each name looked up once);
// whatever is still open is closed, and an unfinished copy removed, when
// the rewrite ends.
struct Rewrite {
    FileUtils::WritePlace place;
    FILE* source = nil;
    FILE* copy = nil;
    std::string copyName;
    bool copyMade = false;
    bool done = false;
    // the walk holds the folder of every place it does not refuse
    int Folder() const { return place.folder.Get(); }
    ~Rewrite() {
        if (source) std::fclose(source);
        if (copy) std::fclose(copy);
        if (copyMade && !done) ::unlinkat(Folder(), copyName.c_str(), 0);
    }
    // The rewrite fails for the reason: false.
    bool Fail(std::string* why, const std::string& words) {
        *why = words;
        return false;
    }
    bool FailWith(std::string* why, int error) { return Fail(why, std::strerror(error != 0 ? error : EIO)); }
};

// Why a configuration path names no file to rewrite: what stands there in
// the words of the rule every output keeps, or the system's.
std::string DescribeMissingFile(const std::string& path) {
    const FileUtils::WritePlace place = FileUtils::FindWritePlace(path);
    if (place.kind == FileUtils::WritePlace::Kind::kRefused) return place.refusal;
    struct stat info;
    if (::stat(place.path.c_str(), &info) != 0) return std::strerror(errno);
    const char* kind = FileUtils::DescribeNotOwnKind(info, false);
    return kind ? kind : std::strerror(ENOENT);
}

}  // namespace

TConfigFileHandler::TConfigFileHandler() {}

TConfigFileHandler::~TConfigFileHandler() {}

bool TConfigFileHandler::OpenConfig(PMString path) {
    fNamedPath = path;
    if (AFile::Exists(FileUtils::PMStringToIDFile(path)))
        fConfigPath = path;
    else
        fConfigPath.Clear();
    return !fConfigPath.IsEmpty();
}

PMString TConfigFileHandler::ReadConfigValue(PMString /*section*/, PMString key) const {
    PMString result;
    if (fConfigPath.IsEmpty() || key.IsEmpty()) return result;
    FILE* file = FileUtils::OpenFile(FileUtils::PMStringToIDFile(fConfigPath), "rb");
    if (!file) return result;
    const std::string keyBytes = key.GetUTF8String();
    std::string line;
    while (ReadLine(file, line)) {
        if (!BeginsWith(line, keyBytes)) continue;
        const size_t equals = line.find('=');
        std::string value = equals == std::string::npos ? line : line.substr(equals + 1);
        boost::algorithm::trim(value, std::locale::classic());
        result.Append(PMString(value));
        break;
    }
    std::fclose(file);
    return result;
}

bool TConfigFileHandler::WriteConfigValue(PMString /*section*/, PMString key, PMString value) {
    // An empty key would begin every line: it names no setting. A line
    // break in the key or the value would add lines, and so keys.
    if (key.IsEmpty()) return false;
    const std::string keyBytes = key.GetUTF8String();
    const std::string valueBytes = value.GetUTF8String();
    if (HoldsLineBreak(keyBytes) || HoldsLineBreak(valueBytes)) return false;
    std::string why;
    if (fConfigPath.IsEmpty()) {
        // a file named that was not there to open: the setting is lost all the same
        if (fNamedPath.IsEmpty()) return false;
        const std::string named = FileUtils::PMStringToIDFile(fNamedPath).GetPath();
        FileUtils::ReportUnsavedSetting(named, keyBytes, DescribeMissingFile(named));
        return false;
    }
    const std::string path = FileUtils::PMStringToIDFile(fConfigPath).GetPath();
    if (RewriteFile(path, keyBytes, valueBytes, &why)) return true;
    // a setting the user made is lost: said, with the file and why
    FileUtils::ReportUnsavedSetting(path, keyBytes, why);
    return false;
}

bool TConfigFileHandler::RewriteFile(const std::string& path, const std::string& keyBytes,
                                     const std::string& valueBytes, std::string* why) {
    // A config.ini that is a link is written through: the rewrite replaces
    // the file it points to, and the link stays.
    Rewrite rewrite;
    rewrite.place = FileUtils::FindWritePlace(path);
    if (rewrite.place.kind == FileUtils::WritePlace::Kind::kRefused) return rewrite.Fail(why, rewrite.place.refusal);
    // a device, a FIFO or a descriptor of the process holds no settings: not opened
    struct stat info;
    if (rewrite.place.kind == FileUtils::WritePlace::Kind::kStream)
        return rewrite.Fail(why, !rewrite.place.descriptor.IsOpen() &&
                                         ::fstatat(rewrite.Folder(), rewrite.place.name.c_str(), &info,
                                                   AT_SYMLINK_NOFOLLOW) == 0
                                     ? FileUtils::DescribeNotOwnKind(info, false)
                                     : "not a regular file");
    const std::string& name = rewrite.place.name;
    FileUtils::BeforeOpening(rewrite.Folder(), name.c_str());
    const int source = ::openat(rewrite.Folder(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) return rewrite.FailWith(why, errno);
    rewrite.source = ::fdopen(source, "r+b");
    if (!rewrite.source) {
        const int error = errno;
        ::close(source);
        return rewrite.FailWith(why, error);
    }
    // only a regular file is rewritten (one put at the name meanwhile is
    // not waited on)
    if (::fstat(source, &info) != 0) return rewrite.FailWith(why, errno);
    if (!S_ISREG(info.st_mode)) return rewrite.Fail(why, FileUtils::DescribeNotOwnKind(info, false));
    if (::fcntl(source, F_SETFL, 0) != 0) return rewrite.FailWith(why, errno);
    rewrite.copyName = name + "temp";
    int error = 0;
    rewrite.copy = CreateCopy(rewrite.Folder(), rewrite.copyName, &error);
    if (!rewrite.copy) return rewrite.FailWith(why, error);
    rewrite.copyMade = true;

    // The copy keeps the file's permissions.
    (void)fchmod(fileno(rewrite.copy), info.st_mode & 07777);

    const std::string replacement = keyBytes + "=" + valueBytes + "\n";
    std::string line;
    while (ReadLine(rewrite.source, line))
        if (!WriteAll(rewrite.copy, BeginsWith(line, keyBytes) ? replacement : line))
            return rewrite.FailWith(why, errno);
    if (std::ferror(rewrite.source)) return rewrite.FailWith(why, errno);

    if (std::fflush(rewrite.copy) != 0 || fsync(fileno(rewrite.copy)) != 0) return rewrite.FailWith(why, errno);
    FILE* copy = rewrite.copy;
    rewrite.copy = nil;
    if (std::fclose(copy) != 0) return rewrite.FailWith(why, errno);
    std::fclose(rewrite.source);
    rewrite.source = nil;

    // renamed in the folder held: a folder put at the path meanwhile is not followed
    FileUtils::BeforeOpening(rewrite.Folder(), name.c_str());
    if (::renameat(rewrite.Folder(), rewrite.copyName.c_str(), rewrite.Folder(), name.c_str()) != 0)
        return rewrite.FailWith(why, errno);
    rewrite.done = true;
    return true;
}
