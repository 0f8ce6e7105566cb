// `layout-host info`: what the host runs with: cache root, product, and the
// loaded plug-ins with their registered implementations.
#include <cstdio>
#include <iostream>

#include "Commands.h"
#include "HostApplication.h"
#include "HostCommandWords.h"
#include "IDFile.h"
#include "LocaleSetting.h"
#include "ObjectModel.h"

// "0x", at most eight digits and the ending zero take 11 bytes, so the buffer holds any uint32;
// 256 gives "0x100".
static std::string Hex(uint32 v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Reads everything from the running host and changes none of its settings. Wrong words end it with
// 2 before anything is printed to standard output.
int RunInfoCommand(const std::vector<std::string>& args) {
    // It takes nothing (its --help is the command line's).
    if (!HostCommandWords::CheckPlainWords("info", "", args, 0, std::cerr)) return 2;
    IDFile cache;
    FileUtils::GetAppCacheFolder(&cache);
    std::cout << "Cache root: " << cache.GetPath() << "\n"
              << "Product feature set: " << Hex(LocaleSetting::GetProductFS()) << "\n"
              << "Session workspace file: " << HostApplication::Get().GetWorkspaceFile() << "\n";
    // With no plug-in loaded the output ends after the three lines above.
    for (const LoadedPlugin& p : HostApplication::Get().GetPlugins()) {
        // The IDs are fetched once per plug-in, since their count is printed before the paths and
        // the IDs themselves after them.
        auto ids = ObjectModel::Get().GetImplementations(p.id);
        std::cout << "Plug-in " << p.name << " (" << Hex(p.id.Get()) << "): " << ids.size()
                  << " implementations registered\n"
                  << "  library:   " << p.bundle.libraryPath << "\n"
                  << "  resources: " << p.bundle.resourcePath << "\n";
        std::cout << "  implementation IDs:";
        for (ImplementationID id : ids) std::cout << " " << Hex(id.Get());
        std::cout << "\n";
    }
    return 0;
}
