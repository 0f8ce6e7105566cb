// Shared pieces of the server tests: the host with the plug-in (for the
// client's session store), the client's time-outs, and a test fixture with
// the stand-in server running on a copy-free sample fixture and the client
// pointed at it.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>

#include "PMString.h"
#include "TestSupport.h"
#include "ZantrixServer.h"

class TQuorvane;
struct TestCertificate;

// The sample fixture that the build assembles.
std::string SampleFixture();

// A TCP connection to 127.0.0.1:port with 5 s send and receive time-outs,
// from the loopback address `from` ("127.0.0.2"; the system's choice when
// nil), with a receive buffer of `receiveBytes` when given (a client that
// reads slowly); its descriptor, or -1.
int ConnectLoopback(int port, const char* from = nullptr, int receiveBytes = 0);

// Sends all the bytes on the connection (within its send time-out).
bool SendAll(int fd, const std::string& bytes);

// A raw SOAP 1.2 request (HTTP/1.1) of the operation with its fields
// (already XML text), with the session cookie when given; it asks the
// server to close the connection after its answer unless keepAlive.
std::string SoapRequest(const std::string& operation, const std::string& fields, const std::string& cookie = "",
                        bool keepAlive = false);

// Polls until the condition holds, for a generous while (a minute);
// whether it held.
bool Eventually(const std::function<bool()>& condition);

// The descriptor limit raised to its hard bound while the test runs.
class RaisedDescriptorLimit {
public:
    RaisedDescriptorLimit();
    ~RaisedDescriptorLimit();
    RaisedDescriptorLimit(const RaisedDescriptorLimit&) = delete;
    RaisedDescriptorLimit& operator=(const RaisedDescriptorLimit&) = delete;
    // How many descriptors may be open.
    rlim_t Limit() const;

private:
    rlimit fSaved{};
};

extern const char* const kDemoUser;
extern const char* const kDemoPassword;
// The cache folder name of the server in these tests.
extern const char* const kServerHost;
// The client's receive time-out in these tests: long enough for a loaded
// machine (a server saving a large tree may take seconds there); a test of
// a time-out sets a short one of its own.
extern const int kTestReceiveTimeoutMs;

class ServerTest : public ::testing::Test {
public:
    // Starts the server with these options (the sample fixture unless set).
    bool StartServer(ZantrixServerOptions options = ZantrixServerOptions());
    // Starts it over HTTPS with a new certificate written into the folder.
    bool StartTlsServer(const std::string& folder, TestCertificate* certificate);
    // The client re-targeted at the server (user demo, language 0).
    TQuorvane* Client(const char* user = kDemoUser);
    bool16 LogIn(const char* user = kDemoUser, const char* password = kDemoPassword);

    // Reads of the store ("<no item>" for an unknown ID).
    std::string ReadItem(const std::string& id, const std::function<std::string(const StoreItem&)>& read);
    std::string FieldOf(const std::string& id, const std::string& field);
    std::string ParentOf(const std::string& id);
    std::string ChildrenOf(const std::string& id);  // joined by ","
    std::string NameOf(const std::string& id);

    ZantrixServer server;
    TempDir cache;

protected:
    void SetUp() override;
    void TearDown() override;
};
