/*
 * Makes one file of each kind a reader must refuse, and frees a reader stuck on a FIFO.
 */
#include "UnreadableFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

bool MakeUnreadableFile(const std::string& path, const std::string& kind, int64_t largeBytes) {
    std::error_code ec;
    if (kind == "folder") return std::filesystem::create_directory(path, ec);
    if (kind == "fifo") return mkfifo(path.c_str(), 0600) == 0;
    if (kind == "zero") {
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    }
    if (kind == "large") {
        // The temporary stream closes at the end of this statement, so its two bytes are written
        // before truncate extends the file.
        std::ofstream(path, std::ios::binary) << "{}";
        return truncate(path.c_str(), largeBytes) == 0;
    }
    // "missing" succeeds by making nothing; an unknown kind fails.
    return kind == "missing";
}

void ReleaseFifoReaders(const std::string& path) {
    // Without O_NONBLOCK this open would itself wait for a reader; with it, it fails at once when
    // there is none.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
}
