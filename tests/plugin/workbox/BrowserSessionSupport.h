// The browser panels' sessions: `layout-host session` scripts of the test
// folder's sessions/ run with the plug-in against the stand-in server on
// the folder's fixture/ (ZX_BROWSER_SESSIONS_DIR, ZX_BROWSER_FIXTURE_DIR),
// read back as tree rows, widget texts and requests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellServerSession.h"

class BrowserRun {
public:
    // Starts the server on the fixture and writes config.ini naming it.
    bool Start();
    // Runs the script (the log-in and the panel's first steps included);
    // the failure when a step could not run.
    ::testing::AssertionResult RunScript(const std::string& script);
    // The rows of the step's "dump tree": depth as blanks, the text, " +"
    // for an expanded row and " *" for a selected one.
    std::vector<std::string> Rows(int step) const;
    // The shown text of a widget of the step's "dump panel"; "(missing)"
    // when there is no such widget.
    std::string Text(int step, const std::string& widget) const;
    bool Enabled(int step, const std::string& widget) const;
    std::vector<std::string> Entries(int step, const std::string& widget) const;
    // The operations the server answered whose name is one of these, in
    // order.
    std::vector<std::string> RequestsOf(std::initializer_list<const char*> operations) const;
    // A request log field ("" when absent) of the n-th request of the
    // operation.
    std::string RequestField(const std::string& operation, int n, const std::string& field) const;

    ShellServerSession run;
};

// A test on a fresh server.
class BrowserSession : public ::testing::Test, public BrowserRun {
protected:
    void SetUp() override { ASSERT_TRUE(Start()) << run.Error(); }
};
