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

// The file a configuration path names, its links followed as every write
// the user names follows them (FileUtils::FindWritePlace: the user's own
// or root's links only); "" when the path leads to no regular file.
std::string ResolvedFile(const std::string& path) {
    const FileUtils::WritePlace place = FileUtils::FindWritePlace(path);
    struct stat info;
    if (place.kind != FileUtils::WritePlace::Kind::kReplace || ::lstat(place.path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return std::string();
    return place.path;
}

// Creates the copy new, at exactly its path, never through a link. Whatever
// stands there that is not a folder (a copy left by an interrupted rewrite,
// a link planted at the name) is removed first: removing a link leaves the
// file it points to alone. Nil when the copy cannot be created.
FILE* CreateCopy(const std::string& path) {
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || ::unlink(path.c_str()) != 0) return nil;
        fd = ::open(path.c_str(), flags, 0600);
    }
    if (fd < 0) return nil;
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

bool WriteAll(FILE* file, const std::string& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The open files of one rewrite; whatever is still open is closed, and an
// unfinished copy removed, when the rewrite ends.
struct Rewrite {
    FILE* source = nil;
    FILE* copy = nil;
    std::string copyPath;
    bool copyMade = false;
    bool done = false;
    ~Rewrite() {
        if (source) std::fclose(source);
        if (copy) std::fclose(copy);
        if (copyMade && !done) std::remove(copyPath.c_str());
    }
};

}  // namespace

TConfigFileHandler::TConfigFileHandler() {}

TConfigFileHandler::~TConfigFileHandler() {}

bool TConfigFileHandler::OpenConfig(PMString path) {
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
    if (fConfigPath.IsEmpty() || key.IsEmpty()) return false;
    const std::string keyBytes = key.GetUTF8String();
    const std::string valueBytes = value.GetUTF8String();
    if (HoldsLineBreak(keyBytes) || HoldsLineBreak(valueBytes)) return false;
    // A config.ini that is a link is written through: the rewrite replaces
    // the file it points to, and the link stays.
    const std::string filePath = ResolvedFile(FileUtils::PMStringToIDFile(fConfigPath).GetPath());
    if (filePath.empty()) return false;
    const IDFile configFile(filePath);
    Rewrite rewrite;
    rewrite.copyPath = filePath + "temp";
    const IDFile copyFile(rewrite.copyPath);

    rewrite.source = FileUtils::OpenFile(configFile, "r+b");
    if (!rewrite.source) return false;
    rewrite.copy = CreateCopy(rewrite.copyPath);
    if (!rewrite.copy) return false;
    rewrite.copyMade = true;

    // The copy keeps the file's permissions.
    struct stat info;
    if (fstat(fileno(rewrite.source), &info) == 0) (void)fchmod(fileno(rewrite.copy), info.st_mode & 07777);

    const std::string replacement = keyBytes + "=" + valueBytes + "\n";
    std::string line;
    while (ReadLine(rewrite.source, line))
        if (!WriteAll(rewrite.copy, BeginsWith(line, keyBytes) ? replacement : line)) return false;
    if (std::ferror(rewrite.source)) return false;

    if (std::fflush(rewrite.copy) != 0 || fsync(fileno(rewrite.copy)) != 0) return false;
    FILE* copy = rewrite.copy;
    rewrite.copy = nil;
    if (std::fclose(copy) != 0) return false;
    std::fclose(rewrite.source);
    rewrite.source = nil;

    if (!FileUtils::RenameFile(copyFile, configFile)) return false;
    rewrite.done = true;
    return true;
}
