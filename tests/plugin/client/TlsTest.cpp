// HTTPS for the SOAP calls and the downloads: a certificate made for this
// run is refused through the system's CA store, accepted through the
// CA-file setting, and refused for a host name it does not name.
#include <gtest/gtest.h>

#include <filesystem>

#include "ClientTestSupport.h"
#include "MTConnectionSettings.h"
#include "MTTransfer.h"
#include "TQuorvane.h"
#include "TestCertificate.h"
#include "TestSupport.h"

namespace {

class TlsTest : public ::testing::Test {
protected:
    TempDir dir;
    TestCertificate cert;
    std::unique_ptr<FakeServer> server;
    TQuorvane* client = nullptr;

    void SetUp() override {
        ASSERT_TRUE(MakeTestCertificate(dir.Path(), &cert));
        server = std::make_unique<FakeServer>(cert.certFile, cert.keyFile);
        ASSERT_TRUE(server->recorder.Running());
        server->Result("GetParentID", "p");
        server->File("/f.jpg", "jpeg bytes");
        client = ClientFor(*server, "anna", 0, dir.Path());
    }
    void TearDown() override { MTConnectionSettings::SetCAFile(""); }

    bool Download(const std::string& base) {
        MTTransfer transfer;
        return transfer.Download(PMString(base + "f.jpg"), PMString(dir.File("f.jpg")));
    }
};

TEST_F(TlsTest, UnknownCertificateIsRefused) {
    EXPECT_EQ(PMString(), client->GetParentID("i"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_FALSE(Download(server->BaseURL()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("f.jpg")));
    // Both connected, neither sent a request.
    EXPECT_EQ(2, server->recorder.Connections());
    EXPECT_EQ(0u, server->recorder.RequestCount());
}

TEST_F(TlsTest, CertificateFromTheCAFileIsAccepted) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    EXPECT_EQ(PMString("p"), client->GetParentID("i"));
    EXPECT_TRUE(client->LastCallAnswered());
    EXPECT_TRUE(Download(server->BaseURL()));
    EXPECT_EQ("jpeg bytes", ReadFileText(dir.File("f.jpg")));

    // Taking the setting back applies to the next call.
    MTConnectionSettings::SetCAFile("");
    EXPECT_EQ(PMString(), client->GetParentID("i"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
}

TEST_F(TlsTest, HostNameMustMatchTheCertificate) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    const std::string byAddress = "https://127.0.0.1:" + std::to_string(server->recorder.Port()) + "/";
    TQuorvane::GetInstance("anna", 0, PMString(byAddress), PMString(dir.Path()), "h");
    EXPECT_EQ(PMString(), client->GetParentID("i"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_FALSE(Download(byAddress));
    EXPECT_EQ(0u, server->recorder.RequestCount());
}

TEST_F(TlsTest, LogInAfterLogOutWorksOverHttps) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    server->Result("LogIn", "0");
    server->Headers("LogIn", {{"Set-Cookie", "sid=T1; Secure"}});
    EXPECT_TRUE(client->LogIn("pw"));
    client->LogOut();
    EXPECT_TRUE(client->LogIn("pw"));
    EXPECT_EQ(PMString("p"), client->GetParentID("i"));
    EXPECT_NE(std::string::npos, server->Calls("GetParentID")[0].Header("Cookie").find("sid=T1"));
}

// Log-out ends the connection and the TLS session but keeps the TLS
// context with the certificates it trusts: the next log-in connects afresh
// under it, without loading them again.
TEST_F(TlsTest, LogOutKeepsTheTrustForTheNextLogIn) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    server->Result("LogIn", "0");
    EXPECT_TRUE(client->LogIn("pw"));
    const SSL_CTX* trust = client->ctx;
    ASSERT_NE(nullptr, trust);
    client->LogOut();
    EXPECT_FALSE(soap_valid_socket(client->socket));
    EXPECT_EQ(nullptr, client->session);
    EXPECT_EQ(trust, client->ctx);
    const int connections = server->recorder.Connections();
    EXPECT_TRUE(client->LogIn("pw"));
    EXPECT_EQ(trust, client->ctx);
    EXPECT_EQ(connections + 1, server->recorder.Connections());
}

// A trust setting changed while logged off applies to the next log-in.
TEST_F(TlsTest, LogInAfterLogOutTakesTheTrustOfTheTime) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    server->Result("LogIn", "0");
    EXPECT_TRUE(client->LogIn("pw"));
    client->LogOut();
    MTConnectionSettings::SetCAFile("");
    EXPECT_FALSE(client->LogIn("pw"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_EQ(TQuorvane::kTlsUntrusted, client->GetLastFailureKind());
    EXPECT_EQ(1u, server->Calls("LogIn").size());
}

// A CA file edited while logged off is loaded again for the next log-in:
// emptied, it trusts nothing; written back, the log-in after the next
// log-out connects again.
TEST_F(TlsTest, LogInAfterLogOutTakesTheCAFileAsEditedThen) {
    MTConnectionSettings::SetCAFile(cert.certFile);
    server->Result("LogIn", "0");
    const std::string pem = ReadFileText(cert.certFile);
    EXPECT_TRUE(client->LogIn("pw"));
    client->LogOut();
    WriteFileText(cert.certFile, "");
    EXPECT_FALSE(client->LogIn("pw"));
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_EQ(1u, server->Calls("LogIn").size());
    client->LogOut();
    WriteFileText(cert.certFile, pem);
    EXPECT_TRUE(client->LogIn("pw"));
    EXPECT_EQ(2u, server->Calls("LogIn").size());
}

}  // namespace
