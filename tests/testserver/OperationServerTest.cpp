// The operations that the client never sends, called through the binding
// with the session cookie of a log-in: the server answers them from the
// fixture all the same.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ReplacingFile.h"
#include "ServerTestSupport.h"
#include "ZantrixServiceSoapProxy.h"
#include "soapH.h"

namespace {

class OperationServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (saving) {
            // on a copy of the sample fixture, which the server saves into
            std::filesystem::copy(SampleFixture(), savedFixture.Path(), std::filesystem::copy_options::recursive);
            ZantrixServerOptions options;
            options.fixture = savedFixture.Path();
            options.saveToDisk = true;
            ASSERT_TRUE(StartServer(options));
        }
        endpoint = server.BaseURL() + "tessavo/services/zantrixservice.asmx";
        _ns1__LogIn request;
        request.username = L"demo";
        request.password = L"zantrix-demo";
        _ns1__LogInResponse response;
        ASSERT_EQ(SOAP_OK, proxy.LogIn(endpoint.c_str(), nullptr, &request, response));
        ASSERT_EQ(0, response.LogInResult);
        const char* cookie = soap_cookie_value(&proxy, ZantrixServer::kSessionCookie, nullptr, nullptr);
        ASSERT_NE(nullptr, cookie);
        soap_set_cookie(&proxy, ZantrixServer::kSessionCookie, cookie, "", "");
    }
    std::string endpoint;
    ZantrixServiceSoapProxy proxy;
    bool saving = false;  // the server saves its changes (set before SetUp)
    TempDir savedFixture;
};

std::string U8(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Uploads the bytes as a zip of the name: whether the server answered that
// it kept them.
bool UploadZip(ZantrixServiceSoapProxy& proxy, const char* endpoint, std::string bytes, const wchar_t* name) {
    xsd__base64Binary data{};
    data.__ptr = reinterpret_cast<unsigned char*>(bytes.data());
    data.__size = static_cast<int>(bytes.size());
    _ns1__UploadZip q;
    q.zipFileData = &data;
    q.zipName = name;
    _ns1__UploadZipResponse r;
    return proxy.UploadZip(endpoint, nullptr, &q, r) == SOAP_OK && r.UploadZipResult;
}

TEST_F(OperationServerTest, RenderText) {
    _ns1__RenderText q;
    q.itemId = L"{PR-1}";
    q.fieldName = L"Price";
    _ns1__RenderTextResponse r;
    ASSERT_EQ(SOAP_OK, proxy.RenderText(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ("49.00", U8(r.RenderTextResult));
}

// A field of a content item rendered: a text field as a TextFrame file of
// its value (escaped), an image field as its media file; an unknown item
// or field gives no file.
TEST_F(OperationServerTest, RenderItemRendersTheFieldOfTheContentItem) {
    server.WithStore([](ServerStore& s) { s.Find("{PR-1}")->fields["Note"] = "Tom & <Jerry>"; });
    auto render = [&](const wchar_t* item, const wchar_t* field) {
        _ns1__RenderItem q;
        q.contentItemId = item;
        q.contentFieldName = field;
        _ns1__RenderItemResponse r;
        EXPECT_EQ(SOAP_OK, proxy.RenderItem(endpoint.c_str(), nullptr, &q, r));
        return U8(r.RenderItemResult);
    };
    EXPECT_EQ(server.FileURL("leaf.png"), render(L"{PR-1}", L"Photo"));
    const std::string url = render(L"{PR-1}", L"Note");
    const std::string prefix = server.FileURL("");
    ASSERT_EQ(prefix, url.substr(0, prefix.size()));
    std::string file;
    server.WithStore([&](ServerStore& s) { file = s.UploadPath(url.substr(prefix.size())); });
    EXPECT_EQ(
        "<TextFrame><ParagraphStyle Style=\"[Basic Paragraph]\">Tom &amp; &lt;Jerry&gt;</ParagraphStyle></TextFrame>",
        ReadFileText(file));
    EXPECT_EQ("", render(L"{PR-1}", L"Missing"));
    EXPECT_EQ("", render(L"{NO-SUCH}", L"Price"));
}

// A dragged field names the field by its node in the item's template.
TEST_F(OperationServerTest, AnImageFieldIsNamedByItsNameOrByItsTemplateNode) {
    for (const wchar_t* field : {L"Photo", L"{TF-PHOTO}"}) {
        _ns1__GetMediaItemIDByFieldName q;
        q.contentItemID = L"{PR-1}";
        q.fieldName = field;
        _ns1__GetMediaItemIDByFieldNameResponse r;
        ASSERT_EQ(SOAP_OK, proxy.GetMediaItemIDByFieldName(endpoint.c_str(), nullptr, &q, r));
        EXPECT_EQ("{MD-LEAF}", U8(r.GetMediaItemIDByFieldNameResult));
    }
}

TEST_F(OperationServerTest, AScriptedAnswerNamesTheServersOwnAddress) {
    server.Script("RenderItem", ScriptedAnswer::Value("{base}files/x.xml"));
    _ns1__RenderItem q;
    _ns1__RenderItemResponse r;
    ASSERT_EQ(SOAP_OK, proxy.RenderItem(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ(server.BaseURL() + "files/x.xml", U8(r.RenderItemResult));
}

TEST_F(OperationServerTest, GetNrOfChildrenGivesTheCountAndTheIds) {
    _ns1__GetNrOfChildren q;
    q.itemID = L"{D-2002}";
    _ns1__GetNrOfChildrenResponse r;
    ASSERT_EQ(SOAP_OK, proxy.GetNrOfChildren(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ(2, r.GetNrOfChildrenResult);
    EXPECT_EQ("{PG-2}|{PG-3}", U8(r.returnStr));
}

TEST_F(OperationServerTest, LookupMasterDocument) {
    _ns1__LookupMasterDocument q;
    q.itemID = L"{D-2001}";
    _ns1__LookupMasterDocumentResponse r;
    ASSERT_EQ(SOAP_OK, proxy.LookupMasterDocument(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ("{MS-A}", U8(r.LookupMasterDocumentResult));
}

TEST_F(OperationServerTest, CheckIfPageItemsCanBeEditedListsTheLockedOnes) {
    server.WithStore([](ServerStore& s) { s.Find("{F-BODY}")->checkedOutBy = "editor"; });
    _ns1__CheckIfPageItemsCanBeEdited q;
    q.pageItemID = L"{PG-2}";
    _ns1__CheckIfPageItemsCanBeEditedResponse r;
    ASSERT_EQ(SOAP_OK, proxy.CheckIfPageItemsCanBeEdited(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ("{F-BODY}", U8(r.CheckIfPageItemsCanBeEditedResult));
}

TEST_F(OperationServerTest, GetProjectsFolder) {
    _ns1__GetProjectsFolder q;
    _ns1__GetProjectsFolderResponse r;
    ASSERT_EQ(SOAP_OK, proxy.GetProjectsFolder(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ("{P-PROJECTS}", U8(r.GetProjectsFolderResult));
}

TEST_F(OperationServerTest, ProcessCopyAndPasteCommandContentBrowserCopies) {
    _ns1__ProcessCopyAndPasteCommandContentBrowser q;
    q.sourceId = L"{PR-1}";
    q.targetId = L"{X-ROOT}";
    q.copyPasteCommand = L"copy";
    _ns1__ProcessCopyAndPasteCommandContentBrowserResponse r;
    ASSERT_EQ(SOAP_OK, proxy.ProcessCopyAndPasteCommandContentBrowser(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ(1, r.ProcessCopyAndPasteCommandContentBrowserResult);
    EXPECT_EQ("Garden chair", NameOf(ChildrenOf("{X-ROOT}")));
    EXPECT_EQ("49.00", FieldOf(ChildrenOf("{X-ROOT}"), "Price"));
}

TEST_F(OperationServerTest, UpdateContent) {
    _ns1__UpdateContent q;
    q.frameID = L"{F-BODY}";
    q.value = L"New text";
    _ns1__UpdateContentResponse r;
    ASSERT_EQ(SOAP_OK, proxy.UpdateContent(endpoint.c_str(), nullptr, &q, r));
    EXPECT_EQ(1, r.UpdateContentResult);
    EXPECT_EQ("New text", FieldOf("{F-BODY}", "Content"));
}

TEST_F(OperationServerTest, UploadZipKeepsTheBytes) {
    std::string bytes("PK\3\4\0", 5);
    ASSERT_TRUE(UploadZip(proxy, endpoint.c_str(), bytes, L"../../pages.zip"));
    // Kept on disk, not in memory, outside the fixture (the store is not saved).
    std::string kept;
    server.WithStore([&](ServerStore& s) { kept = s.UploadPath("uploads/zip/pages.zip"); });
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(std::string::npos, kept.find(SampleFixture()));
    EXPECT_EQ(bytes, ReadFileText(kept));
    // a second upload of the name takes the first one's place whole, and
    // leaves nothing else beside it
    bytes[4] = 9;
    ASSERT_TRUE(UploadZip(proxy, endpoint.c_str(), bytes, L"../../pages.zip"));
    EXPECT_EQ(bytes, ReadFileText(kept));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(kept).parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"pages.zip"});
}

// The syncs of the host's file writes, counted while it lives; then the
// system's syncs are put back.
std::atomic<int> sSyncs{0};
int CountSync(int fd, FileUtils::SyncKind kind) {
    ++sSyncs;
    return kind == FileUtils::SyncKind::kFileSystem ? ::syncfs(fd) : ::fsync(fd);
}
struct CountedSyncs {
    CountedSyncs() {
        sSyncs = 0;
        FileUtils::SetSyncFunction(&CountSync);
    }
    ~CountedSyncs() { FileUtils::SetSyncFunction(nullptr); }
};

// A call that makes the server write a file, and the syncs it takes.
struct WrittenFileCase {
    const char* label;
    // Makes the call on the proxy at the endpoint; whether it was answered
    // as done.
    std::function<bool(ZantrixServiceSoapProxy&, const char*)> call;
    int syncs;
};

const WrittenFileCase kWrittenFileCases[] = {
    {"RenderingOfATextField",
     [](ZantrixServiceSoapProxy& proxy, const char* endpoint) {
         _ns1__RenderItem q;
         q.contentItemId = L"{PR-1}";
         q.contentFieldName = L"Price";
         _ns1__RenderItemResponse r;
         return proxy.RenderItem(endpoint, nullptr, &q, r) == SOAP_OK && !r.RenderItemResult.empty();
     },
     0},
    {"PublishingXml",
     [](ZantrixServiceSoapProxy& proxy, const char* endpoint) {
         _ns1__BuildPublishXml q;
         q.itemID = L"{P-CATALOG}";
         _ns1__BuildPublishXmlResponse r;
         return proxy.BuildPublishXml(endpoint, nullptr, &q, r) == SOAP_OK && !r.BuildPublishXmlResult.empty();
     },
     0},
    // the file, then its folder
    {"Upload",
     [](ZantrixServiceSoapProxy& proxy, const char* endpoint) {
         return UploadZip(proxy, endpoint, std::string("PK\3\4\0", 5), L"pages.zip");
     },
     2},
    {"ChangeSavedIntoTheFixture",
     [](ZantrixServiceSoapProxy& proxy, const char* endpoint) {
         _ns1__SetDataFieldValue q;
         q.itemID = L"{PG-1}";
         q.fieldname = L"Note";
         q.value = L"Saved";
         _ns1__SetDataFieldValueResponse r;
         return proxy.SetDataFieldValue(endpoint, nullptr, &q, r) == SOAP_OK && r.SetDataFieldValueResult == 1;
     },
     2},
};

void PrintTo(const WrittenFileCase& c, std::ostream* os) { *os << c.label; }

class WrittenFileTest : public OperationServerTest, public ::testing::WithParamInterface<WrittenFileCase> {
protected:
    WrittenFileTest() { saving = true; }
};

// What the server keeps is made durable before a crash of the system may
// take it (an upload, a change saved into the fixture: the file synced,
// then its folder), while what it makes anew for every request (a field's
// rendering, the publishing XML) is put in place whole without a sync.
TEST_P(WrittenFileTest, IsSyncedOnlyWhenTheServerKeepsIt) {
    const CountedSyncs counted;
    EXPECT_TRUE(GetParam().call(proxy, endpoint.c_str()));
    EXPECT_EQ(GetParam().syncs, sSyncs.load());
}

INSTANTIATE_TEST_SUITE_P(Calls, WrittenFileTest, ::testing::ValuesIn(kWrittenFileCases),
                         CaseNameOf<&WrittenFileCase::label>());

}  // namespace
