// Files and folders by path, and the host's file utilities.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include "PMString.h"

class IDFile {
public:
    IDFile() = default;
    explicit IDFile(const std::string& path) : fPath(path) {}
    explicit IDFile(const PMString& path) : fPath(path.GetUTF8String()) {}
    const std::string& GetPath() const { return fPath; }
    void SetPath(const std::string& path) { fPath = path; }
    bool IsEmpty() const { return fPath.empty(); }
    bool operator==(const IDFile& o) const { return fPath == o.fPath; }
    bool operator!=(const IDFile& o) const { return fPath != o.fPath; }

private:
    std::string fPath;
};

namespace FileUtils {
extern const char kDirectorySeparator;  // '/'
PMString IDFileToPMString(const IDFile& file);
IDFile PMStringToIDFile(const PMString& path);
bool16 DoesFileExist(const IDFile& file);  // a file or a folder
bool16 IsDirectory(const IDFile& file);
bool16 DeleteFile(const IDFile& file);          // a file, or an empty folder
bool16 DeleteFolderTree(const IDFile& folder);  // a folder and everything in it
// Makes the folder (with its missing parents, or as mkdir the last one
// only) unless it is one, for an output's files: walked one name at a time
// as an output's name is (FileUtils::OpenWalkedFolder), each folder made
// in the folder the walk holds, never through another user's link. Whether
// it is a folder then.
bool16 CreateFolderIfNeeded(const IDFile& folder, bool16 createParents = kTrue);
// Makes the folder with its missing parents as CreateFolderIfNeeded does;
// "" when it is a folder then (or none is named: the current one), else
// why not in the system's words, the cause the first folder that could not
// be made gave ("Permission denied", "Not a directory" under a file, "File
// exists" for a name a link that leads nowhere holds), or the refusal of a
// link on the way ("a symbolic link of another user on the way: PATH").
std::string DescribeUnmadeFolder(const IDFile& folder);
bool16 RenameFile(const IDFile& from, const IDFile& to);  // replaces `to` atomically
void AppendPath(IDFile* file, const PMString& part);
PMString GetFileName(const IDFile& file);      // the last component
PMString GetBaseFileName(const IDFile& file);  // without extension
PMString GetExtension(const IDFile& file);     // without the dot; "" when none
IDFile GetPathOnly(const IDFile& file);        // the parent folder
int64 GetFileSize(const IDFile& file);         // -1 when unknown
// fopen with a C mode ("rb", "r+", "w+", ...); nil on failure.
FILE* OpenFile(const IDFile& file, const char* mode);
// Opens a regular file (links followed) for reading, as "rb". Nil, at once
// and without waiting, for a folder, a FIFO, a device or a socket; with
// *regular (when given) telling those apart from a file that cannot be
// opened at all.
FILE* OpenRegularFile(const IDFile& file, bool16* regular = nil);
// What ReadRegularFile made of a file.
enum class ReadOutcome { kRead, kNotFound, kNotRegular, kTooLarge, kFailed };
// Reads a regular file (links followed) whole into *bytes with one open
// and reads of the file's size: kNotFound when there is no file or it
// cannot be opened, kNotRegular (not opened, or closed at once) for a
// folder, a FIFO, a device or a socket, kTooLarge for a file of more than
// limitBytes (also one that grows past it while read), kFailed for a read
// error. *bytes is set only on kRead.
ReadOutcome ReadRegularFile(const IDFile& file, std::string* bytes, int64 limitBytes = INT64_MAX);
// Creates or replaces the file and writes the pieces into it in one go;
// false (the file removed again) when it cannot be written whole.
bool16 WriteFilePieces(const IDFile& file, const std::string_view* pieces, size_t count);
// A new name for a temporary file of `path` (a safe write's, a download's,
// the workspace's): beside it,
// "NAME.zxtmp-MMMMMMMM-BBBBBBBB-NNNNNNNN-PID-START-RRRRRRRRRRRRRRRR" with the
// machine, the boot and the PID namespace this process runs in (8 hex
// digits each), its ID, its start and a random part new at each call (16
// hex digits), so that nobody can guess it and the next run in the folder
// can tell whose it is (FileUtils::ReadTemporaryName). A name too long for
// a folder is cut before the suffix.
std::string GetTemporaryPathBeside(const std::string& path);
// Why OpenRegularFile gives nil for the file, in words: what it is instead
// of a regular file ("a folder, not a regular file"), or the system's
// reason ("No such file or directory").
std::string DescribeUnreadable(const IDFile& file);
// The application cache folder (its root is the host's cache root option or
// the LAYOUT_HOST_CACHE environment variable).
bool16 GetAppCacheFolder(IDFile* folder);
// Whether the file, with links resolved, lies inside the folder (not the
// folder itself). False when either cannot be resolved or the folder is "".
bool16 LiesInside(const std::string& file, const std::string& folder);
}  // namespace FileUtils

namespace AFile {
bool16 Exists(const IDFile& file);
}
