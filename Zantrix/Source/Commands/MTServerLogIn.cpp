#include "MTServerLogIn.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "IDFile.h"

namespace MTServerLogIn {

bool ReadBoundedLine(int fd, std::string* line, bool* tooLong) {
    line->clear();
    *tooLong = false;
    char c = 0;
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        if (line->size() >= kMaxPasswordBytes) {
            *tooLong = true;
            return false;
        }
        line->push_back(c);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* why) {
    why->clear();
    bool16 regular = kTrue;
    FILE* file = FileUtils::OpenRegularFile(IDFile(path), &regular);
    if (!file) {
        if (!regular) *why = ": not a regular file";
        return false;
    }
    bool tooLong = false;
    const bool read = ReadBoundedLine(fileno(file), password, &tooLong);
    std::fclose(file);
    if (!read) {
        if (tooLong) *why = ": its first line is too long";
        Wipe(*password);
        return false;
    }
    return true;
}

void Wipe(std::string& secret) {
    for (char& c : secret) c = '\0';
    secret.clear();
}

}  // namespace MTServerLogIn
