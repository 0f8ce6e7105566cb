/*
 * Runs a session script against a freshly started server and turns what it left behind into plain
 * strings that tests can compare. Start comes first, then any scripted server answers, then
 * RunScript, and only then the readers. Rows, Text, Enabled and Entries read the events recorded
 * for a step, while RequestsOf and RequestField read the server's request log.
 */
#include "BrowserSessionSupport.h"

using nlohmann::json;

bool BrowserRun::Start() {
    // The configuration holds the server's address, so it is written only once the server runs.
    if (!run.Start(ZX_BROWSER_FIXTURE_DIR)) return false;
    run.scripts = ZX_BROWSER_SESSIONS_DIR;
    run.WriteConfig("http://" + run.Address() + "/");
    return true;
}

::testing::AssertionResult BrowserRun::RunScript(const std::string& script) {
    if (run.Run(script) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << script << ": " << run.Error();
}

std::vector<std::string> BrowserRun::Rows(int step) const {
    std::vector<std::string> rows;
    for (const json& row : run.Event(step, "tree").value("rows", json::array()))
        rows.push_back(std::string(2 * row.value("depth", 0), ' ') + row.value("text", "") +
                       (row.value("expanded", false) ? " +" : "") + (row.value("selected", false) ? " *" : ""));
    return rows;
}

std::string BrowserRun::Text(int step, const std::string& widget) const {
    const json w = run.PanelWidget(step, widget);
    if (w.is_null()) return "(missing)";
    return w.value("shown-text", w.value("text", ""));
}

// The widget must be in the step's dump, since json::value works on objects only and throws on
// null; Text is the one that answers for a missing widget.
bool BrowserRun::Enabled(int step, const std::string& widget) const {
    return run.PanelWidget(step, widget).value("enabled", false);
}

std::vector<std::string> BrowserRun::Entries(int step, const std::string& widget) const {
    std::vector<std::string> out;
    for (const json& e : run.PanelWidget(step, widget).value("entries", json::array()))
        out.push_back(e.is_string() ? e.get<std::string>() : e.value("shown-text", e.value("text", "")));
    return out;
}

std::vector<std::string> BrowserRun::RequestsOf(std::initializer_list<const char*> operations) const {
    std::vector<std::string> out;
    for (const std::string& line : run.server.Log()) {
        // Parsed without exceptions: a line that is not JSON gives a discarded value, which the
        // next check skips.
        const json entry = json::parse(line, nullptr, false);
        if (!entry.is_object()) continue;
        const std::string op = entry.value("operation", "");
        for (const char* wanted : operations)
            if (op == wanted) out.push_back(op);
    }
    return out;
}

std::string BrowserRun::RequestField(const std::string& operation, int n, const std::string& field) const {
    for (const std::string& line : run.server.Log()) {
        const json entry = json::parse(line, nullptr, false);
        if (!entry.is_object() || entry.value("operation", "") != operation) continue;
        // Counts down on matching requests only, so n starts at 0: with n = 1 the first match is
        // passed over and the second is read.
        if (n-- > 0) continue;
        const json fields = entry.value("fields", json::object());
        return fields.is_object() && fields.contains(field) && fields[field].is_string()
                   ? fields[field].get<std::string>()
                   : std::string();
    }
    // The same "" as for an empty or absent field, so a test expecting "" does not prove that the
    // request was made.
    return std::string();
}
