// Connections on the wire. The stand-in server serves the requests that
// come one after another on a kept connection, also those sent before the
// answer to the one before (pipelined), in order, logs each on its own and
// closes when the client asks, when the client goes or after the last
// request it takes, so that the client reads every answer before the end.
// Connections that send nothing, or wait between their requests, hold no
// place a request needs. The client keeps no connection: each call and each
// download has its own and the request asks to close it, every request is
// SOAP 1.2 whatever the answer before it, so a server that ends kept
// connections loses none of its calls; and it checks a TLS server again
// whenever its trust changes.
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "MTConnectionSettings.h"
#include "CaseName.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"
#include "TestCertificate.h"

namespace {

using nlohmann::json;

const char kServicePath[] = "/tessavo/services/zantrixservice.asmx";

// Sends the request and reads one answer: its headers, then as many bytes
// as its Content-Length says. "" when the connection ended first.
std::string Exchange(int fd, const std::string& request) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "";
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
        answer.append(buf, static_cast<size_t>(n));
        const size_t end = answer.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        const size_t length = answer.find("Content-Length: ");
        if (length == std::string::npos || length > end) break;
        if (answer.size() >= end + 4 + std::strtoul(answer.c_str() + length + 16, nullptr, 10)) return answer;
    }
    return "";
}

// Reads `count` answers of the connection, each its headers and as many
// bytes as its Content-Length says; fewer when the connection ends first.
std::vector<std::string> ReadAnswers(int fd, size_t count) {
    std::vector<std::string> answers;
    std::string bytes;
    char buf[4096];
    while (answers.size() < count) {
        const size_t end = bytes.find("\r\n\r\n");
        const size_t length = bytes.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos && length < end) {
            const size_t whole = end + 4 + std::strtoul(bytes.c_str() + length + 16, nullptr, 10);
            if (bytes.size() >= whole) {
                answers.push_back(bytes.substr(0, whole));
                bytes.erase(0, whole);
                continue;
            }
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return answers;
}

std::string Header(const std::string& answer, const std::string& name) {
    const size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 4;
    return answer.substr(start, answer.find("\r\n", start) - start);
}

std::string CookieOf(const std::string& answer) {
    const std::string value = Header(answer, "Set-Cookie");
    const std::string key = std::string(ZantrixServer::kSessionCookie) + "=";
    return value.rfind(key, 0) == 0 ? value.substr(key.size(), value.find(';') - key.size()) : "";
}

// The operations of the server's log with the cookie flag, "op" or "op+".
std::vector<std::string> Logged(const ZantrixServer& server) {
    std::vector<std::string> out;
    for (const std::string& line : server.Log()) {
        const json entry = json::parse(line, nullptr, false);
        out.push_back(entry.value("operation", "?") + (entry.value("cookie", false) ? "+" : ""));
    }
    return out;
}

// The log's lines as JSON.
std::vector<json> Lines(const ZantrixServer& server) {
    std::vector<json> out;
    for (const std::string& line : server.Log()) out.push_back(json::parse(line, nullptr, false));
    return out;
}

// Three calls, a download, the publishing XML of the sample project and
// the log-off of a logged-in client: each is answered.
void ExpectEveryCallAnswered(TQuorvane* client) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}")) << i;
        EXPECT_TRUE(client->LastCallAnswered()) << i;
    }
    EXPECT_FALSE(client->DownloadImage("{MD-LEAF}", "Images").IsEmpty());
    EXPECT_FALSE(client->BuildXML("{P-CATALOG}", 0, 0).IsEmpty());
    client->LogOut();
    EXPECT_TRUE(client->LastCallAnswered());
}

const std::string kLogInFields =
    std::string("<ns1:username>") + kDemoUser + "</ns1:username><ns1:password>" + kDemoPassword + "</ns1:password>";

TEST_F(ServerTest, AKeptAliveConnectionServesEachRequestAndLogsItOnItsOwn) {
    ASSERT_TRUE(StartServer());
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    const std::string logIn =
        Exchange(fd, SoapRequest("LogIn",
                                 std::string("<ns1:username>") + kDemoUser + "</ns1:username><ns1:password>" +
                                     kDemoPassword + "</ns1:password>",
                                 "", true));
    ASSERT_EQ(0u, logIn.rfind("HTTP/1.1 200", 0)) << logIn;
    EXPECT_EQ("keep-alive", Header(logIn, "Connection"));
    const std::string cookie = CookieOf(logIn);
    ASSERT_FALSE(cookie.empty());
    // The next request on the same connection has its own session check
    // and answer.
    const std::string name =
        Exchange(fd, SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie, true));
    EXPECT_NE(std::string::npos, name.find("Page 1")) << name;
    EXPECT_EQ("", Header(name, "Set-Cookie"));
    const std::string file =
        Exchange(fd, std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(0u, file.rfind("HTTP/1.1 200", 0)) << file.substr(0, 200);
    // A request that asks to close is the last one.
    const std::string last = Exchange(fd, SoapRequest("GetParentID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie));
    EXPECT_EQ("close", Header(last, "Connection"));
    char byte;
    EXPECT_EQ(0, ::recv(fd, &byte, 1, 0));
    ::close(fd);
    // A fault ends the connection too, after its answer.
    const int other = ConnectLoopback(server.Port());
    ASSERT_GE(other, 0);
    const std::string request = SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", "", true);
    ::send(other, request.data(), request.size(), MSG_NOSIGNAL);
    std::string refused;
    char buf[4096];
    for (ssize_t n; (n = ::recv(other, buf, sizeof buf, 0)) > 0;) refused.append(buf, static_cast<size_t>(n));
    ::close(other);
    EXPECT_EQ(0u, refused.rfind("HTTP/1.1 500", 0)) << refused;
    EXPECT_NE(std::string::npos, refused.find("Not logged in"));
    EXPECT_EQ((std::vector<std::string>{"LogIn", "GetItemNameByID+", "GET", "GetParentID+", "GetItemNameByID"}),
              Logged(server));
}

// The threads of the process: the IDs of its entries in /proc/self/task.
std::set<std::string> ListThreads() {
    std::set<std::string> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        threads.insert(entry.path().filename().string());
    return threads;
}

// The places' threads wait a while for the next connection, yet Stop
// returns only once every one has ended whole: none is left to end while
// the process that ran the server goes on or exits (and frees what a
// thread's libraries keep for it under the thread).
TEST_F(ServerTest, StopReturnsOnceEveryPlacesThreadHasEnded) {
    const std::set<std::string> before = ListThreads();
    ASSERT_TRUE(StartServer());
    std::vector<int> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(ConnectLoopback(server.Port()));
        ASSERT_GE(clients.back(), 0);
    }
    // each asked before any is read, so that each takes a place of its own
    const std::string request =
        std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (int fd : clients) {
        ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(fd, request.data(), request.size(), MSG_NOSIGNAL));
    }
    for (int fd : clients) {
        std::string answer;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
        EXPECT_EQ(0u, answer.rfind("HTTP/1.1 200", 0)) << answer.substr(0, 200);
        ::close(fd);
    }
    EXPECT_GT(ListThreads().size(), before.size());
    server.Stop();
    // no thread the server started is left
    const std::set<std::string> after = ListThreads();
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
        << ::testing::PrintToString(before) << " then " << ::testing::PrintToString(after);
}

TEST_F(ServerTest, AConnectionWhoseClientGoesEndsWithoutAWordInTheLog) {
    ASSERT_TRUE(StartServer());
    // A client that goes before its first request.
    const int gone = ConnectLoopback(server.Port());
    ASSERT_GE(gone, 0);
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == 1; }));
    ::close(gone);
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == 0; }));
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    const std::string answer =
        Exchange(fd, std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ("keep-alive", Header(answer, "Connection"));
    ::close(fd);
    // Another client left quiet on an open connection: the stop ends it.
    const int quiet = ConnectLoopback(server.Port());
    ASSERT_GE(quiet, 0);
    EXPECT_FALSE(Exchange(quiet, std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: a\r\n\r\n").empty());
    server.Stop();
    ::close(quiet);
    EXPECT_EQ((std::vector<std::string>{"GET", "GET"}), Logged(server));
}

// Requests sent before the answers to those before them are answered in
// the order they came: five log-ins in one send, a request whose first
// byte came with the one before, a file after a call.
TEST_F(ServerTest, PipelinedRequestsAreAnsweredInTheOrderTheyCame) {
    ASSERT_TRUE(StartServer());
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    std::string five;
    for (int i = 0; i < 5; ++i) five += SoapRequest("LogIn", kLogInFields, "", true);
    ASSERT_TRUE(SendAll(fd, five));
    const std::vector<std::string> logIns = ReadAnswers(fd, 5);
    ASSERT_EQ(5u, logIns.size());
    std::set<std::string> cookies;
    for (const std::string& answer : logIns) {
        EXPECT_EQ(0u, answer.rfind("HTTP/1.1 200", 0)) << answer;
        EXPECT_NE(std::string::npos, answer.find("<ns1:LogInResult>0</ns1:LogInResult>")) << answer;
        cookies.insert(CookieOf(answer));
    }
    EXPECT_EQ(5u, cookies.size());
    const std::string cookie = CookieOf(logIns.back());
    // The first byte of the next request comes with this one, the rest
    // after its answer.
    const std::string next = SoapRequest("GetParentID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie, true);
    ASSERT_TRUE(SendAll(
        fd, SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie, true) + next.substr(0, 1)));
    const std::vector<std::string> name = ReadAnswers(fd, 1);
    ASSERT_EQ(1u, name.size());
    EXPECT_NE(std::string::npos, name[0].find("Page 1")) << name[0];
    ASSERT_TRUE(SendAll(fd, next.substr(1) + "GET " + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::vector<std::string> last = ReadAnswers(fd, 2);
    ASSERT_EQ(2u, last.size());
    EXPECT_NE(std::string::npos, last[0].find("GetParentIDResult")) << last[0];
    EXPECT_NE(std::string::npos, last[1].find("<definitions")) << last[1].substr(0, 300);
    ::close(fd);
    EXPECT_EQ((std::vector<std::string>{"LogIn", "LogIn", "LogIn", "LogIn", "LogIn", "GetItemNameByID+", "GetParentID+",
                                        "GET"}),
              Logged(server));
}

// A session of the client: the log-in, calls, an image's download (its
// call, its extension, its file) and the log-off, each request on a
// connection of its own that it asks to close, each call SOAP 1.2.
TEST_F(ServerTest, EachCallAndDownloadOfTheClientHasAConnectionOfItsOwn) {
    ZantrixServerOptions options;
    options.keepRawRequests = true;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_FALSE(client->DownloadImage("{MD-LEAF}", "Images").IsEmpty());
    client->LogOut();
    const std::vector<json> lines = Lines(server);
    std::vector<std::string> operations;
    std::set<unsigned long long> connections;
    for (const json& line : lines) {
        operations.push_back(line.value("operation", "?"));
        connections.insert(line.value("connection", 0ull));
        if (line.value("operation", "") != "GET") {
            EXPECT_EQ("1.2", line.value("soap", "")) << line.dump();
        }
    }
    EXPECT_EQ((std::vector<std::string>{"LogIn", "GetItemNameByID", "GetItemNameByID", "DownloadMediaItem",
                                        "GetDataFieldValue", "GET", "LogOut"}),
              operations);
    EXPECT_EQ(lines.size(), connections.size());
    EXPECT_EQ(0u, connections.count(0));
    for (const std::string& raw : server.RawRequests()) {
        if (raw.rfind("POST ", 0) == 0) {
            EXPECT_EQ("close", Header(raw, "Connection")) << raw.substr(0, 400);
        }
    }
}

// A server that ends each connection after its answer without saying so
// (it offers to keep it, and closes it as the next request begins): the
// client's calls and downloads all arrive, none is lost.
TEST_F(ServerTest, AServerThatClosesKeptConnectionsLosesNoCallOfTheClient) {
    ZantrixServerOptions options;
    options.closeKeptConnections = true;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    ExpectEveryCallAnswered(Client());
    const std::vector<std::string> logged = Logged(server);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ("LogOut+", logged.back());
    EXPECT_EQ(0, std::count(logged.begin(), logged.end(), "GetItemNameByID+") - 3);
}

// An answer written as a SOAP 1.1 envelope is read, and the requests after
// it are SOAP 1.2 all the same.
TEST_F(ServerTest, AnAnswerInSoap11LeavesTheNextRequestsSoap12) {
    ZantrixServerOptions options;
    options.keepRawRequests = true;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    // The server answers in SOAP 1.1 when scripted so.
    server.Script("GetItemNameByID", ScriptedAnswer::Soap11());
    server.Script("GetItemNameByID", ScriptedAnswer::Soap11());
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    const std::string cookie = CookieOf(Exchange(fd, SoapRequest("LogIn", kLogInFields)));
    ::close(fd);
    const int other = ConnectLoopback(server.Port());
    ASSERT_GE(other, 0);
    const std::string answer =
        Exchange(other, SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie));
    ::close(other);
    EXPECT_EQ(0u, Header(answer, "Content-Type").rfind("text/xml", 0)) << answer;
    EXPECT_NE(std::string::npos, answer.find("\"http://schemas.xmlsoap.org/soap/envelope/\"")) << answer;

    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    server.ClearLog();
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("{D-2001}"), client->GetParentID("{PG-1}"));
    const std::vector<std::string> raw = server.RawRequests();
    ASSERT_EQ(2u, raw.size());
    for (const std::string& request : raw) {
        EXPECT_EQ(0u, Header(request, "Content-Type").rfind("application/soap+xml; charset=utf-8; action=\"", 0))
            << request.substr(0, 400);
        EXPECT_NE(std::string::npos, request.find("\"http://www.w3.org/2003/05/soap-envelope\"")) << request;
    }
    for (const json& line : Lines(server)) EXPECT_EQ("1.2", line.value("soap", "")) << line.dump();
    client->LogOut();
}

TEST_F(ServerTest, AChangeOfTrustChecksTheTlsServerAgain) {
    TempDir certs, others;
    TestCertificate certificate, other;
    ASSERT_TRUE(StartTlsServer(certs.Path(), &certificate));
    ASSERT_TRUE(MakeTestCertificate(others.Path(), &other));
    MTConnectionSettings::SetCAFile(certificate.certFile);
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    // The server is refused under the new trust.
    MTConnectionSettings::SetCAFile(other.certFile);
    EXPECT_EQ(PMString(), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(TQuorvane::kTlsUntrusted, client->GetLastFailureKind());
    MTConnectionSettings::SetCAFile(certificate.certFile);
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    client->LogOut();
    MTConnectionSettings::SetCAFile("");
}

// Whether the server closed the connection: its next read ends.
bool ClosedByServer(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, 0) == 0;
}

// Many connections that connect and send nothing (as many as 1,100, both
// ends of each in this process) are all held by the server, and a client's
// log-in, calls, download, publishing XML and log-off are all served
// meanwhile.
TEST_F(ServerTest, ConnectionsThatSendNothingHoldNoPlaceACallNeeds) {
    RaisedDescriptorLimit limit;
    // The idle ones are held for the whole test.
    ZantrixServerOptions options;
    options.requestDeadlineMs = 10 * 60 * 1000;
    ASSERT_TRUE(StartServer(options));
    const size_t count = std::min<size_t>(1100, limit.Limit() > 600 ? (limit.Limit() - 400) / 2 : 100);
    std::vector<int> idle;
    for (size_t i = 0; i < count; ++i) {
        idle.push_back(ConnectLoopback(server.Port()));
        ASSERT_GE(idle.back(), 0) << i;
    }
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() >= count; })) << server.IdleConnections();
    ASSERT_TRUE(LogIn());
    ExpectEveryCallAnswered(Client());
    // None of the idle ones was ended for want of a place.
    EXPECT_GE(server.IdleConnections(), count);
    for (int fd : idle) ::close(fd);
    const std::vector<std::string> logged = Logged(server);
    EXPECT_EQ(0, std::count(logged.begin(), logged.end(), "GetItemNameByID+") - 3);
}

// A connection to the server whose reads wait up to 20 s: far longer than
// an answer of the server takes, far shorter than a place held by a
// hostile client would keep it waiting.
int ConnectForAnAnswer(int port) {
    const int fd = ConnectLoopback(port);
    timeval patient{20, 0};
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    return fd;
}

// The service description and a log-in, each on a connection of its own,
// are both answered.
void ExpectDescriptionAndLogInAnswered(int port) {
    const int wsdl = ConnectForAnAnswer(port);
    ASSERT_GE(wsdl, 0);
    const std::string description =
        Exchange(wsdl, std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ::close(wsdl);
    EXPECT_EQ(0u, description.rfind("HTTP/1.1 200", 0)) << description.substr(0, 200);
    EXPECT_NE(std::string::npos, description.find("<definitions"));
    const int logIn = ConnectForAnAnswer(port);
    ASSERT_GE(logIn, 0);
    const std::string answer = Exchange(logIn, SoapRequest("LogIn", kLogInFields));
    ::close(logIn);
    EXPECT_NE(std::string::npos, answer.find("<ns1:LogInResult>0</ns1:LogInResult>")) << answer;
}

// Whether the connection is still open and quiet: the server has neither
// answered nor closed it.
bool OpenAndQuiet(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// A hundred connections of the client's own address whose requests have
// begun (their first byte sent, then nothing) hold no place: the service
// description and a log-in are answered at once, and none of the hundred
// is ended to make way for them. The slow requests are judged late here,
// so that only a place taken by a begun request could keep the calls
// waiting.
TEST_F(ServerTest, BegunRequestsHoldNoPlaceACallNeeds) {
    ZantrixServerOptions options;
    options.slowAfterMs = 120 * 1000;
    options.requestDeadlineMs = 240 * 1000;
    ASSERT_TRUE(StartServer(options));
    std::vector<int> trickling;
    for (int i = 0; i < 100; ++i) {
        trickling.push_back(ConnectLoopback(server.Port()));
        ASSERT_GE(trickling.back(), 0) << i;
    }
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == trickling.size(); }));
    const std::string request = SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>");
    for (int fd : trickling) ASSERT_TRUE(SendAll(fd, request.substr(0, 1)));
    // The server has the first byte of every one.
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == 0; }));
    ExpectDescriptionAndLogInAnswered(server.Port());
    for (int fd : trickling) {
        EXPECT_TRUE(OpenAndQuiet(fd));
        ::close(fd);
    }
}

// A GET of the leaf picture whose head is padded to about 58 KiB: a
// request that arrives whole below what is read ahead of a connection.
std::string PaddedGet() {
    std::string request = "GET /files/leaf.png HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 58; ++i) request += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
    return request + "Connection: close\r\n\r\n";
}

// At the read-ahead bound the request that has been arriving longest reads
// on, so that requests that each need more room than the other leaves never
// wait for each other: the newer one is read up to the bound and no
// further, and its rest (more than a call's few bytes) waits until the
// older one, whose rest comes after it, has been read and served; then it
// is served too. Neither is slow or late while the test runs: only the
// older one's reading on lets them through.
TEST_F(ServerTest, AtTheReadAheadBoundTheOldestRequestReadsOn) {
    ZantrixServerOptions options;
    options.maxReadAheadBytes = 64 * 1024;
    options.slowAfterMs = 120 * 1000;
    options.requestDeadlineMs = 240 * 1000;
    ASSERT_TRUE(StartServer(options));
    const std::string request = PaddedGet();
    const size_t part = 48 * 1024;
    const int older = ConnectForAnAnswer(server.Port());
    ASSERT_GE(older, 0);
    ASSERT_TRUE(SendAll(older, request.substr(0, part)));
    ASSERT_TRUE(Eventually([&] { return server.ReadAheadBytes() >= part; }));
    const int newer = ConnectForAnAnswer(server.Port());
    ASSERT_GE(newer, 0);
    ASSERT_TRUE(SendAll(newer, request.substr(0, part)));
    ASSERT_TRUE(Eventually([&] { return server.ReadAheadBytes() >= options.maxReadAheadBytes; }));
    // Beyond the bound by one read's piece at most, far from both parts.
    EXPECT_LE(server.ReadAheadBytes(), options.maxReadAheadBytes + 17 * 1024);
    ASSERT_TRUE(SendAll(newer, request.substr(part)));
    ASSERT_TRUE(SendAll(older, request.substr(part)));
    for (const int fd : {older, newer}) {
        const std::vector<std::string> answers = ReadAnswers(fd, 1);
        ::close(fd);
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(0u, answers[0].rfind("HTTP/1.1 200", 0)) << answers[0].substr(0, 200);
    }
    EXPECT_TRUE(Eventually([&] { return server.ReadAheadBytes() == 0; })) << server.ReadAheadBytes();
}

// 48 KiB of the head of a call, its end never sent.
std::string PartOfAHead() {
    std::string head = "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; head.size() + 100 <= 48 * 1024; ++i)
        head += "X-Pad-" + std::to_string(i) + ": " + std::string(80, 'a') + "\r\n";
    return head;
}

// Clients that each send part of a head and close, far more of them than
// the read-ahead bound holds, leave the server holding no more than the
// bound and the request read on beyond it at any time: each request comes
// whole (as far as it came) once its client has gone, and waits for the
// one place with its bytes counted until the place is done with it, so
// that the others read no further meanwhile. Every one is served all the
// same: answered 400 and logged.
TEST_F(ServerTest, ClientsThatCloseTheirHeadsKeepTheReadAheadBound) {
    ZantrixServerOptions options;
    options.maxReadAheadBytes = 128 * 1024;
    options.maxConnections = 1;
    options.slowAfterMs = 120 * 1000;
    options.requestDeadlineMs = 240 * 1000;
    ASSERT_TRUE(StartServer(options));
    const std::string head = PartOfAHead();
    const size_t kClients = 24;
    std::vector<int> leaving;
    for (size_t i = 0; i < kClients; ++i) {
        leaving.push_back(ConnectLoopback(server.Port()));
        ASSERT_GE(leaving.back(), 0) << i;
        ASSERT_TRUE(SendAll(leaving.back(), head)) << i;
    }
    ASSERT_TRUE(Eventually([&] { return server.ReadAheadBytes() >= options.maxReadAheadBytes; }));
    for (int fd : leaving) ::close(fd);
    uint64_t most = 0;
    const auto served = [&] {
        most = std::max(most, server.ReadAheadBytes());
        const std::vector<std::string> logged = Logged(server);
        return static_cast<size_t>(std::count(logged.begin(), logged.end(), "(bad request)")) == kClients;
    };
    EXPECT_TRUE(Eventually(served)) << Logged(server).size() << " served";
    // Beyond the bound, the room of the one read on (its read-ahead, its
    // frame's copy of a line, a piece) and the copy a last piece may add
    // to a line at most: far from the clients' bytes.
    EXPECT_LE(most, options.maxReadAheadBytes + 2 * (kReadAheadBytes + kReadPieceBytes));
    EXPECT_TRUE(Eventually([&] { return server.ReadAheadBytes() == 0; })) << server.ReadAheadBytes();
}

// The number of connections that carried a download, by the log.
size_t ConnectionsWithADownload(const ZantrixServer& server) {
    std::set<unsigned long long> connections;
    for (const json& line : Lines(server))
        if (line.value("operation", "") == "GET") connections.insert(line.value("connection", 0ull));
    return connections.size();
}

// Clients that ask for thirty downloads one after another (pipelined, 4.7
// MB of answers each) and read none of the answers, more of them than the
// server has places: no place waits for them, so the service description
// and a log-in are answered at once; and a client that reads at last gets
// every answer it asked for.
TEST_F(ServerTest, ClientsThatReadNoAnswerHoldNoPlace) {
    ZantrixServerOptions options;
    options.ioTimeoutSeconds = 240;  // a send that waits for the client could wait this long
    ASSERT_TRUE(StartServer(options));
    const int kDownloads = 30;
    std::string downloads;
    for (int i = 0; i < kDownloads; ++i)
        downloads += std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> readingNothing;
    for (int i = 0; i < options.maxConnections + 2; ++i) {
        readingNothing.push_back(ConnectLoopback(server.Port(), nullptr, 4096));
        ASSERT_GE(readingNothing.back(), 0) << i;
        ASSERT_TRUE(SendAll(readingNothing.back(), downloads)) << i;
    }
    // Every place has begun the answers of one of them.
    ASSERT_TRUE(
        Eventually([&] { return ConnectionsWithADownload(server) >= static_cast<size_t>(options.maxConnections); }));
    ExpectDescriptionAndLogInAnswered(server.Port());
    const int last = readingNothing.back();
    timeval patient{60, 0};
    setsockopt(last, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    const std::vector<std::string> answers = ReadAnswers(last, kDownloads);
    ASSERT_EQ(static_cast<size_t>(kDownloads), answers.size());
    for (const std::string& answer : answers) EXPECT_NE(std::string::npos, answer.find("</definitions>"));
    for (int fd : readingNothing) ::close(fd);
}

// Beyond the bound of idle connections, the one held longest makes way
// for a new one: a client's call is served all the same.
TEST_F(ServerTest, BeyondTheIdleBoundTheConnectionHeldLongestMakesWay) {
    ZantrixServerOptions options;
    options.maxIdleConnections = 4;
    ASSERT_TRUE(StartServer(options));
    std::vector<int> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(ConnectLoopback(server.Port()));
        ASSERT_GE(idle.back(), 0);
        // Held in the order they came.
        ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == std::min<size_t>(4, idle.size()); }));
    }
    EXPECT_TRUE(ClosedByServer(idle[0]));
    EXPECT_TRUE(ClosedByServer(idle[1]));
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0u, Exchange(fd, SoapRequest("LogIn", kLogInFields)).rfind("HTTP/1.1 200", 0));
    ::close(fd);
    EXPECT_LE(server.IdleConnections(), 4u);
    for (int other : idle) ::close(other);
}

// A kept connection waits for its next request without a place: with one
// place, another client is served meanwhile, and the kept connection's
// next request is served on it after.
TEST_F(ServerTest, AKeptConnectionWaitsForItsNextRequestWithoutAPlace) {
    ZantrixServerOptions options;
    options.maxConnections = 1;
    ASSERT_TRUE(StartServer(options));
    const int kept = ConnectLoopback(server.Port());
    ASSERT_GE(kept, 0);
    const std::string logIn = Exchange(kept, SoapRequest("LogIn", kLogInFields, "", true));
    ASSERT_EQ("keep-alive", Header(logIn, "Connection")) << logIn;
    const int other = ConnectLoopback(server.Port());
    ASSERT_GE(other, 0);
    const std::string file = Exchange(
        other, std::string("GET ") + kServicePath + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(0u, file.rfind("HTTP/1.1 200", 0)) << file.substr(0, 200);
    ::close(other);
    const std::string name =
        Exchange(kept, SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", CookieOf(logIn), true));
    EXPECT_NE(std::string::npos, name.find("Page 1")) << name;
    ::close(kept);
    const std::vector<json> lines = Lines(server);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(lines[0].value("connection", 0ull), lines[2].value("connection", 0ull));
    EXPECT_NE(lines[0].value("connection", 0ull), lines[1].value("connection", 0ull));
}

// A connection the server closes after its last request, with requests
// it will not read still coming and answers it has written still on their
// way: the client reads every answer the server logged, then the end,
// never a reset (five rounds of 200 pipelined requests, calls and WSDL
// downloads in turn, each with a header of 2 KB, of which a connection
// carries 100, read through a small receive buffer).
TEST_F(ServerTest, AConnectionClosedAfterItsLastRequestDeliversEveryAnswer) {
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    const std::string cookie = CookieOf(Exchange(fd, SoapRequest("LogIn", kLogInFields)));
    ::close(fd);
    ASSERT_FALSE(cookie.empty());
    const std::string padding = "\r\nX-Padding: " + std::string(2048, 'x') + "\r\n";
    const std::string call = SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie, true);
    std::string requests;
    for (int i = 0; i < 100; ++i)
        requests += call.substr(0, call.find("\r\n")) + padding + call.substr(call.find("\r\n") + 2) + "GET " +
                    kServicePath + "?wsdl HTTP/1.1" + padding + "Host: 127.0.0.1\r\n\r\n";
    for (int round = 0; round < 5; ++round) {
        server.ClearLog();
        // A client that reads no faster than its small buffer lets it.
        const int pipelined = ConnectLoopback(server.Port(), nullptr, 2048);
        ASSERT_GE(pipelined, 0);
        // Sent on while the answers are read; what the server will not
        // read may fail to go.
        std::thread sender([&] { SendAll(pipelined, requests); });
        const std::vector<std::string> answers = ReadAnswers(pipelined, requests.size());
        sender.join();
        ::close(pipelined);
        size_t logged = 0;
        for (const json& line : Lines(server)) logged += line.value("status", 0) == 200;
        EXPECT_EQ(100u, logged) << round;
        EXPECT_EQ(logged, answers.size()) << round;
        for (size_t i = 0; i < answers.size(); ++i)
            EXPECT_NE(std::string::npos, answers[i].find(i % 2 ? "<definitions" : "Page 1")) << round << ": " << i;
    }
}

// A TLS client on one session: sends the text and reads one answer (its
// headers and as many bytes as its Content-Length says); "" when the
// session ended first.
class TlsClient {
public:
    // With `receiveBytes`, the connection's receive buffer holds that many:
    // the client reads no faster than it lets it.
    bool Connect(int port, const std::string& caFile, int receiveBytes = 0) {
        fContext = SSL_CTX_new(TLS_client_method());
        fSocket = ConnectLoopback(port, nullptr, receiveBytes);
        if (!fContext || fSocket < 0 || SSL_CTX_load_verify_locations(fContext, caFile.c_str(), nullptr) != 1)
            return false;
        SSL_CTX_set_verify(fContext, SSL_VERIFY_PEER, nullptr);
        fSsl = SSL_new(fContext);
        return fSsl && SSL_set_fd(fSsl, fSocket) == 1 && SSL_set_tlsext_host_name(fSsl, "localhost") == 1 &&
               SSL_connect(fSsl) == 1;
    }
    ~TlsClient() {
        if (fSsl) SSL_free(fSsl);
        if (fContext) SSL_CTX_free(fContext);
        if (fSocket >= 0) ::close(fSocket);
    }
    std::string Exchange(const std::string& request) {
        if (SSL_write(fSsl, request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
            return "";
        std::string answer;
        char buf[4096];
        for (int n; (n = SSL_read(fSsl, buf, sizeof buf)) > 0;) {
            answer.append(buf, static_cast<size_t>(n));
            const size_t end = answer.find("\r\n\r\n");
            const size_t length = answer.find("Content-Length: ");
            if (end == std::string::npos || length == std::string::npos || length > end) continue;
            if (answer.size() >= end + 4 + std::strtoul(answer.c_str() + length + 16, nullptr, 10)) return answer;
        }
        return "";
    }
    // Sends the request and reads a piece of its answer (up to 4 KiB);
    // false when none came.
    bool SendAndReadSome(const std::string& request) {
        char buf[4096];
        return SSL_write(fSsl, request.data(), static_cast<int>(request.size())) ==
                   static_cast<int>(request.size()) &&
               SSL_read(fSsl, buf, sizeof buf) > 0;
    }
    // Whether the server ended the session with its close alert.
    bool ClosedByServer() {
        char byte;
        return SSL_read(fSsl, &byte, 1) == 0 && SSL_get_error(fSsl, 0) == SSL_ERROR_ZERO_RETURN;
    }

private:
    SSL_CTX* fContext = nullptr;
    SSL* fSsl = nullptr;
    int fSocket = -1;
};

// A kept TLS connection keeps its session while it waits for its next
// request without a place: its requests are all served on it, and the
// server ends it with its close alert when the client asks.
TEST_F(ServerTest, AKeptTlsConnectionKeepsItsSessionBetweenItsRequests) {
    TempDir certs;
    TestCertificate certificate;
    ASSERT_TRUE(StartTlsServer(certs.Path(), &certificate));
    TlsClient tls;
    ASSERT_TRUE(tls.Connect(server.Port(), certificate.certFile));
    const std::string logIn = tls.Exchange(SoapRequest("LogIn", kLogInFields, "", true));
    ASSERT_EQ("keep-alive", Header(logIn, "Connection")) << logIn;
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == 1; }));
    const std::string cookie = CookieOf(logIn);
    const std::string name =
        tls.Exchange(SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie, true));
    EXPECT_NE(std::string::npos, name.find("Page 1")) << name;
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() == 1; }));
    const std::string last = tls.Exchange(SoapRequest("GetParentID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie));
    EXPECT_EQ("close", Header(last, "Connection")) << last;
    EXPECT_TRUE(tls.ClosedByServer());
    std::set<unsigned long long> connections;
    for (const json& line : Lines(server)) connections.insert(line.value("connection", 0ull));
    EXPECT_EQ((std::vector<std::string>{"LogIn", "GetItemNameByID+", "GetParentID+"}), Logged(server));
    EXPECT_EQ(1u, connections.size());
}

// How a client takes a file of the server: on a plain connection or with
// TLS; on a server that has just served it, or on one that has gone quiet
// after slow clients that took a piece of it and left (and has given back
// the memory they held).
struct FileDownloadCase {
    const char* label;
    bool tls;
    bool afterSlowClientsLeft;
};

const FileDownloadCase kFileDownloadCases[] = {{"plain", false, false},
                                               {"tls", true, false},
                                               {"plain_once_quiet_after_slow_clients_left", false, true},
                                               {"tls_once_quiet_after_slow_clients_left", true, true}};
// Slow clients that leave before a download, and the quiet after them:
// longer than the server waits before it gives back what they held.
constexpr int kSlowClientsThatLeave = 8;
constexpr int kQuietAfterThemMs = 2500;

class FileDownloadTest : public ServerTest, public ::testing::WithParamInterface<FileDownloadCase> {};

// A file goes to its client from the file after the headers the runtime
// writes with its length: on a plain connection the system sends it, with
// TLS it is read a piece at a time; what the client does not take at once
// is sent on from the file as it reads. A file of many pieces comes whole
// and in order to a client that reads no faster than its small buffer
// lets it, twice on one kept connection, and each is logged with its
// length; so it does once the server has gone quiet after slow clients
// that took a piece of it and left (what they held freed, and given back
// to the system).
TEST_P(FileDownloadTest, ComesWholeHoweverSlowlyItsClientReads) {
    constexpr size_t kFileBytes = (size_t(8) << 20) + 7;
    TempDir fixture;
    std::filesystem::create_directories(fixture.File("files"));
    ASSERT_TRUE(
        WriteFileText(fixture.File("fixture.json"), R"({"users": [{"name": "demo", "password": "demo"}], "items": []})"));
    std::string file(kFileBytes, '\0');
    for (size_t i = 0; i < kFileBytes; ++i) file[i] = static_cast<char>((i * 13 + i / 65521) & 0xff);
    ASSERT_TRUE(WriteFileText(fixture.File("files/large.bin"), file));
    ZantrixServerOptions options;
    options.fixture = fixture.Path();
    TestCertificate certificate;
    if (GetParam().tls) {
        ASSERT_TRUE(MakeTestCertificate(fixture.Path(), &certificate));
        options.certFile = certificate.certFile;
        options.keyFile = certificate.keyFile;
    }
    ASSERT_TRUE(StartServer(options));
    const std::string get = "GET /files/large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; GetParam().afterSlowClientsLeft && i < kSlowClientsThatLeave; ++i) {
        if (GetParam().tls) {
            TlsClient slow;
            ASSERT_TRUE(slow.Connect(server.Port(), certificate.certFile, 4096));
            ASSERT_TRUE(slow.SendAndReadSome(get));
            continue;
        }
        const int fd = ConnectLoopback(server.Port(), nullptr, 4096);
        ASSERT_GE(fd, 0);
        char piece[4096];
        EXPECT_TRUE(SendAll(fd, get) && ::recv(fd, piece, sizeof piece, 0) > 0);
        ::close(fd);
    }
    if (GetParam().afterSlowClientsLeft)
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietAfterThemMs));
    std::vector<std::string> answers;
    if (GetParam().tls) {
        TlsClient tls;
        ASSERT_TRUE(tls.Connect(server.Port(), certificate.certFile, 4096));
        for (int i = 0; i < 2; ++i) answers.push_back(tls.Exchange(get));
    } else {
        const int fd = ConnectLoopback(server.Port(), nullptr, 4096);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 2; ++i) answers.push_back(Exchange(fd, get));
        ::close(fd);
    }
    for (const std::string& answer : answers) {
        const size_t body = answer.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, body) << answer.substr(0, 200);
        EXPECT_EQ("200 OK", answer.substr(9, 6));
        EXPECT_EQ(std::to_string(kFileBytes), Header(answer, "Content-Length"));
        EXPECT_EQ(kFileBytes, answer.size() - body - 4);
        EXPECT_TRUE(answer.compare(body + 4, std::string::npos, file) == 0);
    }
    const std::vector<json> lines = Lines(server);
    const size_t downloads = 2 + (GetParam().afterSlowClientsLeft ? kSlowClientsThatLeave : 0);
    ASSERT_EQ(downloads, lines.size());
    for (const json& line : lines) EXPECT_EQ(std::to_string(kFileBytes) + " bytes", line.value("answer", ""));
}

INSTANTIATE_TEST_SUITE_P(Connections, FileDownloadTest, ::testing::ValuesIn(kFileDownloadCases),
                         CaseNameOf<&FileDownloadCase::label>());

}  // namespace
