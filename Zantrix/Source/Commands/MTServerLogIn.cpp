#include "MTServerLogIn.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "IDFile.h"

namespace MTServerLogIn {

std::string GetServerURL(const std::string& address) {
    std::string url = address;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "http://" + url;
    if (url.empty() || url.back() != '/') url += "/";
    return url;
}

std::string GetServerHost(const std::string& address) {
    std::string host;
    for (char c : address) host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.rfind("http://", 0) == 0) host = host.substr(7);
    if (host.rfind("https://", 0) == 0) host = host.substr(8);
    std::string out;
    for (char c : host)
        if (c != ':') out += c;
    return out.substr(0, out.find('/'));
}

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
