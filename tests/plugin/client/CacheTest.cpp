// The cache wrappers: where each puts its file, how the server's answer
// becomes a download URL, the links an XML brings along, the upload, and
// hostile IDs and names that must not leave the cache folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ClientTestSupport.h"
#include "MTCachePath.h"
#include "MTTransfer.h"
#include "SoapMessage.h"
#include "TQuorvane.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every regular file below the folder, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), folder).string());
    return out;
}

class CacheTest : public ::testing::Test {
protected:
    TempDir root;  // holds the project folder and nothing else
    std::string project;
    FakeServer server;
    TQuorvane* client = nullptr;

    void SetUp() override {
        project = root.File("projects");
        client = ClientFor(server, "zoe", -1, project, "srv");
    }
    std::string Path(const std::string& below) const { return project + "/" + below; }
    std::string Url(const std::string& path) const { return server.FileURL(path); }
    // Only the project folder may appear in the root.
    void ExpectNothingOutsideTheProject() {
        std::set<std::string> top;
        for (const auto& e : fs::directory_iterator(root.Path())) top.insert(e.path().filename().string());
        EXPECT_EQ((std::set<std::string>{"projects"}), top);
    }
};

TEST_F(CacheTest, BuildXmlStoresTheItemAndWhatItNames) {
    server.File("/compose/p.xml",
                "<Doc><Book MasterFilename=\"master 1.indd\"/><Image LowResSrc=\"a#1.jpg\" "
                "HighResSrc=\"a.tif\"/></Doc>");
    server.File("/tessavo/handlers/PrintCacheHandler.ashx?fileName=master%201.indd", "indd");
    server.File("/tessavo/handlers/PrintCacheHandler.ashx?fileName=a%231.jpg", "jpg");
    server.Result("BuildPublishXml", Url("/compose/p.xml") + " \t ");

    PMString path = client->BuildXML("{AB12-CD}", 0, 1);
    EXPECT_EQ(PMString(Path("srv/zoe/-1/ab12-cd/ab12-cd.xml")), path);
    EXPECT_EQ((std::set<std::string>{"srv/zoe/-1/ab12-cd/ab12-cd.xml", "srv/zoe/-1/ab12-cd/master 1.indd",
                                     "srv/zoe/-1/ab12-cd/a#1.jpg"}),
              FilesBelow(project));
    EXPECT_EQ("jpg", ReadFileText(Path("srv/zoe/-1/ab12-cd/a#1.jpg")));
}

TEST_F(CacheTest, XmlDownloadFailureGivesEmpty) {
    server.Result("BuildPublishXml", Url("/compose/missing.xml"));
    EXPECT_EQ(PMString(), client->BuildXML("x", 0, 0));
    server.Result("FetchTextItemPattern", "");
    EXPECT_EQ(PMString(), client->FetchTextItemPattern("x"));
    EXPECT_TRUE(FilesBelow(project).empty());
}

TEST_F(CacheTest, RenderedXmlIsNamedAfterTheFirstIdGiven) {
    server.File("/r.xml", "<R/>");
    server.Result("RenderItem", Url("/r.xml"));
    server.Result("RenderTextFrame", Url("/r.xml"));
    EXPECT_EQ(PMString(Path("srv/zoe/-1/item/item.xml")), client->RenderItem("ITEM", "R", "T", "", "", 0));
    EXPECT_EQ(PMString(Path("srv/zoe/-1/r-1/r-1.xml")), client->RenderItem("", "{R-1}", "T", "", "", 0));
    EXPECT_EQ(PMString(Path("srv/zoe/-1/tf/tf.xml")), client->RenderTextFrame("TF", "T", "<p/>", 0));

    std::string generated = client->RenderItem("", "", "T", "", "", 0).GetUTF8String();
    std::string name = fs::path(generated).parent_path().filename().string();
    EXPECT_EQ(36u, name.size()) << generated;
    EXPECT_EQ(std::string::npos, name.find_first_of("{}ABCDEF")) << name;
    EXPECT_EQ(name + ".xml", fs::path(generated).filename().string());
}

// A generated name's folder is made at once; the first such call, before any
// folder of the project is there, makes the folders above it as well.
TEST_F(CacheTest, GeneratedNamesAreStoredWithOrWithoutTheFoldersAbove) {
    server.File("/r.xml", "<R/>");
    server.Result("RenderItem", Url("/r.xml"));
    server.Result("RenderTextFrame", Url("/r.xml"));
    ASSERT_FALSE(fs::exists(project));
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        paths.push_back(client->RenderItem("", "", "T", "", "", 0).GetUTF8String());
        paths.push_back(client->RenderTextFrame("", "T", "<p/>", 0).GetUTF8String());
    }
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        ASSERT_FALSE(path.empty());
        const fs::path file(path);
        EXPECT_EQ(fs::path(Path("srv/zoe/-1")), file.parent_path().parent_path()) << path;
        EXPECT_EQ(file.parent_path().filename().string() + ".xml", file.filename().string()) << path;
        EXPECT_EQ("<R/>", ReadFileText(path)) << path;
        folders.insert(file.parent_path().string());
    }
    EXPECT_EQ(paths.size(), folders.size());
    EXPECT_EQ(paths.size(), FilesBelow(project).size());
}

// A render of no item makes the folder of its new name while the server
// renders: a render that brings no answer leaves no folder behind, one
// whose download fails leaves its empty folder (as when the folder is made
// after the answer), and an answered one its XML file alone.
struct RenderFolderCase {
    const char* name;
    const char* reply;  // "file", "missing file", "no url", "empty" or "fault"
    const char* itemId;
    bool userFolderThere;
    bool rendered;
    size_t foldersLeft;
};
void PrintTo(const RenderFolderCase& c, std::ostream* os) { *os << c.name; }

class RenderFolderTest : public CacheTest, public ::testing::WithParamInterface<RenderFolderCase> {};

TEST_P(RenderFolderTest, LeavesTheFoldersOfWhatItBrought) {
    const RenderFolderCase& c = GetParam();
    const std::string reply = c.reply;
    server.File("/r.xml", "<R/>");
    if (reply == "file") server.Result("RenderItem", Url("/r.xml"));
    if (reply == "missing file") server.Result("RenderItem", Url("/missing.xml"));
    if (reply == "no url") server.Result("RenderItem", "rendered.xml");
    if (reply == "empty") server.Result("RenderItem", "");
    if (reply == "fault") server.Fault("RenderItem", "No rendering");
    const std::string userFolder = Path("srv/zoe/-1");
    if (c.userFolderThere) fs::create_directories(userFolder);

    // The XML's bytes are handed back with the path, for a caller that would
    // read the file; nothing is handed back without a path.
    std::string text = "left over";
    const std::string path = client->RenderItem(c.itemId, "", "T", "", "", 0, &text).GetUTF8String();
    EXPECT_EQ(c.rendered, !path.empty()) << path;
    EXPECT_EQ(c.rendered ? "<R/>" : "", text);
    EXPECT_EQ(1u, server.Calls("RenderItem").size());
    std::vector<fs::path> folders;
    if (fs::exists(userFolder))
        for (const auto& e : fs::directory_iterator(userFolder)) folders.push_back(e.path());
    ASSERT_EQ(c.foldersLeft, folders.size());
    if (c.foldersLeft == 0) return;
    const std::string name = folders[0].filename().string();
    if (c.rendered) {
        EXPECT_EQ(folders[0] / (name + ".xml"), fs::path(path));
        EXPECT_EQ("<R/>", ReadFileText(path));
        EXPECT_EQ((std::set<std::string>{name + ".xml"}), FilesBelow(folders[0].string()));
    } else {
        EXPECT_TRUE(FilesBelow(folders[0].string()).empty());
    }
    if (std::string(c.itemId).empty()) {
        EXPECT_EQ(36u, name.size()) << name;
    }
    ExpectNothingOutsideTheProject();
}

const RenderFolderCase kRenderFolderCases[] = {
    {"Rendered", "file", "", true, true, 1},
    {"RenderedBeforeTheUserFolderIsThere", "file", "", false, true, 1},
    {"RenderedForAnItem", "file", "ITEM", true, true, 1},
    {"DownloadFails", "missing file", "", true, false, 1},
    {"AnswerIsNoURL", "no url", "", true, false, 1},
    {"EmptyAnswer", "empty", "", true, false, 0},
    {"Fault", "fault", "", true, false, 0},
    {"EmptyAnswerBeforeTheUserFolderIsThere", "empty", "", false, false, 0},
    {"EmptyAnswerForAnItem", "empty", "ITEM", true, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Replies, RenderFolderTest, ::testing::ValuesIn(kRenderFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's folder is worked out once and kept: a call after any of its
// parts changed (directly or by a new target) goes to the new folder, and
// going back finds the first folder again.
struct UserFolderCase {
    const char* name;
    const char* user;
    int language;
    const char* projectBelowRoot;
    const char* host;
    const char* expectedBelowRoot;
};
void PrintTo(const UserFolderCase& c, std::ostream* os) { *os << c.name; }

class UserFolderTest : public CacheTest, public ::testing::WithParamInterface<UserFolderCase> {};

TEST_P(UserFolderTest, FollowsEachPartThatChanges) {
    const UserFolderCase& c = GetParam();
    server.File("/r.xml", "<R/>");
    server.Result("RenderItem", Url("/r.xml"));
    EXPECT_EQ(PMString(Path("srv/zoe/-1/item/item.xml")), client->RenderItem("ITEM", "", "T", "", "", 0));

    client = ClientFor(server, c.user, c.language, root.File(c.projectBelowRoot), c.host);
    EXPECT_EQ(PMString(root.File(c.expectedBelowRoot)), client->RenderItem("ITEM", "", "T", "", "", 0));
    EXPECT_EQ("<R/>", ReadFileText(root.File(c.expectedBelowRoot)));

    // A part set on the client itself counts as well.
    client->username = PMString("ann/b");
    EXPECT_EQ(PMString(root.File(std::string(c.projectBelowRoot) + "/" + c.host + "/ann_b/" +
                                 std::to_string(c.language) + "/item/item.xml")),
              client->RenderItem("ITEM", "", "T", "", "", 0));

    client = ClientFor(server, "zoe", -1, project, "srv");
    EXPECT_EQ(PMString(Path("srv/zoe/-1/item/item.xml")), client->RenderItem("ITEM", "", "T", "", "", 0));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, UserFolderTest,
    ::testing::Values(UserFolderCase{"User", "max", -1, "projects", "srv", "projects/srv/max/-1/item/item.xml"},
                      UserFolderCase{"Language", "zoe", 3, "projects", "srv", "projects/srv/zoe/3/item/item.xml"},
                      UserFolderCase{"Host", "zoe", -1, "projects", "other", "projects/other/zoe/-1/item/item.xml"},
                      UserFolderCase{"ProjectFolder", "zoe", -1, "projects/two", "srv",
                                     "projects/two/srv/zoe/-1/item/item.xml"},
                      UserFolderCase{"Nothing", "zoe", -1, "projects", "srv", "projects/srv/zoe/-1/item/item.xml"}),
    [](const ::testing::TestParamInfo<UserFolderCase>& info) { return std::string(info.param.name); });

TEST_F(CacheTest, FetchTextItemPatternSendsTheProjectFolderAndFetchesNoLinks) {
    server.File("/t.xml", "<T><I LowResSrc=\"x.jpg\"/></T>");
    server.Result("FetchTextItemPattern", Url("/t.xml"));
    EXPECT_EQ(PMString(Path("srv/zoe/-1/t/t.xml")), client->FetchTextItemPattern("T"));
    EXPECT_EQ(1u, server.Gets().size());
}

TEST_F(CacheTest, DownloadMaster) {
    server.Result("DownloadMaster", "FAILED");
    EXPECT_EQ(PMString("FAILED"), client->DownloadMaster("m1", "Folder"));
    EXPECT_FALSE(fs::exists(project));

    server.Result("DownloadMaster", "failed");  // any other text is a URL
    EXPECT_EQ(PMString(), client->DownloadMaster("m1", "Folder"));

    server.File("/m/m1.indd", "indd-bytes");
    server.Result("DownloadMaster", Url("/m/m1.indd") + " ");
    PMString path = client->DownloadMaster("m1", "{F}older");
    EXPECT_EQ(PMString(Path("srv/zoe/-1/folder/m1.indd")), path);
    EXPECT_EQ("indd-bytes", ReadFileText(path.GetUTF8String()));
}

// An answer that is no http or https address (a text the client takes as
// a URL, another scheme) is not fetched: a transfer that fails, so the
// master or the XML an earlier call stored at its name goes, and no stale
// one is taken after.
struct RefusedAnswerCase {
    const char* name;
    const char* answer;
    bool master;  // else a soft text's XML
};

class RefusedAnswerTest : public CacheTest, public ::testing::WithParamInterface<RefusedAnswerCase> {};

TEST_P(RefusedAnswerTest, RemovesTheEarlierFile) {
    const RefusedAnswerCase& c = GetParam();
    const char* const operation = c.master ? "DownloadMaster" : "FetchTextItemPattern";
    auto call = [&] { return c.master ? client->DownloadMaster("m1", "Folder") : client->FetchTextItemPattern("T"); };
    server.File("/m/earlier", "earlier bytes");
    server.Result(operation, Url("/m/earlier"));
    const PMString path = call();
    ASSERT_FALSE(path.IsEmpty());
    ASSERT_EQ("earlier bytes", ReadFileText(path.GetUTF8String()));
    const size_t gets = server.Gets().size();
    server.Result(operation, c.answer);
    EXPECT_EQ(PMString(), call());
    EXPECT_EQ(gets, server.Gets().size());
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.GetUTF8String())));
    EXPECT_TRUE(FilesBelow(project).empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedAnswerTest,
                         ::testing::Values(RefusedAnswerCase{"MasterFailed", "failed", true},
                                           RefusedAnswerCase{"MasterFtp", "ftp://127.0.0.1/m1.indd", true},
                                           RefusedAnswerCase{"XmlFailed", "failed", false},
                                           RefusedAnswerCase{"XmlFtp", "ftp://127.0.0.1/t.xml", false}),
                         CaseNameOf<&RefusedAnswerCase::name>());

TEST_F(CacheTest, ImagesTakeTheirExtensionAndAreFetchedOnce) {
    server.File("/media/m7", "png-bytes");
    server.Result("DownloadMediaItem", Url("/media/m7"));
    server.Result("GetDataFieldValue", "png");
    EXPECT_EQ(PMString(Path("srv/Images/m7.png")), client->DownloadImage("m7", "Images"));
    EXPECT_EQ(PMString(Path("srv/Images/m7.png")), client->DownloadImage("m7", "Images"));
    EXPECT_EQ(2u, server.Calls("DownloadMediaItem").size());
    EXPECT_EQ(1u, server.Gets().size());

    server.Result("GetDataFieldValue", "");
    EXPECT_EQ(PMString(Path("srv/Images/m8.jpg")), client->DownloadImage("m8", "Images"));
    SoapRequestView v = ReadSoapRequest(server.Calls("GetDataFieldValue").back().body);
    ASSERT_EQ(4u, v.fields.size());
    EXPECT_EQ("m8", v.fields[1].text);
    EXPECT_EQ("Extension", v.fields[2].text);
}

// What an image download sends, in order: the download request first,
// the extension only when that answered with a file, then the file. A
// media ID that cannot name a cache file sends nothing; an extension that
// cannot end one fetches no file.
struct ImageOrderCase {
    const char* label;
    bool thumbnail;
    const char* mediaID;
    const char* answer;     // the download request's answer ("" none)
    const char* extension;  // the "Extension" field's value
    std::vector<std::string> sent;
    const char* file;  // below the project folder, "" for none
};

class ImageOrderTest : public CacheTest, public ::testing::WithParamInterface<ImageOrderCase> {};

TEST_P(ImageOrderTest, SendsTheDownloadFirstAndAsksForTheExtensionOnlyForAFile) {
    const ImageOrderCase& c = GetParam();
    server.File("/media/file", "image-bytes");
    const char* download = c.thumbnail ? "DownloadMediaItemThumbNail" : "DownloadMediaItem";
    server.Result(download, *c.answer ? Url(c.answer) : "");
    server.Result("GetDataFieldValue", c.extension);
    server.Result("GetItemDisplayNameByID", "Shown");
    PMString displayName;
    const PMString path = c.thumbnail ? client->DownloadImageThumbnail(c.mediaID, "Images", displayName)
                                      : client->DownloadImage(c.mediaID, "Images");
    EXPECT_EQ(*c.file ? PMString(Path(c.file)) : PMString(), path);
    std::vector<std::string> sent;
    for (const RecordedRequest& r : server.recorder.Requests())
        sent.push_back(r.method == "GET" ? "GET" : OperationOf(r));
    EXPECT_EQ(c.sent, sent);
}

const ImageOrderCase kImageOrderCases[] = {
    {"an image", false, "m7", "/media/file", "png", {"DownloadMediaItem", "GetDataFieldValue", "GET"},
     "srv/Images/m7.png"},
    {"an image the server has not", false, "m7", "", "png", {"DownloadMediaItem"}, ""},
    {"an image of an extension that names no file", false, "m7", "/media/file", "/../x",
     {"DownloadMediaItem", "GetDataFieldValue"}, ""},
    {"an image of an unsafe media ID", false, "../m7", "/media/file", "png", {}, ""},
    {"a thumbnail", true, "m2", "/media/file", "gif",
     {"GetItemDisplayNameByID", "DownloadMediaItemThumbNail", "GetDataFieldValue", "GET"}, "srv/Images/m2_th.gif"},
    {"a thumbnail the server has not", true, "m2", "", "gif", {"GetItemDisplayNameByID", "DownloadMediaItemThumbNail"},
     ""},
    {"a thumbnail of an unsafe media ID", true, "a/b", "/media/file", "gif", {"GetItemDisplayNameByID"}, ""},
};
INSTANTIATE_TEST_SUITE_P(Downloads, ImageOrderTest, ::testing::ValuesIn(kImageOrderCases),
                         CaseNameOf<&ImageOrderCase::label>());

TEST_F(CacheTest, ThumbnailNameAndDisplayName) {
    server.File("/th", "thumb");
    server.Result("DownloadMediaItemThumbNail", Url("/th"));
    server.Result("GetItemNameByID", "name-only");
    PMString displayName("stale");
    EXPECT_EQ(PMString(Path("srv/Thumbs/m2_th.jpg")), client->DownloadImageThumbnail("m2", "Thumbs", displayName));
    EXPECT_EQ(PMString("name-only"), displayName);

    server.Result("GetItemDisplayNameByID", "Shown");
    server.Result("DownloadMediaItemThumbNail", "");
    EXPECT_EQ(PMString(), client->DownloadImageThumbnail("m3", "Thumbs", displayName));
    EXPECT_EQ(PMString("Shown"), displayName);
}

// The display name comes before anything else, even for a media ID that
// can name no cache file: that one is refused before any download request.
TEST_F(CacheTest, AThumbnailOfAnUnsafeMediaIdStillGetsItsDisplayName) {
    server.File("/th", "thumb");
    server.Result("DownloadMediaItemThumbNail", Url("/th"));
    server.Result("GetItemDisplayNameByID", "Shown");
    PMString displayName("stale");
    EXPECT_EQ(PMString(), client->DownloadImageThumbnail("../m2", "Thumbs", displayName));
    EXPECT_EQ(PMString("Shown"), displayName);

    server.Result("GetItemDisplayNameByID", "");
    server.Result("GetItemNameByID", "name-only");
    EXPECT_EQ(PMString(), client->DownloadImageThumbnail("a/b", "Thumbs", displayName));
    EXPECT_EQ(PMString("name-only"), displayName);

    std::vector<std::string> sent;
    for (const RecordedRequest& r : server.recorder.Requests())
        sent.push_back(r.method == "GET" ? "GET" : OperationOf(r));
    EXPECT_EQ((std::vector<std::string>{"GetItemDisplayNameByID", "GetItemDisplayNameByID", "GetItemNameByID"}), sent);
    EXPECT_FALSE(fs::exists(project));
}

// A cache folder that cannot be made gives no file and the reason: the
// folder above that cannot be written into, or what stands where a folder
// must be; nothing is asked of the server's file handler.
TEST_F(CacheTest, AFolderThatCannotBeMadeIsNamedWithItsReason) {
    server.File("/x.xml", "<X/>");
    server.File("/img", "img");
    server.Result("BuildPublishXml", Url("/x.xml"));
    server.Result("DownloadMediaItem", Url("/img"));
    server.Result("GetDataFieldValue", "png");
    ASSERT_TRUE(WriteFileText(project, "a file where the project folder goes"));
    MTTransfer::ForgetLastFailure();
    EXPECT_EQ(PMString(), client->BuildXML("{AB12-CD}", 0, 0));
    EXPECT_EQ(MTTransfer::kCannotWrite, MTTransfer::GetLastFailure());
    EXPECT_EQ("cannot write into " + project + ": Not a directory", MTTransfer::DescribeLastFailure());

    fs::remove(project);
    ASSERT_TRUE(fs::create_directories(Path("srv")));
    ASSERT_TRUE(WriteFileText(Path("srv/Images"), "a file where the media folder goes"));
    MTTransfer::ForgetLastFailure();
    EXPECT_EQ(PMString(), client->DownloadImage("m7", "Images"));
    EXPECT_EQ("cannot write into " + Path("srv/Images") + ": Not a directory", MTTransfer::DescribeLastFailure());
    EXPECT_TRUE(server.Gets().empty());
    MTTransfer::ForgetLastFailure();
    EXPECT_EQ("", MTTransfer::DescribeLastFailure());
}

TEST_F(CacheTest, ImageByFieldNameIsNamedAfterTheUrlOrTheMediaId) {
    server.File("/h?fileName=a%20b.png", "ab");
    server.Result("DownloadMediaItemByFieldName", Url("/h?fileName=a b.png"));
    EXPECT_EQ(PMString(Path("srv/F/a%20b.png")), client->DownloadImageByFieldName("c", "Img", "", "F"));

    server.Result("GetDataFieldValue", "gif");
    EXPECT_EQ(PMString(Path("srv/F/m5.gif")), client->DownloadImageByFieldName("c", "Img", "m5", "F"));

    for (const char* noName : {"/plain.png", "/h?fileName="}) {
        server.Result("DownloadMediaItemByFieldName", Url(noName));
        EXPECT_EQ(PMString(), client->DownloadImageByFieldName("c", "Img", "", "F")) << noName;
    }
}

TEST_F(CacheTest, CountryFlag) {
    server.File("/flags/de%20flag.png", "flag");
    server.Result("DownloadCountryFlag", Url("/flags/de flag.png") + "  ");
    EXPECT_EQ(PMString(Path("srv/Flags/de flag.png")), client->DownloadCountryFlag());
    SoapRequestView v = ReadSoapRequest(server.Calls("DownloadCountryFlag")[0].body);
    ASSERT_EQ(2u, v.fields.size());
    EXPECT_EQ("-1", v.fields[1].text);

    server.Result("DownloadCountryFlag", Url("/flags/"));
    EXPECT_EQ(PMString(), client->DownloadCountryFlag());
    server.Result("DownloadCountryFlag", "noslash");
    EXPECT_EQ(PMString(), client->DownloadCountryFlag());
}

// A flag the cache holds is kept whatever address names it next: the
// cache rule comes before the address is looked at; one it does not hold
// is not fetched from an address that is not http or https.
TEST_F(CacheTest, AFlagInTheCacheIsKeptWhateverTheAddress) {
    server.File("/flags/de.png", "flag");
    server.Result("DownloadCountryFlag", Url("/flags/de.png"));
    const PMString flag = client->DownloadCountryFlag();
    ASSERT_EQ(PMString(Path("srv/Flags/de.png")), flag);
    const size_t gets = server.Gets().size();
    server.Result("DownloadCountryFlag", "ftp://127.0.0.1/flags/de.png");
    EXPECT_EQ(flag, client->DownloadCountryFlag());
    EXPECT_EQ("flag", ReadFileText(flag.GetUTF8String()));
    server.Result("DownloadCountryFlag", "ftp://127.0.0.1/flags/fr.png");
    EXPECT_EQ(PMString(), client->DownloadCountryFlag());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("srv/Flags/fr.png"))));
    EXPECT_EQ(gets, server.Gets().size());
}

TEST_F(CacheTest, UploadSendsTheWholeFileOrNothing) {
    server.Result("AddMediaDocumentByteArray", "new-id");
    EXPECT_EQ(PMString(), client->SaveMediaDocument("f", "x.jpg", PMString(root.File("missing.jpg")), 1));
    EXPECT_EQ(PMString(), client->SaveMediaDocument("f", "x.jpg", PMString(root.Path()), 1));
    EXPECT_TRUE(server.recorder.Requests().empty());

    WriteFileText(root.File("empty.jpg"), "");
    EXPECT_EQ(PMString("new-id"), client->SaveMediaDocument("f", "empty.jpg", PMString(root.File("empty.jpg")), 1));
    SoapRequestView v = ReadSoapRequest(server.Calls("AddMediaDocumentByteArray")[0].body);
    ASSERT_EQ(5u, v.fields.size());
    EXPECT_EQ("file", v.fields[1].name);
    EXPECT_EQ("", v.fields[1].text);
}

TEST_F(CacheTest, UnreadableUploadSendsNothing) {
    const std::string path = root.File("locked.jpg");
    WriteFileText(path, "data");
    fs::permissions(path, fs::perms::none);
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    EXPECT_EQ(PMString(), client->SaveMediaDocument("f", "x", PMString(path), 0));
    EXPECT_TRUE(server.recorder.Requests().empty());
}

// A file whose size cannot be read (a kernel file that does not seek to its
// end), a folder and a missing file: nothing is sent, whoever runs the test.
TEST_F(CacheTest, UploadWithoutAReadableSizeSendsNothing) {
    for (const std::string& path : {std::string("/proc/self/status"), root.Path(), root.File("missing.jpg")}) {
        for (int16 isNew : {0, 1})
            EXPECT_EQ(PMString(), client->SaveMediaDocument("f", "x", PMString(path), isNew)) << path;
    }
    EXPECT_TRUE(server.recorder.Requests().empty());
}

// IDs, names and answers that try to climb out of the cache folder.
TEST_F(CacheTest, HostileIdsAndNamesStayInTheCache) {
    server.File("/x.xml", "<X/>");
    server.File("/img", "img");
    server.File("/img?fileName=../../../evil", "evil");
    server.Result("BuildPublishXml", Url("/x.xml"));
    server.Result("RenderItem", Url("/x.xml"));
    server.Result("DownloadMaster", Url("/x.xml"));
    server.Result("DownloadMediaItem", Url("/img"));
    server.Result("GetDataFieldValue", "/../../ext");
    server.Result("DownloadCountryFlag", Url("/img") + "/..");
    server.Result("DownloadMediaItemByFieldName", Url("/img") + "?fileName=../../../evil");

    TQuorvane::GetInstance("../../user", 0, PMString(server.BaseURL()), PMString(project), "../host");
    EXPECT_FALSE(client->BuildXML("../../../etc", 0, 0).IsEmpty());
    EXPECT_FALSE(client->BuildXML("..", 0, 0).IsEmpty());
    EXPECT_FALSE(client->RenderItem("", "{..}", "", "", "", 0).IsEmpty());
    EXPECT_FALSE(client->DownloadMaster("../m", "..").IsEmpty());
    // A media ID or extension that would name a file outside the media
    // folder is refused: no file at all.
    EXPECT_TRUE(client->DownloadImage("../../m", "../..").IsEmpty());
    EXPECT_TRUE(client->DownloadImage("m", "../..").IsEmpty());
    (void)client->DownloadCountryFlag();
    EXPECT_FALSE(client->DownloadImageByFieldName("c", "f", "", "sub/../..").IsEmpty());

    ExpectNothingOutsideTheProject();
    for (const std::string& f : FilesBelow(project)) {
        EXPECT_EQ(std::string::npos, f.find("/../")) << f;
        EXPECT_TRUE(MTCachePath::IsBelow(IDFile(project), IDFile(project + "/" + f))) << f;
    }
    EXPECT_TRUE(FilesBelow(project).count(".._host/.._.._user/0/__/__.xml"))
        << ::testing::PrintToString(FilesBelow(project));
}

TEST(CachePath, SafeComponents) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"ab12-cd", "ab12-cd"},
                 {"", ""},
                 {".", "_"},
                 {"..", "__"},
                 {"...", "___"},
                 {"a.b", "a.b"},
                 {"../x", ".._x"},
                 {"a/b\\c", "a_b_c"},
                 {"/", "_"},
                 {"tab\there", "tab_here"},
                 {"Gr\xC3\xBC\xC3\x9F"
                  "e",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.out), MTCachePath::MakeSafeComponent(PMString(c.in)).GetUTF8String()) << c.in;
    EXPECT_EQ(PMString("ab12-cd"), MTCachePath::NormaliseItemName("{AB12-CD}"));
}

// Media file names: the ID as the server gives it, or refused ("") when it
// could name a place outside the folder; extensions of 1 to 8 letters and
// digits.
TEST(CachePath, MediaNames) {
    struct {
        const char* id;
        const char* base;
    } ids[] = {{"{MD-1}", "{MD-1}_th"},
               {"Leaf 2.a", "Leaf 2.a_th"},
               {"", ""},
               {"..", ""},
               {"a..b", ""},
               {"../x", ""},
               {"a/b", ""},
               {"a\\b", ""},
               {"tab\there", ""},
               {"nl\n", ""},
               {"del\x7F", ""}};
    for (const auto& c : ids)
        EXPECT_EQ(std::string(c.base), MTCachePath::MakeMediaFileBase(PMString(c.id), "_th").GetUTF8String()) << c.id;
    EXPECT_EQ(PMString(), MTCachePath::MakeMediaFileBase(PMString(std::u32string(U"a\0b", 3)), ""));
    struct {
        const char* extension;
        bool safe;
    } extensions[] = {{"png", true}, {"JPEG", true}, {"jp2", true},   {"abcdefgh", true}, {"abcdefghi", false},
                      {"", false},   {"p/g", false}, {".png", false}, {"png ", false},    {"..", false}};
    for (const auto& c : extensions)
        EXPECT_EQ(c.safe, MTCachePath::IsSafeMediaExtension(PMString(c.extension)) != kFalse) << c.extension;
}

TEST(CachePath, Below) {
    struct {
        const char* folder;
        const char* path;
        bool below;
    } cases[] = {{"/c", "/c/a", true},   {"/c/", "/c/a/b", true},       {"/c", "/c", false},   {"/c", "/c/../d", false},
                 {"/c", "/cd/a", false}, {"/c", "/c/a/../../x", false}, {"/c", "/c/./a", true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.below, MTCachePath::IsBelow(IDFile(std::string(c.folder)), IDFile(std::string(c.path))) != 0)
            << c.folder << " " << c.path;
}

}  // namespace
