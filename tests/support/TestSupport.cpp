#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zx-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    fPath = made ? made : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(fPath, ec);
}

std::string PluginLibraryPath() {
    const char* bin = std::getenv("ZX_BIN_DIR");
    return std::string(bin ? bin : ZX_BIN_DIR_DEFAULT) + "/Zantrix.so";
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

ScopedHost::ScopedHost(const std::string& cacheRoot, uint32 productFS, bool withPlugin) {
    HostOptions options;
    options.cacheRoot = cacheRoot;
    options.productFS = productFS;
    if (withPlugin) options.plugins.push_back(PluginLibraryPath());
    fStarted = HostApplication::Get().Start(options, &fError);
}

ScopedHost::~ScopedHost() { HostApplication::Get().Quit(); }
