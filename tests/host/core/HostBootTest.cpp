// The boot's ID: the system's text as it stands, read once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HostBoot.h"

namespace {

TEST(HostBootTest, IsTheSystemsBootIDWithoutItsLineEnd) {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string line;
    if (!std::getline(file, line)) GTEST_SKIP() << "the system gives no boot ID";
    EXPECT_EQ(line, HostBoot::GetID());
    EXPECT_EQ(36u, HostBoot::GetID().size());  // a UUID's text
    EXPECT_EQ(&HostBoot::GetID(), &HostBoot::GetID());
}

}  // namespace
