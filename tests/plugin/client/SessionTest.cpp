// The client object: creation and re-targeting, the session cookies from
// log-in to log-off, the outcome of the last call, the results of failed
// calls, time-outs and the release of the SOAP runtime's memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "AllocationCount.h"
#include "ClientTestSupport.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "MTConnectionSettings.h"
#include "TQuorvane.h"
#include "TestSupport.h"

namespace {

// Drives the one TQuorvane object against a scripted local server and checks both sides: what the
// client returns and records, and what the server received. The fixture aims the client at a fresh
// server before a test body runs; a test then scripts a reply, makes the call and reads the
// outcome, which describes the latest call and so has to be read before the next one. The client
// and the MTConnectionSettings values outlive a single test, so tests that swap sockets, modes or
// limits put them back. Some tests go below the calls and use the SOAP runtime's own send and
// receive hooks.
PMString CookiesCollection() {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey("CookiesCollection") : PMString("<no session store>");
}

// The recorder is destroyed on return, so the URL handed back names a server that is already gone
// when a client calls it.
std::string Closed() {
    HttpRecorder gone;
    return gone.BaseURL();
}

// The folder and the server are new for each test, but client points to the object GetInstance
// shares, so whatever a test leaves on it is still there for the next one. The pointer is not
// owned here and must not be deleted.
class SessionTest : public ::testing::Test {
protected:
    TempDir project;
    FakeServer server;
    TQuorvane* client = nullptr;
    void SetUp() override {
        // A fatal failure here ends SetUp before the client is aimed at the server, and the test
        // body is then skipped.
        ASSERT_TRUE(server.recorder.Running());
        client = ClientFor(server, "anna", 0, project.Path());
    }
};

TEST_F(SessionTest, GetInstanceReturnsOneObjectAndRetargetsIt) {
    TQuorvane* again = TQuorvane::GetInstance("bert", 40000, "https://other.test:8443/base/", "/tmp/p", "other");
    EXPECT_EQ(client, again);
    EXPECT_EQ(PMString("bert"), again->username);
    // The index is held in 16 signed bits: 40000 does not fit and wraps to 40000 - 65536 = -25536.
    EXPECT_EQ(-25536, again->languageIndex);
    EXPECT_EQ(PMString("/tmp/p"), again->projectFolder);
    EXPECT_EQ(PMString("other"), again->serverHost);
    EXPECT_EQ(PMString("https://other.test:8443/base/"), again->url);
    EXPECT_EQ("https://other.test:8443/base/tessavo/services/zantrixservice.asmx", again->endpointURL);
    // This compares addresses, not text: currentEndpoint points into endpointURL's own buffer.
    // Code that changes endpointURL has to set currentEndpoint again, or the pointer may refer to
    // a buffer that is gone.
    EXPECT_EQ(again->endpointURL.c_str(), again->currentEndpoint);

    struct {
        const char* url;
        const char* endpoint;
    } cases[] = {{"http://h/", "http://h/tessavo/services/zantrixservice.asmx"},
                 {"http://h/app", "http://h/apptessavo/services/zantrixservice.asmx"},
                 {"", "tessavo/services/zantrixservice.asmx"}};
    for (const auto& c : cases) {
        TQuorvane::GetInstance("a", -1, c.url, "", "");
        EXPECT_EQ(c.endpoint, client->endpointURL) << c.url;
        EXPECT_EQ(-1, client->languageIndex);
    }
}

// The trees re-target the client before every use, nearly always to the
// server it has: that costs no new endpoint (nor any allocation), while an
// endpoint changed by hand is worked out from the URL again.
TEST_F(SessionTest, RetargetingToTheSameServerWorksNothingOutAgain) {
    // The arguments are built once, outside the counted loop, so that their own allocations are
    // not charged to GetInstance.
    const PMString url(server.BaseURL()), user("anna"), folder(project.Path()), host("h");
    // This first call may still have to store a new host or language; the calls counted below then
    // find the same values already in place.
    TQuorvane::GetInstance(user, 3, url, folder, host);
    const std::string endpoint = client->endpointURL;
    const char* const endpointText = client->endpointURL.c_str();
    const long long before = AllocationsMade();
    for (int i = 0; i < 50; ++i) TQuorvane::GetInstance(user, 3, url, folder, host);
    // A negative count means there is no figure to compare, so the check is left out. The
    // allowance of 5 is for all 50 calls together, so even one allocation per call would fail.
    if (before >= 0) {
        EXPECT_LE(AllocationsMade() - before, 5);
    }
    EXPECT_EQ(endpoint, client->endpointURL);
    // The same address as before shows that the endpoint's buffer was neither replaced nor moved,
    // which comparing the text alone would not reveal.
    EXPECT_EQ(endpointText, client->currentEndpoint);
    EXPECT_EQ(3, client->languageIndex);

    // The URL stays the same here, so GetInstance cannot decide by the URL alone: it also has to
    // notice that the endpoint no longer fits it. The call at the end shows that the restored
    // endpoint really reaches the server.
    client->endpointURL = "http://elsewhere.test/x";
    client->currentEndpoint = nullptr;
    TQuorvane::GetInstance(user, 3, url, folder, host);
    EXPECT_EQ(endpoint, client->endpointURL);
    EXPECT_EQ(client->endpointURL.c_str(), client->currentEndpoint);
    server.Result("GetParentID", "p");
    EXPECT_EQ(PMString("p"), client->GetParentID("i"));
    EXPECT_EQ(1u, server.Calls("GetParentID").size());
}

TEST_F(SessionTest, CookiesFromLogInAreReplayedUntilLogOut) {
    ASSERT_TRUE(ClientHostStarted()) << ClientHostError();
    server.Result("LogIn", "0");
    server.Headers("LogIn", {{"Set-Cookie", "sid=S3CR3T; Path=/"}, {"Set-Cookie", "lang=de"}});

    EXPECT_TRUE(client->LogIn("pw"));
    // The first log-in must go out without cookies, even though the client object may have served
    // earlier tests.
    EXPECT_EQ("", server.Calls("LogIn")[0].Header("Cookie"));
    EXPECT_EQ(2u, client->cookies.size());
    EXPECT_EQ("S3CR3T", client->cookies["sid"]);

    // The session key names the cookies but keeps none of their values.
    std::string collection = CookiesCollection().GetUTF8String();
    // An entry is the cookie's name followed by two bars, and a comma ends it, the last one
    // included. sid has to stand first although lang would sort before it, so the order is not
    // alphabetical.
    EXPECT_EQ(0u, collection.find("sid||")) << collection;
    EXPECT_NE(std::string::npos, collection.find(",lang||")) << collection;
    EXPECT_EQ(std::string::npos, collection.find("S3CR3T")) << collection;
    EXPECT_EQ(',', collection.back());

    client->GetParentID("i");
    std::string sent = server.Calls("GetParentID")[0].Header("Cookie");
    EXPECT_NE(std::string::npos, sent.find("sid=S3CR3T")) << sent;
    EXPECT_NE(std::string::npos, sent.find("lang=de")) << sent;

    client->LogOut();
    // The log-out request itself still carries the session cookie, since the server needs it to
    // know which session to end. Forgetting comes after the call; clearing first would send an
    // anonymous log-out.
    EXPECT_NE(std::string::npos, server.Calls("LogOut")[0].Header("Cookie").find("sid=S3CR3T"));
    EXPECT_TRUE(client->cookies.empty());

    client->GetParentID("j");
    // The server keeps its recorded calls for the whole test, so index 1 is the second GetParentID
    // call, the one made after log-out.
    EXPECT_EQ("", server.Calls("GetParentID")[1].Header("Cookie"));

    // The same object logs in again.
    EXPECT_TRUE(client->LogIn("pw"));
    client->GetParentID("k");
    EXPECT_NE(std::string::npos, server.Calls("GetParentID")[2].Header("Cookie").find("sid=S3CR3T"));
}

// Log-out ends the session in the runtime (cookies, connection) but keeps
// the context: what the client set on it stays, and the next log-in goes
// out over a new connection as the first did.
TEST_F(SessionTest, LogOutKeepsTheContext) {
    ASSERT_TRUE(ClientHostStarted()) << ClientHostError();
    server.Result("LogIn", "0");
    server.Headers("LogIn", {{"Set-Cookie", "sid=S3CR3T; Path=/"}});
    int marker = 0;
    // user is the runtime context's free pointer for the application. A context that was torn down
    // and set up again at log-out would lose it, so it serves as the mark that the context
    // survived.
    client->user = &marker;
    EXPECT_TRUE(client->LogIn("pw"));
    client->LogOut();
    EXPECT_EQ(&marker, client->user);
    // The qualified name is needed: the client has a cookies member of its own that hides the
    // runtime's list. Both have to be empty after log-out, or the runtime would go on sending what
    // the client has forgotten.
    EXPECT_EQ(nullptr, client->soap::cookies);
    EXPECT_FALSE(soap_valid_socket(client->socket));
    EXPECT_TRUE(client->LogIn("pw"));
    EXPECT_EQ("", server.Calls("LogIn")[1].Header("Cookie"));
    const std::vector<RecordedRequest> logIns = server.Calls("LogIn");
    ASSERT_EQ(2u, logIns.size());
    // Equal bodies show that the second log-in is written just as the first was, so log-out left
    // no changed output setting behind.
    EXPECT_EQ(logIns[0].body, logIns[1].body);
    client->LogOut();
    // marker is a local variable and the client outlives this test, so the pointer has to be
    // cleared before the function returns.
    client->user = nullptr;
}

// A result of 0 means logged in, and 1 gives false. The call still counts as answered, because the
// outcome tells whether a reply came, not whether the server agreed; the cookies come with the
// reply either way.
TEST_F(SessionTest, RefusedLogInStillTakesTheCookiesOver) {
    server.Result("LogIn", "1");
    server.Headers("LogIn", {{"Set-Cookie", "sid=A"}});
    EXPECT_FALSE(client->LogIn("wrong"));
    EXPECT_EQ(TQuorvane::kCallAnswered, client->GetLastCallOutcome());
    EXPECT_EQ("A", client->cookies["sid"]);
}

// A name the client already holds is not overwritten: sid stays "first" although the second reply
// sets "second". A new value for the same name is taken only after the old one has been forgotten.
TEST_F(SessionTest, SecondLogInKeepsTheEarlierValue) {
    server.Result("LogIn", "0");
    server.Headers("LogIn", {{"Set-Cookie", "sid=first"}});
    ASSERT_TRUE(client->LogIn("pw"));
    server.Headers("LogIn", {{"Set-Cookie", "sid=second"}});
    ASSERT_TRUE(client->LogIn("pw"));
    EXPECT_EQ("first", client->cookies["sid"]);
}

TEST_F(SessionTest, CookiesAreNotSentToAnotherServer) {
    server.Result("LogIn", "0");
    // Cookies are matched by host and path, not by port, so a cookie scoped to a domain would also
    // fit another server at the same address. The client therefore has to drop its cookies itself
    // when its target changes.
    server.Headers("LogIn", {{"Set-Cookie", "sid=S1"}, {"Set-Cookie", "scoped=S2; Domain=127.0.0.1; Path=/"}});
    ASSERT_TRUE(client->LogIn("pw"));

    FakeServer other;
    ClientFor(other, "anna", 0, project.Path());
    EXPECT_TRUE(client->cookies.empty());
    client->GetParentID("i");
    EXPECT_EQ("", other.Calls("GetParentID")[0].Header("Cookie"));

    // Back at the first server the session must be started again.
    ClientFor(server, "anna", 0, project.Path());
    client->GetParentID("i");
    // The cookies were discarded on the way out, not set aside for this server, so returning to it
    // does not revive the session.
    EXPECT_EQ("", server.Calls("GetParentID")[0].Header("Cookie"));
}

TEST_F(SessionTest, RetargetingToTheSameServerKeepsTheCookies) {
    server.Result("LogIn", "0");
    server.Headers("LogIn", {{"Set-Cookie", "sid=S1"}});
    ASSERT_TRUE(client->LogIn("pw"));
    // Language, folder and host name all differ from the set-up here. The unchanged URL is what
    // keeps the session alive.
    TQuorvane::GetInstance("anna", 2, PMString(server.BaseURL()), "", "");
    client->GetParentID("i");
    EXPECT_NE(std::string::npos, server.Calls("GetParentID")[0].Header("Cookie").find("sid=S1"));
}

TEST_F(SessionTest, LogOutThatFailsStillForgets) {
    server.Result("LogIn", "0");
    server.Headers("LogIn", {{"Set-Cookie", "sid=S1"}});
    ASSERT_TRUE(client->LogIn("pw"));
    server.recorder.SetHandler([](const RecordedRequest&) {
        ScriptedReply dropped;  // the connection closes without an answer
        dropped.mode = ScriptedReply::kCutOff;
        return dropped;
    });
    client->LogOut();
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    // The cookies go although the server never confirmed the log-out, from the client's collection
    // as well as from the runtime's list. A failed log-out must not leave a session that later
    // calls would continue.
    EXPECT_TRUE(client->cookies.empty());
    EXPECT_EQ(nullptr, client->soap::cookies);
}

// What each kind of failure gives, and what the client records.
TEST_F(SessionTest, FaultIsTheServerSayingNo) {
    // A fault is a well-formed reply, so it has its own outcome beside kCallFailed. It does not
    // count as answered either, and its text is kept apart from the empty result.
    server.Fault("GetItemNameByID", "No such item");
    EXPECT_EQ(PMString(), client->GetItemNameByID("x"));
    EXPECT_EQ(TQuorvane::kCallFault, client->GetLastCallOutcome());
    EXPECT_FALSE(client->LastCallAnswered());
    EXPECT_EQ(PMString("No such item"), client->GetLastFaultString());
}

TEST_F(SessionTest, MalformedOrMissingAnswersAreFailures) {
    struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"http 500 page", ScriptedReply::Status(500, "Server Error", "<html>oops</html>")},
        {"not xml", ScriptedReply::Ok("hello", "application/soap+xml")},
        {"other element", ScriptedReply::Soap("<ns1:Unexpected/>", kServiceNs)},
        {"empty body", ScriptedReply::Soap("", kServiceNs)},
        {"cut envelope",
         ScriptedReply::Ok(
             "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><ns1:GetParentIDResponse xmlns:ns1=\"" +
                 kServiceNs + "\"><ns1:GetParentIDResult>a",
             "application/soap+xml")},
    };
    for (auto& c : cases) {
        server.recorder.SetHandler([&](const RecordedRequest&) { return c.reply; });
        client->GetParentID("x");  // gives whatever was read before the failure
        EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome()) << c.name;
    }
}

TEST_F(SessionTest, ResultsOfFailedCalls) {
    // Nothing listens at this address, so these calls fail before any reply. The failure value
    // depends on the method: -1 for the field setters and the default language, 0 for the link
    // count and the XML content, false for yes-or-no results and an empty string for text.
    TQuorvane::GetInstance("anna", 0, PMString(Closed()), PMString(project.Path()), "h");
    EXPECT_EQ(-1, client->SetDataFieldValue("i", "f", "v"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_EQ(-1, client->SetDataFieldsValues("i", "a", "b", "|"));
    EXPECT_EQ(-1, client->GetUserDefaultLanguage());
    EXPECT_EQ(0, client->GetNumberOfLinksForItem("i"));
    EXPECT_EQ(0, client->SetItemsContentByXML("<x/>"));
    EXPECT_FALSE(client->SetItemName("i", "n"));
    EXPECT_FALSE(client->SetItemDisplayName("i", "n"));
    EXPECT_FALSE(client->LogIn("pw"));
    EXPECT_FALSE(client->HasField("i", "f"));
    EXPECT_EQ(PMString(), client->DeleteItem("i"));
}

// A server may truly answer -1, or a code that becomes false, which are also the values a failed
// call gives. The return value cannot tell the two apart; LastCallAnswered can, as long as it is
// asked before the next call.
TEST_F(SessionTest, ServerAnswersThatLookLikeFailures) {
    server.Result("SetDataFieldValue", "-1");
    EXPECT_EQ(-1, client->SetDataFieldValue("i", "f", "v"));
    EXPECT_TRUE(client->LastCallAnswered());
    server.Result("SetItemName", "1");
    EXPECT_FALSE(client->SetItemName("i", "n"));
    EXPECT_TRUE(client->LastCallAnswered());
    server.Result("GetUserDefaultLanguage", "-5");
    EXPECT_EQ(-5, client->GetUserDefaultLanguage());
}

TEST_F(SessionTest, ResultIsCutAtANullCharacter) {
    // XML does not allow a reference to character 0, so a parser may refuse the reply or pass the
    // null on. Both are accepted, but the value must agree with the outcome: "ab" when answered,
    // empty when failed.
    server.Result("GetParentID", "ab&#0;cd");
    PMString result = client->GetParentID("x");
    if (client->LastCallAnswered())
        EXPECT_EQ(PMString("ab"), result);
    else
        EXPECT_EQ(PMString(), result);
}

TEST_F(SessionTest, RuntimeMemoryIsFreedAfterEveryCall) {
    server.Result("CollectDataStringCaller", std::string(4096, 'x'));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(4096, client->CollectDataString("root", 0, 0, 1).CharCount());
        // alist and clist are the runtime's lists of memory and objects it allocated for a call.
        // They are empty although the 4096 characters have been returned, so a result must not
        // point into the runtime's memory.
        EXPECT_EQ(nullptr, client->alist);
        EXPECT_EQ(nullptr, client->clist);
    }
    server.Fault("GetParentID", "no");
    client->GetParentID("x");
    EXPECT_EQ(nullptr, client->alist);
    // The fault structure lies in the memory just released, so the pointer to it has to be reset
    // along with the lists. The fault's text must have been taken over before that.
    EXPECT_EQ(nullptr, client->fault);
}

// A request far above what the connection's buffers hold goes out whole:
// the send goes on once the server has read what went before.
TEST_F(SessionTest, ARequestAboveTheSocketBuffersGoesOutWhole) {
    server.Result("CollectDataStringCaller", "ok");
    // 4 << 20 is 4,194,304 characters, so a single send can be expected to take just a part of it
    // and the rest has to follow.
    const std::string id(4 << 20, 'i');
    EXPECT_EQ(PMString("ok"), client->CollectDataString(PMString(id.c_str()), 0, 0, 1));
    EXPECT_EQ(TQuorvane::kCallAnswered, client->GetLastCallOutcome());
    const std::vector<RecordedRequest> calls = server.Calls("CollectDataStringCaller");
    ASSERT_EQ(1u, calls.size());
    // The search includes the brackets around the value, so an id that lost or gained characters
    // at either end would not match.
    EXPECT_NE(std::string::npos, calls[0].body.find(">" + id + "<"));
    // The connection serves the next call.
    EXPECT_EQ(PMString("ok"), client->CollectDataString("root", 0, 0, 1));
}

// A stored request is handed to the connection as its header, then its
// body: the header waits and leaves with the body's first piece, unless
// nothing is stored to follow it.
TEST_F(SessionTest, AStoredRequestsHeaderLeavesWithItsBody) {
    int ends[2];
    // A pair of connected local sockets takes the place of the network: the client writes to
    // ends[0] and the test reads at ends[1]. This shows when bytes leave, which a recorded request
    // cannot.
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    const SOAP_SOCKET socket = client->socket;
    const soap_mode omode = client->omode, mode = client->mode;
    struct soap_blist* const blist = client->blist;
    struct soap_blist stored = {};
    client->socket = ends[0];
    client->omode = (omode & ~SOAP_IO) | SOAP_IO_STORE;
    // The runtime finds the stored body through blist, and its size tells whether anything will
    // follow the header. The struct is local, so the old pointer has to be put back before the
    // test returns.
    client->blist = &stored;
    // Reads without waiting, so an empty string means that nothing has been sent so far. It also
    // uses up what it reads: the next call returns just the newer bytes.
    auto arrived = [&] {
        std::string bytes;
        char buffer[64];
        ssize_t got;
        while ((got = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) bytes.append(buffer, got);
        return bytes;
    };
    // The mode tells the send hook which part it is given: SOAP_IO_BUFFER for the header,
    // SOAP_IO_STORE for a piece of the stored body. The other mode bits stay as the client had
    // them.
    auto send = [&](int io, const char* bytes) {
        client->mode = (mode & ~SOAP_IO) | io;
        return client->fsend(client, bytes, std::strlen(bytes));
    };
    // Eight bytes are announced, the four of "body" and the four of "more".
    stored.size = 8;
    EXPECT_EQ(SOAP_OK, send(SOAP_IO_BUFFER, "HEAD\r\n"));
    EXPECT_EQ("", arrived());
    EXPECT_EQ(SOAP_OK, send(SOAP_IO_STORE, "body"));
    EXPECT_EQ("HEAD\r\nbody", arrived());
    EXPECT_EQ(SOAP_OK, send(SOAP_IO_STORE, "more"));
    EXPECT_EQ("more", arrived());
    // With no body stored there is no later piece to carry the header, so holding it back would
    // leave it unsent.
    stored.size = 0;
    EXPECT_EQ(SOAP_OK, send(SOAP_IO_BUFFER, "HEAD\r\n"));
    EXPECT_EQ("HEAD\r\n", arrived());

    // The client gets its own socket and body list back before the pair is closed, so that it is
    // never left with a closed descriptor.
    client->socket = socket;
    client->omode = omode;
    client->mode = mode;
    client->blist = blist;
    close(ends[0]);
    close(ends[1]);
}

TEST_F(SessionTest, SilentServerIsGivenUpAfterTheReceiveTimeOut) {
    server.recorder.SetHandler([](const RecordedRequest&) {
        ScriptedReply r;
        r.mode = ScriptedReply::kSilent;
        return r;
    });
    // The limit is far below the 2000 ms set again afterwards, so finishing in under two seconds
    // shows that the new value was used. The lower bound of 250 ms leaves some room for timer
    // inaccuracy and still proves that the client waited.
    MTConnectionSettings::SetReceiveTimeoutMs(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PMString(), client->GetParentID("x"));
    auto elapsed = std::chrono::steady_clock::now() - start;
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
}

// A receive on a plain connection is one wait of the socket itself, bounded
// by the receive time-out: what has come is taken at once, a silent peer is
// given up after the time-out as a silent end (no reason, no error number),
// and a closed one at once.
TEST_F(SessionTest, AReceiveWaitsInTheSocketWithinTheReceiveTimeOut) {
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    const SOAP_SOCKET socket = client->socket;
    const int recvTimeout = client->recv_timeout, sendTimeout = client->send_timeout;
    client->socket = ends[0];
    // The runtime reads a negative time-out as microseconds and a positive one as seconds, so
    // -250000 and the later 1 are in different units.
    client->recv_timeout = -250000;  // 0.25 s
    client->send_timeout = -250000;
    // The socket starts out non-blocking on purpose. The socket's own receive time-out has no
    // effect in that state, so the hook has to switch the socket back to blocking, which the flag
    // check below confirms.
    ASSERT_EQ(0, fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK));
    char buffer[16];
    ASSERT_EQ(3, send(ends[1], "abc", 3, 0));
    EXPECT_EQ(3u, client->frecv(client, buffer, sizeof buffer));
    EXPECT_EQ("abc", std::string(buffer, 3));

    struct timeval bound = {};
    socklen_t length = sizeof bound;
    ASSERT_EQ(0, getsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &bound, &length));
    // (The system rounds it up to its clock's tick.)
    EXPECT_EQ(0, bound.tv_sec);
    EXPECT_GE(bound.tv_usec, 250000);
    EXPECT_LT(bound.tv_usec, 270000);
    EXPECT_EQ(0, fcntl(ends[0], F_GETFL) & O_NONBLOCK);

    auto start = std::chrono::steady_clock::now();
    // Nothing was sent since "abc", so this receive waits out its time. It returns 0 just as for a
    // closed peer, and an error number of 0 keeps it from looking like a socket error.
    EXPECT_EQ(0u, client->frecv(client, buffer, sizeof buffer));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(0, client->errnum);

    // A changed time-out is set on the socket before the next receive.
    client->recv_timeout = 1;
    close(ends[1]);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(0u, client->frecv(client, buffer, sizeof buffer));
    // The time-out is now one second, so returning within 900 ms shows that the closed peer ended
    // the wait, not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    ASSERT_EQ(0, getsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &bound, &length));
    EXPECT_EQ(1, bound.tv_sec);

    client->socket = socket;
    client->recv_timeout = recvTimeout;
    client->send_timeout = sendTimeout;
    close(ends[0]);
}

// A failed call gives the wrapper's failure value, never what was parsed
// from the part of the answer that arrived.
struct PartialAnswerCase {
    const char* name;
    // The reply for an operation whose whole answer would be the result text.
    ScriptedReply (*reply)(const std::string& op, const std::string& result);
};

// The test framework finds this through the argument's type and prints the case's name; otherwise
// it would show the raw bytes of the struct.
void PrintTo(const PartialAnswerCase& c, std::ostream* os) { *os << c.name; }

// Builds the complete, well-formed reply that the functions below then damage. op is the
// operation's name in the messages, which can differ from the name of the client's method.
ScriptedReply Answer(const std::string& op, const std::string& result) {
    return ScriptedReply::Soap(
        "<ns1:" + op + "Response><ns1:" + op + "Result>" + result + "</ns1:" + op + "Result></ns1:" + op + "Response>",
        kServiceNs);
}

// The connection closes right after the result element.
ScriptedReply CutAfterTheResult(const std::string& op, const std::string& result) {
    ScriptedReply r = Answer(op, result);
    r.mode = ScriptedReply::kCutOff;
    // The inner search starts at the closing tag, so the "Result>" of the opening tag is passed
    // over. Adding 7, the length of "Result>", puts the cut right behind the closing bracket: the
    // value is complete, but its envelope is not.
    r.cutAfter = r.body.find("Result>", r.body.find("</ns1:" + op + "Result")) + 7;
    return r;
}

// A complete HTTP answer whose XML ends after the result element.
ScriptedReply EnvelopeWithoutItsEnd(const std::string& op, const std::string& result) {
    ScriptedReply r = Answer(op, result);
    // The body is shortened and the sending mode left alone, so the transfer itself ends normally.
    // The failure has to come from the unfinished XML.
    r.body.resize(r.body.find("Result>", r.body.find("</ns1:" + op + "Result")) + 7);
    return r;
}

// The answer with an HTTP error status.
ScriptedReply ErrorStatus(const std::string& op, const std::string& result) {
    ScriptedReply r = Answer(op, result);
    // The body remains a perfect answer, so the status alone must make the call fail.
    r.status = 503;
    r.reason = "Service Unavailable";
    return r;
}

// The result element's text cut off inside the value.
ScriptedReply CutInsideTheValue(const std::string& op, const std::string& result) {
    ScriptedReply r = Answer(op, result);
    r.mode = ScriptedReply::kCutOff;
    // Half the value's length, rounded down, is cut off its end. "12345" loses two characters and
    // arrives as "123", which would still pass for a number. "7" loses none (1 / 2 = 0), so there
    // the cut falls just before the closing tag.
    r.cutAfter = r.body.find("</ns1:" + op + "Result") - result.size() / 2;
    return r;
}

class PartialAnswerTest : public SessionTest, public ::testing::WithParamInterface<PartialAnswerCase> {
protected:
    // The reply is copied into the handler, because the local one is gone when the request comes.
    // The handler ignores the request, so op must match the call that follows.
    void Serve(const std::string& op, const std::string& result) {
        const ScriptedReply reply = GetParam().reply(op, result);
        server.recorder.SetHandler([reply](const RecordedRequest&) { return reply; });
    }
};

// The served values differ from the failure values, such as true against false and 7 against -1,
// so a value that leaked out of the damaged reply would show.
TEST_P(PartialAnswerTest, GivesTheFailureValue) {
    Serve("CheckIfContentItem", "true");
    EXPECT_FALSE(client->CheckIfContentItem("x"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());

    // The operation is called GetLanguageAsString in the messages, while the client's method says
    // Languages.
    Serve("GetLanguageAsString", "English|German|French|Dutch|Italian|Spanish");
    EXPECT_EQ(PMString(), client->GetLanguagesAsString());
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());

    Serve("GetNumberOfLinksForItem", "12345");
    EXPECT_EQ(0, client->GetNumberOfLinksForItem("x"));
    Serve("SetDataFieldValue", "7");
    EXPECT_EQ(-1, client->SetDataFieldValue("i", "f", "v"));
    Serve("GetParentID", "parent-of-x");
    EXPECT_EQ(PMString(), client->GetParentID("x"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PartialAnswerTest,
                         ::testing::Values(PartialAnswerCase{"CutAfterTheResult", &CutAfterTheResult},
                                           PartialAnswerCase{"EnvelopeWithoutItsEnd", &EnvelopeWithoutItsEnd},
                                           PartialAnswerCase{"ErrorStatus", &ErrorStatus},
                                           PartialAnswerCase{"CutInsideTheValue", &CutInsideTheValue}),
                         [](const ::testing::TestParamInfo<PartialAnswerCase>& info) {
                             // The name becomes part of the test's name, so it may hold only
                             // letters, digits and underscores, and no two cases may share one.
                             return std::string(info.param.name);
                         });

TEST_F(SessionTest, AnAnswerAboveTheSizeBoundFails) {
    EXPECT_EQ(int64(64) << 20, MTConnectionSettings::GetMaxAnswerBytes());
    // An endless text value.
    ScriptedReply endless = Answer("GetLanguageAsString", "");
    // The body ends before the closing tag of the result, so the text value is still open when the
    // letters are added to it.
    endless.body.resize(endless.body.find("</ns1:GetLanguageAsStringResult"));
    endless.body += std::string(4096, 'a');
    endless.piece = 4096;
    endless.mode = ScriptedReply::kEndless;
    server.recorder.SetHandler([endless](const RecordedRequest&) { return endless; });
    // The default of 64 MiB is lowered to 1 MiB so that the endless reply reaches the bound
    // quickly. The 500000 characters further down fit within it.
    MTConnectionSettings::SetMaxAnswerBytes(int64(1) << 20);
    EXPECT_EQ(PMString(), client->GetLanguagesAsString());
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());

    // An answer within the bound is read.
    server.recorder.SetHandler(
        [](const RecordedRequest&) { return Answer("GetLanguageAsString", std::string(500000, 'b')); });
    EXPECT_EQ(500000, client->GetLanguagesAsString().CharCount());
    EXPECT_TRUE(client->LastCallAnswered());
    // Zero is not a bound of nothing: it brings the default back, which later tests rely on.
    MTConnectionSettings::SetMaxAnswerBytes(0);
    EXPECT_EQ(MTConnectionSettings::kDefaultMaxAnswerBytes, MTConnectionSettings::GetMaxAnswerBytes());
}

// The runtime makes room for an error page's whole announced body before
// reading it: an announced length above the bound fails the call at once.
TEST_F(SessionTest, AnAnswerAnnouncingMoreThanTheSizeBoundFailsBeforeItIsRead) {
    MTConnectionSettings::SetMaxAnswerBytes(int64(1) << 20);
    // Adds a Content-Length that has nothing to do with the real body, so a client that trusted it
    // would wait or make room for bytes that never come.
    const auto announcing = [](ScriptedReply reply, const char* length) {
        reply.headers.emplace_back("Content-Length", length);
        return reply;
    };
    struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"error page, far beyond any memory",
         announcing(ScriptedReply::Status(503, "Service Unavailable", "<html>busy</html>"), "32666666666666666")},
        {"error page, one byte above the bound",
         announcing(ScriptedReply::Status(500, "Server Error", "<html>oops</html>"), "1048577")},
        {"answer, far beyond any memory", announcing(Answer("GetParentID", "p"), "32666666666666666")},
    };
    for (auto& c : cases) {
        server.recorder.SetHandler([&](const RecordedRequest&) { return c.reply; });
        client->GetParentID("x");
        EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome()) << c.name;
        EXPECT_EQ(TQuorvane::kOtherFailure, client->GetLastFailureKind()) << c.name;
    }

    // An answer within the bound is read on the next call.
    server.recorder.SetHandler([](const RecordedRequest&) { return Answer("GetParentID", "p"); });
    // A refused length must not spoil the client: the same object, with the same bound still set,
    // completes its next call.
    EXPECT_EQ(PMString("p"), client->GetParentID("x"));
    EXPECT_TRUE(client->LastCallAnswered());
    MTConnectionSettings::SetMaxAnswerBytes(0);
}

TEST(ConnectionSettings, DefaultsAreGenerousAndRestorable) {
    // Zero and negative values select the default and not an instant or endless time-out. The
    // checks ask for at least 10 and 60 seconds and leave the exact defaults open.
    MTConnectionSettings::SetConnectTimeoutMs(0);
    MTConnectionSettings::SetReceiveTimeoutMs(-5);
    EXPECT_GE(MTConnectionSettings::GetConnectTimeoutMs(), 10000);
    EXPECT_GE(MTConnectionSettings::GetReceiveTimeoutMs(), 60000);
    uint32 generation = MTConnectionSettings::GetTlsGeneration();
    MTConnectionSettings::SetCAFile("/some/ca.pem");
    // A new CA file changes the generation number, so code that remembers the number can tell that
    // its TLS set-up is out of date.
    EXPECT_NE(generation, MTConnectionSettings::GetTlsGeneration());
    MTConnectionSettings::SetCAFile("");
    // These settings are shared by the whole process, so short limits are set again for the tests
    // that run later.
    MTConnectionSettings::SetConnectTimeoutMs(2000);
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
}

}  // namespace
