// What the commands that talk to the server share for their log-in: the
// password read from a bounded line and wiped after use. The server's URL
// and cache folder name come from MTServerAddress, as in the log-in dialog.
#pragma once
#include <cstddef>
#include <string>

namespace MTServerLogIn {
// The longest password line read.
constexpr size_t kMaxPasswordBytes = 4096;

// Reads one line of at most kMaxPasswordBytes from the descriptor, without
// its line end. False when nothing came or the line is too long (*tooLong).
bool ReadBoundedLine(int fd, std::string* line, bool* tooLong);
// The first line of a regular file (a FIFO would block and a device never
// end: nothing else is read). False with the reason (": not a regular
// file", ": its first line is too long", or "") in *why.
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* why);
void Wipe(std::string& secret);
}  // namespace MTServerLogIn
