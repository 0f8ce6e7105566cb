// Writes docs/session-names.md from the plug-in's resource file: each
// panel with its widgets, each dialog layout with its widgets, and each
// action, by the name a session script gives it and its ID. Run by the
// build:
//   MakeSessionNames RESOURCES OUTPUT     writes the page
//   MakeSessionNames --check RESOURCES PAGE
//                                         exit 1 when PAGE is not the page
//                                         the resource file gives
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

using nlohmann::ordered_json;

namespace {

// The page's place in the source tree, for the messages.
const char kPage[] = "docs/session-names.md";

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

class PageWriter {
public:
    explicit PageWriter(const ordered_json& resources) : fResources(resources) {}

    std::string MakePage() {
        fOut << "# Names for session scripts\n\n"
                "Written by the build from the plug-in's resource file (`apps/layout-host/MakeSessionNames.cpp`,\n"
                "target `session-names-page`): do not edit it by hand. The test `SessionNamesPage.IsCurrent` fails\n"
                "when it is not the page the resource file gives; `cmake --build BUILD --target\n"
                "update-session-names` copies the build's page here.\n\n"
                "A session script (docs/host.md, \"Sessions\") names panels, widgets, dialog layouts and actions\n"
                "by these names or by their IDs. Texts are the en_US ones; \"the host's\" marks a name the host\n"
                "defines.\n\n## Panels\n";
        for (const ordered_json& panel : List("panels")) {
            fOut << "\n### " << Name(panel["id"]) << " (" << ID(panel["id"]) << ")";
            if (panel.contains("title")) fOut << ": " << Quoted(Text(panel["title"], true));
            fOut << "\n\n";
            Widgets(panel);
        }
        fOut << "\n## Dialog layouts\n\nWritten `dialog VIEW STEP; ...` with the view as a hex ID.\n";
        for (const ordered_json& dialog : List("dialogs")) {
            fOut << "\n### " << ID(dialog["view"]);
            if (dialog.contains("title")) fOut << ": " << Quoted(Text(dialog["title"], true));
            fOut << "\n\n";
            Widgets(dialog);
        }
        fOut << "\n## Actions\n\nChosen with `menu ACTION`.\n\n| Action | ID | Menu text |\n|---|---|---|\n";
        for (const ordered_json& action : List("actions"))
            fOut << "| " << Name(action["id"]) << " | " << ID(action["id"]) << " | "
                 << Cell(action.contains("name") ? Text(action["name"], true) : std::string()) << " |\n";
        return fOut.str();
    }

private:
    ordered_json List(const char* key) const {
        return fResources.contains(key) && fResources[key].is_array() ? fResources[key] : ordered_json::array();
    }

    // An ID's value: a number, a "0x..." text, or a name of "ids".
    std::string ID(const ordered_json& id, int depth = 0) const {
        if (id.is_number_unsigned()) return Hex(id.get<uint64_t>());
        if (!id.is_string()) return "?";
        const std::string text = id.get<std::string>();
        if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
            return Hex(std::strtoull(text.c_str() + 2, nullptr, 16));
        const ordered_json& ids = fResources.contains("ids") ? fResources["ids"] : ordered_json::object();
        if (depth < 16 && ids.is_object() && ids.contains(text)) return ID(ids[text], depth + 1);
        return "the host's";
    }
    static std::string Name(const ordered_json& id) { return id.is_string() ? id.get<std::string>() : "-"; }

    // A text as the user sees it: a key of the string table, translated.
    std::string Text(const ordered_json& value, bool translatable) const {
        if (!value.is_string()) return std::string();
        const std::string key = value.get<std::string>();
        if (!translatable) return key;
        const ordered_json& strings = fResources.contains("strings") ? fResources["strings"] : ordered_json::object();
        if (strings.contains("en_US") && strings["en_US"].contains(key) && strings["en_US"][key].is_string())
            return strings["en_US"][key].get<std::string>();
        return key;
    }
    // A text in a table cell: on one line, "|" escaped.
    static std::string Cell(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n' || c == '\r' || c == '\t')
                out += ' ';
            else if (c == '|')
                out += "\\|";
            else
                out += c;
        }
        return out;
    }
    static std::string Quoted(const std::string& text) { return "\"" + Cell(text) + "\""; }

    void Widgets(const ordered_json& layout) {
        if (!layout.contains("widgets") || layout["widgets"].empty()) {
            fOut << "No widgets.\n";
            return;
        }
        fOut << "| Widget | ID | Kind | Text |\n|---|---|---|---|\n";
        for (const ordered_json& w : layout["widgets"]) {
            const bool translatable = !w.contains("translatable") || w["translatable"] != false;
            fOut << "| " << Name(w["id"]) << " | " << ID(w["id"]) << " | " << Cell(w.value("kind", "")) << " | "
                 << Cell(w.contains("text") ? Text(w["text"], translatable) : std::string()) << " |\n";
        }
    }

    const ordered_json& fResources;
    std::ostringstream fOut;
};

bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::cerr << "usage: MakeSessionNames RESOURCES OUTPUT | --check RESOURCES PAGE\n";
        return 2;
    }
    const std::string resourcePath = argv[check ? 2 : 1], pagePath = argv[check ? 3 : 2];
    std::string text;
    if (!ReadText(resourcePath, &text)) {
        std::cerr << "MakeSessionNames: cannot read " << resourcePath << "\n";
        return 1;
    }
    const ordered_json resources = ordered_json::parse(text, nullptr, false);
    if (!resources.is_object()) {
        std::cerr << "MakeSessionNames: " << resourcePath << " is no JSON object\n";
        return 1;
    }
    const std::string page = PageWriter(resources).MakePage();
    if (check) {
        std::string committed;
        if (ReadText(pagePath, &committed) && committed == page) return 0;
        std::cerr << kPage << " is not the page the plug-in's resource file gives: run\n"
                  << "  cmake --build BUILD --target update-session-names\n"
                  << "and commit it.\n";
        return 1;
    }
    std::ofstream out(pagePath, std::ios::binary | std::ios::trunc);
    out << page;
    if (!out.flush()) {
        std::cerr << "MakeSessionNames: cannot write " << pagePath << "\n";
        return 1;
    }
    return 0;
}
