// A link put at a name config.ini's rewrite opens, after the rewrite judged
// what stood at config.ini's name and right before it opens the file, makes
// its copy or renames the copy over the file (the host's opening function
// puts it there at that moment): the file is never opened through it (the
// setting is not saved, and the user is told why), the copy is made new in
// its place, and the rename replaces the link. The file the link leads to
// is never read into config.ini nor written.
#include <gtest/gtest.h>

#include <string>

#include "ConfigSettingWrite.h"
#include "LinkAtTheName.h"

namespace {

std::string WriteSetting(const std::string& path) { return WriteConfigSetting(path, "", "Setting", "the new value"); }

const char kRewritten[] = "Setting=the new value\n";

const LinkPlace kTheFile = {
    "config ini rewrite opening the file", "config.ini", &WriteSetting, kRewritten, LinkPlace::kTheName, 1, false};
const LinkPlace kTheCopy = {
    "config ini rewrite making its copy", "config.ini", &WriteSetting, kRewritten, LinkPlace::kCopy, 1, false};
// the second opening of the file's name: the copy's rename over it
const LinkPlace kTheRename = {
    "config ini rewrite renaming the copy", "config.ini", &WriteSetting, kRewritten, LinkPlace::kTheName, 2, false};

// Only a regular file holds settings: nothing else at the name is opened.
const LinkCase kConfigLinkCases[] = {
    {&kTheFile, StoodBefore::kFile, "Too many levels of symbolic links"},
    {&kTheCopy, StoodBefore::kFile, ""},
    {&kTheRename, StoodBefore::kFile, ""},
};

class ConfigLinkAtTheName : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ConfigLinkAtTheName, IsNotFollowed) { ExpectLinkAtTheNameNotFollowed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rewrites, ConfigLinkAtTheName, ::testing::ValuesIn(kConfigLinkCases), &LinkCaseName);

}  // namespace
