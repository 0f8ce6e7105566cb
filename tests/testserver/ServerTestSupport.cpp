#include "ServerTestSupport.h"

#include <memory>

#include "MTConnectionSettings.h"
#include "TQuorvane.h"

const char* const kDemoUser = "demo";
const char* const kDemoPassword = "zantrix-demo";
const char* const kServerHost = "server.test";

namespace {

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Every server here is on loopback.
        MTConnectionSettings::SetConnectTimeoutMs(2000);
        MTConnectionSettings::SetReceiveTimeoutMs(2000);
        cache = std::make_unique<TempDir>();
        host = std::make_unique<ScopedHost>(cache->Path());
    }
    void TearDown() override {
        host.reset();
        cache.reset();
    }
    std::unique_ptr<TempDir> cache;
    std::unique_ptr<ScopedHost> host;
};

ServerEnvironment* gEnvironment =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

}  // namespace

std::string SampleFixture() { return ZX_SAMPLE_FIXTURE_DIR; }

void ServerTest::SetUp() {
    ASSERT_TRUE(gEnvironment->host->Started()) << gEnvironment->host->Error();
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

TQuorvane* ServerTest::Client(const char* user) {
    return TQuorvane::GetInstance(PMString(user), 0, PMString(server.BaseURL().c_str()), PMString(cache.Path().c_str()),
                                  PMString(kServerHost));
}

bool16 ServerTest::LogIn(const char* user, const char* password) { return Client(user)->LogIn(PMString(password)); }

std::string ServerTest::ReadItem(const std::string& id, const std::function<std::string(const StoreItem&)>& read) {
    std::string value = "<no item>";
    server.WithStore([&](ServerStore& s) {
        if (const StoreItem* item = s.Find(id)) value = read(*item);
    });
    return value;
}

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
