// Writes the plug-in's resource file: the hand-written parts (one per
// feature, whose entries name IDs) joined into one, with the "ids" block
// made from the list of IDs, placed after "plugin". Parts join block by
// block: lists are appended in the order of the parts, tables take the keys
// of every part (a table inside a table, such as one locale's strings,
// joins key by key), and a key or a plain value given twice is an error.
// Run by the build:
//   MakeResourceFile OUTPUT PART...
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

// Adds one part's block to the joined file; false when the two disagree.
bool JoinBlock(nlohmann::ordered_json& into, const nlohmann::ordered_json& block, const std::string& where) {
    if (into.is_null()) {
        into = block;
        return true;
    }
    if (into.is_array() && block.is_array()) {
        for (const auto& entry : block) into.push_back(entry);
        return true;
    }
    if (into.is_object() && block.is_object()) {
        for (const auto& entry : block.items()) {
            // A table inside a table (the strings of one locale) joins key by key.
            if (into.contains(entry.key()) && into[entry.key()].is_object() && entry.value().is_object()) {
                if (!JoinBlock(into[entry.key()], entry.value(), where + ": " + entry.key())) return false;
                continue;
            }
            if (into.contains(entry.key())) {
                std::cerr << where << ": \"" << entry.key() << "\" is given twice\n";
                return false;
            }
            into[entry.key()] = entry.value();
        }
        return true;
    }
    std::cerr << where << ": given twice, or as another kind of value\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: MakeResourceFile OUTPUT PART...\n";
        return 2;
    }
    nlohmann::ordered_json joined = nlohmann::ordered_json::object();
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::ordered_json part = nlohmann::ordered_json::parse(text.str(), nullptr, false);
        if (!in || part.is_discarded() || !part.is_object() || part.contains("ids")) {
            std::cerr << argv[i] << ": not a JSON object without an \"ids\" block\n";
            return 1;
        }
        for (const auto& entry : part.items()) {
            if (!JoinBlock(joined[entry.key()], entry.value(), std::string(argv[i]) + ": " + entry.key())) return 1;
        }
    }
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    for (const auto& entry : joined.items()) {
        file[entry.key()] = entry.value();
        if (entry.key() == "plugin") file["ids"] = MakeIDs();
    }
    if (!file.contains("ids")) file["ids"] = MakeIDs();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << file.dump(2) << "\n";
    if (!out) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
