// A started host on a cache in a temporary folder of its own, removed with
// everything in it when the workspace goes; and the peak resident memory.
#pragma once
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "HostApplication.h"

struct BenchWorkspace {
    std::filesystem::path root;
    explicit BenchWorkspace(const std::string& name) {
        std::string pattern = "/tmp/" + name + ".XXXXXX";
        const char* made = mkdtemp(pattern.data());
        root = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / name;
        HostOptions options;
        options.cacheRoot = (root / "cache").string();
        std::string error;
        if (!HostApplication::Get().Start(options, &error)) std::fprintf(stderr, "host: %s\n", error.c_str());
    }
    ~BenchWorkspace() {
        HostApplication::Get().Quit();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The process's peak resident memory in KiB.
inline long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
