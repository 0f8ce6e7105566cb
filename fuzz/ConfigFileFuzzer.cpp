// The configuration file. The input is the file's content, a key and a
// value, separated by NUL bytes. Rules: a failed rewrite leaves the file
// byte for byte; no rewrite leaves its copy behind or writes through a link
// planted at the copy's name; a value or key with a line break is refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "TConfigFileHandler.h"

using namespace ZXFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string content = input.substr(0, first);
    const std::string key = first == std::string::npos ? "WebHosts" : input.substr(first + 1, second - first - 1);
    const std::string value = second == std::string::npos ? "fuzz" : input.substr(second + 1);

    const std::string path = ScratchFolder() + "/config.ini";
    const std::string copy = path + "temp";
    const std::string victim = ScratchFolder() + "/victim.txt";
    Check(WriteFile(path, content) && WriteFile(victim, "victim\n"), "the files can be written");
    ::unlink(copy.c_str());
    if (size % 2 == 1) Check(::symlink(victim.c_str(), copy.c_str()) == 0, "a link can be planted");

    TConfigFileHandler handler;
    Check(handler.OpenConfig(PMString(path)), "the file opens");
    (void)handler.ReadConfigValue(PMString(), PMString(key));
    const bool written = handler.WriteConfigValue(PMString(), PMString(key), PMString(value));
    const std::string after = ReadFile(path);
    char buffer[4096];

    if (!written) Check(after == content, "a failed rewrite leaves the file byte for byte");
    const std::string keyText = PMString(key).GetUTF8String(), valueText = PMString(value).GetUTF8String();
    if (valueText.find_first_of("\r\n") != std::string::npos || keyText.find_first_of("\r\n") != std::string::npos)
        Check(!written, "a key or value with a line break is refused");
    // A link planted there may stay when the rewrite was refused before its
    // copy was made; nothing else may.
    Check(!Exists(copy) || (!written && ::readlink(copy.c_str(), buffer, sizeof buffer) > 0), "no copy is left behind");
    Check(ReadFile(victim) == "victim\n", "a link at the copy's name is not written through");
    return 0;
}
