#pragma once

// The main of a benchmark that runs inside a started host, and runs in a
// child process of it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

#include "TestSupport.h"

// Runs the benchmarks that `registerAll` registers inside a host whose cache
// lies in a fresh work folder; `work` points at that folder until they have
// run. Returns the exit code for main: 1 when the arguments or the host's
// start fail.
template <typename Register>
int RunBenchmarksInHost(int argc, char** argv, TempDir*& work, Register registerAll) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TempDir folder;
    work = &folder;
    {
        ScopedHost host(folder.File("cache"), 0x100, false);
        if (!host.Started()) {
            std::fprintf(stderr, "host: %s\n", host.Error().c_str());
            work = nullptr;
            return 1;
        }
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    work = nullptr;
    return 0;
}

// Runs `work` in a child process and gives back the plain value it returns;
// false when the child cannot be made, fails or hands back less than the
// whole value. `use`, when given, gets what the child used.
template <typename T, typename Work>
bool RunInChild(Work work, T* value, rusage* use = nullptr) {
    static_assert(std::is_trivially_copyable<T>::value, "the value crosses a pipe");
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const T answer = work();
        const ssize_t written = write(fds[1], &answer, sizeof answer);
        _exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    const bool read = ::read(fds[0], value, sizeof *value) == static_cast<ssize_t>(sizeof *value);
    close(fds[0]);
    int status = 0;
    rusage ignored{};
    wait4(pid, &status, 0, use ? use : &ignored);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
