/*
 * Keeps one started host and its temporary cache folder alive for the whole run by handing
 * GoogleTest an environment; the two getters reach it through a file-level pointer and work
 * between SetUp and TearDown.
 */
#include "LoopbackHostEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"

namespace {

class Environment : public ::testing::Environment {
public:
    explicit Environment(const LoopbackHostEnvironment& settings) : settings_(settings) {}
    void SetUp() override {
        if (settings_.configureClient) settings_.configureClient();
        cache = std::make_unique<TempDir>();
        host = std::make_unique<ScopedHost>(cache->Path());
    }
    void TearDown() override {
        // The host goes first: it runs on the folder that the next line destroys.
        host.reset();
        cache.reset();
    }
    std::unique_ptr<TempDir> cache;
    std::unique_ptr<ScopedHost> host;

private:
    LoopbackHostEnvironment settings_;
};

Environment* gEnvironment = nullptr;

}  // namespace

void InstallLoopbackHostEnvironment(const LoopbackHostEnvironment& settings) {
    if (gEnvironment) return;
    // GoogleTest owns and deletes the environment.
    gEnvironment = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment(settings)));
}

ScopedHost& GetLoopbackHost() { return *gEnvironment->host; }

std::string GetLoopbackCacheRoot() { return gEnvironment->cache->Path(); }
