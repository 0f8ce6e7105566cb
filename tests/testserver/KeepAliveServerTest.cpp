// Connections kept alive, as an HTTP/1.1 client keeps them: the stand-in
// server serves the requests that come one after another on a connection,
// logs each on its own and closes when the client asks, when the client
// goes or after the last request it takes; the client sends its calls to a
// server over one connection, reaches a server that closed it on a new one,
// and checks a TLS server again whenever its trust changes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "MTConnectionSettings.h"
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

int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return ntohs(address.sin_port);
}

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

TEST_F(ServerTest, AConnectionWhoseClientGoesEndsWithoutAWordInTheLog) {
    ASSERT_TRUE(StartServer());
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

TEST_F(ServerTest, TheClientsCallsGoOverOneConnectionWhileTheServerKeepsIt) {
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    const int port = LocalPort(client->socket);
    ASSERT_GT(port, 0);
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(port, LocalPort(client->socket));
    // A server that went is reached on a new connection once it is back.
    ZantrixServerOptions options;
    options.fixture = SampleFixture();
    options.port = server.Port();
    server.Stop();
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    server.ClearLog();
    EXPECT_TRUE(LogIn());
    EXPECT_EQ((std::vector<std::string>{"LogIn+"}), Logged(server));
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
    const int port = LocalPort(client->socket);
    EXPECT_GT(port, 0);
    // The open connection was checked under the old trust: it is not
    // taken, and the server is refused under the new one.
    MTConnectionSettings::SetCAFile(other.certFile);
    EXPECT_EQ(PMString(), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(TQuorvane::kTlsUntrusted, client->GetLastFailureKind());
    MTConnectionSettings::SetCAFile(certificate.certFile);
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    client->LogOut();
    MTConnectionSettings::SetCAFile("");
}

}  // namespace
