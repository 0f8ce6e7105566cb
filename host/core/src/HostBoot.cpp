#include "HostBoot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The first line of the file, its end and the blanks before it taken off;
// "" when it cannot be read or holds a blank or a control character.
std::string ReadOneWordLine(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    char text[128];
    ssize_t n;
    do n = ::read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::string();
    std::string line(text, static_cast<size_t>(n));
    line.erase(std::min(line.find('\n'), line.size()));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    for (const char c : line)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::string();
    return line;
}

}  // namespace

namespace HostBoot {

const std::string& GetID() {
    static const std::string id = ReadOneWordLine("/proc/sys/kernel/random/boot_id");
    return id;
}

}  // namespace HostBoot
