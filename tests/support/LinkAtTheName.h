// A link put at a name a write opens, at the very moment it opens it: the
// host's opening function (FileUtils::SetOpeningFunction) is called right
// before each open, making or rename of a name a write goes to, once what
// stands there was judged, and the test's puts a symbolic link to a victim
// there, so that a write that would follow it fails its test every time, not
// only when a racer happens to be quick. The places are the host's writes
// (a commit at once or held, the transcript's open), config.ini's rewrite
// and the downloads; each test program lists its own in one table of cases,
// all run by ExpectLinkAtTheNameNotFollowed.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

// What a regular file at the name holds before the write (a line of a
// setting, so that config.ini's rewrite has one to rewrite).
inline constexpr char kEarlierBytes[] = "Setting=the earlier value\n";

// A place of a write where a name is opened, and how the test writes there.
struct LinkPlace {
    const char* label;
    // the file's name, in a folder of the test's own
    const char* name;
    // Writes to the path as the place does: "" when the write says it wrote,
    // else its words for why it did not.
    std::string (*write)(const std::string& path);
    // what the name holds after a write that says it wrote
    const char* written;
    // The opening the link is put at: the `nth` one of the name itself, of a
    // temporary name beside it ("NAME.zxtmp-..."), or of config.ini's copy
    // ("NAMEtemp").
    enum Of { kTheName, kTemporary, kCopy } of;
    int nth;
    // Whether the place judges the name again when its open meets a link
    // (the transcript's open): the link is then another user's, which the
    // rule refuses, so that a write that followed it shows (root only).
    bool othersLink;
};

// What stands at the name before the write: nothing, a regular file (of
// kEarlierBytes), a FIFO with a reader. The victim the link leads to is of
// the same kind: a file of the user's, or a FIFO of the user's with a
// reader of its own.
enum class StoodBefore { kNothing, kFile, kFifo };

// One case: the place, what stood at the name, and what the write says: ""
// (it wrote, to the name itself), or its words of refusal.
struct LinkCase {
    const LinkPlace* place;
    StoodBefore before;
    const char* says;
};

void PrintTo(const LinkCase& c, std::ostream* os);
// "transcript_opened_in_place_where_a_FIFO_with_a_reader_stood"
std::string LinkCaseName(const ::testing::TestParamInfo<LinkCase>& info);

// Makes what stood at the name and the victim, puts in the opening function
// that puts the link at the opening the place picks, writes, and checks: the
// link was put there; the victim's folder is as it was, file by file, byte
// by byte and inode by inode, with nothing new in it, and a victim FIFO's
// reader got nothing; the write says what the case says; a write that says
// it wrote left its bytes at the name itself, one refused left the link as
// it was; no other file is left beside the name. Skips a case that needs
// another user's link when not root.
void ExpectLinkAtTheNameNotFollowed(const LinkCase& c);
