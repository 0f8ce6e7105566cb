/*
 * Gives the server tests a running server, a client aimed at it, and raw socket helpers that reach
 * it without that client. SetUp starts the server on the sample fixture and TearDown stops it; a
 * test that wants other options calls StartServer again, which stops the running server first.
 * Client takes its address from the server's base URL, so it belongs after a start. The read
 * helpers look into the server's store directly, which shows what a call changed independently of
 * the client's answer.
 */
#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "LoopbackHostEnvironment.h"
#include "MTConnectionSettings.h"
#include "TQuorvane.h"
#include "TestCertificate.h"

const char* const kDemoUser = "demo";
const char* const kDemoPassword = "zantrix-demo";
const char* const kServerHost = "server.test";
const int kTestReceiveTimeoutMs = 30 * 1000;

namespace {

// The comma expression drops the install call's result and yields true, so initialising this
// constant is what registers the time-out settings, with no call needed in the tests themselves.
const bool gEnvironmentInstalled = (InstallLoopbackHostEnvironment({[] {
                                        MTConnectionSettings::SetConnectTimeoutMs(2000);
                                        MTConnectionSettings::SetReceiveTimeoutMs(kTestReceiveTimeoutMs);
                                    }}),
                                    true);

}  // namespace

std::string SampleFixture() { return ZX_SAMPLE_FIXTURE_DIR; }

std::string SoapRequest(const std::string& operation, const std::string& fields, const std::string& cookie,
                        bool keepAlive) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<env:Envelope "
        "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"http://www.tessavo.com/zantrixservice/\">"
        "<env:Body><ns1:" +
        operation + ">" + fields + "</ns1:" + operation + "></env:Body></env:Envelope>";
    // Content-Length counts the bytes of body, so the body is complete before the headers are
    // joined. An empty cookie leaves out the whole Cookie line.
    return std::string("POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
           (cookie.empty() ? "" : "Cookie: " + std::string(ZantrixServer::kSessionCookie) + "=" + cookie + "\r\n") +
           "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n" + body;
}

// Tests the condition before the clock, so it runs at least once and a condition that already
// holds returns without a sleep.
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Makes one send call and retries nothing, so a short count is a failure too. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Raising the soft limit up to the hard one needs no privilege. The old pair stays in fSaved for
// the destructor.
RaisedDescriptorLimit::RaisedDescriptorLimit() {
    getrlimit(RLIMIT_NOFILE, &fSaved);
    rlimit raised = fSaved;
    raised.rlim_cur = fSaved.rlim_max;
    setrlimit(RLIMIT_NOFILE, &raised);
}

RaisedDescriptorLimit::~RaisedDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &fSaved); }

// Asks the system again instead of returning the hard bound, so the answer is the limit in force
// even if the raise was refused.
rlim_t RaisedDescriptorLimit::Limit() const {
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    return now.rlim_cur;
}

int ConnectLoopback(int port, const char* from, int receiveBytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Set before connect, because TCP settles the window scale during the handshake.
    if (receiveBytes > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    // The source port stays 0, so bind fixes only the address and the system picks a free port.
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        if (inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A failed assertion here makes the test framework skip the test body, so no test runs without its
// server.
void ServerTest::SetUp() {
    ASSERT_TRUE(GetLoopbackHost().Started()) << GetLoopbackHost().Error();
    ASSERT_TRUE(StartServer());
}

void ServerTest::TearDown() { server.Stop(); }

bool ServerTest::StartServer(ZantrixServerOptions options) {
    server.Stop();
    if (options.fixture.empty()) options.fixture = SampleFixture();
    std::string error;
    const bool started = server.Start(options, &error);
    EXPECT_TRUE(started) << error;
    return started;
}

bool ServerTest::StartTlsServer(const std::string& folder, TestCertificate* certificate) {
    if (!MakeTestCertificate(folder, certificate)) return false;
    ZantrixServerOptions options;
    options.certFile = certificate->certFile;
    options.keyFile = certificate->keyFile;
    return StartServer(options);
}

TQuorvane* ServerTest::Client(const char* user) {
    return TQuorvane::GetInstance(PMString(user), 0, PMString(server.BaseURL().c_str()), PMString(cache.Path().c_str()),
                                  PMString(kServerHost));
}

bool16 ServerTest::LogIn(const char* user, const char* password) { return Client(user)->LogIn(PMString(password)); }

// The item is read inside the store callback and only the resulting string leaves it, so no
// pointer into the store outlives the access.
std::string ServerTest::ReadItem(const std::string& id, const std::function<std::string(const StoreItem&)>& read) {
    std::string value = "<no item>";
    server.WithStore([&](ServerStore& s) {
        if (const StoreItem* item = s.Find(id)) value = read(*item);
    });
    return value;
}

// "<no field>" and "<no item>" keep a missing field apart from a missing item and from an empty
// value.
std::string ServerTest::FieldOf(const std::string& id, const std::string& field) {
    return ReadItem(id, [&](const StoreItem& item) {
        auto it = item.fields.find(field);
        return it == item.fields.end() ? std::string("<no field>") : it->second;
    });
}

std::string ServerTest::ParentOf(const std::string& id) {
    return ReadItem(id, [](const StoreItem& item) { return item.parent; });
}

std::string ServerTest::ChildrenOf(const std::string& id) {
    return ReadItem(id, [](const StoreItem& item) {
        std::string value;
        for (const std::string& c : item.children) value += (value.empty() ? "" : ",") + c;
        return value;
    });
}

std::string ServerTest::NameOf(const std::string& id) {
    return ReadItem(id, [](const StoreItem& item) { return item.name; });
}
