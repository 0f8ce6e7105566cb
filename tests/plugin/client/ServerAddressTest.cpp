// A server address as the user gives it: the base URL, the cache folder
// name, and whether a password sent there crosses the network in the clear.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "MTServerAddress.h"

namespace {

// Runs a table of addresses through MTServerAddress and compares three derived values: the base
// URL, the host string and the plain-text verdict. The verdict is asked of the base URL, not of
// the raw address, so an address without a scheme is judged as the http URL it becomes.
struct AddressCase {
    const char* name;
    const char* address;
    const char* url;
    const char* serverHost;
    bool plainTextToOtherHost;
};

const AddressCase kCases[] = {
    {"HttpsKeepsItsScheme", "https://cms.example.com", "https://cms.example.com/", "cms.example.com", false},
    {"NoSchemeGetsHttp", "127.0.0.1:8080", "http://127.0.0.1:8080/", "127.0.0.18080", false},
    {"FinalSlashKept", "http://localhost/", "http://localhost/", "localhost", false},
    {"SchemeInCapitalsIsKept", "HTTP://CMS.Example.com:8443/base/", "HTTP://CMS.Example.com:8443/base/",
     "cms.example.com8443", true},
    {"PlainHttpToAnotherHost", "cms.example.com", "http://cms.example.com/", "cms.example.com", true},
    {"LoopbackRange", "http://127.1.2.3:80", "http://127.1.2.3:80/", "127.1.2.380", false},
    {"LoopbackIPv6", "http://[::1]:8080", "http://[::1]:8080/", "[1]8080", false},
    {"NameThatOnlyBeginsLikeLoopback", "http://127.0.0.1.example.com", "http://127.0.0.1.example.com/",
     "127.0.0.1.example.com", true},
    {"UserInfoDoesNotHideTheHost", "http://localhost@cms.example.com", "http://localhost@cms.example.com/",
     "localhost@cms.example.com", true},
    {"LocalhostAsUserInfo", "http://cms@localhost:81", "http://cms@localhost:81/", "cms@localhost81", false},
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, GivesTheURLTheCacheFolderAndWhetherThePasswordTravelsInTheClear) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(c.url, MTServerAddress::GetBaseURL(c.address));
    EXPECT_EQ(c.serverHost, MTServerAddress::GetServerHost(c.address));
    EXPECT_EQ(c.plainTextToOtherHost, MTServerAddress::IsPlainTextToOtherHost(MTServerAddress::GetBaseURL(c.address)));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServerAddress, ::testing::ValuesIn(kCases), CaseNameOf<&AddressCase::name>());

}  // namespace
