// A link put at the name a write opens, after the write judged what stood
// there and right before it opens, makes or renames it (the host's opening
// function puts it there at that moment): a ReplacingFile committed at once
// or held and placed makes its temporary file new (another name when a link
// took the first), renames over a link rather than through it, and opens a
// FIFO's name never through a link; the transcript's open (OpenInPlace)
// does not follow it and judges the name again, so another user's link is
// refused. Never a byte reaches the file the link leads to.
#include <gtest/gtest.h>

#include <string>

#include "LinkAtTheName.h"
#include "OutputNames.h"

namespace {

const char kNewBytes[] = "the new bytes\n";
const char kLoopWords[] = "Too many levels of symbolic links";

std::string CommitAtOnce(const std::string& path) { return WriteReplacedAtOnce(path, kNewBytes); }
std::string HoldAndPlace(const std::string& path) { return WriteReplacedHeld(path, kNewBytes); }
std::string OpenTranscript(const std::string& path) { return WriteOpenedInPlace(path, kNewBytes); }

const LinkPlace kAtOnceTemporary = {
    "commit making its temporary file", "output.txt", &CommitAtOnce, kNewBytes, LinkPlace::kTemporary, 1, false};
// the rename over the target; a FIFO's open
const LinkPlace kAtOnce = {
    "commit at once putting it at the name", "output.txt", &CommitAtOnce, kNewBytes, LinkPlace::kTheName, 1, false};
// PlaceAll's rename; a FIFO's open there
const LinkPlace kHeld = {
    "held and placed putting it at the name", "output.txt", &HoldAndPlace, kNewBytes, LinkPlace::kTheName, 1, false};
const LinkPlace kInPlace = {
    "transcript opened in place", "session.log", &OpenTranscript, kNewBytes, LinkPlace::kTheName, 1, true};

const LinkCase kLinkCases[] = {
    {&kAtOnceTemporary, StoodBefore::kNothing, ""},
    {&kAtOnceTemporary, StoodBefore::kFile, ""},
    {&kAtOnce, StoodBefore::kNothing, ""},
    {&kAtOnce, StoodBefore::kFile, ""},
    {&kAtOnce, StoodBefore::kFifo, kLoopWords},
    {&kHeld, StoodBefore::kNothing, ""},
    {&kHeld, StoodBefore::kFile, ""},
    {&kHeld, StoodBefore::kFifo, kLoopWords},
    {&kInPlace, StoodBefore::kNothing, "a symbolic link of another user"},
    {&kInPlace, StoodBefore::kFile, "a symbolic link of another user"},
    {&kInPlace, StoodBefore::kFifo, "a symbolic link of another user"},
};

class LinkAtTheName : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtTheName, IsNotFollowed) { ExpectLinkAtTheNameNotFollowed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Writes, LinkAtTheName, ::testing::ValuesIn(kLinkCases), &LinkCaseName);

}  // namespace
