/*
 * Picks the cache root and finds out whether it can be used. The choice carries its own wording,
 * so the later check can name the source of the path without working it out again. The check may
 * make the root on disk, so it is more than a question.
 */
#include "CacheRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "TemporaryFolder.h"

CacheRootChoice ChooseCacheRoot(const std::string& option) {
    if (!option.empty()) return {option, "--cache-root " + option, "", ""};
    const char* env = std::getenv("LAYOUT_HOST_CACHE");
    if (env && *env) return {env, std::string("LAYOUT_HOST_CACHE=") + env, "", ""};
    std::string variable;
    const std::string folder = FileUtils::GetTemporaryFolder(&variable);
    const std::string path = FileUtils::GetDefaultCacheRoot();
    // A non-empty variable must name one that is set, since getenv's result is joined to a string
    // and may not be null.
    const std::string folderNamed =
        variable.empty() ? "the temporary folder " + folder : variable + "=" + std::getenv(variable.c_str());
    return {path, "the default cache root " + path, folder, folderNamed};
}

namespace {

// Why the folder cannot be the cache root, in words ("not a folder",
// "Permission denied"); a missing one is made with its parents.
std::string DescribeUnusableRoot(const std::string& root) {
    struct stat info;
    if (::stat(root.c_str(), &info) != 0) {
        // Only a missing path is worth making; an error such as a forbidden parent is reported as
        // it is.
        if (errno != ENOENT) return std::strerror(errno);
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec) return ec.message();
        // The failed first call left info unfilled, and the folder test below reads it.
        if (::stat(root.c_str(), &info) != 0) return std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    // the host writes its folders and files in it
    if (::access(root.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::string();
}

}  // namespace

std::string DescribeUnusableCacheRoot(const CacheRootChoice& choice) {
    if (choice.path.empty()) return std::string();
    if (!choice.folder.empty()) {
        struct stat info;
        // Checked before the root, because making the root with its parents would also make a
        // missing temporary folder.
        if (::stat(choice.folder.c_str(), &info) != 0) return choice.folderNamed + ": " + std::strerror(errno);
        if (!S_ISDIR(info.st_mode)) return choice.folderNamed + ": not a folder";
    }
    const std::string why = DescribeUnusableRoot(choice.path);
    return why.empty() ? why : choice.named + ": " + why;
}
