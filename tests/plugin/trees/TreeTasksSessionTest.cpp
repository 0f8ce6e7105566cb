// The project panel's changes of the server's tree through `layout-host
// session` scripts (tests/plugin/trees/tasks/sessions) against the stand-in
// server on the tasks fixture: the project opened from the workbox, then
// delete (cancelled, confirmed, refused by the rights), the four moves,
// add from a branch, duplicate with copies, and check-out and check-in.
// Each script's steps 1 to 10 log in and open the project.
#include <gtest/gtest.h>

#include "ShellServerSession.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

class TaskSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start(ZX_TASKS_FIXTURE_DIR)) << run.Error();
        run.scripts = SourceDir() + "/tests/plugin/trees/tasks/sessions";
        run.WriteConfig("http://" + run.Address() + "/");
    }
    void RunScript(const std::string& script) { ASSERT_EQ(0, run.Run(script)) << run.Error(); }

    // The rows of the step's "dump tree" below the pages folder: the names,
    // " *" for the selected one.
    Strings Pages(int step) const {
        Strings rows;
        int pagesDepth = -1;
        for (const json& row : run.Event(step, "tree").value("rows", json::array())) {
            const int depth = row.value("depth", 0);
            if (pagesDepth >= 0 && depth <= pagesDepth) pagesDepth = -1;
            if (pagesDepth >= 0 && depth == pagesDepth + 1)
                rows.push_back(row.value("text", "") + (row.value("selected", false) ? " *" : ""));
            if (row.value("text", "") == "Pages") pagesDepth = depth;
        }
        return rows;
    }
    // The alerts of a step: their keys, or for a text without a key the
    // shown text.
    Strings Alerts(int step) const {
        Strings out;
        for (const json& alert : run.Events(step, "alert")) out.push_back(alert.value("key", ""));
        return out;
    }
    json Alert(int step, size_t n) const {
        const std::vector<json> alerts = run.Events(step, "alert");
        return n < alerts.size() ? alerts[n] : json();
    }
    int Count(const std::string& operation) const {
        int n = 0;
        for (const std::string& line : run.server.Log())
            if (json::parse(line, nullptr, false).value("operation", "") == operation) ++n;
        return n;
    }
    std::string Field(const std::string& operation, const std::string& field) const {
        std::string value;
        for (const std::string& line : run.server.Log()) {
            const json entry = json::parse(line, nullptr, false);
            if (entry.value("operation", "") == operation && entry["fields"].contains(field))
                value = entry["fields"][field].is_string() ? entry["fields"][field].get<std::string>()
                                                           : entry["fields"][field].dump();
        }
        return value;
    }

    ShellServerSession run;
};

TEST_F(TaskSession, DeleteAsksWithTheComposedMessageAndHonoursCancelAndTheRights) {
    RunScript("delete.session");
    const Strings all{"Page 1", "Page 2 *", "Page 3", "Locked page"};
    // Cancelled: the question names the page, nothing is deleted.
    const json question = Alert(13, 0);
    EXPECT_NE(question.value("text", "").find("Page 2"), std::string::npos) << question.dump();
    EXPECT_EQ(question.value("buttons", json()).dump(), R"(["OK","Cancel"])");
    EXPECT_EQ(question.value("default", 0), 2);
    EXPECT_EQ(Pages(14), all);
    // Confirmed: the server deletes, the node goes and the folder is selected.
    EXPECT_EQ(Count("DeleteItem"), 1);
    EXPECT_EQ(Pages(17), (Strings{"Page 1", "Page 3", "Locked page"}));
    // A page without the delete right: refused before any question.
    EXPECT_EQ(Alerts(20), (Strings{"0x149700kNoPermissionStringKey"}));
    EXPECT_EQ(Pages(21), (Strings{"Page 1", "Page 3", "Locked page *"}));
}

TEST_F(TaskSession, MovesReorderThePagesOnTheServerAndInTheTree) {
    RunScript("move.session");
    EXPECT_EQ(Pages(13), (Strings{"Page 1", "Page 3", "Page 2", "Locked page"}));
    EXPECT_EQ(Pages(16), (Strings{"Page 3", "Page 1", "Page 2", "Locked page"}));
    EXPECT_EQ(Pages(19), (Strings{"Page 1", "Page 3", "Page 2", "Locked page"}));
    EXPECT_EQ(Pages(22), (Strings{"Page 1", "Page 2", "Locked page", "Page 3"}));
    EXPECT_EQ(Count("MoveItem"), 4);
}

TEST_F(TaskSession, AddsAPageOfABranchAndDuplicatesAPageWithCopies) {
    RunScript("add-duplicate.session");
    EXPECT_EQ(Field("AddItemFromBranch", "newItemName"), "Back page");
    EXPECT_EQ(Alerts(13), (Strings{"0x149700kMTButtonEvents35StringKey"}));
    EXPECT_EQ(Pages(14), (Strings{"Page 1", "Page 2", "Page 3", "Locked page", "Back page"}));
    EXPECT_EQ(Field("DuplicateItem", "amountOfCopies"), "2");
    EXPECT_EQ(Pages(19), (Strings{"Page 1", "Page 1", "Page 1", "Page 2", "Page 3", "Locked page", "Back page"}));
}

TEST_F(TaskSession, ChecksAPageOutAndInFromThePanel) {
    RunScript("check-out.session");
    EXPECT_EQ(Alerts(13), (Strings{"0x149700kItemSuccesfullyCheckedOut"}));
    EXPECT_EQ(Count("CheckOutPageItem"), 1);
    EXPECT_EQ(Alerts(15), (Strings{"0x149700kItemSuccesfullyCheckedIn"}));
    EXPECT_EQ(Count("CheckInPageItem"), 1);
}

}  // namespace
