#include "LinkAtTheName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

#include "CaseName.h"
#include "OutputNames.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

namespace {

// Where the opening function puts its link, and what it did; the host may
// call it on any thread.
struct Planting {
    std::mutex lock;
    std::string match;  // the name waited for, after its last slash (a temporary name: its beginning)
    bool prefix = false;
    int left = 0;  // the openings of that name to come until the one
    std::string victim;
    bool others = false;
    std::string plantedAt;  // the name the link was put at, after its last slash; "" while none
    std::string failure;
};
Planting gPlanting;

std::string Words(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The opening function: at the opening waited for, whatever stands at the
// name makes way for a link to the victim.
void PutLink(int folder, const char* name) {
    std::lock_guard<std::mutex> guard(gPlanting.lock);
    const char* slash = std::strrchr(name, '/');
    const std::string last = slash ? slash + 1 : name;
    const bool matches =
        gPlanting.prefix ? last.compare(0, gPlanting.match.size(), gPlanting.match) == 0 : last == gPlanting.match;
    if (!matches || gPlanting.left <= 0 || --gPlanting.left > 0) return;
    struct stat info;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && ::unlinkat(folder, name, 0) != 0)
        gPlanting.failure = Words("unlinkat");
    else if (::symlinkat(gPlanting.victim.c_str(), folder, name) != 0)
        gPlanting.failure = Words("symlinkat");
    else if (gPlanting.others && ::fchownat(folder, name, 65534, 65534, AT_SYMLINK_NOFOLLOW) != 0)
        gPlanting.failure = Words("fchownat");
    gPlanting.plantedAt = last;
}

// The opening function put in for the scope's life.
class LinkPutter {
public:
    LinkPutter(const std::string& match, bool prefix, int nth, const std::string& victim, bool others) {
        std::lock_guard<std::mutex> guard(gPlanting.lock);
        gPlanting.match = match;
        gPlanting.prefix = prefix;
        gPlanting.left = nth;
        gPlanting.victim = victim;
        gPlanting.others = others;
        gPlanting.plantedAt.clear();
        gPlanting.failure.clear();
        FileUtils::SetOpeningFunction(&PutLink);
    }
    ~LinkPutter() { FileUtils::SetOpeningFunction(nil); }
    LinkPutter(const LinkPutter&) = delete;
    LinkPutter& operator=(const LinkPutter&) = delete;
    // The name the link was put at, after its last slash ("" for none), and why
    // it could not be put ("" when it was).
    void Get(std::string* plantedAt, std::string* failure) const {
        std::lock_guard<std::mutex> guard(gPlanting.lock);
        *plantedAt = gPlanting.plantedAt;
        *failure = gPlanting.failure;
    }
};

// The files of the folder in order of name, each with its kind, inode and
// (a regular file's) bytes: what a write that followed a link would change.
std::string DescribeFolder(const std::string& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ostringstream line;
        line << entry.path().filename().string();
        struct stat info;
        if (::lstat(entry.path().c_str(), &info) != 0) {
            line << " gone";
        } else {
            line << " kind " << std::oct << (info.st_mode & S_IFMT) << std::dec << " inode " << info.st_ino;
            if (S_ISREG(info.st_mode)) line << " bytes \"" << ReadFileText(entry.path().string()) << '"';
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What the reader of a FIFO, opened without waiting, can read now.
std::string ReadAvailable(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

}  // namespace

void PrintTo(const LinkCase& c, std::ostream* os) { *os << LinkCaseName({c, 0}); }

std::string LinkCaseName(const ::testing::TestParamInfo<LinkCase>& info) {
    static const char* const kBefore[] = {" where nothing stood", " where a file stood",
                                          " where a FIFO with a reader stood"};
    const std::string label = info.param.place->label + std::string(kBefore[static_cast<int>(info.param.before)]);
    return CaseName(label.c_str());
}

void ExpectLinkAtTheNameNotFollowed(const LinkCase& c) {
    const LinkPlace& place = *c.place;
    if (place.othersLink && ::geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
    TempDir dir;
    const std::string folder = dir.File("out"), victims = dir.File("victims");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << Words("mkdir");
    ASSERT_EQ(::mkdir(victims.c_str(), 0755), 0) << Words("mkdir");
    const std::string name = folder + "/" + place.name;
    const bool fifo = c.before == StoodBefore::kFifo;
    const std::string victim = victims + (fifo ? "/victim.fifo" : "/victim.txt");
    // each FIFO with its reader, opened without waiting for a writer
    FileUtils::HeldDescriptor victimReader, nameReader;
    if (fifo) {
        ASSERT_EQ(::mkfifo(victim.c_str(), 0600), 0) << Words("mkfifo");
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0) << Words("mkfifo");
        victimReader.Reset(::open(victim.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        nameReader.Reset(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(victimReader.IsOpen() && nameReader.IsOpen()) << Words("open");
    } else {
        ASSERT_TRUE(WriteFileText(victim, "the victim's bytes\n"));
        if (c.before == StoodBefore::kFile) {
            ASSERT_TRUE(WriteFileText(name, kEarlierBytes));
        }
    }
    const std::string victimsBefore = DescribeFolder(victims);

    std::string says, plantedAt, failure;
    {
        const std::string match = std::string(place.name) + (place.of == LinkPlace::kTemporary ? ".zxtmp-"
                                                             : place.of == LinkPlace::kCopy    ? "temp"
                                                                                               : "");
        const LinkPutter putter(match, place.of == LinkPlace::kTemporary, place.nth, victim, place.othersLink);
        says = place.write(name);
        putter.Get(&plantedAt, &failure);
    }
    ASSERT_NE(plantedAt, "") << "the write made no opening for the link to be put at";
    ASSERT_EQ(failure, "") << "the link could not be put at " << plantedAt;

    EXPECT_EQ(DescribeFolder(victims), victimsBefore) << "the victim was written, replaced or given a file beside it";
    if (fifo) {
        EXPECT_EQ(ReadAvailable(victimReader.Get()), "") << "the victim FIFO's reader got bytes";
    }
    EXPECT_EQ(says, c.says);
    const bool wrote = *c.says == '\0';
    if (wrote) {
        // to the name itself, the link there replaced
        EXPECT_EQ(NameStandingOf(name).type, static_cast<mode_t>(S_IFREG)) << "no regular file at the name";
        EXPECT_EQ(ReadFileText(name), place.written);
    }
    // the link stays as it was put, where the write did not replace it (a
    // refused write, a temporary name given up for another) or removed it
    // (config.ini's rewrite makes way for its copy)
    const std::string planted = folder + "/" + plantedAt;
    const NameStanding link = NameStandingOf(planted);
    if (!wrote) {
        EXPECT_TRUE(link.there) << "the link put at the name is gone";
    }
    if (link.there && (!wrote || planted != name)) {
        EXPECT_EQ(link.type, static_cast<mode_t>(S_IFLNK)) << planted;
        EXPECT_EQ(link.linkText, victim) << planted;
    }
    // nothing else is left beside the name
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.path() == name || entry.path() == planted) << "left beside the name: " << entry.path();
}
