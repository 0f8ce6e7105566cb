// MTTransfer: single downloads under the cache rule, what a failed or
// refused download leaves behind (nothing), and the fetching of the files
// an XML names.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "HostStop.h"
#include "HttpRecorder.h"
#include "IDFile.h"
#include "MTConnectionSettings.h"
#include "MTTransfer.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kHandler = "/tessavo/handlers/PrintCacheHandler.ashx?fileName=";

bool Exists(const std::string& p) { return fs::exists(fs::path(p)); }

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TransferTest : public ::testing::Test {
protected:
    TempDir dir;
    HttpRecorder server;
    MTTransfer transfer;

    void Serve(const ScriptedReply& reply) {
        server.SetHandler([reply](const RecordedRequest&) { return reply; });
    }
    bool Download(const std::string& name, const std::string& path = "/f") {
        return transfer.Download(PMString(server.BaseURL() + path.substr(1)), PMString(dir.File(name)));
    }
};

TEST_F(TransferTest, CompleteAnswerIsStored) {
    const std::string body(300000, 'b');
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    EXPECT_TRUE(Download("a.jpg", "/img/a.jpg"));
    EXPECT_EQ(body, ReadFileText(dir.File("a.jpg")));
    ASSERT_EQ(1u, server.RequestCount());
    RecordedRequest r = server.Requests()[0];
    EXPECT_EQ("GET", r.method);
    EXPECT_EQ("/img/a.jpg", r.target);
    EXPECT_EQ("", r.Header("Cookie"));
    EXPECT_EQ("", r.Header("Authorization"));
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, Names(dir.Path()));
    // Permissions of a new file, not of a private temporary one.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<fs::perms>(0666 & ~mask), fs::status(dir.File("a.jpg")).permissions());
}

// A file an earlier download stored is kept, unless its kind is always
// fetched again.
TEST_F(TransferTest, CacheRuleByExtension) {
    struct {
        const char* name;
        bool fetched;
    } cases[] = {{"keep.jpg", false}, {"keep.png", false}, {"noext", false},
                 {"again.xml", true}, {"again.XML", true}, {"again.InDd", true}};
    for (const auto& c : cases) {
        Serve(ScriptedReply::Ok("old", "application/octet-stream"));
        ASSERT_TRUE(Download(c.name)) << c.name;
        Serve(ScriptedReply::Ok("new", "application/octet-stream"));
        server.ClearRequests();
        EXPECT_TRUE(Download(c.name)) << c.name;
        EXPECT_EQ(c.fetched ? 1u : 0u, server.RequestCount()) << c.name;
        EXPECT_EQ(c.fetched ? "new" : "old", ReadFileText(dir.File(c.name))) << c.name;
    }
}

// The download record of a file, as its extended attribute holds it (""
// for none).
std::string RecordOf(const std::string& path) {
    char text[256];
    const ssize_t n = ::getxattr(path.c_str(), "user.zantrix.download", text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// The record with its boot ID (its last field) taken to be another boot's.
void MakeRecordAnotherBoots(const std::string& path) {
    std::string record = RecordOf(path);
    record = record.substr(0, record.rfind(' ') + 1) + "00000000-0000-4000-8000-000000000000";
    ASSERT_EQ(0, ::setxattr(path.c_str(), "user.zantrix.download", record.data(), record.size(), 0));
}

// A file the cache holds before the download: whether the download keeps
// it or fetches it again. Only a file that could be a download cut short is
// fetched again: no longer than its record and not matching it (its length,
// and, written in another boot (before a crash), its bytes too). One
// without a record is no download's, and one longer than its record was
// grown by its user (no crash does that): both are kept.
struct KeptFileCase {
    const char* name;
    void (*change)(const std::string& path);  // what became of the stored file since
    bool fetched;
};

const KeptFileCase kKeptFiles[] = {
    {"Whole", [](const std::string&) {}, false},
    {"CutShort", [](const std::string& path) { fs::resize_file(path, 1000); }, true},
    {"Empty", [](const std::string& path) { fs::resize_file(path, 0); }, true},
    {"LongerThanItsRecord", [](const std::string& path) { fs::resize_file(path, 120000); }, false},
    {"LongerThanItsRecordWrittenInAnotherBoot",
     [](const std::string& path) {
         MakeRecordAnotherBoots(path);
         fs::resize_file(path, 100001);
     },
     false},
    {"ChangedAndCutShortOfItsRecord",
     [](const std::string& path) {
         std::string bytes = ReadFileText(path);
         bytes[5] = 'e';
         WriteFileText(path, bytes.substr(0, 99999));  // in place: the record stays
     },
     true},
    {"WithoutARecord", [](const std::string& path) { ::removexattr(path.c_str(), "user.zantrix.download"); }, false},
    {"ARecordOfAnotherForm",
     [](const std::string& path) { ::setxattr(path.c_str(), "user.zantrix.download", "100000", 6, 0); }, true},
    {"UserFileOfItsName",
     [](const std::string& path) {
         fs::remove(path);
         WriteFileText(path, "the user's");
     },
     false},
    {"CutWithoutARecord",
     [](const std::string& path) {
         ::removexattr(path.c_str(), "user.zantrix.download");
         fs::resize_file(path, 1000);
     },
     false},
    {"WholeWrittenInAnotherBoot", [](const std::string& path) { MakeRecordAnotherBoots(path); }, false},
    {"OtherBytesWrittenInAnotherBoot",
     [](const std::string& path) {
         std::string bytes = ReadFileText(path);
         bytes[50000] ^= 1;
         const std::string record = RecordOf(path);
         WriteFileText(path, bytes);  // in place: the record stays
         ASSERT_EQ(record, RecordOf(path));
         MakeRecordAnotherBoots(path);
     },
     true},
};

class KeptFileTest : public TransferTest, public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeptFileTest, IsFetchedAgainOnlyWhenItsRecordDoesNotMatchIt) {
    const KeptFileCase& c = GetParam();
    std::string body;
    for (int i = 0; i < 100000; ++i) body += static_cast<char>('a' + i % 19);
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    ASSERT_TRUE(Download("kept.jpg"));
    ASSERT_NE("", RecordOf(dir.File("kept.jpg")));
    c.change(dir.File("kept.jpg"));
    const std::string before = ReadFileText(dir.File("kept.jpg"));
    server.ClearRequests();
    EXPECT_EQ(c.fetched, MTTransfer::IsKeptWhole(IDFile(dir.File("kept.jpg"))) == kFalse);
    EXPECT_TRUE(Download("kept.jpg"));
    EXPECT_EQ(c.fetched ? 1u : 0u, server.RequestCount());
    EXPECT_EQ(c.fetched ? body : before, ReadFileText(dir.File("kept.jpg")));
    // kept from now on, as a file of this boot
    server.ClearRequests();
    EXPECT_TRUE(Download("kept.jpg"));
    EXPECT_EQ(0u, server.RequestCount());
    EXPECT_EQ(std::vector<std::string>{"kept.jpg"}, Names(dir.Path()));
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptFileTest, ::testing::ValuesIn(kKeptFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Something at the target's name that is no regular file never stands for
// the download: over a FIFO the file is fetched and takes its name; a
// folder there fails the download, which leaves the folder as it was.
TEST_F(TransferTest, ANameThatHoldsNoRegularFileIsNotKept) {
    Serve(ScriptedReply::Ok("fetched", "image/jpeg"));
    ASSERT_EQ(0, ::mkfifo(dir.File("fifo.jpg").c_str(), 0600));
    EXPECT_FALSE(MTTransfer::IsKeptWhole(IDFile(dir.File("fifo.jpg"))));
    EXPECT_TRUE(Download("fifo.jpg"));
    EXPECT_EQ(1u, server.RequestCount());
    ASSERT_TRUE(fs::is_regular_file(dir.File("fifo.jpg")));
    EXPECT_EQ("fetched", ReadFileText(dir.File("fifo.jpg")));

    ASSERT_TRUE(fs::create_directory(dir.File("folder.jpg")));
    EXPECT_FALSE(MTTransfer::IsKeptWhole(IDFile(dir.File("folder.jpg"))));
    server.ClearRequests();
    EXPECT_FALSE(Download("folder.jpg"));
    EXPECT_NE(MTTransfer::kNoFailure, MTTransfer::GetLastFailure());
    EXPECT_EQ(1u, server.RequestCount());
    EXPECT_TRUE(fs::is_directory(dir.File("folder.jpg")));
    EXPECT_EQ((std::vector<std::string>{"fifo.jpg", "folder.jpg"}), Names(dir.Path()));
}

// The record a download leaves is read by later runs, after a crash in
// another boot too: its form and its checksum (XXH64, seed 0) stay as they
// are. Bodies of 'a' + i % 19, shorter than a stripe of 32 bytes, at its
// edges and of many.
struct RecordCase {
    const char* name;
    int length;
    const char* checksum;
};

const RecordCase kRecords[] = {
    {"OneByte", 1, "d24ec4f1a98c6e5b"},         {"ThreeBytes", 3, "44bc2cf5ad770999"},
    {"ShortOfAStripe", 31, "c806ae80bdacc831"}, {"OneStripe", 32, "83e877a7bf999d50"},
    {"AStripeAndAByte", 33, "4957fef1db0196ec"}, {"Many", 100000, "ebbe1fd5e0222a43"},
};

class RecordTest : public TransferTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, HoldsTheLengthAndChecksumOfTheBody) {
    const RecordCase& c = GetParam();
    std::string body;
    for (int i = 0; i < c.length; ++i) body += static_cast<char>('a' + i % 19);
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    ASSERT_TRUE(Download("kept.jpg"));
    const std::string record = RecordOf(dir.File("kept.jpg"));
    EXPECT_EQ(record.substr(0, record.rfind(' ')), "1 " + std::to_string(c.length) + " " + c.checksum);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RecordTest, ::testing::ValuesIn(kRecords), CaseNameOf<&RecordCase::name>());

// A record is read strictly, in the form a download writes: "1", the
// length in decimal digits alone, the checksum in exactly 16 hex digits and
// the boot ID as written. A record of any other form does not match its
// file, which is then fetched again. Made from the fields of the record a
// download wrote: its length, checksum and boot ID.
struct RecordFormCase {
    const char* name;
    std::string (*make)(const std::string& length, const std::string& checksum, const std::string& boot);
    bool kept;
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The first letter of the hex digits in upper case (the text as it is
// when it holds none).
std::string UpperFirstLetter(std::string text) {
    const size_t at = text.find_first_of("abcdef");
    if (at != std::string::npos) text[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    return text;
}

// The length as the negative number that wraps round to it in 64 bits.
std::string WrappingNegative(const std::string& length) { return "-" + std::to_string(0 - std::stoull(length)); }

const RecordFormCase kRecordForms[] = {
    {"AsWritten", [](auto& l, auto& c, auto& b) { return "1 " + l + " " + c + " " + b; }, true},
    {"UpperCaseChecksum", [](auto& l, auto& c, auto& b) { return "1 " + l + " " + Upper(c) + " " + b; }, false},
    {"OneUpperCaseDigit",
     [](auto& l, auto& c, auto& b) { return "1 " + l + " " + UpperFirstLetter(c) + " " + b; }, false},
    {"LeadingZeros", [](auto& l, auto& c, auto& b) { return "1 000" + l + " " + c + " " + b; }, false},
    {"OneLeadingZero", [](auto& l, auto& c, auto& b) { return "1 0" + l + " " + c + " " + b; }, false},
    {"SignedLength", [](auto& l, auto& c, auto& b) { return "1 +" + l + " " + c + " " + b; }, false},
    {"NegativeLengthThatWraps",
     [](auto& l, auto& c, auto& b) { return "1 " + WrappingNegative(l) + " " + c + " " + b; }, false},
    {"BlankBeforeTheLength", [](auto& l, auto& c, auto& b) { return "1  " + l + " " + c + " " + b; }, false},
    {"LengthPastSixtyFourBits",
     [](auto& l, auto& c, auto& b) { return "1 " + l + "00000000000000000000 " + c + " " + b; }, false},
    {"HexLength", [](auto& l, auto& c, auto& b) { return "1 0x" + l + " " + c + " " + b; }, false},
    {"NoLength", [](auto&, auto& c, auto& b) { return "1  " + c + " " + b; }, false},
    {"ShortChecksum", [](auto& l, auto& c, auto& b) { return "1 " + l + " " + c.substr(1) + " " + b; }, false},
    {"LongChecksum", [](auto& l, auto& c, auto& b) { return "1 " + l + " 0" + c + " " + b; }, false},
    {"ChecksumWithAPrefix", [](auto& l, auto& c, auto& b) { return "1 " + l + " 0x" + c.substr(2) + " " + b; }, false},
    {"ChecksumWithASign", [](auto& l, auto& c, auto& b) { return "1 " + l + " +" + c.substr(1) + " " + b; }, false},
    {"OtherVersion", [](auto& l, auto& c, auto& b) { return "2 " + l + " " + c + " " + b; }, false},
    {"NoBootID", [](auto& l, auto& c, auto&) { return "1 " + l + " " + c; }, false},
    {"EmptyBootID", [](auto& l, auto& c, auto&) { return "1 " + l + " " + c + " "; }, false},
    {"BlankAfterTheBootID", [](auto& l, auto& c, auto& b) { return "1 " + l + " " + c + " " + b + " "; }, false},
    {"LineEndAfterTheBootID", [](auto& l, auto& c, auto& b) { return "1 " + l + " " + c + " " + b + "\n"; }, false},
    {"BytesAfterAZero",
     [](auto& l, auto& c, auto& b) { return "1 " + l + " " + c + " " + b + std::string(1, '\0') + "x"; }, false},
};

class RecordFormTest : public TransferTest, public ::testing::WithParamInterface<RecordFormCase> {};

TEST_P(RecordFormTest, IsReadOnlyInTheFormADownloadWrites) {
    Serve(ScriptedReply::Ok(std::string(5000, 'r'), "image/jpeg"));
    ASSERT_TRUE(Download("kept.jpg"));
    const std::string path = dir.File("kept.jpg");
    const std::string written = RecordOf(path);
    const size_t first = written.find(' ', 2), second = written.find(' ', first + 1);
    ASSERT_NE(std::string::npos, second) << written;
    const std::string length = written.substr(2, first - 2), checksum = written.substr(first + 1, second - first - 1),
                      boot = written.substr(second + 1);
    ASSERT_EQ("5000", length);
    ASSERT_EQ(16u, checksum.size());
    ASSERT_NE(Upper(checksum), checksum) << "a checksum with a letter, for the cases of its case";
    // This boot's: its bytes are not read again, only its length is compared.
    const std::string record = GetParam().make(length, checksum, boot);
    ASSERT_EQ(0, ::setxattr(path.c_str(), "user.zantrix.download", record.data(), record.size(), 0));
    EXPECT_EQ(GetParam().kept, MTTransfer::IsKeptWhole(IDFile(path)) != kFalse) << record;
    server.ClearRequests();
    EXPECT_TRUE(Download("kept.jpg"));
    EXPECT_EQ(GetParam().kept ? 0u : 1u, server.RequestCount());
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordFormTest, ::testing::ValuesIn(kRecordForms), CaseNameOf<&RecordFormCase::name>());

// The record of an empty file, whose length is written "0": read as
// written, and in no other form of zero.
struct ZeroLengthCase {
    const char* name;
    const char* length;
    bool kept;
};

const ZeroLengthCase kZeroLengths[] = {
    {"AsWritten", "0", true},
    {"TwoZeros", "00", false},
    {"ManyZeros", "0000000000000000000000", false},
};

class ZeroLengthRecordTest : public TransferTest, public ::testing::WithParamInterface<ZeroLengthCase> {};

TEST_P(ZeroLengthRecordTest, IsReadOnlyAsWritten) {
    const std::string path = dir.File("empty.jpg");
    ASSERT_TRUE(WriteFileText(path, ""));
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(path)));
    const std::string written = RecordOf(path);
    ASSERT_EQ("1 0 ", written.substr(0, 4));
    const std::string record = "1 " + std::string(GetParam().length) + written.substr(3);
    ASSERT_EQ(0, ::setxattr(path.c_str(), "user.zantrix.download", record.data(), record.size(), 0));
    EXPECT_EQ(GetParam().kept, MTTransfer::IsKeptWhole(IDFile(path)) != kFalse) << record;
}

INSTANTIATE_TEST_SUITE_P(Forms, ZeroLengthRecordTest, ::testing::ValuesIn(kZeroLengths),
                         CaseNameOf<&ZeroLengthCase::name>());

// A file at a download's target when the server no longer has it (404).
// An XML file or a master, fetched again as always, goes with the failure,
// with or without a record, so that no stale one is taken after. A
// picture without a record is no download's and is neither fetched nor
// lost, nor is one the user changed in place and made longer than its
// record; one that could be a download cut short (shorter than its record,
// or of its length with other bytes from another boot) is fetched again
// and, that failing, stays byte for byte.
struct PresentFileCase {
    const char* name;
    const char* file;
    void (*change)(const std::string& path);  // what became of it after its download
    bool fetched;
    bool stays;
};

void RemoveRecord(const std::string& path) { ASSERT_EQ(0, ::removexattr(path.c_str(), "user.zantrix.download")); }

void KeepAsDownloaded(const std::string&) {}

// Changed in place, as an image editor saves over it: 13 bytes longer,
// the record as the download left it.
void EditInPlace(const std::string& path) {
    const std::string record = RecordOf(path);
    std::string bytes = ReadFileText(path);
    bytes[5] = 'e';
    ASSERT_TRUE(WriteFileText(path, bytes + "edited bytes."));
    ASSERT_EQ(record, RecordOf(path));
}

const PresentFileCase kPresentFiles[] = {
    {"ImageWithoutARecord", "garden_low.png", &RemoveRecord, false, true},
    {"ThumbnailWithoutARecord", "{MD-1}_th.jpg", &RemoveRecord, false, true},
    {"FlagWithoutARecord", "nl.gif", &RemoveRecord, false, true},
    {"XmlWithoutARecord", "item.xml", &RemoveRecord, true, false},
    {"MasterWithoutARecord", "master.InDd", &RemoveRecord, true, false},
    {"XmlWithItsRecord", "item.xml", &KeepAsDownloaded, true, false},
    {"MasterWithItsRecord", "master.indd", &KeepAsDownloaded, true, false},
    {"ImageCutShortOfItsRecord", "garden_low.png", [](const std::string& path) { fs::resize_file(path, 100); }, true,
     true},
    {"ImageEditedInPlace", "garden_low.png", &EditInPlace, false, true},
    {"ImageEditedInPlaceAndCut", "garden_low.png",
     [](const std::string& path) {
         std::string bytes = ReadFileText(path);
         bytes[5] = 'e';
         ASSERT_TRUE(WriteFileText(path, bytes.substr(0, 2999)));
     },
     true, true},
    {"ImageOfOtherBytesWrittenInAnotherBoot", "garden_low.png",
     [](const std::string& path) {
         std::string bytes = ReadFileText(path);
         bytes[10] ^= 1;
         WriteFileText(path, bytes);  // in place: the record stays
         MakeRecordAnotherBoots(path);
     },
     true, true},
    {"ImageWithARecordOfAnotherForm", "garden_low.png",
     [](const std::string& path) {
         const std::string record = RecordOf(path);
         const std::string zeroed = record.substr(0, 2) + "0" + record.substr(2);  // a leading zero
         ASSERT_EQ(0, ::setxattr(path.c_str(), "user.zantrix.download", zeroed.data(), zeroed.size(), 0));
     },
     true, true},
};

class PresentFileTest : public TransferTest, public ::testing::WithParamInterface<PresentFileCase> {};

TEST_P(PresentFileTest, AFailedFetchRemovesAnXmlOrMasterAndKeepsAPicture) {
    const PresentFileCase& c = GetParam();
    Serve(ScriptedReply::Ok(std::string(3000, 'p'), "application/octet-stream"));
    ASSERT_TRUE(Download(c.file));
    c.change(dir.File(c.file));
    const std::string before = ReadFileText(dir.File(c.file));
    Serve(ScriptedReply::Status(404, "Not Found", "<html>no</html>"));
    server.ClearRequests();
    EXPECT_EQ(!c.fetched, Download(c.file) != kFalse);
    EXPECT_EQ(c.fetched ? 1u : 0u, server.RequestCount());
    if (c.stays) {
        EXPECT_EQ(std::vector<std::string>{c.file}, Names(dir.Path()));
        EXPECT_EQ(before, ReadFileText(dir.File(c.file)));
    } else {
        EXPECT_TRUE(Names(dir.Path()).empty()) << ::testing::PrintToString(Names(dir.Path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PresentFileTest, ::testing::ValuesIn(kPresentFiles),
                         CaseNameOf<&PresentFileCase::name>());

// What a failed XML or master download removes at its target: a link
// there goes, the file it names stays; a folder there stays.
TEST_F(TransferTest, AFailedXmlDownloadRemovesALinkButNotWhatItNames) {
    Serve(ScriptedReply::Status(404, "Not Found", "<html>no</html>"));
    const std::string named = dir.File("elsewhere.txt");
    ASSERT_TRUE(WriteFileText(named, "the user's"));
    fs::create_symlink(named, dir.File("linked.xml"));
    EXPECT_FALSE(Download("linked.xml"));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.File("linked.xml"))));
    EXPECT_EQ("the user's", ReadFileText(named));
    ASSERT_TRUE(fs::create_directory(dir.File("folder.indd")));
    EXPECT_FALSE(Download("folder.indd"));
    EXPECT_EQ((std::vector<std::string>{"elsewhere.txt", "folder.indd"}), Names(dir.Path()));
}

// Functions that act as a file system that takes no extended attributes.
ssize_t RefuseGetRecord(int, const char*, void*, size_t) {
    errno = ENOTSUP;
    return -1;
}
int RefuseSetRecord(int, const char*, const void*, size_t, int) {
    errno = ENOTSUP;
    return -1;
}

// Puts back the system's syncs and record functions when it goes.
struct SystemSyncsAndRecordsAtTheEnd {
    ~SystemSyncsAndRecordsAtTheEnd() {
        FileUtils::SetSyncFunction(nullptr);
        MTTransfer::SetRecordFunctions(nullptr, nullptr);
    }
};

// The syncs of the host's file writes, counted.
std::atomic<int> sSyncs{0};
int CountSync(int fd, FileUtils::SyncKind kind) {
    ++sSyncs;
    return kind == FileUtils::SyncKind::kFileSystem ? ::syncfs(fd) : ::fsync(fd);
}

// A download whose file takes a record is put in place without a sync;
// where no record can be set (a file system that takes none), its file is
// synced before it takes its name and its folder after, and a file kept
// there is used as it is, an empty one too.
TEST_F(TransferTest, ADownloadWithItsRecordIsNotSyncedOneWithoutIs) {
    const SystemSyncsAndRecordsAtTheEnd restore;
    FileUtils::SetSyncFunction(&CountSync);
    const std::string body(70000, 's');
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "with records" : "without records");
        MTTransfer::SetRecordFunctions(records ? nullptr : &RefuseGetRecord, records ? nullptr : &RefuseSetRecord);
        const std::string prefix = records ? "r-" : "n-";
        for (const std::string name : {"a.jpg", "b.xml", "c.indd"}) {
            sSyncs = 0;
            EXPECT_TRUE(Download(prefix + name)) << name;
            EXPECT_EQ(records ? 0 : 2, sSyncs.load()) << name;
            EXPECT_EQ(body, ReadFileText(dir.File(prefix + name))) << name;
        }
        // made ahead at its target, in a new folder
        const std::string folder = dir.File(prefix + "item");
        ASSERT_TRUE(fs::create_directory(folder));
        MTDownloadFile ahead;
        ASSERT_TRUE(ahead.OpenInNewFolder(IDFile(folder + "/d.jpg")));
        ASSERT_TRUE(ahead.IsAtTarget());
        sSyncs = 0;
        EXPECT_TRUE(transfer.Download(PMString(server.BaseURL() + "f"), IDFile(folder + "/d.jpg"), nullptr, &ahead));
        EXPECT_EQ(records ? 0 : 2, sSyncs.load());
        EXPECT_EQ(body, ReadFileText(folder + "/d.jpg"));
        EXPECT_EQ(records, RecordOf(folder + "/d.jpg") != "");
    }
    // without records, a file there is kept as it is, an empty one too
    ASSERT_TRUE(WriteFileText(dir.File("empty.jpg"), ""));
    server.ClearRequests();
    EXPECT_TRUE(Download("empty.jpg"));
    EXPECT_EQ(0u, server.RequestCount());
    // with them, a file without one is no download's, and is kept as well
    MTTransfer::SetRecordFunctions(nullptr, nullptr);
    EXPECT_TRUE(Download("empty.jpg"));
    EXPECT_EQ(0u, server.RequestCount());
    EXPECT_EQ("", ReadFileText(dir.File("empty.jpg")));
}

// Every failure leaves no temporary file, and nothing under the name of
// an XML file: not the file an earlier download stored there, nor one that
// no download wrote (it carries no record). A picture that stood there,
// fetched again as its record shows it cut, stays as it was.
struct FailureCase {
    const char* name;
    ScriptedReply reply;
};

class DownloadFailureTest : public TransferTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, LeavesNoFile) {
    Serve(GetParam().reply);
    WriteFileText(dir.File("earlier.xml"), "earlier");
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File("earlier.xml"))));
    EXPECT_FALSE(Download("earlier.xml"));
    EXPECT_FALSE(Download("new.jpg"));
    EXPECT_TRUE(Names(dir.Path()).empty());
    WriteFileText(dir.File("users.xml"), "the user's");
    EXPECT_FALSE(Download("users.xml"));
    EXPECT_TRUE(Names(dir.Path()).empty());
    WriteFileText(dir.File("cut.jpg"), "a picture cut short");
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File("cut.jpg"))));
    fs::resize_file(dir.File("cut.jpg"), 9);
    EXPECT_FALSE(Download("cut.jpg"));
    EXPECT_EQ(std::vector<std::string>{"cut.jpg"}, Names(dir.Path()));
    EXPECT_EQ("a picture", ReadFileText(dir.File("cut.jpg")));
}

ScriptedReply Redirect() {
    ScriptedReply r = ScriptedReply::Status(302, "Found", "<html>moved</html>");
    r.headers.emplace_back("Location", "/elsewhere");
    return r;
}

// A JPEG answer of `size` bytes of `fill` sent in `mode`: a cut-off one
// stops after two fifths of it, an endless one sends it over and over.
ScriptedReply Streamed(ScriptedReply::Mode mode, size_t size, char fill) {
    ScriptedReply r = ScriptedReply::Ok(std::string(size, fill), "image/jpeg");
    r.mode = mode;
    if (mode == ScriptedReply::kCutOff) r.cutAfter = size * 2 / 5;
    if (mode == ScriptedReply::kEndless) r.piece = size;
    return r;
}

ScriptedReply CutOff() { return Streamed(ScriptedReply::kCutOff, 100000, 'c'); }

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadFailureTest,
    ::testing::Values(FailureCase{"NotFound", ScriptedReply::Status(404, "Not Found", "<html>no</html>")},
                      FailureCase{"ServerError", ScriptedReply::Status(500, "Error", "<html>err</html>")},
                      FailureCase{"RedirectIsNotCached", Redirect()},
                      FailureCase{"NoContentStatus", ScriptedReply::Status(204, "No Content")},
                      FailureCase{"EmptyBody", ScriptedReply::Ok("", "image/jpeg")},
                      FailureCase{"CutOffMidBody", CutOff()}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Syncs whose folder syncs fail, as a disk that fails them does.
int FailFolderSync(int fd, FileUtils::SyncKind kind) {
    if (kind == FileUtils::SyncKind::kFolder) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Synced (no record can be set), a download whose file took its name is
// never undone: a sync of its folder that fails after leaves the whole file,
// and the download says it stored it.
TEST_F(TransferTest, AFailedFolderSyncAfterTheFileTookItsNameKeepsTheFile) {
    const SystemSyncsAndRecordsAtTheEnd restore;
    MTTransfer::SetRecordFunctions(&RefuseGetRecord, &RefuseSetRecord);
    FileUtils::SetSyncFunction(&FailFolderSync);
    const std::string body(50000, 'f');
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    WriteFileText(dir.File("again.xml"), "earlier");
    for (const std::string name : {"new.jpg", "again.xml"}) {
        EXPECT_TRUE(Download(name)) << name;
        EXPECT_EQ(body, ReadFileText(dir.File(name))) << name;
    }
    const std::string folder = dir.File("item");
    ASSERT_TRUE(fs::create_directory(folder));
    MTDownloadFile ahead;
    ASSERT_TRUE(ahead.OpenInNewFolder(IDFile(folder + "/a.xml")));
    EXPECT_TRUE(transfer.Download(PMString(server.BaseURL() + "f"), IDFile(folder + "/a.xml"), nullptr, &ahead));
    EXPECT_EQ(body, ReadFileText(folder + "/a.xml"));
    EXPECT_EQ((std::vector<std::string>{"again.xml", "item", "new.jpg"}), Names(dir.Path()));
}

// A file that takes no more bytes part-way (here: the process's file size
// limit, its signal ignored) fails the download, which leaves nothing and
// hands back no bytes; the next download stores its file whole.
TEST_F(TransferTest, AFileThatTakesNoMoreFailsAndLeavesNothing) {
    const std::string body(300000, 'w');
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    WriteFileText(dir.File("earlier.xml"), "earlier");
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File("earlier.xml"))));
    struct rlimit before {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(0, sigaction(SIGXFSZ, &ignore, &old));
    struct rlimit small = before;
    small.rlim_cur = 100000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    std::string handed = "stale";
    const bool16 done = transfer.Download(PMString(server.BaseURL() + "f"), PMString(dir.File("earlier.xml")), &handed);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(done);
    EXPECT_EQ("", handed);
    EXPECT_TRUE(Names(dir.Path()).empty());

    EXPECT_TRUE(Download("again.jpg"));
    EXPECT_EQ(body, ReadFileText(dir.File("again.jpg")));
}

// A second stop signal that comes while a download runs ends the process
// at once, leaving none of its files: neither the temporary file beside
// the target nor the file made at its target in a new folder. (In a child:
// the server's handler sends the two signals once the request came.)
class SecondSignalDownloadTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondSignalDownloadTest, LeavesNoFileOfTheDownload) {
    const bool atTarget = GetParam();
    const std::string folder = dir.File("item");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string target = folder + "/a.xml";
    std::atomic<pid_t> child{0};
    std::atomic<size_t> filesWhileRunning{0};
    server.SetHandler([&](const RecordedRequest&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (child.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        filesWhileRunning = Names(folder).size();
        kill(child.load(), SIGTERM);
        kill(child.load(), SIGINT);
        return ScriptedReply::Ok("<late/>", "text/xml");
    });
    const std::string url = server.BaseURL() + "f";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);  // bounded: a download the signals never reach ends so
        HostStop::InstallSignalHandlers();
        MTDownloadFile ahead;
        if (atTarget && !ahead.OpenInNewFolder(IDFile(target))) _exit(2);
        MTTransfer().Download(PMString(url), IDFile(target), nullptr, atTarget ? &ahead : nullptr);
        _exit(3);  // not reached: the second signal ends it
    }
    child = pid;
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // ended by the second of the two to come in (both may be pending at once)
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGINT || WEXITSTATUS(status) == 128 + SIGTERM) << WEXITSTATUS(status);
    EXPECT_EQ(1u, filesWhileRunning.load());
    EXPECT_TRUE(Names(folder).empty()) << ::testing::PrintToString(Names(folder));
}

INSTANTIATE_TEST_SUITE_P(Files, SecondSignalDownloadTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AtItsTarget" : "BesideItsTarget"); });

// A download's temporary file has the system's temporary name, which
// carries its process; those that downloads of a process that ended before
// it finished (a killed load) left in the folder go at the first download
// into it, those of a running process and files of other names stay.
TEST_F(TransferTest, TheTemporaryFilesOfAnEndedProcessGoAtTheNextDownload) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    FileUtils::TemporaryOwner owner = FileUtils::GetOwnTemporaryOwner();
    const std::string running = FileUtils::GetTemporaryPathOf("b.jpg", owner, 4);
    owner.process = child;
    ++owner.start;
    const std::string ended = FileUtils::GetTemporaryPathOf("a.jpg", owner, 3);
    const std::string ownerless = "c.jpg.part-QqQqQq.tmp-" + std::to_string(child);
    for (const std::string& name : {ended, running, ownerless}) WriteFileText(dir.File(name), "left");

    std::vector<std::string> underWay;
    server.SetHandler([&](const RecordedRequest&) {
        underWay = Names(dir.Path());
        return ScriptedReply::Ok("picture", "image/jpeg");
    });
    ASSERT_TRUE(Download("d.jpg"));
    // while the download ran: its file beside the target, named for this process
    ASSERT_EQ(3u, underWay.size());
    EXPECT_EQ(running, underWay[0]);
    EXPECT_EQ(ownerless, underWay[1]);
    EXPECT_EQ(0u, underWay[2].rfind("d.jpg.zxtmp-", 0)) << underWay[2];
    FileUtils::TemporaryOwner read;
    ASSERT_TRUE(FileUtils::ReadTemporaryName(underWay[2].c_str(), &read)) << underWay[2];
    EXPECT_EQ(getpid(), read.process);
    EXPECT_EQ((std::vector<std::string>{running, ownerless, "d.jpg"}), Names(dir.Path()));
}

// The bytes a download hands back are the file it stored, whole; nothing
// when it stored nothing or kept the file from the cache.
TEST_F(TransferTest, TheBodyHandedBackIsTheStoredFile) {
    std::string body;
    for (int i = 0; i < 90000; ++i) body += static_cast<char>('a' + i % 23);
    struct Bound {
        ~Bound() { MTConnectionSettings::SetMaxDownloadBytes(0); }
    } bound;
    const struct {
        const char* name;
        ScriptedReply reply;
        int64 maxBytes;  // 0: the default bound
        bool kept;       // an earlier download stored the file, under a name the cache keeps
        bool stored;
    } cases[] = {
        {"whole.xml", ScriptedReply::Ok(body, "text/xml"), 0, false, true},
        {"again.xml", ScriptedReply::Ok(body, "text/xml"), 0, true, true},
        {"kept.jpg", ScriptedReply::Ok(body, "image/jpeg"), 0, true, false},
        {"missing.xml", ScriptedReply::Status(404, "Not Found", "<html>no</html>"), 0, false, false},
        {"cut.xml", CutOff(), 0, false, false},
        {"large.xml", ScriptedReply::Ok(body, "text/xml"), 65536, false, false},
    };
    for (const auto& c : cases) {
        if (c.kept) {
            Serve(ScriptedReply::Ok("old", "image/jpeg"));
            ASSERT_TRUE(Download(c.name)) << c.name;
        }
        MTConnectionSettings::SetMaxDownloadBytes(c.maxBytes);
        Serve(c.reply);
        std::string handed = "left over";
        const bool16 done = transfer.Download(PMString(server.BaseURL() + c.name), PMString(dir.File(c.name)), &handed);
        EXPECT_EQ(c.stored || c.kept, done != kFalse) << c.name;
        EXPECT_EQ(c.stored ? body : std::string(), handed) << c.name;
        if (c.stored) {
            EXPECT_EQ(handed, ReadFileText(dir.File(c.name))) << c.name;
        }
    }
}

// A file made ahead for a target is what a download into that target
// fills, whether it was made beside the target or under the target's own
// name (in a folder new for it): the stored file has the answer's bytes and
// the permissions of any new file, and no other file is left in the folder,
// whether the download took it, went to another target, failed or never
// ran. One made under the target's own name is filled where it was made.
struct AheadCase {
    const char* name;
    bool atItsName;      // made under the target's own name, not beside it
    const char* target;  // the target downloaded into; "" for none
    int status;          // the answer's status
    bool taken;          // the download took the file made ahead
    bool stored;
};
void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }

class DownloadAheadTest : public TransferTest, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(DownloadAheadTest, FillsTheFileMadeForItsTargetAndLeavesNoOther) {
    const AheadCase& c = GetParam();
    const std::string body = "<TextFrame>made ahead</TextFrame>";
    Serve(c.status == 200 ? ScriptedReply::Ok(body, "text/xml") : ScriptedReply::Status(c.status, "Not Found", "no"));
    const std::string target = c.target;
    struct stat made {};
    {
        MTDownloadFile ahead;
        if (c.atItsName) {
            ASSERT_TRUE(ahead.OpenInNewFolder(IDFile(dir.File("a.xml"))));
            ASSERT_EQ(std::vector<std::string>{"a.xml"}, Names(dir.Path()));
            ASSERT_EQ(0, ::stat(dir.File("a.xml").c_str(), &made));
        } else {
            ASSERT_TRUE(ahead.Open(IDFile(dir.File("a.xml"))));
            ASSERT_EQ(1u, Names(dir.Path()).size());
        }
        EXPECT_EQ(c.atItsName, ahead.IsAtTarget() != kFalse);
        if (!target.empty()) {
            std::string handed;
            const bool16 done =
                transfer.Download(PMString(server.BaseURL() + "f"), IDFile(dir.File(target)), &handed, &ahead);
            EXPECT_EQ(c.stored, done != kFalse);
            EXPECT_EQ(c.stored ? body : std::string(), handed);
            EXPECT_EQ(c.taken, ahead.IsOpen() == kFalse);
        }
        if (c.stored) {
            EXPECT_EQ(body, ReadFileText(dir.File(target)));
        }
    }
    const std::vector<std::string> left = Names(dir.Path());
    EXPECT_EQ(c.stored ? std::vector<std::string>{target} : std::vector<std::string>{}, left);
    if (c.stored) {
        EXPECT_EQ(body, ReadFileText(dir.File(target)));
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(static_cast<fs::perms>(0666 & ~mask), fs::status(dir.File(target)).permissions());
        // Filled where it was made, not renamed over by another file.
        if (c.atItsName && target == "a.xml") {
            struct stat stored {};
            ASSERT_EQ(0, ::stat(dir.File(target).c_str(), &stored));
            EXPECT_EQ(made.st_ino, stored.st_ino);
        }
    }
}

const AheadCase kAheadCases[] = {
    // name, made at its name, target, status, taken, stored
    {"Beside_TakenByItsTarget", false, "a.xml", 200, true, true},
    {"Beside_LeftByAnotherTarget", false, "b.xml", 200, false, true},
    {"Beside_TakenByAFailedDownload", false, "a.xml", 404, true, false},
    {"Beside_NeverUsed", false, "", 200, false, false},
    {"AtItsName_FilledByItsTarget", true, "a.xml", 200, true, true},
    {"AtItsName_RemovedByAFailedDownload", true, "a.xml", 404, true, false},
    {"AtItsName_RemovedWhenAnotherTargetIsStored", true, "b.xml", 200, false, true},
    {"AtItsName_RemovedWhenNeverUsed", true, "", 200, false, false},
};
INSTANTIATE_TEST_SUITE_P(Targets, DownloadAheadTest, ::testing::ValuesIn(kAheadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once libcurl is loaded, a file made ahead comes with its transfer handle.
// The download that takes it sends the request a download of its own sends;
// one whose settings changed since is made under the new ones (here a size
// bound the answer passes), and the handle made ahead goes with the file.
struct AheadHandleCase {
    const char* name;
    int64 boundAfter;  // the size bound set after the file was made; 0: unchanged
    bool stored;
};
void PrintTo(const AheadHandleCase& c, std::ostream* os) { *os << c.name; }

class DownloadAheadHandleTest : public TransferTest, public ::testing::WithParamInterface<AheadHandleCase> {};

TEST_P(DownloadAheadHandleTest, SendsTheSameRequestUnderTheSettingsOfTheDownload) {
    const AheadHandleCase& c = GetParam();
    const std::string body(5000, 'h');
    Serve(ScriptedReply::Ok(body, "text/xml"));
    ASSERT_TRUE(Download("alone.xml", "/x/a.xml"));
    const RecordedRequest alone = server.Requests().back();
    struct Bound {
        ~Bound() { MTConnectionSettings::SetMaxDownloadBytes(0); }
    } bound;
    for (const bool atTarget : {false, true}) {
        SCOPED_TRACE(atTarget ? "at its target" : "beside its target");
        const std::string target = atTarget ? "at.xml" : "beside.xml";
        MTDownloadFile ahead;
        ASSERT_TRUE(atTarget ? ahead.OpenInNewFolder(IDFile(dir.File(target))) : ahead.Open(IDFile(dir.File(target))));
        EXPECT_TRUE(ahead.HasHandle());
        MTConnectionSettings::SetMaxDownloadBytes(c.boundAfter);
        const size_t before = server.RequestCount();
        std::string handed;
        const bool16 done =
            transfer.Download(PMString(server.BaseURL() + "x/a.xml"), IDFile(dir.File(target)), &handed, &ahead);
        MTConnectionSettings::SetMaxDownloadBytes(0);
        EXPECT_EQ(c.stored, done != kFalse);
        EXPECT_EQ(c.stored ? body : std::string(), handed);
        EXPECT_EQ(c.stored ? MTTransfer::kNoFailure : MTTransfer::kTooLarge, MTTransfer::GetLastFailure());
        EXPECT_FALSE(ahead.IsOpen());
        EXPECT_EQ(c.boundAfter != 0, ahead.HasHandle() != kFalse);
        ASSERT_EQ(before + 1, server.RequestCount());
        const RecordedRequest sent = server.Requests().back();
        EXPECT_EQ(alone.method, sent.method);
        EXPECT_EQ(alone.target, sent.target);
        EXPECT_EQ(alone.headers, sent.headers);
        EXPECT_EQ(alone.body, sent.body);
    }
    std::vector<std::string> expected = {"alone.xml"};
    if (c.stored) expected = {"alone.xml", "at.xml", "beside.xml"};
    EXPECT_EQ(expected, Names(dir.Path()));
}

const AheadHandleCase kAheadHandleCases[] = {
    {"SettingsUnchanged", 0, true},
    {"SizeBoundLoweredSince", 1000, false},
};
INSTANTIATE_TEST_SUITE_P(Settings, DownloadAheadHandleTest, ::testing::ValuesIn(kAheadHandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the download before it did (failed, was refused, was cut off
// at a bound of its own), the next download sends the same request and is
// stored whole: nothing of one download's settings or answer carries over
// to the next.
struct EarlierCase {
    const char* name;
    ScriptedReply reply;
    int64 maxBytes;  // the size bound during the earlier download; 0: the default
};

class DownloadAfterTest : public TransferTest, public ::testing::WithParamInterface<EarlierCase> {};

TEST_P(DownloadAfterTest, SendsTheSameRequestAndStoresTheWholeAnswer) {
    const std::string body(70000, 'n');
    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    ASSERT_TRUE(Download("first.jpg", "/img/next.jpg"));
    const RecordedRequest alone = server.Requests().back();

    struct Bound {
        ~Bound() { MTConnectionSettings::SetMaxDownloadBytes(0); }
    } bound;
    MTConnectionSettings::SetMaxDownloadBytes(GetParam().maxBytes);
    Serve(GetParam().reply);
    Download("earlier.jpg", "/img/earlier.jpg");
    MTConnectionSettings::SetMaxDownloadBytes(0);

    Serve(ScriptedReply::Ok(body, "image/jpeg"));
    const size_t before = server.RequestCount();
    EXPECT_TRUE(Download("next.jpg", "/img/next.jpg"));
    EXPECT_EQ(body, ReadFileText(dir.File("next.jpg")));
    ASSERT_EQ(before + 1, server.RequestCount());
    const RecordedRequest next = server.Requests().back();
    EXPECT_EQ(alone.method, next.method);
    EXPECT_EQ(alone.target, next.target);
    EXPECT_EQ(alone.version, next.version);
    EXPECT_EQ(alone.headers, next.headers);
    EXPECT_EQ(alone.body, next.body);
}

INSTANTIATE_TEST_SUITE_P(
    Earlier, DownloadAfterTest,
    ::testing::Values(EarlierCase{"Stored", ScriptedReply::Ok("small", "image/jpeg"), 0},
                      EarlierCase{"NotFound", ScriptedReply::Status(404, "Not Found", "<html>no</html>"), 0},
                      EarlierCase{"Redirect", Redirect(), 0}, EarlierCase{"CutOffMidBody", CutOff(), 0},
                      EarlierCase{"AboveItsLowerBound", ScriptedReply::Ok(std::string(5000, 'l'), "image/jpeg"), 4096},
                      EarlierCase{"EndlessAboveItsLowerBound", Streamed(ScriptedReply::kEndless, 65536, 'e'), 65536}),
    [](const ::testing::TestParamInfo<EarlierCase>& info) { return std::string(info.param.name); });

// Another run that finished the same file while this download was under
// way renamed its file over the target: the failed download removes its
// own file and the one that stood at the target when it began, never the
// other run's, which stays whole.
struct SwappedInCase {
    const char* name;
    const char* file;
    bool earlier;    // a file stood at the target when the download began
    bool madeAhead;  // the download's file was made ahead under the target's own name
    ScriptedReply reply;
};

class SwappedInTest : public TransferTest, public ::testing::WithParamInterface<SwappedInCase> {};

TEST_P(SwappedInTest, AFailedDownloadKeepsTheFileAnotherRunFinishedMeanwhile) {
    const SwappedInCase& c = GetParam();
    const std::string target = dir.File(c.file);
    const std::string finished = dir.File("finished-by-another-run");
    if (c.earlier) {
        ASSERT_TRUE(WriteFileText(target, "stale"));
    }
    ASSERT_TRUE(WriteFileText(finished, "finished by another run"));
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(finished)));
    // the other run's file takes the name while the request is answered
    const ScriptedReply reply = c.reply;
    server.SetHandler([&finished, &target, reply](const RecordedRequest&) {
        if (::rename(finished.c_str(), target.c_str()) != 0) ADD_FAILURE() << "rename: " << std::strerror(errno);
        return reply;
    });
    MTDownloadFile ahead;
    if (c.madeAhead) {
        ASSERT_TRUE(ahead.OpenInNewFolder(IDFile(target)) && ahead.IsAtTarget());
    }
    EXPECT_FALSE(
        transfer.Download(PMString(server.BaseURL() + "f"), IDFile(target), nullptr, c.madeAhead ? &ahead : nullptr));
    EXPECT_EQ(1u, server.RequestCount());
    EXPECT_EQ(std::vector<std::string>{c.file}, Names(dir.Path()));
    EXPECT_EQ("finished by another run", ReadFileText(target));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SwappedInTest,
    ::testing::Values(
        SwappedInCase{"XmlNotFound", "item.xml", true, false, ScriptedReply::Status(404, "Not Found", "no")},
        SwappedInCase{"MasterNotFound", "m1.indd", true, false, ScriptedReply::Status(404, "Not Found", "no")},
        SwappedInCase{"MasterCutOff", "m1.indd", true, false, CutOff()},
        SwappedInCase{"MasterEmpty", "m1.InDd", true, false, ScriptedReply::Ok("", "application/octet-stream")},
        SwappedInCase{"XmlWhereNoneStood", "new.xml", false, false, ScriptedReply::Status(500, "Error", "err")},
        SwappedInCase{"XmlMadeAheadAtItsName", "a.xml", false, true, ScriptedReply::Status(404, "Not Found", "no")}),
    CaseNameOf<&SwappedInCase::name>());

// A file made ahead under the target's own name that no download takes
// goes, unless another run's file has taken the name meanwhile.
TEST_F(TransferTest, AFileMadeAheadAndNotTakenLeavesTheFileAnotherRunPutAtItsName) {
    const std::string target = dir.File("a.xml");
    {
        MTDownloadFile ahead;
        ASSERT_TRUE(ahead.OpenInNewFolder(IDFile(target)) && ahead.IsAtTarget());
        ASSERT_TRUE(WriteFileText(dir.File("other"), "finished by another run"));
        ASSERT_EQ(0, ::rename(dir.File("other").c_str(), target.c_str()));
    }
    EXPECT_EQ(std::vector<std::string>{"a.xml"}, Names(dir.Path()));
    EXPECT_EQ("finished by another run", ReadFileText(target));
}

TEST_F(TransferTest, RedirectIsNotFollowed) {
    ScriptedReply r = Redirect();
    server.SetHandler([&](const RecordedRequest& req) {
        return req.target == "/elsewhere" ? ScriptedReply::Ok("target", "text/plain") : r;
    });
    EXPECT_FALSE(Download("r.jpg"));
    EXPECT_EQ(1u, server.RequestCount());
}

TEST_F(TransferTest, OnlyHttpAndHttpsAreFetched) {
    WriteFileText(dir.File("secret.txt"), "local");
    const std::string urls[] = {"file://" + dir.File("secret.txt"),
                                "ftp://127.0.0.1/x",
                                "gopher://127.0.0.1/x",
                                "/etc/hostname",
                                "",
                                "javascript:1"};
    for (const std::string& u : urls) {
        EXPECT_FALSE(transfer.Download(PMString(u), PMString(dir.File("out.xml")))) << u;
        EXPECT_FALSE(Exists(dir.File("out.xml"))) << u;
    }
    EXPECT_TRUE(MTTransfer::IsHttpURL("HTTPS://x/"));
    EXPECT_TRUE(MTTransfer::IsHttpURL("http://x/"));
}

// A file that cannot be made fails the download before any request, with
// the folder and the reason its making gave.
TEST_F(TransferTest, TargetFolderMissingFailsWithoutTouchingAnything) {
    Serve(ScriptedReply::Ok("data", "image/jpeg"));
    EXPECT_FALSE(transfer.Download(PMString(server.BaseURL() + "f"), PMString(dir.File("no/such/a.jpg"))));
    EXPECT_EQ(0u, server.RequestCount());
    EXPECT_EQ(MTTransfer::kCannotWrite, MTTransfer::GetLastFailure());
    EXPECT_EQ("cannot write into " + dir.File("no/such") + ": No such file or directory",
              MTTransfer::DescribeLastFailure());
    ASSERT_TRUE(WriteFileText(dir.File("file"), "a file where a folder goes"));
    EXPECT_FALSE(transfer.Download(PMString(server.BaseURL() + "f"), PMString(dir.File("file/a.jpg"))));
    EXPECT_EQ("cannot write into " + dir.File("file") + ": Not a directory", MTTransfer::DescribeLastFailure());
    EXPECT_EQ(0u, server.RequestCount());
}

// A download that cannot begin (a stop was asked of the process) leaves
// what stands at its target as it was, also a kind that a failed transfer
// removes.
TEST_F(TransferTest, AnXmlDownloadThatCannotBeginLeavesTheEarlierFile) {
    Serve(ScriptedReply::Ok("data", "text/xml"));
    ASSERT_TRUE(WriteFileText(dir.File("earlier.xml"), "earlier"));
    HostStop::Ask(SIGTERM);
    const bool16 done = transfer.Download(PMString(server.BaseURL() + "f"), PMString(dir.File("earlier.xml")));
    HostStop::Forget();
    EXPECT_FALSE(done);
    EXPECT_EQ("earlier", ReadFileText(dir.File("earlier.xml")));
    EXPECT_EQ(0u, server.RequestCount());
}

// An address that is not http or https (an answer text the client takes
// as a URL, another scheme) is never fetched: a transfer that fails at
// once. The cache rule comes first: a picture the cache keeps is kept and
// the download says true, as for any address. An XML file or a master at
// the target goes, as with any failed transfer, with its record or
// without; a picture there that the cache does not keep (cut short of its
// record) stays, and the download says false.
struct RefusedAddressCase {
    const char* name;
    std::string address;
};

class RefusedAddressTest : public TransferTest, public ::testing::WithParamInterface<RefusedAddressCase> {};

TEST_P(RefusedAddressTest, IsAFailedTransferAfterTheCacheRule) {
    Serve(ScriptedReply::Ok("data", "application/octet-stream"));
    const struct {
        const char* file;
        bool recorded;
        bool cut;  // shorter than its record, as a crash leaves a download
        bool stays;
        bool done;
    } files[] = {{"earlier.xml", true, false, false, false},   {"users.xml", false, false, false, false},
                 {"earlier.indd", true, false, false, false},  {"users.InDd", false, false, false, false},
                 {"picture.jpg", true, false, true, true},     {"users.png", false, false, true, true},
                 {"cut.jpg", true, true, true, false}};
    for (const auto& f : files) {
        ASSERT_TRUE(WriteFileText(dir.File(f.file), "earlier"));
        if (f.recorded) {
            ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File(f.file))));
        }
        if (f.cut) {
            ASSERT_EQ(0, ::truncate(dir.File(f.file).c_str(), 3));
        }
        EXPECT_EQ(f.done, transfer.Download(PMString(GetParam().address.c_str()), PMString(dir.File(f.file))) != kFalse)
            << f.file;
        EXPECT_EQ(f.stays, fs::exists(fs::symlink_status(dir.File(f.file)))) << f.file;
    }
    EXPECT_FALSE(transfer.Download(PMString(GetParam().address.c_str()), PMString(dir.File("missing.jpg"))));
    EXPECT_EQ((std::vector<std::string>{"cut.jpg", "picture.jpg", "users.png"}), Names(dir.Path()));
    EXPECT_EQ("ear", ReadFileText(dir.File("cut.jpg")));
    EXPECT_EQ(0u, server.RequestCount());
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddressTest,
                         ::testing::Values(RefusedAddressCase{"AnswerText", "failed"},
                                           RefusedAddressCase{"Ftp", "ftp://127.0.0.1/m1.indd"},
                                           RefusedAddressCase{"LocalFile", "file:///etc/hostname"},
                                           RefusedAddressCase{"Empty", ""}),
                         CaseNameOf<&RefusedAddressCase::name>());

TEST_F(TransferTest, SilentServerIsGivenUp) {
    ScriptedReply silent;
    silent.mode = ScriptedReply::kSilent;
    Serve(silent);
    MTConnectionSettings::SetReceiveTimeoutMs(1000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Download("slow.jpg"));
    auto elapsed = std::chrono::steady_clock::now() - start;
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST_F(TransferTest, ADownloadAboveTheSizeBoundFailsAndLeavesNothing) {
    EXPECT_EQ(int64(2) << 30, MTConnectionSettings::GetMaxDownloadBytes());
    struct Bound {
        ~Bound() { MTConnectionSettings::SetMaxDownloadBytes(0); }
    } bound;
    MTConnectionSettings::SetMaxDownloadBytes(int64(1) << 20);
    // A body without a length that never ends.
    ScriptedReply endless = ScriptedReply::Ok(std::string(65536, 'e'), "image/jpeg");
    endless.mode = ScriptedReply::kEndless;
    endless.piece = 65536;
    Serve(endless);
    WriteFileText(dir.File("earlier.jpg"), "earlier");
    EXPECT_FALSE(Download("new.jpg"));
    EXPECT_EQ(std::vector<std::string>{"earlier.jpg"}, Names(dir.Path()));
    // A body that announces more than the bound.
    Serve(ScriptedReply::Ok(std::string((1 << 20) + 1, 'l'), "image/jpeg"));
    EXPECT_FALSE(Download("large.jpg"));
    EXPECT_EQ(std::vector<std::string>{"earlier.jpg"}, Names(dir.Path()));
    // At the bound the download is complete.
    Serve(ScriptedReply::Ok(std::string(1 << 20, 'k'), "image/jpeg"));
    EXPECT_TRUE(Download("kept.jpg"));
    EXPECT_EQ(int64(1) << 20, FileUtils::GetFileSize(IDFile(dir.File("kept.jpg"))));
    MTConnectionSettings::SetMaxDownloadBytes(0);
    EXPECT_EQ(MTConnectionSettings::kDefaultMaxDownloadBytes, MTConnectionSettings::GetMaxDownloadBytes());
}

TEST_F(TransferTest, ASlowButSteadyBodyIsNotCutOff) {
    // Well under one byte a second, but never silent for the receive
    // time-out: the time-out counts silence, not the average rate.
    ScriptedReply slow = ScriptedReply::Ok("abcd", "image/jpeg");
    slow.mode = ScriptedReply::kTrickle;
    slow.piece = 1;
    slow.pauseMs = 1700;
    Serve(slow);
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
    const bool downloaded = Download("slow.jpg");
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
    EXPECT_TRUE(downloaded);
    EXPECT_EQ("abcd", ReadFileText(dir.File("slow.jpg")));
}

TEST_F(TransferTest, ATricklingDownloadEndsAtItsTimeLimitAndLeavesNothing) {
    EXPECT_EQ(60 * 60 * 1000, MTConnectionSettings::GetDownloadTimeLimitMs());
    struct Limit {
        ~Limit() { MTConnectionSettings::SetDownloadTimeLimitMs(0); }
    } limit;
    // A byte every 0.3 s is never silent for the receive time-out, but the
    // whole would take 30 s: the time limit ends it.
    ScriptedReply trickle = ScriptedReply::Ok(std::string(100, 't'), "image/jpeg");
    trickle.mode = ScriptedReply::kTrickle;
    trickle.piece = 1;
    trickle.pauseMs = 300;
    Serve(trickle);
    MTConnectionSettings::SetDownloadTimeLimitMs(1500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Download("trickle.jpg"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(Names(dir.Path()).empty());
    MTConnectionSettings::SetDownloadTimeLimitMs(0);
    EXPECT_EQ(MTConnectionSettings::kDefaultDownloadTimeLimitMs, MTConnectionSettings::GetDownloadTimeLimitMs());
}

// A file server on loopback that keeps its connections open, as an
// HTTP/1.1 server does, and counts them and the requests they carry. A
// connection is closed, unanswered, when a second request comes on it: a
// server that ends each connection after its answer without saying so.
class KeptAliveFileServer {
public:
    KeptAliveFileServer() {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fListen, 8) != 0 ||
            ::getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~KeptAliveFileServer() {
        ::shutdown(fListen, SHUT_RDWR);
        {
            std::lock_guard<std::mutex> lock(fMutex);
            for (int fd : fOpen) ::shutdown(fd, SHUT_RDWR);
            fStopping = true;
        }
        if (fThread.joinable()) fThread.join();
        ::close(fListen);
    }
    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(fPort) + "/"; }
    int Connections() const { return fConnections.load(); }
    int Requests() const { return fRequests.load(); }
    // Connections whose client has not closed them yet.
    int OpenConnections() const {
        std::lock_guard<std::mutex> lock(fMutex);
        return static_cast<int>(fOpen.size());
    }

private:
    void Serve() {
        std::vector<std::thread> connections;
        for (int fd; (fd = ::accept(fListen, nullptr, nullptr)) >= 0;) {
            ++fConnections;
            {
                std::lock_guard<std::mutex> lock(fMutex);
                if (fStopping) ::shutdown(fd, SHUT_RDWR);
                fOpen.push_back(fd);
            }
            connections.emplace_back([this, fd] {
                std::string pending;
                char buf[1024];
                int answered = 0;
                for (ssize_t n; answered < 2 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
                    pending.append(buf, static_cast<size_t>(n));
                    for (size_t end; answered < 2 && (end = pending.find("\r\n\r\n")) != std::string::npos;) {
                        pending.erase(0, end + 4);
                        ++fRequests;
                        if (++answered == 2) break;
                        const std::string answer =
                            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: keep-alive\r\n\r\nbytes";
                        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                    }
                }
                std::lock_guard<std::mutex> lock(fMutex);
                fOpen.erase(std::find(fOpen.begin(), fOpen.end(), fd));
                ::close(fd);
            });
        }
        for (std::thread& t : connections) t.join();
    }

    int fListen = -1;
    int fPort = 0;
    std::atomic<int> fConnections{0};
    std::atomic<int> fRequests{0};
    mutable std::mutex fMutex;
    std::vector<int> fOpen;
    bool fStopping = false;
    std::thread fThread;
};

namespace {
size_t OpenDescriptors() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.path().filename() != "." ? 1 : 0;
    return n;
}

// Waits up to 5 s for the server's side of every connection to be closed
// by its client; whether they all were.
bool AllClosed(const KeptAliveFileServer& server) {
    for (int i = 0; i < 500 && server.OpenConnections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.OpenConnections() == 0;
}

void NoteSignal(int) {}
}  // namespace

// Each download has a connection of its own, which it closes when it ends,
// and its request goes once: nothing is kept for the next download, so a
// server that ends a connection after one answer loses none of them.
TEST(TransferConnections, EachDownloadHasAConnectionOfItsOwnAndSendsItsRequestOnce) {
    TempDir dir;
    std::vector<std::string> names = {"a.xml", "b.xml", "c.jpg"};
    KeptAliveFileServer server;
    MTTransfer transfer;
    for (const std::string& name : names) {
        EXPECT_TRUE(transfer.Download(PMString(server.BaseURL() + name), PMString(dir.File(name))));
        EXPECT_EQ("bytes", ReadFileText(dir.File(name)));
        EXPECT_TRUE(AllClosed(server)) << name;
    }
    EXPECT_EQ(3, server.Connections());
    EXPECT_EQ(3, server.Requests());
}

// Downloads on threads that come and go, one after another: each closes
// its connection and leaves no descriptor open, and the process's own
// handling of SIGPIPE stays as it was set.
TEST(TransferConnections, DownloadsOnPassingThreadsLeaveNothingOpen) {
    TempDir dir;
    struct sigaction mine = {}, before = {}, after = {};
    mine.sa_handler = &NoteSignal;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(0, ::sigaction(SIGPIPE, &mine, &before));
    {
        KeptAliveFileServer server;
        // libcurl is loaded, and what it keeps for the process made, first.
        EXPECT_TRUE(MTTransfer().Download(PMString(server.BaseURL() + "first.jpg"), PMString(dir.File("first.jpg"))));
        EXPECT_TRUE(AllClosed(server));
        const size_t descriptors = OpenDescriptors();
        for (int t = 0; t < 3; ++t) {
            std::thread([&] {
                for (int i = 0; i < 2; ++i) {
                    const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i) + ".jpg";
                    EXPECT_TRUE(MTTransfer().Download(PMString(server.BaseURL() + name), PMString(dir.File(name))));
                    EXPECT_EQ("bytes", ReadFileText(dir.File(name)));
                }
            }).join();
        }
        EXPECT_EQ(7, server.Connections());
        EXPECT_TRUE(AllClosed(server));
        EXPECT_EQ(descriptors, OpenDescriptors());
    }
    ASSERT_EQ(0, ::sigaction(SIGPIPE, &before, &after));
    EXPECT_EQ(&NoteSignal, after.sa_handler);
}

TEST(TransferUrl, FileNamesAreEscapedAsQueryValues) {
    struct {
        std::string name;
        std::string escaped;
    } cases[] = {{"plain-Name_1.2~x.jpg", "plain-Name_1.2~x.jpg"},
                 {"a b.png", "a%20b.png"},
                 {"c#1&d=2%3+4.jpg", "c%231%26d%3D2%253%2B4.jpg"},
                 {"folder/sub/x.indd", "folder/sub/x.indd"},
                 {"\xC3\xA4.jpg", "%C3%A4.jpg"},
                 {"?q\"<>", "%3Fq%22%3C%3E"}};
    for (const auto& c : cases) EXPECT_EQ(c.escaped, MTTransfer::EscapeQueryValue(c.name)) << c.name;
    EXPECT_EQ(PMString("http://my%20host/tessavo/handlers/PrintCacheHandler.ashx?fileName=a%20b%23.jpg"),
              MTTransfer::FileHandlerURL("http://my host/", "a b#.jpg"));
}

// The link download: what an XML names, fetched through the file handler
// into the XML's folder.
class LinksTest : public TransferTest {
protected:
    std::string xmlPath;
    void SetUp() override {
        xmlPath = dir.File("item.xml");
        server.SetHandler(
            [](const RecordedRequest& r) { return ScriptedReply::Ok("file:" + r.target, "application/octet-stream"); });
    }
    std::vector<std::string> Fetched() {
        std::vector<std::string> out;
        for (const RecordedRequest& r : server.Requests()) out.push_back(r.target);
        return out;
    }
    void Run(const std::string& xml, int16 highRes) {
        WriteFileText(xmlPath, xml);
        transfer.DownloadInternalLinks(PMString(xmlPath), "", PMString(server.BaseURL()), highRes);
    }
};

TEST_F(LinksTest, MastersFirstThenImagesOfTheChosenResolution) {
    const std::string xml =
        "<Doc><Image LowResSrc=\"low 1.jpg\" HighResSrc=\"high1.tif\"/>"
        "<Book MasterFilename=\"m.indd\"/><Image LowResSrc=\"low2.jpg\" HighResSrc=\"\"/>"
        "<Book MasterFilename=\"m.indd\"/><Book MasterFilename=\"\"/><Image LowResSrc=\"low 1.jpg\"/></Doc>";
    Run(xml, 0);
    EXPECT_EQ((std::vector<std::string>{std::string(kHandler) + "m.indd", std::string(kHandler) + "m.indd",
                                        std::string(kHandler) + "low%201.jpg", std::string(kHandler) + "low2.jpg"}),
              Fetched());
    EXPECT_EQ((std::vector<std::string>{"item.xml", "low 1.jpg", "low2.jpg", "m.indd"}), Names(dir.Path()));
    EXPECT_EQ(std::string("file:") + kHandler + "low%201.jpg", ReadFileText(dir.File("low 1.jpg")));

    server.ClearRequests();
    Run(xml, 1);
    EXPECT_EQ((std::vector<std::string>{std::string(kHandler) + "m.indd", std::string(kHandler) + "m.indd",
                                        std::string(kHandler) + "high1.tif"}),
              Fetched());
}

TEST_F(LinksTest, NamesWithQueryCharactersReachTheServerIntact) {
    Run("<I LowResSrc=\"sub/a#1&b=2%+.jpg\"/>", 0);
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_EQ(std::string(kHandler) + "sub/a%231%26b%3D2%25%2B.jpg", Fetched()[0]);
    EXPECT_TRUE(Exists(dir.File("a#1&b=2%+.jpg")));
}

// An image named by a local path that exists, or already in the folder
// whole (an earlier download stored it), is not fetched; one in the folder
// cut short is fetched again.
TEST_F(LinksTest, ExistingLocalImageIsNotFetched) {
    WriteFileText(dir.File("elsewhere.jpg"), "here");
    ASSERT_TRUE(Download("local.jpg", std::string(kHandler) + "local.jpg"));
    ASSERT_TRUE(Download("cut.jpg", std::string(kHandler) + "cut.jpg"));
    fs::resize_file(dir.File("cut.jpg"), 3);
    server.ClearRequests();
    Run("<I LowResSrc=\"" + dir.File("elsewhere.jpg") + "\"/><I LowResSrc=\"local.jpg\"/><I LowResSrc=\"cut.jpg\"/>",
        0);
    EXPECT_EQ(std::vector<std::string>{std::string(kHandler) + "cut.jpg"}, Fetched());
    EXPECT_EQ(std::string("file:") + kHandler + "cut.jpg", ReadFileText(dir.File("cut.jpg")));
}

// An image is taken as it is named only where the builders would take it
// so: a file that exists in the project folder (the XML's) or the cache.
// A name that leads elsewhere (read against the working folder, say) is
// fetched into the XML's folder, under the cache rule; the failures are
// noted with why, a master's too.
struct NamedFileCase {
    const char* name;
    const char* workingFolder;  // "work" (outside the folders) or "project"
    const char* file;           // made there: in the test's folder, or "cache/..." in the application cache
    const char* value;          // the LowResSrc; "@/" stands for where the file is made
    bool fetched;
};

const NamedFileCase kNamedFiles[] = {
    {"ANameOfTheWorkingFolder", "work", "work/garden_low.png", "garden_low.png", true},
    {"APathOutsideTheFolders", "work", "work/garden_low.png", "@/work/garden_low.png", true},
    {"ANameOfTheWorkingFolderInTheProjectFolder", "project", "project/garden_low.png", "garden_low.png", false},
    {"APathInTheProjectFolder", "work", "project/pictures/garden_low.png", "@/project/pictures/garden_low.png", false},
    {"APathInTheCache", "work", "cache/garden_low.png", "@/cache/garden_low.png", false},
    {"AMissingPathInTheProjectFolder", "work", "work/other.png", "@/project/pictures/garden_low.png", true},
};

class NamedFileTest : public LinksTest, public ::testing::WithParamInterface<NamedFileCase> {
protected:
    void TearDown() override {
        if (!workingFolder.empty()) {
            EXPECT_EQ(0, ::chdir(workingFolder.c_str()));
        }
        if (!inCache.empty()) fs::remove_all(inCache);
    }
    // Where a path of the case lies: "cache/..." in a folder of the
    // application cache of the test's own, any other in the test's folder.
    std::string Place(const std::string& path) {
        if (path.rfind("cache/", 0) != 0) return dir.File(path);
        if (inCache.empty()) {
            IDFile cache;
            EXPECT_TRUE(FileUtils::GetAppCacheFolder(&cache));
            inCache = cache.GetPath() + "/named-file-" + std::to_string(::getpid());
        }
        return inCache + path.substr(5);
    }
    std::string workingFolder, inCache;
};

TEST_P(NamedFileTest, IsFetchedUnlessTheBuildersTakeItAsNamed) {
    const NamedFileCase& c = GetParam();
    const std::string file = Place(c.file);
    fs::create_directories(fs::path(file).parent_path());
    for (const char* folder : {"work", "project/pictures"}) fs::create_directories(dir.File(folder));
    ASSERT_TRUE(WriteFileText(file, "the user's picture"));
    workingFolder = fs::current_path().string();
    ASSERT_EQ(0, ::chdir(dir.File(c.workingFolder).c_str()));
    std::string value = c.value;
    if (value.rfind("@/", 0) == 0) value = Place(value.substr(2));
    xmlPath = dir.File("project/item.xml");
    Run("<B MasterFilename=\"m.indd\"/><I LowResSrc=\"" + value + "\"/>", 0);
    std::vector<std::string> expected{std::string(kHandler) + "m.indd"};
    if (c.fetched) expected.push_back(std::string(kHandler) + MTTransfer::EscapeQueryValue(value));
    EXPECT_EQ(expected, Fetched());
    // fetched into the XML's folder, the user's file left as it was
    const std::string fetched = dir.File("project/garden_low.png");
    EXPECT_EQ(c.fetched, Exists(fetched) && ReadFileText(fetched) != "the user's picture");
    EXPECT_EQ("the user's picture", ReadFileText(file));
}

INSTANTIATE_TEST_SUITE_P(Names, NamedFileTest, ::testing::ValuesIn(kNamedFiles), CaseNameOf<&NamedFileCase::name>());

// The masters and images that could not be fetched are noted, each with
// its attribute, its value and why, until the next link download.
TEST_F(LinksTest, TheLinksThatCouldNotBeFetchedAreNotedWithWhy) {
    server.SetHandler([](const RecordedRequest& r) {
        return r.target.find("here") != std::string::npos ? ScriptedReply::Ok("here", "image/png")
                                                          : ScriptedReply::Status(404, "Not Found", "<html>no</html>");
    });
    Run("<B MasterFilename=\"m.indd\"/><I LowResSrc=\"here.png\"/><I LowResSrc=\"gone.png\"/>", 0);
    const std::vector<MTTransfer::LinkFailure> failures = MTTransfer::GetLinkFailures();
    ASSERT_EQ(2u, failures.size());
    EXPECT_EQ("MasterFilename", failures[0].attribute);
    EXPECT_EQ("m.indd", failures[0].value);
    EXPECT_EQ(MTTransfer::kOtherFailure, failures[0].failure);
    EXPECT_EQ("the download failed: the server answered HTTP 404", failures[0].cause);
    EXPECT_EQ("LowResSrc", failures[1].attribute);
    EXPECT_EQ("gone.png", failures[1].value);
    EXPECT_EQ("the download failed: the server answered HTTP 404", failures[1].cause);
    // none once all are fetched, and none after the failure is forgotten
    Run("<I LowResSrc=\"here.png\"/>", 0);
    EXPECT_TRUE(MTTransfer::GetLinkFailures().empty());
    Run("<I LowResSrc=\"gone.png\"/>", 0);
    EXPECT_EQ(1u, MTTransfer::GetLinkFailures().size());
    MTTransfer::ForgetLastFailure();
    EXPECT_TRUE(MTTransfer::GetLinkFailures().empty());
}

// A master or picture in the XML's folder that the server no longer has:
// the master goes, with or without a record, and a picture fetched again
// as its record shows it cut stays byte for byte; the failures say which
// earlier file stays.
struct StaleLinkCase {
    const char* name;
    bool recorded;  // the earlier files carry the record of their download
};

class StaleLinkTest : public LinksTest, public ::testing::WithParamInterface<StaleLinkCase> {};

TEST_P(StaleLinkTest, AMasterGoesAndACutPictureStays) {
    server.SetHandler([](const RecordedRequest&) { return ScriptedReply::Status(404, "Not Found", "<html>no</html>"); });
    ASSERT_TRUE(WriteFileText(dir.File("m.indd"), "an earlier master"));
    ASSERT_TRUE(WriteFileText(dir.File("cut.png"), "a picture as downloaded"));
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File("cut.png"))));
    ASSERT_TRUE(WriteFileText(dir.File("cut.png"), "a picture cut"));  // shorter, in place: it could be cut
    if (GetParam().recorded) {
        ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(dir.File("m.indd"))));
    }
    Run("<B MasterFilename=\"m.indd\"/><I LowResSrc=\"cut.png\"/><I LowResSrc=\"gone.png\"/>", 0);
    EXPECT_EQ((std::vector<std::string>{std::string(kHandler) + "m.indd", std::string(kHandler) + "cut.png",
                                        std::string(kHandler) + "gone.png"}),
              Fetched());
    EXPECT_EQ((std::vector<std::string>{"cut.png", "item.xml"}), Names(dir.Path()));
    EXPECT_EQ("a picture cut", ReadFileText(dir.File("cut.png")));
    const std::vector<MTTransfer::LinkFailure> failures = MTTransfer::GetLinkFailures();
    ASSERT_EQ(3u, failures.size());
    EXPECT_EQ("m.indd", failures[0].value);
    EXPECT_FALSE(failures[0].kept);
    EXPECT_EQ("cut.png", failures[1].value);
    EXPECT_TRUE(failures[1].kept);
    EXPECT_EQ("the download failed: the server answered HTTP 404", failures[1].cause);
    EXPECT_EQ("gone.png", failures[2].value);
    EXPECT_FALSE(failures[2].kept);
}

INSTANTIATE_TEST_SUITE_P(Records, StaleLinkTest,
                         ::testing::Values(StaleLinkCase{"WithTheirRecords", true},
                                           StaleLinkCase{"MasterWithoutARecord", false}),
                         CaseNameOf<&StaleLinkCase::name>());

TEST_F(LinksTest, UnclosedValueRunsToTheEnd) {
    Run("<I LowResSrc=\"tail.jpg/>", 0);
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_EQ(std::string(kHandler) + "tail.jpg/%3E", Fetched()[0]);
}

TEST_F(LinksTest, HostileNamesStayInTheFolder) {
    fs::create_directories(dir.File("cache"));
    xmlPath = dir.File("cache/item.xml");
    Run("<B MasterFilename=\"../../outside.indd\"/><I LowResSrc=\"..\"/><I LowResSrc=\"/etc/x/..\"/>"
        "<I LowResSrc=\"a\\..\\..\\b.jpg\"/><I LowResSrc=\"dir/\"/>",
        0);
    std::vector<std::string> inside = Names(dir.File("cache"));
    EXPECT_EQ((std::vector<std::string>{"__", "a_.._.._b.jpg", "dir", "item.xml", "outside.indd"}), inside);
    EXPECT_EQ((std::vector<std::string>{"cache"}), Names(dir.Path()));
}

TEST_F(LinksTest, NoLinkReplacesTheXmlFileItself) {
    const std::string xml =
        "<B MasterFilename=\"item.xml\"/><B MasterFilename=\"/else/where/item.xml\"/>"
        "<I LowResSrc=\"item.xml\"/><I LowResSrc=\"m.indd\"/>";
    Run(xml, 0);
    EXPECT_EQ(xml, ReadFileText(xmlPath));
    EXPECT_EQ(std::vector<std::string>{std::string(kHandler) + "m.indd"}, Fetched());
    EXPECT_EQ((std::vector<std::string>{"item.xml", "m.indd"}), Names(dir.Path()));
}

// The links of a text at hand are those the same text read from its file
// gives, and the file itself is not read.
TEST_F(LinksTest, TheTextAtHandFetchesWhatItsFileWould) {
    const char* const xmls[] = {
        ("<Doc><Image LowResSrc=\"low 1.jpg\" HighResSrc=\"high1.tif\"/><Book MasterFilename=\"m.indd\"/>"
         "<Image LowResSrc=\"low2.jpg\" HighResSrc=\"\"/><Book MasterFilename=\"\"/></Doc>"),
        "<I LowResSrc=\"sub/a#1&b=2%+.jpg\"/>",
        "<I LowResSrc=\"tail.jpg/>",
        "<B MasterFilename=\"item.xml\"/><I LowResSrc=\"item.xml\"/><I LowResSrc=\"m.indd\"/>",
        "",
    };
    int n = 0;
    for (const char* xml : xmls) {
        for (int16 highRes : {int16(0), int16(1)}) {
            const std::string fromFile = dir.File("file" + std::to_string(n));
            const std::string atHand = dir.File("hand" + std::to_string(n++));
            fs::create_directories(fromFile);
            fs::create_directories(atHand);
            xmlPath = fromFile + "/item.xml";
            server.ClearRequests();
            Run(xml, highRes);
            const std::vector<std::string> fetched = Fetched();
            WriteFileText(atHand + "/item.xml", "<I LowResSrc=\"not-this.jpg\"/>");
            server.ClearRequests();
            transfer.DownloadInternalLinksOf(PMString(atHand + "/item.xml"), xml, PMString(server.BaseURL()), highRes);
            EXPECT_EQ(fetched, Fetched()) << xml << " high " << highRes;
            EXPECT_EQ(Names(fromFile), Names(atHand)) << xml << " high " << highRes;
        }
    }
}

TEST_F(LinksTest, MissingOrEmptyXmlFetchesNothing) {
    transfer.DownloadInternalLinks(PMString(dir.File("none.xml")), "", PMString(server.BaseURL()), 0);
    Run("", 1);
    EXPECT_EQ(0u, server.RequestCount());
}

}  // namespace
