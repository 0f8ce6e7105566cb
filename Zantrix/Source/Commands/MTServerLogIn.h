// What the commands that talk to the server share for their log-in: the
// password read from a bounded line and wiped after use, and why a log-in
// or a call failed, in the words of the log-in's alerts (MTCallFailure).
// The server's URL and cache folder name come from MTServerAddress, as in
// the log-in dialog.
#pragma once
#include <cstddef>
#include <string>

class TQuorvane;

namespace MTServerLogIn {
// The longest password line read.
constexpr size_t kMaxPasswordBytes = 4096;

// Reads one line of at most kMaxPasswordBytes from the descriptor, without
// its line end. False when nothing came or the line is too long (*tooLong).
// waitForInput, when given, is called before each read and waits until the
// descriptor has input; when it returns false the reading ends (false).
bool ReadBoundedLine(int fd, std::string* line, bool* tooLong, bool (*waitForInput)(int fd) = nullptr);
// The first line of a regular file (a FIFO would block and a device never
// end: nothing else is read). False with the cause in *why: the system's
// reason ("No such file or directory", "Permission denied"), what the
// file is instead of a regular one ("a folder, not a regular file"), "the
// file is empty", "its first line is empty" or "its first line is too
// long".
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* why);
void Wipe(std::string& secret);

// Why the client's last call got no usable answer, as the log-in's alert
// says it (its ^1 the server's URL), with the runtime's own words in
// brackets and, for a certificate not trusted, the option that trusts one.
std::string DescribeCallFailure(const TQuorvane& client, const std::string& url);
// Why the client's log-in failed: the call's failure, the server's
// refusal (its reason), or a user name and password the server does not
// know.
std::string DescribeLogInFailure(const TQuorvane& client, const std::string& url);
}  // namespace MTServerLogIn
