// The stand-in server on the frames fixture of this folder (a copy, with
// its pictures drawn), for the tests that load server frames.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DocumentTestSupport.h"
#include "TestSupport.h"
#include "ZantrixServer.h"

// Copies the fixture into the folder and starts the server on it; false
// (with a test failure) when it does not start.
inline bool StartFrameServer(const TempDir& fixture, ZantrixServer* server) {
    const char* root = std::getenv("ZX_TEST_SOURCE_DIR");
    std::filesystem::copy(std::string(root ? root : ".") + "/tests/plugin/document/fixtures/frames", fixture.Path(),
                          std::filesystem::copy_options::recursive);
    EXPECT_TRUE(WritePNG(fixture.Path() + "/files/garden.png", 80, 60));
    EXPECT_TRUE(WritePNG(fixture.Path() + "/files/garden_low.png", 40, 30));
    ZantrixServerOptions options;
    options.fixture = fixture.Path();
    std::string error;
    const bool started = server->Start(options, &error);
    EXPECT_TRUE(started) << error;
    return started;
}
