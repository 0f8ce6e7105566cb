#pragma once
// The files a run makes under names of its own in a folder it shares with
// the user: written only into a regular file of their own name.
#include <string>
#include <string_view>

#include "IDFile.h"

struct stat;

namespace FileUtils {

// Opens the regular file of its own name at the path with `access`
// (O_RDONLY, O_WRONLY or O_RDWR), made when missing: no link is followed
// (its target is never opened), a FIFO does not wait, a device is not even
// opened, and what stands there is looked at again on the open file. The
// descriptor; else -1 and *why in words, *error 0 for what stands there
// instead ("a symbolic link", "a folder, not a regular file", "a FIFO, not
// a regular file", "a device, not a regular file", "a socket, not a
// regular file", and with severalNames "a file of several names (a hard
// link)"), else the system's words for why it cannot be opened (*error
// their number).
int OpenOwnFile(const std::string& path, int access, bool severalNames, std::string* why, int* error);

// What the status shows when it is not a regular file of its own name, in
// OpenOwnFile's words; nil for one.
const char* DescribeNotOwnKind(const struct stat& info, bool severalNames);

// What stands at the path that OpenOwnFile would refuse, in its words; ""
// for a regular file (of one name, when severalNames is asked) or no file.
std::string DescribeNotOwnFile(const std::string& path, bool severalNames = true);

// What WriteOwnFilePieces and RemakeOwnFilePieces made of the file.
enum class OwnWrite { kWritten, kNotOwn, kFailed, kKept };
// Creates or replaces the file with the pieces as WriteFilePieces does, but
// only a regular file of its own name: a symbolic link at the name (its
// target is never opened), a folder, FIFO, device or socket, or a file of
// several names (a hard link, whose other names would change with it) is
// refused and left as it is: kNotOwn, *why (when given) saying what stands
// there (OpenOwnFile's words). kFailed, the file removed again, when it
// cannot be made or written whole: *why and the thread's last write failure
// give the system's words.
OwnWrite WriteOwnFilePieces(const IDFile& file, const std::string_view* pieces, size_t count, std::string* why);

// Makes the file anew with the pieces, for a caller to whom a regular file
// of one name at the path is its own whoever made it (a file of a name it
// keeps for itself, left by a run of another user, say): that file is
// removed and the file made new (never through a link put there
// meanwhile), so a file the caller may not open does not keep it from the
// name; where the folder lets it not be removed (another user's file in a
// sticky folder, a folder the caller may not write into), it is written in
// place when the caller may, and else left as it is: kKept, *why saying
// why. What is not a regular file of one name is refused and left as it is
// (kNotOwn), as WriteOwnFilePieces does; kFailed when the file cannot be
// made or written whole (the system's words in *why).
OwnWrite RemakeOwnFilePieces(const IDFile& file, const std::string_view* pieces, size_t count, std::string* why);

}  // namespace FileUtils
