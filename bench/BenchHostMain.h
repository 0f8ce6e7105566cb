#pragma once

// The main of a benchmark that runs inside a started host.

#include <benchmark/benchmark.h>

#include <cstdio>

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
