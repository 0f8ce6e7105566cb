// What a document's dump (`layout-host dump`, a session's "dump document")
// shows of its page items, the items below them (a group's members, a
// frame's image) included.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct DumpedItems {
    std::vector<std::string> pages;       // the pages' numbers, in order
    std::multiset<std::string> kinds;     // every item's kind
    std::set<std::string> ids;            // the QuorvaneID labels that are set
    std::multiset<std::string> pictures;  // the file name of each placed image
};

inline void AddDumpedItems(const nlohmann::json& items, DumpedItems& out) {
    if (!items.is_array()) return;
    for (const nlohmann::json& item : items) {
        out.kinds.insert(item.value("kind", ""));
        const nlohmann::json keyed = item.value("labels", nlohmann::json::object()).value("keyed", nlohmann::json());
        if (keyed.is_object() && !keyed.value("QuorvaneID", "").empty()) out.ids.insert(keyed.value("QuorvaneID", ""));
        const nlohmann::json link = item.value("link", nlohmann::json());
        if (link.is_object()) out.pictures.insert(std::filesystem::path(link.value("path", "")).filename().string());
        AddDumpedItems(item.value("children", nlohmann::json()), out);
    }
}

// The dump's pages and items; nothing for a dump that is no document.
inline DumpedItems ReadDumpedItems(const nlohmann::json& dump) {
    DumpedItems out;
    if (!dump.is_object() || !dump.value("pages", nlohmann::json()).is_array()) return out;
    for (const nlohmann::json& page : dump["pages"]) {
        out.pages.push_back(page.value("number", ""));
        AddDumpedItems(page.value("items", nlohmann::json()), out);
    }
    return out;
}
