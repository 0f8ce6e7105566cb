/*
 * Runs layout-host scripts against a server in this process and answers questions about the
 * transcript a run leaves. A caller starts the server, writes a config.ini that names its address,
 * then calls Run, which stores the parsed transcript lines. The lookups by step read those lines,
 * so they describe the latest run alone. Requests reads the server's own log instead, and Run does
 * not clear that.
 */
#include "ShellServerSession.h"

#include <filesystem>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;

bool ShellServerSession::Start() { return Start(ZX_SAMPLE_FIXTURE_DIR); }

bool ShellServerSession::Start(const std::string& fixture) {
    ZantrixServerOptions options;
    options.fixture = fixture;
    return server.Start(options, &fError);
}

std::string ShellServerSession::Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }

// The address without its colon: port 8080 gives 127.0.0.18080, which serves as a folder name and
// not for connecting.
std::string ShellServerSession::ServerHost() const { return "127.0.0.1" + std::to_string(server.Port()); }

std::string ShellServerSession::WriteConfig(const std::string& webHosts) {
    fs::create_directories(cache.Path() + "/Zantrix");
    fs::create_directories(ProjectFolder());
    const std::string config = cache.Path() + "/Zantrix/config.ini";
    WriteFileText(config, "ProjectFolder=" + ProjectFolder() + "\nWebHosts=" + webHosts);
    return config;
}

void ShellServerSession::SetSessionFolder(const std::string& folder) { scripts = SourceDir() + "/" + folder; }

int ShellServerSession::Run(const std::string& script, const std::string& options, const std::string& sessionOptions) {
    const std::string copy = work.File(script);
    const std::string folder = scripts.empty() ? SourceDir() + "/tests/plugin/shell/sessions" : scripts;
    // Overwriting lets one session object run the same script twice; without it the second copy
    // would throw.
    fs::copy_file(folder + "/" + script, copy, fs::copy_options::overwrite_existing);
    const std::string transcript = work.File(script + ".jsonl");
    const Outcome o = RunLayoutHost(
        cache.Path(), "session " + sessionOptions + " --transcript " + Quote(transcript) + " " + Quote(copy), options);
    fLines.clear();
    std::istringstream in(ReadFileText(transcript));
    // Parsing without exceptions turns a malformed line into a discarded value, which the
    // is_object checks in Events and Result then pass over.
    for (std::string line; std::getline(in, line);) fLines.push_back(json::parse(line, nullptr, false));
    if (o.exitCode != 0) fError = o.err;
    return o.exitCode;
}

std::vector<json> ShellServerSession::Events(int step, const std::string& kind) const {
    std::vector<json> out;
    for (const json& l : fLines)
        if (l.is_object() && l.value("step", -1) == step && l.value("event", "") == kind) out.push_back(l);
    return out;
}

json ShellServerSession::Event(int step, const std::string& kind) const {
    const std::vector<json> events = Events(step, kind);
    // Two or more events of the kind also give null, so a caller that expects one event notices a
    // repeated one.
    return events.size() == 1 ? events[0] : json();
}

std::string ShellServerSession::Result(int step) const {
    for (const json& l : fLines)
        if (l.is_object() && l.value("step", -1) == step && l.contains("result")) return l["result"].get<std::string>();
    return "(none)";
}

namespace {
json FindWidget(const json& widgets, const std::string& id) {
    if (!widgets.is_array()) return json();
    for (const json& w : widgets) {
        if (w.value("id", "") == id) return w;
        // The search goes depth first, so a match inside an earlier widget wins over a later
        // sibling. A widget without children passes null down, which is no array and ends the
        // recursion.
        const json found = FindWidget(w.value("children", json()), id);
        if (!found.is_null()) return found;
    }
    return json();
}
}  // namespace

json ShellServerSession::PanelWidget(int step, const std::string& id) const {
    return FindWidget(Event(step, "panel").value("widgets", json()), id);
}

std::vector<std::string> ShellServerSession::Requests() const {
    std::vector<std::string> out;
    for (const std::string& line : server.Log()) {
        const json entry = json::parse(line, nullptr, false);
        if (entry.is_object()) out.push_back(entry.value("operation", "?") + (entry.value("cookie", false) ? "+" : ""));
    }
    return out;
}
