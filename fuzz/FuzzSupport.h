// What the libFuzzer harnesses share: a scratch folder per process, a
// headless host started once, whole-file reads and writes, and the check
// that ends a run with a report when a harness's rule is broken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZXFuzz {
// A new folder under the system's temporary folder, removed at exit.
const std::string& ScratchFolder();
// Starts the host (without plug-ins) on a cache inside the scratch folder;
// false when it cannot start.
bool StartHost();
// Closes every open document and book.
void CloseEverything();

bool WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Reports the broken rule and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* rule, const std::string& detail = std::string());
inline void Check(bool holds, const char* rule, const std::string& detail = std::string()) {
    if (!holds) Fail(rule, detail);
}
}  // namespace ZXFuzz
