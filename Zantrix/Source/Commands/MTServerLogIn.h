// What the commands that talk to the server share for their log-in: the
// server's URL and cache folder name as the log-in dialog derives them,
// and the password read from a bounded line and wiped after use.
#pragma once
#include <cstddef>
#include <string>

namespace MTServerLogIn {
// The longest password line read.
constexpr size_t kMaxPasswordBytes = 4096;

// "http://" in front unless a scheme is there, a final "/".
std::string GetServerURL(const std::string& address);
// Lower-cased, scheme removed, every ":" removed, the part before the
// first "/" (so "http://127.0.0.1:8080/" gives "127.0.0.18080").
std::string GetServerHost(const std::string& address);
// Reads one line of at most kMaxPasswordBytes from the descriptor, without
// its line end. False when nothing came or the line is too long (*tooLong).
bool ReadBoundedLine(int fd, std::string* line, bool* tooLong);
// The first line of a regular file (a FIFO would block and a device never
// end: nothing else is read). False with the reason (": not a regular
// file", ": its first line is too long", or "") in *why.
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* why);
void Wipe(std::string& secret);
}  // namespace MTServerLogIn
