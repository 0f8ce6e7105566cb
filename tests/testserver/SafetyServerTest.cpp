// The server's safe forms: only files inside the fixture's files/ folder
// are served (normalised names, no "..", no link out), requests are capped
// in size, the log keeps no password, it listens on loopback, and HTTPS
// works with a certificate.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FixtureFiles.h"
#include "MTConnectionSettings.h"
#include "CaseName.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"
#include "TestCertificate.h"

namespace fs = std::filesystem;

namespace {

// One raw HTTP exchange on loopback: the status of the answer, 0 when the
// server closed without one.
int Exchange(int port, const std::string& request, std::string* body = nullptr) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (body)
        *body =
            answer.substr(answer.find("\r\n\r\n") == std::string::npos ? answer.size() : answer.find("\r\n\r\n") + 4);
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

int Get(int port, const std::string& target, std::string* body = nullptr) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", body);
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

TEST_F(LinkedFixtureTest, ServesOnlyWhatStaysInside) {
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

TEST_F(ServerTest, RefusesConnectionsBeyondItsLimit) {
    ZantrixServerOptions options;
    options.maxConnections = 1;
    ASSERT_TRUE(StartServer(options));
    // One connection that sends nothing holds the only place.
    const int idle = ConnectLoopback(server.Port());
    ASSERT_GE(idle, 0);
    // Connections are accepted in order, so the next one finds no place.
    EXPECT_EQ(0, Get(server.Port(), "/files/leaf.png"));
    const std::vector<std::string> log = server.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("refused: busy"));
    ::close(idle);
    int status = 0;
    for (int i = 0; i < 100 && status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = Get(server.Port(), "/files/leaf.png");
    }
    EXPECT_EQ(200, status);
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
