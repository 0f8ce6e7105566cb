/*
 * Gives the fuzz targets a scratch folder, a started host, clean-up between inputs, file access
 * and one way to report a broken rule. The folder is made on first use and holds the host's cache
 * as well. It is removed on normal exit, but Fail aborts, which skips exit handlers, so the files
 * of a failing input stay on disk.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "DocumentModel.h"
#include "HostApplication.h"

namespace fs = std::filesystem;

namespace ZXFuzz {

namespace {
void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(ScratchFolder(), ec);
}
}  // namespace

const std::string& ScratchFolder() {
    // Kept for the whole process: the exit handler that removes the folder
    // runs after static objects are gone.
    static const std::string* const folder = [] {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "zx-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) Fail("a scratch folder can be made");
        std::atexit(&RemoveScratch);
        return new std::string(buf.data());
    }();
    return *folder;
}

bool StartHost() {
    // The start is tried once per process; later calls return that first result, even a failure.
    static const bool started = [] {
        HostOptions options;
        options.cacheRoot = ScratchFolder() + "/cache";
        std::string error;
        const bool ok = HostApplication::Get().Start(options, &error);
        if (!ok) std::fprintf(stderr, "the host did not start: %s\n", error.c_str());
        return ok;
    }();
    return started;
}

void CloseEverything() {
    while (HostDocuments::GetDocumentCount() > 0) {
        const int32 before = HostDocuments::GetDocumentCount();
        HostDocuments::CloseDocument(HostDocuments::GetNthDocument(0));
        // The loop closes entry 0 until none is left, so a close that does not lower the count
        // would repeat forever.
        if (HostDocuments::GetDocumentCount() >= before) Fail("an open document can be closed");
    }
    while (HostBooks::CountOpenBooks() > 0) {
        const int32 before = HostBooks::CountOpenBooks();
        HostBooks::CloseBook(HostBooks::GetNthOpenBook(0));
        if (HostBooks::CountOpenBooks() >= before) Fail("an open book can be closed");
    }
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings buffered write errors into the result; a file that could not be opened
    // also gives false.
    return static_cast<bool>(out.flush());
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

void Fail(const char* rule, const std::string& detail) {
    std::fprintf(stderr, "\nbroken rule: %s\n%s\n", rule, detail.c_str());
    std::abort();
}

}  // namespace ZXFuzz
