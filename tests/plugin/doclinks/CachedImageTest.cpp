// The cached copy of a media item that an update looks for: by the media
// ID with the extensions in order, and never for an ID that could reach
// outside the cache folder.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "CaseName.h"
#include "MTCachePath.h"
#include "MTTransfer.h"
#include "RVButtonEvents.h"
#include "TestSupport.h"

namespace {

struct CachedImageCase {
    const char* label;
    const char* mediaID;
    std::vector<const char*> files;  // made in the cache folder
    const char* found;               // the file expected, "" for none
};

const CachedImageCase kCases[] = {
    {"jpg first", "{MD-1}", {"{MD-1}.png", "{MD-1}.jpg"}, "{MD-1}.jpg"},
    {"jpeg before png", "{MD-1}", {"{MD-1}.png", "{MD-1}.jpeg"}, "{MD-1}.jpeg"},
    {"png", "{MD-1}", {"{MD-1}.png"}, "{MD-1}.png"},
    {"gif last", "{MD-1}", {"{MD-1}.gif"}, "{MD-1}.gif"},
    {"none cached", "{MD-1}", {"{MD-2}.png"}, ""},
    {"thumbnail is no image", "{MD-1}", {"{MD-1}_th.png"}, ""},
    {"parent folder", "../secret", {"../secret.png"}, ""},
    {"dots inside", "a..b", {"a..b.png"}, ""},
    {"slash", "sub/x", {"sub/x.png"}, ""},
    {"backslash", "sub\\x", {"sub\\x.png"}, ""},
    {"control character",
     "a\x01"
     "b",
     {"a\x01"
      "b.png"},
     ""},
    {"empty ID", "", {".png"}, ""},
};

class CachedImageTest : public ::testing::TestWithParam<CachedImageCase> {};

TEST_P(CachedImageTest, IsFoundOnlyInsideTheFolder) {
    const CachedImageCase& c = GetParam();
    TempDir root;
    const std::string folder = root.Path() + "/ImageViewer";
    std::filesystem::create_directories(folder + "/sub");
    for (const char* file : c.files) {
        ASSERT_TRUE(WriteFileText(folder + "/" + file, "x")) << file;
        // as a download leaves it
        ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(folder + "/" + file))) << file;
    }
    const PMString found = RVButtonEvents::FindCachedImage(PMString(folder.c_str()), PMString(c.mediaID));
    EXPECT_EQ(*c.found ? folder + "/" + c.found : std::string(), found.GetUTF8String());
}

// The image viewer's cache folder in the root, made, with the image of
// {MD-1} in it as a download leaves it ("the whole image", its record).
void MakeDownloadedImage(const TempDir& root, std::string* folder, std::string* file) {
    *folder = root.Path() + "/ImageViewer";
    std::filesystem::create_directories(*folder);
    *file = *folder + "/{MD-1}.jpg";
    ASSERT_TRUE(WriteFileText(*file, "the whole image"));
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(*file)));
}

// Both look-ups of {MD-1} in the folder find the file ("" for none).
void ExpectFound(const std::string& folder, const std::string& file) {
    EXPECT_EQ(file, RVButtonEvents::FindCachedImage(PMString(folder.c_str()), PMString("{MD-1}")).GetUTF8String());
    EXPECT_EQ(file, MTCachePath::FindMediaImage(IDFile(folder), PMString("{MD-1}")).GetPath());
}

// A cached file that is not whole as its download left it (cut short by a
// crash before its bytes reached the disk) is not taken: it is fetched again.
TEST(CachedImageWholeTest, AFileCutShortOfItsDownloadIsNotTaken) {
    TempDir root;
    std::string folder, file;
    ASSERT_NO_FATAL_FAILURE(MakeDownloadedImage(root, &folder, &file));
    ExpectFound(folder, file);
    std::filesystem::resize_file(file, 5);
    ExpectFound(folder, "");
}

// A cached file that carries no download record (put there by a copy or
// an earlier build) is taken, as a download keeps it: the look-ups and the
// downloads agree.
TEST(CachedImageWholeTest, AFileWithoutARecordIsTaken) {
    TempDir root;
    const std::string folder = root.Path() + "/ImageViewer";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/{MD-1}.png";
    ASSERT_TRUE(WriteFileText(file, "an image copied in"));
    EXPECT_TRUE(MTTransfer::IsKeptWhole(IDFile(file)));
    EXPECT_EQ(file, RVButtonEvents::FindCachedImage(PMString(folder.c_str()), PMString("{MD-1}")).GetUTF8String());
    EXPECT_EQ(file, MTCachePath::FindMediaImage(IDFile(folder), PMString("{MD-1}")).GetPath());
}

// A cached file the user changed in place after its download, its record
// as the download left it: one made longer than its record (no crash does
// that) is the user's and taken, in this boot and after another; one cut
// shorter is not, whatever else changed.
struct ChangedImageCase {
    const char* name;
    const char* bytes;  // what the file holds after the change
    bool anotherBoot;   // its record written in another boot
    bool taken;
};

const ChangedImageCase kChangedImages[] = {
    {"GrownPastItsRecord", "the whole image, retouched", false, true},
    {"GrownPastItsRecordOfAnotherBoot", "the whole image, retouched", true, true},
    {"ChangedAndCutShort", "the hole", false, false},
    {"ChangedAndCutShortInAnotherBoot", "the hole", true, false},
};

class ChangedImageTest : public ::testing::TestWithParam<ChangedImageCase> {};

TEST_P(ChangedImageTest, IsTakenWhenLongerThanItsRecord) {
    const ChangedImageCase& c = GetParam();
    TempDir root;
    std::string folder, file;
    ASSERT_NO_FATAL_FAILURE(MakeDownloadedImage(root, &folder, &file));
    if (c.anotherBoot) {
        char text[256];
        const ssize_t size = ::getxattr(file.c_str(), "user.zantrix.download", text, sizeof text);
        ASSERT_GT(size, 0);
        std::string record(text, static_cast<size_t>(size));
        record = record.substr(0, record.rfind(' ') + 1) + "00000000-0000-4000-8000-000000000000";
        ASSERT_EQ(0, ::setxattr(file.c_str(), "user.zantrix.download", record.data(), record.size(), 0));
    }
    ASSERT_TRUE(WriteFileText(file, c.bytes));  // in place: the record stays
    ExpectFound(folder, c.taken ? file : std::string());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedImageTest, ::testing::ValuesIn(kChangedImages),
                         CaseNameOf<&ChangedImageCase::name>());

INSTANTIATE_TEST_SUITE_P(MediaIDs, CachedImageTest, ::testing::ValuesIn(kCases), CaseNameOf<&CachedImageCase::label>());

}  // namespace
