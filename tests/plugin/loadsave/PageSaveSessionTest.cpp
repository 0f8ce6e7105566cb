// A page loaded from the sample server into a new document, edited and
// saved with its frames and text, as a new user does it in a `layout-host
// session` script: read back from the transcript, the server's request log
// and the server's store.
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellServerSession.h"

using nlohmann::json;

namespace {

class PageSaveSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start()) << run.Error();
        run.scripts = SourceDir() + "/tests/plugin/loadsave/sessions";
        run.WriteConfig("http://" + run.Address() + "/");
    }
    void RunSession() {
        ASSERT_EQ(run.Run("page-save.session"), 0) << run.Error();
        for (int step = 1; step <= 20; ++step) ASSERT_EQ(run.Result(step), "ok") << step;
    }
    int Count(const std::string& operation) const {
        const std::vector<std::string> requests = run.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
            return r.rfind(operation, 0) == 0 && (r.size() == operation.size() || r[operation.size()] == '+');
        }));
    }
    std::string Alerts(int step, const char* member) const {
        std::string out;
        for (const json& a : run.Events(step, "alert")) out += a.value(member, "") + "|";
        return out;
    }
    bool Exists(const std::string& id) {
        bool found = false;
        run.server.WithStore([&](ServerStore& s) { found = s.Find(id) != nullptr; });
        return found;
    }
    std::string Field(const std::string& id, const std::string& field) {
        std::string value = "<none>";
        run.server.WithStore([&](ServerStore& s) {
            const StoreItem* item = s.Find(id);
            if (item && item->fields.count(field)) value = item->fields.at(field);
        });
        return value;
    }
    ShellServerSession run;
};

TEST_F(PageSaveSession, KeepsTheServersFramesAndSendsBackThePageAsLoaded) {
    RunSession();
    // The page came with its frames.
    const std::string document = run.Event(14, "document").dump();
    EXPECT_NE(document.find("{F-BODY}"), std::string::npos);
    EXPECT_NE(document.find("{F-SKY}"), std::string::npos);
    // Saved: nothing deleted, the new frame in a new snippet of the page.
    EXPECT_EQ(Alerts(20, "key"), "0x149700kItemsSavedRemindMasterStringKey|") << Alerts(20, "text");
    EXPECT_EQ(Count("DeleteItem"), 0);
    EXPECT_TRUE(Exists("{F-BODY}"));
    EXPECT_TRUE(Exists("{F-SKY}"));
    // The page goes back with the size and master it was loaded with, not
    // the new document's.
    EXPECT_EQ(Field("{PG-2}", "Width"), "210");
    EXPECT_EQ(Field("{PG-2}", "Height"), "297");
    EXPECT_EQ(Field("{PG-2}", "MasterPrefix"), "A");
    EXPECT_EQ(Field("{PG-2}", "MasterBase"), "Master");
}

// A server that answers 0 and "" on success: the save's calls went
// through, and the user is told the items were saved.
TEST_F(PageSaveSession, AnsweredZerosAndEmptyTextsAreASuccess) {
    for (int i = 0; i < 40; ++i) {
        run.server.Script("SetDataFieldValue", ScriptedAnswer::Value("0"));
        run.server.Script("SetDataFieldsValues", ScriptedAnswer::Value("0"));
    }
    run.server.Script("SetItemsByXml", ScriptedAnswer::Value(""));
    run.server.Script("SetItemsContentByXml", ScriptedAnswer::Value("0"));
    RunSession();
    EXPECT_EQ(Alerts(20, "key"), "0x149700kItemsSavedRemindMasterStringKey|") << Alerts(20, "text");
}

// A fault is a failure, and the user reads the server's reason.
TEST_F(PageSaveSession, AFaultIsAFailureWithTheServersReason) {
    run.server.Script("SetItemsByXml", ScriptedAnswer::Fault("the store is busy"));
    RunSession();
    const std::vector<json> alerts = run.Events(20, "alert");
    ASSERT_EQ(alerts.size(), 2u) << Alerts(20, "text");
    EXPECT_EQ(alerts[0].value("kind", ""), "error");
    EXPECT_NE(alerts[0].value("text", "").find("the store is busy"), std::string::npos) << Alerts(20, "text");
    EXPECT_EQ(alerts[1].value("key", ""), "0x149700kMTButtonEvents16StringKey");
}

}  // namespace
