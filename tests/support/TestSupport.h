// Shared test helpers: temporary folders and a running host with the
// plug-in loaded.
#pragma once
#include <string>
#include "HostApplication.h"

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return fPath; }
    std::string File(const std::string& name) const { return fPath + "/" + name; }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    std::string fPath;
};

// The plug-in library built beside the tests.
std::string PluginLibraryPath();
// The folder of the programs built beside the tests (layout-host,
// zantrix-server, the plug-in): ZX_BIN_DIR when set, else the build's own,
// wherever the tests are started from.
std::string BuildBinDir();
std::string SourceDir();
std::string ReadFileText(const std::string& path);
// Heap bytes in use, where the build counts them (sanitizer builds); -1
// elsewhere.
long long HeapInUse();
bool WriteFileText(const std::string& path, const std::string& text);

// Runs the layout-host built beside the tests on the cache root, with the
// plug-in beside it (or as the options say, e.g. "--no-plugin") and the
// arguments (already quoted for the shell; see Quote). Its standard output,
// its standard error (kept in <cache root>/stderr.txt) and its exit code
// (-1 when it did not exit). With a limit of seconds, a run that takes
// longer is ended (exit 137).
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// runner: a command that runs the host ("setpriv ... "), "" for none.
Outcome RunLayoutHost(const std::string& cacheRoot, const std::string& args, const std::string& options = "",
                      int limitSeconds = 0, const std::string& runner = "");
// How many descriptors the process holds open (its /proc/PID/fd); 0 when
// they cannot be read.
size_t CountOpenDescriptors(int pid);
// The text as one word for the shell.
std::string Quote(const std::string& s);
// The user and group whom permissions bind, for the tests that run the
// host as such a user when they run as root.
constexpr unsigned kBoundUserID = 65534;
// Whether that user can run the layout-host built beside the tests: false
// when it cannot reach the program or its libraries (a build inside a
// folder only root may enter), whose tests then have no such user.
bool BoundUserCanRunLayoutHost();

// Starts the host with the plug-in (or with no plug-in) on a cache root of
// its own, and quits it on destruction. A host that was running before (a
// test binary's shared host, say) is quit first and started again, with its
// options, once this one has quit, so tests of one process can nest them.
class ScopedHost {
public:
    explicit ScopedHost(const std::string& cacheRoot, uint32 productFS = 0x100, bool withPlugin = true);
    ~ScopedHost();
    bool Started() const { return fStarted; }
    const std::string& Error() const { return fError; }

private:
    bool fStarted = false;
    bool fDisplaced = false;
    HostOptions fDisplacedOptions;
    std::string fError;
};
