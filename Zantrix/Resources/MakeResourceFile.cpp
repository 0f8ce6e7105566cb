// Writes the plug-in's resource file: the hand-written part
// (Zantrix.resources.json, whose entries name IDs) with the "ids" block
// made from the list of IDs, placed after "plugin". Run by the build:
//   MakeResourceFile TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "ZantrixID.h"

namespace {

std::string Hex(uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

nlohmann::ordered_json MakeIDs() {
    nlohmann::ordered_json ids = nlohmann::ordered_json::object();
    ids["kMTPluginID"] = Hex(kMTPluginID.Get());
#define ZX_ID_ENTRY(name, offset) ids[#name] = Hex(name.Get());
#define ZX_IMPLEMENTATION_ENTRY(name, offset, state) ids[#name] = Hex(name.Get());
    ZX_INTERFACE_IDS(ZX_ID_ENTRY)
    ZX_CLASS_IDS(ZX_ID_ENTRY)
    ZX_IMPLEMENTATION_IDS(ZX_IMPLEMENTATION_ENTRY)
    ZX_ACTION_IDS(ZX_ID_ENTRY)
    ZX_WIDGET_IDS(ZX_ID_ENTRY)
#undef ZX_ID_ENTRY
#undef ZX_IMPLEMENTATION_ENTRY
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: MakeResourceFile TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::ordered_json part = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!in || part.is_discarded() || !part.is_object() || part.contains("ids")) {
        std::cerr << argv[1] << ": not a JSON object without an \"ids\" block\n";
        return 1;
    }
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    for (const auto& entry : part.items()) {
        file[entry.key()] = entry.value();
        if (entry.key() == "plugin") file["ids"] = MakeIDs();
    }
    if (!file.contains("ids")) file["ids"] = MakeIDs();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << file.dump(2) << "\n";
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
