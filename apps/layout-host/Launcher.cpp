// layout-host's program file: reads the command line, starts itself again
// with the heap on large pages where a command runs, and only then loads
// the program's library (the host, its libraries and the program's
// commands) and runs it. A start that is made again has loaded nothing.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ZX_OWN_HEAP 1  // the checker's allocator, not the C library's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_OWN_HEAP 1
#endif
#endif

// A run that keeps many documents open grows its heap by tens of megabytes,
// each small page of it faulted in on its own. The C library backs the heap
// with large pages when its tunables ask for that, and it reads them only as
// the program starts: the host starts itself again with them set, and runs
// on as it is when that fails.
void BackHeapWithLargePages(char** argv) {
#if defined(__GLIBC__) && !defined(ZX_OWN_HEAP)
    const char* current = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = TunablesWithLargePageHeap(current ? current : "");
    if (tunables.empty()) return;
    const std::string before = current ? current : "";
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    if (current)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // A stop signal (SIGINT, SIGTERM, SIGHUP) before the program's handlers
    // are in place is held until RunLayoutHost installs them, not fatal.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    if (ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc)).action == LayoutHostCommandLine::kRun)
        BackHeapWithLargePages(argv);
    // The program's library beside this file, by its path (no search).
    const std::string library = GetProgramFolder() + "/" ZX_PROGRAM_LIBRARY;
    void* program = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!program) {
        const char* why = dlerror();
        std::fprintf(stderr, "layout-host: cannot load %s: %s\n", library.c_str(), why ? why : "unknown error");
        return 1;
    }
    using Run = int (*)(int, char**);
    const Run run = reinterpret_cast<Run>(dlsym(program, "RunLayoutHost"));
    if (!run) {
        std::fprintf(stderr, "layout-host: %s has no RunLayoutHost\n", library.c_str());
        return 1;
    }
    return run(argc, argv);
}
