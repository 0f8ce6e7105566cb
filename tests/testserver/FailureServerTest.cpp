// Failures against the stand-in server: a wrong password, no session, the
// server down, a download that is not there, and the scripted answers
// (fault, closed connection, slow answer past the client's time-out, a
// given value).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "MTConnectionSettings.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"
#include "ZantrixServiceSoapProxy.h"
#include "soapH.h"

namespace {

using FailureServerTest = ServerTest;

// A known user with a wrong password and an unknown user are both refused. The call after them
// still reaches the server, which answers with a fault, hence kCallFault and not kCallFailed.
TEST_F(FailureServerTest, WrongPasswordFailsTheLogInAndLeavesNoSession) {
    EXPECT_FALSE(LogIn(kDemoUser, "wrong"));
    EXPECT_FALSE(LogIn("nobody", kDemoPassword));
    TQuorvane* client = Client();
    EXPECT_EQ(PMString(""), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(TQuorvane::kCallFault, client->GetLastCallOutcome());
    EXPECT_EQ(PMString("Not logged in"), client->GetLastFaultString());
}

TEST_F(FailureServerTest, LogOutEndsTheSessionOnTheServer) {
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    ASSERT_EQ(1u, client->cookies.count(ZantrixServer::kSessionCookie));
    // Copied before the log-out, so that the test can send it again whatever the client does with
    // its own cookies.
    const std::string cookie = client->cookies[ZantrixServer::kSessionCookie];
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    client->LogOut();
    // The old cookie, sent again, is refused.
    ZantrixServiceSoapProxy proxy;
    // A bare proxy stands in for the client here: it sends the old cookie though the client has
    // logged out, so the refusal must come from the server's session check.
    soap_set_cookie(&proxy, ZantrixServer::kSessionCookie, cookie.c_str(), "", "");
    _ns1__GetItemNameByID q;
    q.itemID = L"{PG-1}";
    _ns1__GetItemNameByIDResponse r;
    const std::string endpoint = server.BaseURL() + "tessavo/services/zantrixservice.asmx";
    EXPECT_NE(SOAP_OK, proxy.GetItemNameByID(endpoint.c_str(), nullptr, &q, r));
    EXPECT_STREQ("Not logged in", soap_fault_string(&proxy));
}

TEST_F(FailureServerTest, ServerDownGivesTheFailureValues) {
    // Logged in first, so that the failures below come from the stopped server and not from a
    // missing session.
    ASSERT_TRUE(LogIn());
    server.Stop();
    TQuorvane* client = Client();
    EXPECT_EQ(PMString(""), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    // Each return type has its own failure value: an empty string, -1, 0 or false. A count of 0
    // may also be a real answer, so only the call's outcome tells the two apart.
    EXPECT_EQ(-1, client->SetDataFieldValue("{PR-1}", "Price", "1"));
    EXPECT_EQ(0, client->GetNumberOfLinksForItem("{MD-LEAF}"));
    EXPECT_FALSE(client->LogIn(PMString(kDemoPassword)));
}

TEST_F(FailureServerTest, MissingFileGivesAnEmptyPathAndNoFile) {
    // The item stays in the store and only its picture's file is gone, so it is the request for
    // the file that fails, seen as the 404 in the last log line.
    server.WithStore([](ServerStore& s) { s.Find("{MD-SKY}")->mediaFile = "gone.png"; });
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(PMString(""), Client()->DownloadImage("{MD-SKY}", "Images"));
    EXPECT_FALSE(std::filesystem::exists(cache.File(std::string(kServerHost) + "/Images/{MD-SKY}.png")));
    const std::vector<std::string> log = server.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("\"status\":404"));
}

TEST_F(FailureServerTest, ScriptedFaultReachesTheClient) {
    ASSERT_TRUE(LogIn());
    // Queues one answer for this operation alone; the next call of it uses the answer up.
    server.Script("GetItemNameByID", ScriptedAnswer::Fault("Item store offline"));
    TQuorvane* client = Client();
    EXPECT_EQ(PMString(""), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(TQuorvane::kCallFault, client->GetLastCallOutcome());
    EXPECT_EQ(PMString("Item store offline"), client->GetLastFaultString());
    // Only the next answer was scripted.
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
}

TEST_F(FailureServerTest, ScriptedCloseIsAFailedCall) {
    ASSERT_TRUE(LogIn());
    server.Script("SetItemName", ScriptedAnswer::Close());
    TQuorvane* client = Client();
    EXPECT_FALSE(client->SetItemName("{PG-1}", "Renamed"));
    // No answer arrived, so this counts as a failed call like a stopped server, not as a fault,
    // which is an answer.
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
}

TEST_F(FailureServerTest, SlowAnswerPastTheTimeOutFails) {
    ASSERT_TRUE(LogIn());
    // The answer comes ten times the time-out late: the call gives up
    // before it, a time-out.
    MTConnectionSettings::SetReceiveTimeoutMs(300);
    server.Script("GetItemNameByID", ScriptedAnswer::Delay(3000));
    TQuorvane* client = Client();
    EXPECT_EQ(PMString(""), client->GetItemNameByID("{PG-1}"));
    // The time-out is a static setting shared by later calls and tests. It is put back before the
    // checks, and the last call's outcome is still there to read.
    MTConnectionSettings::SetReceiveTimeoutMs(kTestReceiveTimeoutMs);
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_EQ(TQuorvane::kTimedOut, client->GetLastFailureKind());
    // A delay within the time-out is only a delay.
    server.Script("GetItemNameByID", ScriptedAnswer::Delay(100));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
}

TEST_F(FailureServerTest, ScriptedValuesOfEachKind) {
    ASSERT_TRUE(LogIn());
    server.Script("GetItemNameByID", ScriptedAnswer::Value("Scripted"));
    // Values are scripted as text and read as the type the operation returns: "-1" becomes an
    // integer, "true" a boolean. This -1 is an answer from the server, though it equals the value
    // of a failed call.
    server.Script("SetDataFieldValue", ScriptedAnswer::Value("-1"));
    server.Script("HasField", ScriptedAnswer::Value("true"));
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Scripted"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(-1, client->SetDataFieldValue("{PR-1}", "Price", "1"));
    EXPECT_EQ("49.00", FieldOf("{PR-1}", "Price"));  // a scripted answer changes nothing
    EXPECT_TRUE(client->HasField("{PR-1}", "Nothing"));
}

}  // namespace

namespace {

// Answers listed for one operation are used in order, one a call: the first call gets "First", the
// second the fault. "1" reads as true just as "true" does. An unknown key such as "sleep", or a
// top level that is not an object, makes the load fail.
TEST_F(FailureServerTest, ScriptsFromJson) {
    std::string error;
    ASSERT_TRUE(server.LoadScripts(
        R"({"GetItemNameByID": [{"value": "First"}, {"fault": "Second"}], "HasField": [{"value": "1"}]})", &error))
        << error;
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("First"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString(""), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("Second"), client->GetLastFaultString());
    EXPECT_TRUE(client->HasField("{PR-1}", "Nothing"));
    EXPECT_FALSE(server.LoadScripts(R"({"GetItemNameByID": [{"sleep": 1}]})", &error));
    EXPECT_FALSE(server.LoadScripts("[1]", &error));
}

// The change is made to the store before the operation looks at it, so the very call that sets it
// off already sees it: the name read is "Renamed", the parent is the new one, and the existence
// check finds nothing.
TEST_F(FailureServerTest, ScriptedItemChangesComeBeforeTheAnswer) {
    std::string error;
    ASSERT_TRUE(server.LoadScripts(R"({"GetItemNameByID": [{"rename": ["{PG-1}", "Renamed"]}],
                                       "CheckIfItemExist": [{"delete": "{PG-1}"}],
                                       "GetParentID": [{"move": ["{D-2002}", "{P-CATALOG}"]}]})",
                                   &error))
        << error;
    // A rename needs both an ID and a name. The refused load leaves the scripts loaded before it
    // in force, as the calls below show.
    EXPECT_FALSE(server.LoadScripts(R"({"GetItemNameByID": [{"rename": ["{PG-1}"]}]})", &error));
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Renamed"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("{P-CATALOG}"), client->GetParentID("{D-2002}"));
    // Comes after the rename check because it deletes the item that check reads.
    EXPECT_FALSE(client->CheckIfItemExist("{PG-1}"));
    EXPECT_EQ("<no item>", NameOf("{PG-1}"));
}

TEST_F(FailureServerTest, StopEndsIdleConnections) {
    // A client that connects and sends nothing does not hold the server up.
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    // Gives the server time to take up the connection, so that Stop has one to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    // The client's end is still open here, so a server that waited for the client to leave would
    // exceed the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::close(fd);
}

}  // namespace
