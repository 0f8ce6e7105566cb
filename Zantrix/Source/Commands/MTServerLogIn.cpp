/*
 * Reads a password byte by byte up to its line end and puts failed server calls into words.
 * ReadPasswordFile opens the file, lends its descriptor to ReadBoundedLine and turns the returned
 * bool and tooLong into one cause. DescribeLogInFailure goes by the outcome of the client's last
 * call, so it must run before the client makes another one.
 */
#include "MTServerLogIn.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "IDFile.h"
#include "MTCallFailure.h"
#include "TQuorvane.h"

namespace MTServerLogIn {

bool ReadBoundedLine(int fd, std::string* line, bool* tooLong, bool (*waitForInput)(int fd)) {
    line->clear();
    *tooLong = false;
    char c = 0;
    bool any = false;
    for (;;) {
        if (waitForInput && !waitForInput(fd)) return false;
        // One byte a read, so that whatever follows the line end stays in the descriptor for its
        // next reader.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        // The line end is tested first: 4096 bytes and then '\n' pass, a 4097th byte other than
        // '\n' fails. A '\r' counts as one of them.
        if (line->size() >= kMaxPasswordBytes) {
            *tooLong = true;
            return false;
        }
        line->push_back(c);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    // A bare line end gives true with an empty line; input that ends before a byte came gives
    // false.
    return any;
}

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* why) {
    why->clear();
    password->clear();
    const IDFile file(path);
    FILE* in = FileUtils::OpenRegularFile(file);
    if (!in) {
        *why = FileUtils::DescribeUnreadable(file);
        return false;
    }
    bool tooLong = false;
    const bool read = ReadBoundedLine(fileno(in), password, &tooLong);
    std::fclose(in);
    if (read && !password->empty()) return true;
    *why = tooLong ? "its first line is too long" : read ? "its first line is empty" : "the file is empty";
    Wipe(*password);
    return false;
}

void Wipe(std::string& secret) {
    for (char& c : secret) c = '\0';
    secret.clear();
}

std::string DescribeCallFailure(const TQuorvane& client, const std::string& url) {
    std::string cause = MTCallFailure::DescribeCause(client, PMString(url.c_str())).GetUTF8String();
    if (client.GetLastFailureKind() == TQuorvane::kTlsUntrusted) cause += " (--ca-file)";
    const std::string words = client.GetLastFailureText().GetUTF8String();
    return words.empty() ? cause : cause + " [" + words + "]";
}

std::string DescribeLogInFailure(const TQuorvane& client, const std::string& url) {
    switch (client.GetLastCallOutcome()) {
        case TQuorvane::kCallFailed:
            return DescribeCallFailure(client, url);
        case TQuorvane::kCallFault:
            return "the server refused it: " + client.GetLastFaultString().GetUTF8String();
        default:
            return "wrong user name or password";
    }
}

}  // namespace MTServerLogIn
