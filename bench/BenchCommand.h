// `layout-host publish` run as a user runs it, in a child process of its
// own, for the benchmarks that time the command or measure its memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

// The layout-host the environment variable names, else the one beside this
// program.
inline std::filesystem::path LayoutHostNamedBy(const char* variable) {
    const char* other = std::getenv(variable);
    if (other && *other) return std::filesystem::path(other);
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "layout-host";
}

inline double SecondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// A child process as the parent sees it: from fork to its end on the wall
// clock, the processor time (user and system) of the child and of every
// child it waited for, and its peak resident memory (at least what the
// parent held when it forked: a parent that measures it stays small).
struct ChildRun {
    bool ok = false;
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    double peakBytes = 0;
};

inline ChildRun WaitForChild(pid_t pid, std::chrono::steady_clock::time_point start) {
    ChildRun r;
    if (pid < 0) return r;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = SecondsOf(use.ru_utime) + SecondsOf(use.ru_stime);
    r.peakBytes = static_cast<double>(use.ru_maxrss) * 1024;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = r.status == 0;
    return r;
}

// `HOST --cache-root CACHE publish PROJECT` in a child process, its output
// dropped.
inline ChildRun RunPublishCommand(const std::filesystem::path& host, const std::filesystem::path& cache,
                                  const std::filesystem::path& project) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(host.c_str(), "layout-host", "--cache-root", cache.c_str(), "publish", project.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return WaitForChild(pid, start);
}
