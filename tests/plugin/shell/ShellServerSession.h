// A `layout-host session` script run with the plug-in against the
// stand-in server (in this process, on loopback, on the sample fixture),
// with a config.ini of the test's naming the server: the transcript, the
// server's request log and the files the run leaves.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZantrixServer.h"

class ShellServerSession {
public:
    // Starts the server (on the sample fixture, or on the fixture folder
    // given); false (and the reason in Error) when it cannot.
    bool Start();
    bool Start(const std::string& fixture);
    const std::string& Error() const { return fError; }
    // "127.0.0.1:PORT", the server's address without a scheme.
    std::string Address() const;
    // The cache folder the plug-in derives from the address.
    std::string ServerHost() const;
    // config.ini (product class 0x100) before the start: the project folder
    // and the WebHosts value; its path.
    std::string WriteConfig(const std::string& webHosts);
    std::string ProjectFolder() const { return work.Path() + "/projects"; }

    // Runs the script of the scripts' folder (by default
    // tests/plugin/shell/sessions); the exit code.
    // The options go to layout-host, the session options to its session
    // command (--pictures DIR).
    int Run(const std::string& script, const std::string& options = "", const std::string& sessionOptions = "");
    std::string scripts;
    // Sets the scripts' folder, relative to the source tree.
    void SetSessionFolder(const std::string& folder);
    const std::vector<nlohmann::json>& Lines() const { return fLines; }
    std::vector<nlohmann::json> Events(int step, const std::string& kind) const;
    std::string Result(int step) const;
    // The one event of the kind at the step (null when there is none).
    nlohmann::json Event(int step, const std::string& kind) const;
    // The session keys of the step's "dump session".
    nlohmann::json Keys(int step) const { return Event(step, "session").value("keys", nlohmann::json()); }
    // A widget of the step's "dump panel" (searched at any depth).
    nlohmann::json PanelWidget(int step, const std::string& id) const;

    // The server's requests in order: operation, and "+" when the session
    // cookie came with it.
    std::vector<std::string> Requests() const;

    ZantrixServer server;
    TempDir cache, work;

private:
    std::string fError;
    std::vector<nlohmann::json> fLines;
};
