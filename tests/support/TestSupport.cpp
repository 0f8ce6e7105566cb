/*
 * Gives tests their temporary folders, file helpers and build paths, and runs the layout host
 * either as a child process or inside the test through ScopedHost. It also reports allocations,
 * heap use and open descriptors, so that a test can compare readings taken around a piece of work.
 */
#include "TestSupport.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <atomic>

#include <gtest/gtest.h>

#include "AddressChecks.h"
#include "AllocationCount.h"

#ifdef ZX_ADDRESS_CHECKS
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace fs = std::filesystem;

// mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy of the
// template.
TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zx-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    fPath = made ? made : tmpl;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(fPath, ec);
}

std::string BuildBinDir() {
    const char* bin = std::getenv("ZX_BIN_DIR");
    return bin ? bin : ZX_BIN_DIR_DEFAULT;
}

std::string PluginLibraryPath() { return BuildBinDir() + "/Zantrix.so"; }

// Makes one shell word: it's becomes 'it'\''s', closing the quotes, adding an escaped quote and
// opening them again.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Tries the access in a forked child, since dropping the user cannot be undone in the test's own
// process. Groups go before the user ID, because after setuid the right to change them is lost.
bool BoundUserCanRunLayoutHost() {
    const std::string bin = BuildBinDir(), program = bin + "/layout-host";
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool reached = ::setgroups(0, nullptr) == 0 && ::setgid(kBoundUserID) == 0 &&
                             ::setuid(kBoundUserID) == 0 && ::access(program.c_str(), X_OK) == 0 &&
                             ::access(bin.c_str(), R_OK | X_OK) == 0;
        ::_exit(reached ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Only the program, the cache root and the error file are quoted; args, options and runner reach
// the shell as written, so callers quote their own values. Standard error goes through a file in
// cacheRoot, which must exist.
Outcome RunLayoutHost(const std::string& cacheRoot, const std::string& args, const std::string& options,
                      int limitSeconds, const std::string& runner) {
    const std::string errFile = cacheRoot + "/stderr.txt";
    const std::string limit = limitSeconds > 0 ? "timeout -s KILL " + std::to_string(limitSeconds) + " " : "";
    const std::string command = limit + runner + Quote(BuildBinDir() + "/layout-host") + " " + options +
                                " --cache-root " + Quote(cacheRoot) + " " + args + " 2>" + Quote(errFile);
    Outcome o;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) o.out.append(buf.data(), n);
    const int status = pclose(p);
    // -1 stands for a shell that did not exit normally.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = ReadFileText(errFile);
    return o;
}

std::string SourceDir() {
    const char* src = std::getenv("ZX_TEST_SOURCE_DIR");
    return src ? src : ZX_SOURCE_DIR_DEFAULT;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// A host that is already running is stopped first and its options are kept, so that the destructor
// can start it again.
ScopedHost::ScopedHost(const std::string& cacheRoot, uint32 productFS, bool withPlugin) {
    HostOptions options;
    options.cacheRoot = cacheRoot;
    options.productFS = productFS;
    if (withPlugin) options.plugins.push_back(PluginLibraryPath());
    HostApplication& app = HostApplication::Get();
    if (app.IsRunning()) {
        fDisplaced = true;
        fDisplacedOptions = app.GetOptions();
        app.Quit();
    }
    fStarted = app.Start(options, &fError);
}

ScopedHost::~ScopedHost() {
    HostApplication& app = HostApplication::Get();
    // This host must quit before the displaced one can take its place.
    app.Quit();
    std::string error;
    if (fDisplaced && !app.Start(fDisplacedOptions, &error)) ADD_FAILURE() << "the displaced host did not start again: " << error;
}

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// The hooks are installed once, on the first call, and count from there. Take one reading before
// the work and subtract it from a later one; -1 means no counting.
long long AllocationsMade() {
#ifdef ZX_ADDRESS_CHECKS
    static const bool counting =
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, size_t) { gAllocations.fetch_add(1, std::memory_order_relaxed); },
            [](const volatile void*) {}) != 0;
    return counting ? gAllocations.load() : -1;
#else
    return -1;
#endif
}

long long HeapInUse() {
#ifdef ZX_ADDRESS_CHECKS
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// Returns 0 when the folder cannot be opened. For the calling process, the count includes the
// descriptor used to list the folder.
size_t CountOpenDescriptors(int pid) {
    std::error_code error;
    size_t open = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++open;
    return open;
}
