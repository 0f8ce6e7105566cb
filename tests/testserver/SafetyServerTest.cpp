// The server's safe forms: only files inside the fixture's files/ folder
// are served (normalised names, no "..", no link out), requests are capped
// in size, the log keeps no password, it listens on loopback, and HTTPS
// works with a certificate. It speaks SOAP 1.2 over HTTP as a hostile
// client finds it: faults are 500 with a SOAP 1.2 Fault, what is not XML
// gets 400 with its reason, slow requests get 408, requests without a
// session are refused before their body, invalid text and deep trees do
// not bring it down. Its own failures (a save of the fixture, the wait for
// its connections) are told with their cause.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <regex>

#include "FixtureFiles.h"
#include "MTConnectionSettings.h"
#include "CaseName.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"
#include "TestCertificate.h"

namespace fs = std::filesystem;

namespace {

// Everything the server sends until it closes, then closes our end.
std::string ReadToClose(int fd) {
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

// One raw HTTP exchange on loopback: the status of the answer, 0 when the
// server closed without one.
int Exchange(int port, const std::string& request, std::string* body = nullptr, const char* from = nullptr) {
    const int fd = ConnectLoopback(port, from);
    if (fd < 0) return -1;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    const std::string answer = ReadToClose(fd);
    if (body)
        *body =
            answer.substr(answer.find("\r\n\r\n") == std::string::npos ? answer.size() : answer.find("\r\n\r\n") + 4);
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

int Get(int port, const std::string& target, std::string* body = nullptr, const char* from = nullptr) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", body, from);
}

const char kServicePath[] = "/tessavo/services/zantrixservice.asmx";

// Logs the demo user in with a raw request; the session cookie's value.
std::string RawLogIn(int port) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return {};
    const std::string request =
        SoapRequest("LogIn", std::string("<ns1:username>") + kDemoUser + "</ns1:username><ns1:password>" +
                                 kDemoPassword + "</ns1:password>");
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = ReadToClose(fd);
    const std::string key = std::string(ZantrixServer::kSessionCookie) + "=";
    const size_t at = answer.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    return answer.substr(start, answer.find_first_of(";\r", start) - start);
}

struct NameCase {
    const char* name;
    const char* target;
    const char* file;  // "" when refused
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FixtureFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FixtureFileNameTest, NormalisesOrRefuses) { EXPECT_EQ(GetParam().file, FixtureFileName(GetParam().target)); }

INSTANTIATE_TEST_SUITE_P(
    Names, FixtureFileNameTest,
    ::testing::Values(
        NameCase{"Handler", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=master.indd", "master.indd"},
        NameCase{"HandlerWithBlank", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=a%20b.png", "a b.png"},
        NameCase{"PlainPath", "/files/flags/en.png", "flags/en.png"},
        NameCase{"PlainPathWithQuery", "/files/leaf.png?v=2", "leaf.png"},
        NameCase{"DotsAndDoubleSlashes", "/files/./flags//en.png", "flags/en.png"},
        NameCase{"ParentFolder", "/files/../fixture.json", ""},
        NameCase{"EncodedParentFolder", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=%2e%2e/fixture.json", ""},
        NameCase{"ParentInside", "/files/flags/../../fixture.json", ""},
        NameCase{"AbsolutePath", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=/etc/passwd", ""},
        NameCase{"Backslash", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=..%5Cfixture.json", ""},
        NameCase{"NulByte", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=a.png%00.xml", ""},
        NameCase{"BadEscape", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=a%zz", ""},
        NameCase{"Empty", "/tessavo/handlers/PrintCacheHandler.ashx?fileName=", ""},
        NameCase{"OtherPath", "/fixture.json", ""}),
    CaseNameOf<&NameCase::name>());

// A fixture of its own with links in and out of its files/ folder.
class LinkedFixtureTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        fs::create_directories(fs::path(folder.Path()) / "files");
        fs::copy_file(fs::path(SampleFixture()) / "fixture.json", fs::path(folder.Path()) / "fixture.json");
        WriteFileText(folder.File("files/inside.txt"), "inside");
        WriteFileText(outside.File("secret.txt"), "secret");
        fs::create_symlink(outside.File("secret.txt"), folder.File("files/out.txt"));
        fs::create_directory_symlink(outside.Path(), folder.File("files/outdir"));
        fs::create_symlink("inside.txt", folder.File("files/alias.txt"));
        ZantrixServerOptions options;
        options.fixture = folder.Path();
        ASSERT_TRUE(StartServer(options));
    }
    TempDir folder, outside;
};

// Only what stays inside files/ is served; and it is opened beneath the
// files/ folder the server holds since it started: the folder moved away
// and another put at its name, the files served are the held folder's.
TEST_F(LinkedFixtureTest, ServesOnlyWhatStaysInside) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "files/ moved away and another put at its name" : "files/ as the server started");
        if (moved) {
            fs::rename(folder.File("files"), folder.File("files-moved"));
            fs::create_directories(folder.File("files"));
            WriteFileText(folder.File("files/inside.txt"), "put in its place");
        }
        std::string body;
        EXPECT_EQ(200, Get(server.Port(), "/files/inside.txt", &body));
        EXPECT_EQ("inside", body);
        EXPECT_EQ(200, Get(server.Port(), "/files/alias.txt", &body));
        EXPECT_EQ("inside", body);
        EXPECT_EQ(404, Get(server.Port(), "/files/out.txt", &body));
        EXPECT_EQ(std::string::npos, body.find("secret"));
        EXPECT_EQ(404, Get(server.Port(), "/files/outdir/secret.txt"));
        EXPECT_EQ(404, Get(server.Port(), "/files/outdir"));  // a folder is no file
        EXPECT_EQ(400, Get(server.Port(), "/files/"));
        EXPECT_EQ(400, Get(server.Port(), "/files/../fixture.json"));
    }
}

// A racer that puts a link to a file outside at a file's name, and the
// file back, again and again while a client asks for it: every answer is
// the file (200) or none (404), never a byte from outside. Links are put
// in place by rename, as an attacker who may write in files/ would.
TEST_F(LinkedFixtureTest, ALinkSwappedInAtTheNameNeverLeadsOutside) {
    WriteFileText(folder.File("files/race-master.txt"), "regular");
    const std::string name = folder.File("files/race.txt");
    const std::string regular = folder.File("files/race-regular.tmp"), link = folder.File("files/race-link.tmp");
    std::atomic<bool> racing{true};
    std::atomic<long> swaps{0};
    std::thread racer([&] {
        while (racing) {
            ::link(folder.File("files/race-master.txt").c_str(), regular.c_str());
            ::rename(regular.c_str(), name.c_str());
            ::symlink(outside.File("secret.txt").c_str(), link.c_str());
            ::rename(link.c_str(), name.c_str());
            ++swaps;
        }
    });
    int served = 0, missing = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string body;
        const int status = Get(server.Port(), "/files/race.txt", &body);
        EXPECT_TRUE((status == 200 && body == "regular") || status == 404) << status << ": " << body;
        EXPECT_EQ(std::string::npos, body.find("secret")) << "served from outside at the " << i << "th request";
        if (HasFailure()) break;
        served += status == 200;
        missing += status == 404;
    }
    racing = false;
    racer.join();
    RecordProperty("served", served);
    RecordProperty("missing", missing);
    EXPECT_GT(swaps.load(), 0);
}

// The descriptors the process has open now: their highest number.
int HighestOpenDescriptor() {
    int highest = 2;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    return highest;
}

// Out of descriptors, the server never says that a file it has is not
// there: 503 (ask again), and the file once a descriptor is free.
TEST_F(LinkedFixtureTest, AFileIsNeverMissingWhenTheServerIsOutOfDescriptors) {
    const int client = ConnectLoopback(server.Port());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(Eventually([&] { return server.IdleConnections() >= 1; }));
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor()) + 1;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    // every number below the limit taken
    std::vector<int> taken;
    for (int fd; (fd = ::fcntl(client, F_DUPFD_CLOEXEC, 0)) >= 0;) taken.push_back(fd);
    const bool full = errno == EMFILE;
    const bool sent = SendAll(client, "GET /files/inside.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answer = ReadToClose(client);
    for (const int fd : taken) ::close(fd);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &saved));
    ASSERT_TRUE(full);
    ASSERT_TRUE(sent);
    EXPECT_EQ(0u, answer.rfind("HTTP/1.1 503 ", 0)) << answer;
    EXPECT_NE(std::string::npos, answer.find("out of descriptors")) << answer;
    std::string body;
    EXPECT_EQ(200, Get(server.Port(), "/files/inside.txt", &body));
    EXPECT_EQ("inside", body);
}

TEST_F(ServerTest, RequestsAboveTheCapAreRefused) {
    ZantrixServerOptions options;
    options.maxRequestBytes = 4096;
    ASSERT_TRUE(StartServer(options));
    const std::string big(8192, 'x');
    const int status = Exchange(server.Port(),
                                "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: a\r\n"
                                "Content-Type: application/soap+xml\r\nContent-Length: " +
                                    std::to_string(big.size()) + "\r\n\r\n" + big);
    EXPECT_NE(200, status);
    // An upload above the cap fails; the server goes on serving.
    ASSERT_TRUE(LogIn());
    WriteFileText(cache.File("big.png"), std::string(8192, 'p'));
    EXPECT_EQ(PMString(""),
              Client()->SaveMediaDocument("{M-ROOT}", "big.png", PMString(cache.File("big.png").c_str()), 1));
    EXPECT_EQ(PMString("Page 1"), Client()->GetItemNameByID("{PG-1}"));
}

// The first IPv4 address of this machine that is not loopback, or "".
std::string OtherAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const in_addr address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(ServerTest, ListensOnLoopbackByDefault) {
    EXPECT_EQ("127.0.0.1", ZantrixServerOptions().host);
    EXPECT_EQ(0u, server.BaseURL().find("http://127.0.0.1:"));
    const std::string other = OtherAddress();
    if (other.empty()) GTEST_SKIP() << "no address besides loopback";
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    inet_pton(AF_INET, other.c_str(), &address.sin_addr);
    EXPECT_NE(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) << other;
    ::close(fd);
}

const std::string& LogInRequest() {
    static const std::string request =
        SoapRequest("LogIn", std::string("<ns1:username>") + kDemoUser + "</ns1:username><ns1:password>" +
                                 kDemoPassword + "</ns1:password>");
    return request;
}

// A connection that waits up to a minute for its answer; -1 when none.
int ConnectPatiently(int port) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    timeval patient{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    return fd;
}

// A request that holds a place as long as the client keeps its
// connection: an upload of a logged-in client whose head and first 128 KiB
// have come (more than the server reads ahead of a place), the rest not.
// Its place reads on, for a while that the options make long.
int HoldAPlace(int port, const std::string& cookie) {
    const int fd = ConnectLoopback(port);
    const std::string head =
        std::string("POST ") + kServicePath +
        " HTTP/1.1\r\nHost: a\r\nContent-Type: application/soap+xml\r\nCookie: " + ZantrixServer::kSessionCookie + "=" +
        cookie + "\r\nContent-Length: " + std::to_string(1 << 20) + "\r\n\r\n";
    const std::string begun = head + std::string(128 * 1024, ' ');
    if (fd >= 0 && ::send(fd, begun.data(), begun.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(begun.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ZantrixServerOptions OnePlaceHeldLong() {
    ZantrixServerOptions options;
    options.maxConnections = 1;
    options.slowAfterMs = 10 * 60 * 1000;
    options.requestDeadlineMs = 10 * 60 * 1000;
    return options;
}

// A connection beyond the limit waits for a place, in the order it came,
// rather than being refused.
TEST_F(ServerTest, ConnectionsBeyondItsLimitWaitTheirTurn) {
    ASSERT_TRUE(StartServer(OnePlaceHeldLong()));
    const int holding = HoldAPlace(server.Port(), RawLogIn(server.Port()));
    ASSERT_GE(holding, 0);
    std::atomic<int> status{-1};
    std::thread waiting([&] { status = Get(server.Port(), "/files/leaf.png"); });
    // Still waiting, not refused.
    EXPECT_TRUE(Eventually([&] { return server.WaitingConnections() == 1; }));
    EXPECT_EQ(-1, status.load());
    ::close(holding);
    waiting.join();
    EXPECT_EQ(200, status.load());
    for (const std::string& line : server.Log()) EXPECT_EQ(std::string::npos, line.find("refused")) << line;
}

// The connections waiting for a place count within the bound of the
// connections held: at the bound, with all of them waiting, the next ones
// wait to be accepted; every one is answered once the place is free.
TEST_F(ServerTest, ConnectionsWaitingForAPlaceCountWithinTheBound) {
    ZantrixServerOptions options = OnePlaceHeldLong();
    options.maxIdleConnections = 3;
    ASSERT_TRUE(StartServer(options));
    const int holding = HoldAPlace(server.Port(), RawLogIn(server.Port()));
    ASSERT_GE(holding, 0);
    const std::string get = "GET /files/leaf.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::vector<int> waiting;
    for (size_t i = 0; i < 5; ++i) {
        waiting.push_back(ConnectPatiently(server.Port()));
        ASSERT_GE(waiting.back(), 0);
        ASSERT_EQ(static_cast<ssize_t>(get.size()), ::send(waiting.back(), get.data(), get.size(), MSG_NOSIGNAL));
        if (i < 3) {
            ASSERT_TRUE(Eventually([&] { return server.WaitingConnections() == i + 1; }));
        }
    }
    EXPECT_EQ(3u, server.WaitingConnections());
    ::close(holding);
    for (int fd : waiting) {
        const std::string answer = ReadToClose(fd);
        EXPECT_EQ(0u, answer.rfind("HTTP/1.1 200", 0)) << answer.substr(0, 300);
    }
}

// Sends the rest of the log-in on the connection and reads its answer:
// whether it was answered 200 with the result 0. Closes the connection.
bool LogInAnsweredOn(int fd, size_t sent) {
    const std::string& request = LogInRequest();
    if (fd < 0 || ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL) !=
                      static_cast<ssize_t>(request.size() - sent)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    const std::string answer = ReadToClose(fd);
    return answer.rfind("HTTP/1.1 200", 0) == 0 &&
           answer.find("<ns1:LogInResult>0</ns1:LogInResult>") != std::string::npos;
}

bool LogInAnswered(int port) { return LogInAnsweredOn(ConnectPatiently(port), 0); }

// Many clients behind one address (a proxy, a gateway) are all served:
// thirty log-ins whose connections are all open at once, each client then
// fetching a file on a connection of its own.
TEST_F(ServerTest, ParallelClientsOfOneAddressAreAllServed) {
    ASSERT_TRUE(StartServer());
    const size_t half = LogInRequest().size() / 2;
    std::vector<int> connections;
    for (int i = 0; i < 30; ++i) {
        connections.push_back(ConnectPatiently(server.Port()));
        ASSERT_GE(connections.back(), 0);
        ASSERT_EQ(static_cast<ssize_t>(half), ::send(connections.back(), LogInRequest().data(), half, MSG_NOSIGNAL));
    }
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int fd : connections)
        clients.emplace_back([&, fd] {
            if (!LogInAnsweredOn(fd, half)) return;
            std::string body;
            if (Get(server.Port(), "/files/leaf.png", &body) == 200 && !body.empty()) ++served;
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(30, served.load());
}

// Forty clients that send their requests a byte at a time and connect
// again whenever the server ends one, from the address of twenty clients
// that log in meanwhile: the slow ones hold a few places of the address
// only, and every log-in is answered.
TEST_F(ServerTest, SlowClientsOfAnAddressLeaveThePlacesToItsOtherClients) {
    ASSERT_TRUE(StartServer());
    const std::string request = SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>");
    std::atomic<bool> done{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 40; ++i)
        slow.emplace_back([&] {
            while (!done) {
                const int fd = ConnectLoopback(server.Port());
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                // A byte every 200 ms until the server ends the connection.
                for (size_t at = 0; !done && at < request.size(); ++at) {
                    if (::send(fd, request.data() + at, 1, MSG_NOSIGNAL) != 1) break;
                    char byte;
                    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || n > 0) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                ::close(fd);
            }
        });
    // The slow ones take their places first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::atomic<int> answered{0};
    std::vector<std::thread> logIns;
    for (int i = 0; i < 20; ++i)
        logIns.emplace_back([&] {
            if (LogInAnswered(server.Port())) ++answered;
        });
    for (std::thread& t : logIns) t.join();
    // Slow requests beyond the address's places are ended as too slow.
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& line : server.Log())
            if (line.find("\"(too slow)\"") != std::string::npos) return true;
        return false;
    }));
    done = true;
    for (std::thread& t : slow) t.join();
    EXPECT_EQ(20, answered.load());
}

// The request log in memory is the last lines within its bound; the log
// file keeps every line.
TEST_F(ServerTest, TheLogInMemoryIsABoundedWindowAndTheFileKeepsEveryLine) {
    TempDir logs;
    ZantrixServerOptions options;
    options.logFile = logs.File("requests.jsonl");
    options.logWindowBytes = 128 * 1024;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    const int kRequests = 10;
    for (int i = 0; i < kRequests; ++i)
        Client()->GetItemNameByID(PMString((std::to_string(i) + "-" + std::string(60000, 'x')).c_str()));
    const std::vector<std::string> log = server.Log();
    size_t bytes = 0;
    for (const std::string& line : log) bytes += line.size();
    EXPECT_LE(bytes, options.logWindowBytes);
    EXPECT_GE(log.size(), 2u);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("\"itemID\":\"" + std::to_string(kRequests - 1) + "-xxx"));
    // The file has the log-in and every request.
    const std::string file = ReadFileText(options.logFile);
    EXPECT_EQ(static_cast<size_t>(kRequests + 1), static_cast<size_t>(std::count(file.begin(), file.end(), '\n')));
    EXPECT_NE(std::string::npos, file.find("\"itemID\":\"0-xxx"));
}

TEST_F(ServerTest, LogsEachRequestWithoutThePassword) {
    TempDir logs;
    ZantrixServerOptions options;
    options.logFile = logs.File("requests.jsonl");
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    Client()->GetItemNameByID("{PG-1}");
    const std::vector<std::string> log = server.Log();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(std::string::npos, log[0].find(kDemoPassword));
    EXPECT_NE(std::string::npos, log[0].find("\"password\":\"***\""));
    EXPECT_NE(std::string::npos, log[0].find("\"cookie\":false"));
    EXPECT_NE(std::string::npos, log[1].find("\"operation\":\"GetItemNameByID\""));
    EXPECT_NE(std::string::npos, log[1].find("\"itemID\":\"{PG-1}\""));
    EXPECT_NE(std::string::npos, log[1].find("\"cookie\":true"));
    EXPECT_NE(std::string::npos, log[1].find("\"answer\":\"Page 1\""));
    // The file holds the same lines.
    EXPECT_EQ(log[0] + "\n" + log[1] + "\n", ReadFileText(options.logFile));
}

TEST_F(ServerTest, ChangesAreSavedIntoTheFixtureWhenAsked) {
    TempDir folder;
    fs::copy(SampleFixture(), folder.Path(), fs::copy_options::recursive);
    ZantrixServerOptions options;
    options.fixture = folder.Path();
    options.saveToDisk = true;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(Client()->SetItemName("{PG-1}", "Saved page"));
    server.Stop();
    ServerStore reloaded;
    std::string error;
    ASSERT_TRUE(reloaded.Load(folder.Path(), &error)) << error;
    ASSERT_NE(nullptr, reloaded.Find("{PG-1}"));
    EXPECT_EQ("Saved page", reloaded.Find("{PG-1}")->name);
    EXPECT_EQ(reloaded.Find("{D-2001}")->children, std::vector<std::string>{"{PG-1}"});
}

TEST_F(ServerTest, ServesHttpsWithACertificate) {
    TempDir certs;
    TestCertificate certificate;
    ASSERT_TRUE(StartTlsServer(certs.Path(), &certificate));
    EXPECT_EQ(0u, server.BaseURL().find("https://localhost:"));
    MTConnectionSettings::SetCAFile(certificate.certFile);
    EXPECT_TRUE(LogIn());
    TQuorvane* client = Client();
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    const PMString flag = client->DownloadCountryFlag();
    EXPECT_TRUE(fs::is_regular_file(flag.GetUTF8String()));
    client->LogOut();
    MTConnectionSettings::SetCAFile("");
}

// ---- SOAP 1.2 over HTTP

TEST_F(ServerTest, FaultsAreSoap12FaultsWithStatus500) {
    const char kEnvelope[] = "http://www.w3.org/2003/05/soap-envelope";
    // No session.
    std::string body;
    EXPECT_EQ(500, Exchange(server.Port(), SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>"), &body));
    EXPECT_NE(std::string::npos, body.find(kEnvelope)) << body;
    EXPECT_NE(std::string::npos, body.find("Fault")) << body;
    EXPECT_NE(std::string::npos, body.find("Not logged in")) << body;
    // A fault the operation gives.
    const std::string cookie = RawLogIn(server.Port());
    ASSERT_FALSE(cookie.empty());
    server.Script("GetItemNameByID", ScriptedAnswer::Fault("scripted failure"));
    EXPECT_EQ(
        500, Exchange(server.Port(), SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>", cookie), &body));
    EXPECT_NE(std::string::npos, body.find(kEnvelope)) << body;
    EXPECT_NE(std::string::npos, body.find("scripted failure")) << body;
}

TEST_F(ServerTest, ARequestThatIsNotXMLGets400WithItsReason) {
    const std::string junk = "this is not XML";
    for (const char* type : {"application/soap+xml", "text/plain"}) {
        std::string body;
        const int status =
            Exchange(server.Port(),
                     std::string("POST ") + kServicePath + " HTTP/1.1\r\nHost: a\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(junk.size()) + "\r\nConnection: close\r\n\r\n" + junk,
                     &body);
        EXPECT_EQ(400, status) << type;
        EXPECT_FALSE(body.empty()) << type;
    }
    // The server goes on serving.
    EXPECT_EQ(200, Get(server.Port(), "/files/leaf.png"));
}

TEST_F(ServerTest, ServesTheServiceDescription) {
    for (const char* query : {"?wsdl", "?WSDL"}) {
        std::string body;
        EXPECT_EQ(200, Get(server.Port(), std::string(kServicePath) + query, &body)) << query;
        EXPECT_NE(std::string::npos, body.find("<definitions")) << query;
        EXPECT_NE(std::string::npos, body.find("name=\"BuildPublishXml\""));
        // The address is this server's.
        EXPECT_NE(std::string::npos, body.find("location=\"" + server.BaseURL() + (kServicePath + 1) + "\""));
    }
}

TEST_F(ServerTest, ServesTheChangePasswordPageWithoutASession) {
    std::string body;
    EXPECT_EQ(200, Get(server.Port(), "/quorvane/login/changepassword.aspx", &body));
    EXPECT_NE(std::string::npos, body.find("<title>Change password</title>")) << body;
    EXPECT_NE(200, Get(server.Port(), "/quorvane/login/changepassword.aspx/more"));
}

TEST_F(ServerTest, EachLogLineCarriesItsTime) {
    ASSERT_TRUE(LogIn());
    const std::vector<std::string> log = server.Log();
    ASSERT_FALSE(log.empty());
    const std::regex stamp("\"time\":\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z\"");
    for (const std::string& line : log) EXPECT_TRUE(std::regex_search(line, stamp)) << line;
}

// ---- a hostile client

// The server in a fixture of its own that it saves into.
class SavingServerTest : public ServerTest {
protected:
    void StartSaving() {
        fs::copy(SampleFixture(), folder.Path(), fs::copy_options::recursive);
        ZantrixServerOptions options;
        options.fixture = folder.Path();
        options.saveToDisk = true;
        ASSERT_TRUE(StartServer(options));
    }
    TempDir folder;
};

TEST_F(SavingServerTest, TextThatIsNotUnicodeIsReplacedAtTheDoor) {
    StartSaving();
    const std::string cookie = RawLogIn(server.Port());
    ASSERT_FALSE(cookie.empty());
    for (const char* text : {"a&#xD800;b", "a&#xDFFF;b"}) {
        Exchange(server.Port(),
                 SoapRequest("SetDataFieldValue",
                             "<ns1:itemID>{PG-1}</ns1:itemID><ns1:fieldname>Note</ns1:fieldname>"
                             "<ns1:value>" +
                                 std::string(text) + "</ns1:value><ns1:languageIndex>0</ns1:languageIndex>",
                             cookie));
        EXPECT_TRUE(server.Running());
        const std::string note = FieldOf("{PG-1}", "Note");
        EXPECT_TRUE(note.empty() || note ==
                                        "a\xEF\xBF\xBD"
                                        "b")
            << text;
    }
    server.Stop();
    ServerStore reloaded;
    std::string error;
    ASSERT_TRUE(reloaded.Load(folder.Path(), &error)) << error;
}

TEST_F(SavingServerTest, ATreeTenThousandDeepIsSavedAndLoaded) {
    // A chain of items below the sample's first root, deepest first in the
    // file (the order that made the load walk every chain to its root).
    const size_t kDepth = 10000;
    fs::create_directories(fs::path(folder.Path()) / "files");
    std::string items;
    for (size_t i = kDepth; i >= 1; --i)
        items += "{\"id\": \"c" + std::to_string(i) + "\", \"parent\": \"" +
                 (i == 1 ? std::string("root") : "c" + std::to_string(i - 1)) + "\", \"name\": \"n\"},";
    WriteFileText(folder.File("fixture.json"), std::string("{\"users\": [{\"name\": \"") + kDemoUser +
                                                   "\", \"password\": \"" + kDemoPassword + "\"}], \"items\": [" +
                                                   items + "{\"id\": \"root\", \"name\": \"r\"}]}");
    ZantrixServerOptions options;
    options.fixture = folder.Path();
    options.saveToDisk = true;
    ASSERT_TRUE(StartServer(options));
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(Client()->SetItemName("c1", "top of the chain"));  // saves the whole tree
    server.Stop();
    ServerStore reloaded;
    std::string error;
    ASSERT_TRUE(reloaded.Load(folder.Path(), &error)) << error;
    EXPECT_EQ(kDepth + 1, reloaded.ItemCount());
    EXPECT_EQ(kDepth, reloaded.Descendants("root").size());
    EXPECT_EQ("top of the chain", reloaded.Find("c1")->name);
    EXPECT_EQ("c9999", reloaded.Find("c10000")->parent);
}

// ---- the server's own failures are told with their cause

// A save of the fixture that fails (its file has become a folder) is told
// with the file and the cause; the server goes on serving.
TEST_F(SavingServerTest, AFailedSaveOfTheFixtureIsToldWithItsCause) {
    StartSaving();
    ASSERT_TRUE(LogIn());
    const std::string fixture = folder.File("fixture.json");
    ASSERT_TRUE(fs::remove(fixture));
    ASSERT_TRUE(fs::create_directory(fixture));
    testing::internal::CaptureStderr();
    const bool renamed = Client()->SetItemName("{PG-1}", "Not saved");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(renamed);
    EXPECT_NE(std::string::npos, told.find("cannot save the fixture " + fixture + ": ")) << told;
    EXPECT_NE(std::string::npos, told.find(std::strerror(EISDIR))) << told;
    EXPECT_EQ(PMString("Not saved"), Client()->GetItemNameByID("{PG-1}"));
}

// The descriptors of the process that are epoll sets.
std::set<int> EventPolls() {
    std::set<int> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec).string() == "anon_inode:[eventpoll]")
            found.insert(std::atoi(entry.path().filename().c_str()));
    }
    return found;
}

// The watching thread's wait for its connections failing (its epoll set
// is no longer one) ends the server with the cause told, not in silence.
TEST_F(ServerTest, AFailedWaitForTheConnectionsEndsTheServerWithItsCause) {
    server.Stop();
    const std::set<int> before = EventPolls();
    ASSERT_TRUE(StartServer());
    std::vector<int> added;
    for (int fd : EventPolls())
        if (!before.count(fd)) added.push_back(fd);
    ASSERT_EQ(1u, added.size());
    testing::internal::CaptureStderr();
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    ASSERT_EQ(added[0], ::dup3(null, added[0], O_CLOEXEC));
    ::close(null);
    const bool ended = Eventually([&] { return !server.Running(); });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    EXPECT_NE(std::string::npos, told.find("cannot wait for its connections: " + std::string(std::strerror(EINVAL))))
        << told;
}

TEST_F(ServerTest, ASlowRequestGets408AtItsDeadline) {
    ZantrixServerOptions options;
    options.requestDeadlineMs = 800;
    ASSERT_TRUE(StartServer(options));
    const std::string request = SoapRequest("GetItemNameByID", "<ns1:itemID>{PG-1}</ns1:itemID>");
    struct SlowCase {
        const char* name;
        std::string sent;  // then nothing more
    };
    const SlowCase cases[] = {
        {"HeadersUnfinished", request.substr(0, 40)},
        {"BodyShorterThanItsLength", request.substr(0, request.size() - 10)},
    };
    for (const SlowCase& c : cases) {
        const int fd = ConnectLoopback(server.Port());
        ASSERT_GE(fd, 0);
        const auto start = std::chrono::steady_clock::now();
        ::send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
        const std::string answer = ReadToClose(fd);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.name;
        EXPECT_EQ(0u, answer.rfind("HTTP/1.1 408", 0)) << c.name << ": " << answer;
    }
    // A client that sends a byte at a time stays within the deadline only
    // while it lasts: the slot is free again soon after.
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < request.size(); ++i) {
        if (::send(fd, request.data() + i, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) break;
    }
    const std::string answer = ReadToClose(fd);
    EXPECT_EQ(0u, answer.rfind("HTTP/1.1 408", 0)) << answer;
    const std::vector<std::string> log = server.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("\"status\":408"));
}

TEST_F(ServerTest, ALargeRequestWithoutASessionIsRefusedBeforeItsBody) {
    // An upload of 15 MiB announced, without a session cookie: refused
    // after the first 64 KiB, not read, parsed and kept whole.
    const size_t kSize = 15u << 20;
    const std::string head =
        std::string("POST ") + kServicePath +
        " HTTP/1.1\r\nHost: a\r\nContent-Type: application/soap+xml\r\nContent-Length: " + std::to_string(kSize) +
        "\r\n\r\n<?xml version=\"1.0\"?><env:Envelope "
        "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:ns1=\"http://www.tessavo.com/zantrixservice/\"><env:Body><ns1:UploadZip>"
        "<ns1:zipName>a.zip</ns1:zipName><ns1:zipFileData>";
    const int fd = ConnectLoopback(server.Port());
    ASSERT_GE(fd, 0);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string chunk(64 * 1024, 'A');
    size_t sent = 0;
    for (int i = 0; i < 8; ++i) {
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    const std::string answer = ReadToClose(fd);
    EXPECT_LT(sent, kSize);
    EXPECT_EQ(0u, answer.rfind("HTTP/1.1 500", 0)) << answer.substr(0, 200);
    EXPECT_NE(std::string::npos, answer.find("Not logged in"));
    const std::vector<std::string> log = server.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("(no session)"));
    // A log-in, which has no session yet, is still read.
    EXPECT_TRUE(LogIn());
}

TEST(ServerStartTest, RefusesABadFixture) {
    TempDir folder;
    ZantrixServer server;
    std::string error;
    ZantrixServerOptions options;
    options.fixture = folder.Path();
    EXPECT_FALSE(server.Start(options, &error));
    EXPECT_NE(std::string::npos, error.find("fixture.json"));
    WriteFileText(folder.File("fixture.json"), R"({"items": [{"id": "a", "parent": "missing"}]})");
    EXPECT_FALSE(server.Start(options, &error));
    EXPECT_NE(std::string::npos, error.find("unknown parent"));
    WriteFileText(
        folder.File("fixture.json"),
        R"({"items": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}, {"id": "a2", "parent": "a"}]})");
    EXPECT_FALSE(server.Start(options, &error));
    EXPECT_NE(std::string::npos, error.find("its own ancestor"));
    WriteFileText(folder.File("fixture.json"), "{\"items\": [");
    EXPECT_FALSE(server.Start(options, &error));
    WriteFileText(folder.File("fixture.json"), R"({"users": [{"password": "x"}], "items": []})");
    EXPECT_FALSE(server.Start(options, &error));
    EXPECT_NE(std::string::npos, error.find("no name"));
    options.fixture = SampleFixture();
    options.certFile = "only-a-cert.pem";
    EXPECT_FALSE(server.Start(options, &error));
}

}  // namespace
