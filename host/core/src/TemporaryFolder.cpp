/*
 * Picks the temporary directory from the environment, else /tmp, and names the cache root beneath
 * it, without creating or checking either.
 */
#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace FileUtils {

std::string GetTemporaryFolder(std::string* variable) {
    // Stays empty when the /tmp fallback is used.
    if (variable) variable->clear();
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (variable) *variable = name;
        if (*value == '/') return value;
        std::error_code ec;
        // Relative values depend on the current directory: ../t in /a/b gives /a/t.
        const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
        return ec ? std::string(value) : absolute.lexically_normal().string();
    }
    return "/tmp";
}

std::string GetDefaultCacheRoot() {
    return (std::filesystem::path(GetTemporaryFolder()) / "layout-host-cache").string();
}

}  // namespace FileUtils
