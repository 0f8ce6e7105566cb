// Every wrapper of the client against the recorder: the exact request it
// sends (HTTP form, SOAP 1.2 envelope, request element, fields in wire order
// with their values) and how it turns the reply into its result. The
// expected fields are written out here from the service's documentation,
// independently of the binding's definition.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClientTestSupport.h"
#include "SoapMessage.h"
#include "TQuorvane.h"
#include "TestSupport.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Handed to the client as its user name, so it is the source of the username field that the rows
// expect. It is stored as four bytes for three characters, which makes byte counts and character
// counts differ in each request.
const PMString kUser("Zo\xC3\xAB");  // Zoë
// The same bytes as kUser, as a plain string for comparing with what was recorded. Change the two
// together, or every row fails on its user name field.
const std::string kUserText = "Zo\xC3\xAB";
// Holds the characters XML reserves: angle brackets, an ampersand and double quotes. Rows use it
// both as an argument and as the expected field value in this plain form, because the comparison
// runs on the parsed request, where escaping has been undone.
const std::string kMarkup = "<a & \"b\">";  // travels escaped
// The literal is split before the letter e because a hex escape in C++ takes in as many hex digits
// as follow. Joined up, 9F and the e would be read as the single escape 9Fe, which does not fit in
// a char.
const std::string kUmlaut =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC";  // Grüße €
// The client's language, which most rows expect back as languageIndex although their calls never
// pass it. Being negative, it also shows that the sign reaches the wire, and it cannot be mistaken
// for the explicit 3 that the GetLanguageByIndex row passes as an argument.
const int kLanguage = -3;
// Decimal text of kLanguage, written by hand so the expectation does not depend on a conversion.
// The two must change together.
const char* const kLang = "-3";

// These overloads turn a wrapper's return value into text, so that one table can hold wrappers
// with different return types. The compiler picks the overload from the return type; a row does
// not name it.
std::string Text(const PMString& s) { return s.GetUTF8String(); }
// Any nonzero value becomes 1, so a row checks the truth of a flag and not its exact number.
std::string Text(bool16 b) { return b ? "1" : "0"; }
// Keeps the sign and the full number: the reply -12 for GetNumberOfLinksForItem is expected back
// as -12.
std::string Text(int32 n) { return std::to_string(n); }

// One row of the table: what to call, what the server answers, and what must be seen on both
// sides. The reply and the expected result are separate members because they can differ. LogIn is
// answered with 0 and must give 1, SetItemName is answered with 1 and must give 0, while
// SetDataFieldValue is answered with 0 and must give 0.
struct WrapperCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores. A wrapper with two rows gets a suffix, as in BuildXMLLowRes;
    // the coverage test at the end knows these suffixes and strips them.
    const char* wrapper;
    // Can differ from the wrapper's name: the four MoveItem wrappers share the operation MoveItem
    // and are told apart by the movetype field, 1 for up, 2 for down, 3 for first and 4 for last.
    // It also keys the canned reply and the lookup of recorded calls.
    const char* operation;  // the request element
    // Names are compared exactly, including letter case and unusual spellings, which vary between
    // operations: username in most rows but userName for GetDataFieldsValues, and fieldname next
    // to fieldName. Making them uniform here would break the match with the request.
    Fields fields;          // expected, in wire order
    // Written as it stands inside the reply's XML, so reserved characters must already be escaped.
    // The AddItem row answers with an escaped ampersand between id and 2 and expects the plain
    // character in the result.
    std::string result;     // the reply's result text; kNoResult for an empty response
    // Makes the one call under test on the client it is given and returns the outcome as text. It
    // runs inside the test body, after the server and the client have been set up, not while the
    // table is built.
    std::function<std::string(TQuorvane*)> call;
    std::string expected;  // the wrapper's result as text
};

// Marks rows for which no result is registered with the server, as opposed to an empty string,
// which registers an empty result. The value is compared as a whole, so a row could not use a lone
// hyphen as a real reply.
const std::string kNoResult = "-";

// GoogleTest finds this function through the namespace of WrapperCase and uses it when it prints
// the parameter of a test. Without it the struct would be shown as a dump of its raw bytes.
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.wrapper; }

// A file to upload, with its base64 form.
const std::string kUploadBytes(
    "\x00\xFF"
    "Zx\x10",
    5);
// Worked out by hand from the five bytes above: 00 FF 5A gives AP9a, and the remaining 78 10 gives
// eBA plus one padding sign. The bytes include a zero, which is why the string above is built with
// an explicit length; without it the string would end before its first byte.
const std::string kUploadBase64 = "AP9aeBA=";
// Creates the upload file on the first call and returns the same path afterwards, so both
// SaveMediaDocument rows read one file. The rows call it from within their lambdas, so building
// the table does not touch the disk.
std::string UploadPath() {
    // Static so that the directory object outlives the call; a local one would be gone before the
    // wrapper opens the file. It must be declared before path, whose initializer uses it.
    static TempDir dir;
    // The lambda is invoked on the spot, so the file is written once, as part of initializing this
    // static. It needs no capture, since dir has static storage.
    static std::string path = [] {
        std::string p = dir.File("upload.bin");
        WriteFileText(p, kUploadBytes);
        return p;
    }();
    return path;
}

// Builds the whole table anew on each call; both the instantiation and the coverage test use it.
// To add a wrapper, add a row here and raise the count in the coverage test. Arguments that stay
// on the client's side have no field in their row: the folder name Images given to DownloadImage,
// for example, must not show up in the request.
std::vector<WrapperCase> Cases() {
    // Lambdas that use these locals capture them by copy, because they run long after this
    // function has returned and a reference would dangle. The empty E still has to produce a
    // field: AddContentMergeItem expects itemDisplayName with empty text, not a missing element.
    const PMString M(kMarkup.c_str()), G(kUmlaut.c_str()), E("");
    // Flags are passed as numbers but expected as words, and the letter case depends on the field.
    // BuildXML with 1 and 0 must send useHighRes as True and fromLibraryBrowser as false; with 0
    // and 7 it must send False and true. So any nonzero number counts as true, as the 2 in the
    // CollectDataString row also shows.
    return {
        {"AddContentMergeItem",
         "AddContentMergeItem",
         {{"username", kUserText},
          {"parentID", "p1"},
          {"itemName", kMarkup},
          {"itemDisplayName", ""},
          {"languageIndex", kLang}},
         "new-1",
         [=](TQuorvane* c) { return Text(c->AddContentMergeItem("p1", M, E)); },
         "new-1"},
        {"AddItem",
         "AddItem",
         {{"username", kUserText},
          {"mastername", "P_Page"},
          {"parentID", "p2"},
          {"itemName", "n"},
          {"itemDisplayName", kUmlaut},
          {"languageIndex", kLang}},
         "id&amp;2",
         [=](TQuorvane* c) { return Text(c->AddItem("P_Page", "p2", "n", G)); },
         "id&2"},
        {"AddItemFromBranch",
         "AddItemFromBranch",
         {{"username", kUserText},
          {"branchType", "bt"},
          {"branchName", "bn"},
          {"newItemName", "ni"},
          {"newItemDisplayName", "nd"},
          {"parentID", "pa"},
          {"languageIndex", kLang}},
         "true",
         [](TQuorvane* c) { return Text(c->AddItemFromBranch("bt", "bn", "ni", "nd", "pa")); },
         "1"},
        {"AddLibraryFolder",
         "AddLibraryFolder",
         {{"username", kUserText},
          {"parentFolderItemId", "lib"},
          {"newItemName", "f"},
          {"newDisplayName", "F"},
          {"templateName", "T"},
          {"languageIndex", kLang}},
         "folder",
         [](TQuorvane* c) { return Text(c->AddLibraryFolder("lib", "f", "F", "T")); },
         "folder"},
        {"AddMasterSnippetItem",
         "AddMasterSnippetItem",
         {{"username", kUserText},
          {"parentID", "p"},
          {"itemName", "s"},
          {"itemDisplayName", "S"},
          {"languageIndex", kLang},
          {"diffX", "-1.5"},
          {"diffY", "2"}},
         "snip",
         [](TQuorvane* c) { return Text(c->AddMasterSnippetItem("p", "s", "S", "-1.5", "2")); },
         "snip"},
        {"AddSoftTextItem",
         "AddSoftTextItem",
         {{"username", kUserText}, {"parentID", "p"}, {"itemName", "t"}, {"languageIndex", kLang}},
         "soft",
         [](TQuorvane* c) { return Text(c->AddSoftTextItem("p", "t")); },
         "soft"},
        {"AddStickyNote",
         "AddStickyNote",
         {{"username", kUserText},
          {"parentID", "p"},
          {"itemName", "n"},
          {"itemDisplayName", "N"},
          {"languageIndex", kLang}},
         "note",
         [](TQuorvane* c) { return Text(c->AddStickyNote("p", "n", "N")); },
         "note"},
        {"BuildXML",
         "BuildPublishXml",
         {{"username", kUserText},
          {"itemID", "{AB}"},
          {"languageIndex", kLang},
          {"versionNumber", "-1"},
          {"useHighRes", "True"},
          {"fromLibraryBrowser", "false"}},
         "",
         [](TQuorvane* c) { return Text(c->BuildXML("{AB}", 1, 0)); },
         ""},
        {"BuildXMLLowRes",
         "BuildPublishXml",
         {{"username", kUserText},
          {"itemID", "x"},
          {"languageIndex", kLang},
          {"versionNumber", "-1"},
          {"useHighRes", "False"},
          {"fromLibraryBrowser", "true"}},
         "",
         [](TQuorvane* c) { return Text(c->BuildXML("x", 0, 7)); },
         ""},
        {"CheckIfContentItem",
         "CheckIfContentItem",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "1",
         [](TQuorvane* c) { return Text(c->CheckIfContentItem("i")); },
         "1"},
        {"CheckIfItemCanBeEdited",
         "CheckIfItemCanBeEdited",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "false",
         [](TQuorvane* c) { return Text(c->CheckIfItemCanBeEdited("i")); },
         "0"},
        {"CheckInPageItem",
         "CheckInPageItem",
         {{"username", kUserText}, {"pageItemID", "pg"}, {"languageIndex", kLang}},
         "true",
         [](TQuorvane* c) { return Text(c->CheckInPageItem("pg")); },
         "1"},
        {"CheckItemIsCheckedOut",
         "CheckItemIsCheckedOut",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "0",
         [](TQuorvane* c) { return Text(c->CheckItemIsCheckedOut("i")); },
         "0"},
        {"CheckOutPageItem",
         "CheckOutPageItem",
         {{"username", kUserText}, {"pageItemID", "pg"}, {"languageIndex", kLang}},
         "true",
         [](TQuorvane* c) { return Text(c->CheckOutPageItem("pg")); },
         "1"},
        {"CheckRequestedPrivelege",
         "CheckRequestedPrivelege",
         {{"username", kUserText}, {"itemID", "i"}, {"requestedPrivalige", "Write"}},
         "true",
         [](TQuorvane* c) { return Text(c->CheckRequestedPrivelege("i", "Write")); },
         "1"},
        {"CollectDataString",
         "CollectDataStringCaller",
         {{"username", kUserText},
          {"itemID", "root"},
          {"languageIndex", kLang},
          {"fromWorkBox", "true"},
          {"fromImagesViewer", "false"},
          {"caller", "5"}},
         "a|b|c",
         [](TQuorvane* c) { return Text(c->CollectDataString("root", 2, 0, 5)); },
         "a|b|c"},
        {"CreateStaticTextItem",
         "CreateStaticTextItem",
         {{"itemID", "i"},
          {"languageIndex", kLang},
          {"username", kUserText},
          {"value", kMarkup},
          {"itemName", "n"},
          {"folderID", ""}},
         "true",
         [=](TQuorvane* c) { return Text(c->CreateStaticTextItem("i", M, "n")); },
         "1"},
        {"DeleteItem",
         "DeleteItem",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "deleted",
         [](TQuorvane* c) { return Text(c->DeleteItem("i")); },
         "deleted"},
        {"CheckIfItemExist",
         "CheckIfItemExist",
         {{"username", kUserText}, {"itemPath", "a/b"}, {"languageIndex", kLang}},
         "true",
         [](TQuorvane* c) { return Text(c->CheckIfItemExist("a/b")); },
         "1"},
        {"DownloadCountryFlag",
         "DownloadCountryFlag",
         {{"username", kUserText}, {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) { return Text(c->DownloadCountryFlag()); },
         ""},
        {"DownloadImage",
         "DownloadMediaItem",
         {{"username", kUserText}, {"mediaID", "m1"}, {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) { return Text(c->DownloadImage("m1", "Images")); },
         ""},
        {"GetDataFieldValue",
         "GetDataFieldValue",
         {{"username", kUserText}, {"itemID", "i"}, {"fieldname", "Title"}, {"languageIndex", kLang}},
         kUmlaut,
         [](TQuorvane* c) { return Text(c->GetDataFieldValue("i", "Title")); },
         kUmlaut},
        {"DownloadImageThumbnail",
         "DownloadMediaItemThumbNail",
         {{"username", kUserText}, {"mediaID", "m2"}, {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) {
             // Passed as the third argument; the row does not look at its content afterwards and
             // compares just the returned text.
             PMString name;
             return Text(c->DownloadImageThumbnail("m2", "Thumbs", name));
         },
         ""},
        {"GetItemDisplayNameByID",
         "GetItemDisplayNameByID",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "Shown",
         [](TQuorvane* c) { return Text(c->GetItemDisplayNameByID("i")); },
         "Shown"},
        {"GetItemNameByID",
         "GetItemNameByID",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "name",
         [](TQuorvane* c) { return Text(c->GetItemNameByID("i")); },
         "name"},
        {"DownloadMaster",
         "DownloadMaster",
         {{"username", kUserText}, {"masterItemID", "mst"}, {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) { return Text(c->DownloadMaster("mst", "F")); },
         ""},
        {"DuplicateItem",
         "DuplicateItem",
         {{"username", kUserText},
          {"sourceID", "s"},
          {"targetName", ""},
          {"includeChildren", "true"},
          {"amountOfCopies", "4"},
          {"languageIndex", kLang}},
         kNoResult,
         [](TQuorvane* c) {
             // The call has no argument for targetName, yet the row expects that field to be sent
             // empty. The 1 must arrive as true for includeChildren and the 4 as amountOfCopies.
             c->DuplicateItem("s", 1, 4);
             // No value is taken from the wrapper, so an empty string stands in to match the row's
             // expected text. What this row really checks is the request and the call outcome.
             return std::string();
         },
         ""},
        {"ExecuteTask",
         "ExecuteTask",
         {{"username", kUserText},
          {"itemID", "i"},
          {"languageIndex", kLang},
          {"projectPanelItem", "pp"},
          {"contentBrowserItem", "cb"},
          {"libraryBrowserItem", "lb"},
          {"imageViewerItem", "iv"},
          {"workBoxItem", "wb"}},
         "done",
         [](TQuorvane* c) { return Text(c->ExecuteTask("i", "pp", "cb", "lb", "iv", "wb")); },
         "done"},
        {"ExecuteWorkflowCommand",
         "ExecuteWorkflowCommand",
         {{"username", kUserText},
          {"itemId", "i"},
          {"languageIndex", kLang},
          {"commandId", "c7"},
          {"comments", kUmlaut}},
         "ok",
         [=](TQuorvane* c) { return Text(c->ExecuteWorkflowCommand("i", "c7", G)); },
         "ok"},
        {"HasField",
         "HasField",
         {{"username", kUserText}, {"itemID", "i"}, {"fieldName", "Body"}, {"languageIndex", kLang}},
         "1",
         [](TQuorvane* c) { return Text(c->HasField("i", "Body")); },
         "1"},
        {"FetchBranchesFromFolder",
         "FetchBranchesFromFolder",
         {{"username", kUserText}, {"languageIndex", kLang}, {"branchType", "Pages"}},
         "1|One|2|Two",
         [](TQuorvane* c) { return Text(c->FetchBranchesFromFolder("Pages")); },
         "1|One|2|Two"},
        {"FetchImageScalingMethods",
         "FetchImageScalingMethods",
         {{"username", kUserText}, {"languageIndex", kLang}},
         "fit",
         [](TQuorvane* c) { return Text(c->FetchImageScalingMethods()); },
         "fit"},
        {"FetchOwnerOfItem",
         "FetchOwnerOfItem",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "bob",
         [](TQuorvane* c) { return Text(c->FetchOwnerOfItem("i")); },
         "bob"},
        {"FetchTextItemPattern",
         "FetchTextItemPattern",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}, {"destination", "<project>"}},
         "",
         [](TQuorvane* c) { return Text(c->FetchTextItemPattern("i")); },
         ""},
        {"FetchStartNumberFirstPage",
         "FetchStartNumberFirstPage",
         {{"username", kUserText}, {"languageIndex", kLang}, {"itemId", "doc"}},
         "3",
         [](TQuorvane* c) { return Text(c->FetchStartNumberFirstPage("doc")); },
         "3"},
        {"GetDataFieldsValues",
         "GetDataFieldsValues",
         {{"userName", kUserText},
          {"itemID", "i"},
          {"fieldnames", "a;b"},
          {"languageIndex", kLang},
          {"fieldSeperator", ";"}},
         "1;2",
         [](TQuorvane* c) { return Text(c->GetDataFieldsValues("i", "a;b", ";")); },
         "1;2"},
        {"GetDefaultSettingRootItemId",
         "GetDefaultSettingRootItemId",
         {{"username", kUserText}, {"fieldName", "Root"}},
         "r",
         [](TQuorvane* c) { return Text(c->GetDefaultSettingRootItemId("Root")); },
         "r"},
        {"DownloadImageByFieldName",
         "DownloadMediaItemByFieldName",
         {{"username", kUserText}, {"contentItemID", "ci"}, {"fieldName", "Img"}, {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) { return Text(c->DownloadImageByFieldName("ci", "Img", "", "Images")); },
         ""},
        {"GetMediaItemIDByFieldName",
         "GetMediaItemIDByFieldName",
         {{"username", kUserText}, {"contentItemID", "ci"}, {"fieldName", "Img"}, {"languageIndex", kLang}},
         "m9",
         [](TQuorvane* c) { return Text(c->GetMediaItemIDByFieldName("ci", "Img")); },
         "m9"},
        {"IsItemNameValid",
         "IsItemNameValid",
         {{"username", kUserText}, {"name", "x y"}},
         "false",
         [](TQuorvane* c) { return Text(c->IsItemNameValid("x y")); },
         "0"},
        {"GetImageFrameChildID",
         "GetImageFrameChildID",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "child",
         [](TQuorvane* c) { return Text(c->GetImageFrameChildID("i")); },
         "child"},
        {"GetFrameChildId",
         "GetFrameChildId",
         {{"username", kUserText}, {"itemId", "i"}, {"itemType", "Text"}, {"languageIndex", kLang}},
         "child2",
         [](TQuorvane* c) { return Text(c->GetFrameChildId("i", "Text")); },
         "child2"},
        {"GetNumberOfLinksForItem",
         "GetNumberOfLinksForItem",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "-12",
         [](TQuorvane* c) { return Text(c->GetNumberOfLinksForItem("i")); },
         "-12"},
        {"GetImagesIDsNames",
         "GetImagesIDsNames",
         {{"username", kUserText}, {"parentID", "p"}, {"languageIndex", kLang}},
         "1|a",
         [](TQuorvane* c) { return Text(c->GetImagesIDsNames("p")); },
         "1|a"},
        {"GetImagesLibStartNodeId",
         "GetImagesLibraryStartNodeId",
         {{"username", kUserText}, {"languageIndex", kLang}},
         "start",
         [](TQuorvane* c) { return Text(c->GetImagesLibStartNodeId()); },
         "start"},
        {"GetItemTemplateID",
         "GetItemTemplateID",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "tid",
         [](TQuorvane* c) { return Text(c->GetItemTemplateID("i")); },
         "tid"},
        {"GetItemTemplateName",
         "GetItemTemplateName",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "P_Page",
         [](TQuorvane* c) { return Text(c->GetItemTemplateName("i")); },
         "P_Page"},
        {"GetItemWorkflowInfo",
         "GetItemWorkflowInfo",
         {{"username", kUserText}, {"itemId", "i"}, {"languageIndex", kLang}},
         "wf",
         [](TQuorvane* c) { return Text(c->GetItemWorkflowInfo("i")); },
         "wf"},
        {"GetLanguagesAsString",
         "GetLanguageAsString",
         {{"username", kUserText}},
         "en|de",
         [](TQuorvane* c) { return Text(c->GetLanguagesAsString()); },
         "en|de"},
        {"GetLanguageByIndex",
         "GetLanguageByIndex",
         {{"username", kUserText}, {"languageIndex", "3"}},
         "de",
         [](TQuorvane* c) { return Text(c->GetLanguageByIndex(3)); },
         "de"},
        {"GetLibrariesSettingsItemId",
         "GetLibrariesSettingsItemId",
         {{"username", kUserText}, {"languageIndex", kLang}, {"callerType", "-2"}},
         "ls",
         [](TQuorvane* c) { return Text(c->GetLibrariesSettingsItemId(-2)); },
         "ls"},
        {"GetParentID",
         "GetParentID",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "parent",
         [](TQuorvane* c) { return Text(c->GetParentID("i")); },
         "parent"},
        {"GetUserDefaultLanguage",
         "GetUserDefaultLanguage",
         {{"username", kUserText}},
         "2",
         [](TQuorvane* c) { return Text(c->GetUserDefaultLanguage()); },
         "2"},
        {"LogIn",
         "LogIn",
         {{"username", kUserText}, {"password", kMarkup}},
         "0",
         [=](TQuorvane* c) { return Text(c->LogIn(M)); },
         "1"},
        {"LookupProject",
         "LookupProject",
         {{"username", kUserText}, {"itemID", "i"}, {"languageIndex", kLang}},
         "proj",
         [](TQuorvane* c) { return Text(c->LookupProject("i")); },
         "proj"},
        {"MoveItemDown",
         "MoveItem",
         {{"username", kUserText}, {"itemID", "i"}, {"movetype", "2"}, {"languageIndex", kLang}},
         "moved",
         [](TQuorvane* c) { return Text(c->MoveItemDown("i")); },
         "moved"},
        {"MoveItemFirst",
         "MoveItem",
         {{"username", kUserText}, {"itemID", "i"}, {"movetype", "3"}, {"languageIndex", kLang}},
         "moved",
         [](TQuorvane* c) { return Text(c->MoveItemFirst("i")); },
         "moved"},
        {"MoveItemLast",
         "MoveItem",
         {{"username", kUserText}, {"itemID", "i"}, {"movetype", "4"}, {"languageIndex", kLang}},
         "moved",
         [](TQuorvane* c) { return Text(c->MoveItemLast("i")); },
         "moved"},
        {"MoveItemUp",
         "MoveItem",
         {{"username", kUserText}, {"itemID", "i"}, {"movetype", "1"}, {"languageIndex", kLang}},
         "moved",
         [](TQuorvane* c) { return Text(c->MoveItemUp("i")); },
         "moved"},
        {"ProcessCopyAndPasteCommand",
         "ProcessCopyAndPasteCommand",
         {{"username", kUserText},
          {"languageIndex", kLang},
          {"sourceId", "s"},
          {"targetId", "t"},
          {"copyPasteCommand", "copy"}},
         "7",
         [](TQuorvane* c) { return Text(c->ProcessCopyAndPasteCommand("s", "t", "copy")); },
         "7"},
        {"ProcessCopyAndPasteCommandExtensionBrowser",
         "ProcessCopyAndPasteCommandExtensionBrowser",
         {{"username", kUserText},
          {"languageIndex", kLang},
          {"sourceId", "s"},
          {"targetId", "t"},
          {"copyPasteCommand", "cut"}},
         "8",
         [](TQuorvane* c) { return Text(c->ProcessCopyAndPasteCommandExtensionBrowser("s", "t", "cut")); },
         "8"},
        {"ProcessDragAndDropCommand",
         "ProcessDragAndDropCommand",
         {{"username", kUserText}, {"languageIndex", kLang}, {"sourceId", "s"}, {"targetId", "t"}},
         "9",
         [](TQuorvane* c) { return Text(c->ProcessDragAndDropCommand("s", "t")); },
         "9"},
        {"RenderItem",
         "RenderItem",
         {{"username", kUserText},
          {"itemId", "i"},
          {"renderId", "r"},
          {"frameType", "Text"},
          {"contentItemId", "ci"},
          {"contentFieldName", "f"},
          {"languageIndex", kLang}},
         "",
         [](TQuorvane* c) { return Text(c->RenderItem("i", "r", "Text", "ci", "f", 1)); },
         ""},
        {"RenderTextFrame",
         "RenderTextFrame",
         {{"username", kUserText},
          {"renderId", "r"},
          {"frameType", "Text"},
          {"textFrameContent", kMarkup},
          {"languageIndex", kLang}},
         "",
         [=](TQuorvane* c) { return Text(c->RenderTextFrame("r", "Text", M, 0)); },
         ""},
        {"RenumberPagesInDocument",
         "RenumberPagesInDocument",
         {{"username", kUserText}, {"languageIndex", kLang}, {"itemId", "d"}, {"startNumber", "5"}},
         "true",
         [](TQuorvane* c) { return Text(c->RenumberPagesInDocument("d", "5")); },
         "1"},
        {"RenumberPagesInFolder",
         "RenumberPagesInFolder",
         {{"username", kUserText}, {"languageIndex", kLang}, {"itemId", "f"}, {"startNumber", ""}},
         "false",
         [](TQuorvane* c) { return Text(c->RenumberPagesInFolder("f", "")); },
         "0"},
        {"SaveMediaDocumentNew",
         "AddMediaDocumentByteArray",
         {{"username", kUserText},
          {"file", kUploadBase64},
          {"fileName", "a.bin"},
          {"languageIndex", kLang},
          {"parentFolderItemId", "folder"}},
         "added",
         [](TQuorvane* c) { return Text(c->SaveMediaDocument("folder", "a.bin", PMString(UploadPath()), 1)); },
         "added"},
        {"SaveMediaDocumentReplace",
         "SaveMediaDocumentByteArray",
         {{"username", kUserText},
          {"file", kUploadBase64},
          {"fileName", "a.bin"},
          {"languageIndex", kLang},
          {"mediaItemId", "media"}},
         "saved",
         [](TQuorvane* c) { return Text(c->SaveMediaDocument("media", "a.bin", PMString(UploadPath()), 0)); },
         "saved"},
        {"SearchImagesIdsAndNames",
         "SearchImagesIdsAndNames",
         {{"username", kUserText}, {"itemID", "i"}, {"searchValue", "cat*"}, {"languageIndex", kLang}},
         "1|cat",
         [](TQuorvane* c) { return Text(c->SearchImagesIdsAndNames("i", "cat*")); },
         "1|cat"},
        {"SetAttributesByXML",
         "SetAttributesByXml",
         {{"username", kUserText}, {"itemId", "i"}, {"attributeXml", "<Attrs a=\"1\"/>"}, {"languageIndex", kLang}},
         "ok",
         [](TQuorvane* c) { return Text(c->SetAttributesByXML("i", "<Attrs a=\"1\"/>")); },
         "ok"},
        {"SetDataFieldValue",
         "SetDataFieldValue",
         {{"username", kUserText}, {"itemID", "i"}, {"fieldname", "f"}, {"value", kUmlaut}, {"languageIndex", kLang}},
         "0",
         [=](TQuorvane* c) { return Text(c->SetDataFieldValue("i", "f", G)); },
         "0"},
        {"SetDataFieldsValues",
         "SetDataFieldsValues",
         {{"username", kUserText},
          {"itemID", "i"},
          {"fieldnames", "a|b"},
          {"values", "1|2"},
          {"languageIndex", kLang},
          {"fieldSeperator", "|"}},
         "2",
         [](TQuorvane* c) { return Text(c->SetDataFieldsValues("i", "a|b", "1|2", "|")); },
         "2"},
        {"SetItemDisplayName",
         "SetItemDisplayName",
         {{"username", kUserText}, {"itemID", "i"}, {"value", "D"}, {"languageIndex", kLang}},
         "0",
         [](TQuorvane* c) { return Text(c->SetItemDisplayName("i", "D")); },
         "1"},
        {"SetItemName",
         "SetItemName",
         {{"username", kUserText}, {"itemID", "i"}, {"value", "N"}, {"languageIndex", kLang}},
         "1",
         [](TQuorvane* c) { return Text(c->SetItemName("i", "N")); },
         "0"},
        {"SetItemsByXML",
         "SetItemsByXml",
         {{"username", kUserText}, {"itemsXml", "<Items/>"}, {"languageIndex", kLang}},
         "ids",
         [](TQuorvane* c) { return Text(c->SetItemsByXML("<Items/>")); },
         "ids"},
        {"SetItemsContentByXML",
         "SetItemsContentByXml",
         {{"username", kUserText}, {"itemsXml", ""}, {"languageIndex", kLang}},
         "3",
         [=](TQuorvane* c) { return Text(c->SetItemsContentByXML(E)); },
         "3"},
        {"LogOut",
         "LogOut",
         {{"username", kUserText}},
         kNoResult,
         [](TQuorvane* c) {
             // The only field expected is the user name, without a language. As with
             // DuplicateItem, no result is registered, and the call must still count as answered.
             c->LogOut();
             return std::string();
         },
         ""},
    };
}

// GoogleTest constructs a new fixture object for each row, so each one works with a project
// directory of its own and no row can see files left by another.
class WrapperWireTest : public ::testing::TestWithParam<WrapperCase> {
protected:
    // Its path is given to the client and is also the value expected for the destination field of
    // FetchTextItemPattern.
    TempDir project;
};

// Runs once per row in two halves: first the call and its result, then the request the server
// recorded meanwhile. Checks use ASSERT where later lines depend on them and EXPECT elsewhere, so
// one failure still shows the remaining differences of that row.
TEST_P(WrapperWireTest, SendsTheDocumentedRequestAndReadsTheResult) {
    const WrapperCase& c = GetParam();
    FakeServer server;
    // Stops here if the recorder is not up; otherwise each later check would fail and hide the
    // real cause.
    ASSERT_TRUE(server.recorder.Running());
    // The reply has to be registered before the call is made, and under the operation name, since
    // that is what the request carries. For BuildXMLLowRes this is BuildPublishXml.
    if (c.result != kNoResult) server.Result(c.operation, c.result);
    // User, language and project path are set here once. The wrappers have to add them to their
    // requests themselves, as the lambdas in the table do not pass them.
    TQuorvane* client = ClientFor(server, kUser, kLanguage, project.Path());

    // This line makes the call, so everything that reads the outcome or the recorded request must
    // come after it.
    EXPECT_EQ(c.expected, c.call(client));
    // Must follow directly, before another call could replace the outcome. It matters most for
    // rows that expect an empty text, where the text alone does not show whether a reply was
    // received.
    EXPECT_EQ(TQuorvane::kCallAnswered, client->GetLastCallOutcome());

    auto calls = server.Calls(c.operation);
    // Guards the access to the first element below, which would be undefined on an empty list. It
    // also fails when a wrapper sends its request twice.
    ASSERT_EQ(1u, calls.size()) << "one " << c.operation << " request";
    // Refers into the local list calls, so it stays valid to the end of the test as long as that
    // list is not changed.
    const RecordedRequest& r = calls[0];
    // The two parts are joined without a separator, so kServiceNs has to bring its own ending. The
    // same constant is compared below with the namespace of the request element.
    const std::string action = kServiceNs + c.operation;
    EXPECT_EQ("POST", r.method);
    // The slash is added here, so kEndpointPath is expected to be without a leading one.
    EXPECT_EQ("/" + kEndpointPath, r.target);
    // SOAP 1.2 carries the action as a parameter of the content type. The header is compared as
    // one string, so the order of the parameters, the spacing and the quotes all count.
    EXPECT_EQ("application/soap+xml; charset=utf-8; action=\"" + action + "\"", r.Header("Content-Type"));
    // This separate header is the SOAP 1.1 way of naming the action; the client is expected to
    // send it as well, with the value in quotes.
    EXPECT_EQ("\"" + action + "\"", r.Header("SOAPAction"));
    // Together with the next two checks this pins down how the body is framed: sent in one piece
    // with a stated length, and without a Transfer-Encoding header.
    EXPECT_FALSE(r.chunked);
    EXPECT_EQ(0, r.HeaderCount("Transfer-Encoding"));
    // The length counts bytes, not characters. The user name alone adds four to it for three
    // visible characters, so a length taken from the character count would be too short.
    EXPECT_EQ(std::to_string(r.body.size()), r.Header("Content-Length"));
    // Text goes as UTF-8 (the user name is not ASCII).
    EXPECT_NE(std::string::npos, r.body.find(">" + kUserText + "<"));

    // Parsing undoes the escaping, which lets the table hold plain values. It also hides how a
    // character was written, so the check on the raw bytes of the user name has to work on the
    // body itself.
    SoapRequestView v = ReadSoapRequest(r.body);
    // The view is of no use if parsing failed, so the test ends here and prints the body.
    ASSERT_TRUE(v.parsed) << r.body;
    EXPECT_EQ("http://www.w3.org/2003/05/soap-envelope", v.envelopeNs);
    EXPECT_FALSE(v.hasHeader);
    // The SOAP body must hold the request element and nothing beside it.
    EXPECT_EQ(1, v.bodyElements);
    EXPECT_EQ(kServiceNs, v.requestNs);
    EXPECT_EQ(c.operation, v.requestName);
    EXPECT_TRUE(v.requestAttributes.empty());

    // Works on a copy because the row is shared and const.
    Fields expected = c.fields;
    // The project path is not known when the table is built, since the directory belongs to the
    // fixture. A row writes a marker instead, and it is replaced here when it makes up the whole
    // value of a field.
    for (auto& f : expected)
        if (f.second == "<project>") f.second = project.Path();
    // Collects names and texts in the order they were sent, in the same type as the expectation,
    // so that one comparison covers both.
    Fields sent;
    for (const XmlField& f : v.fields) {
        sent.emplace_back(f.name, f.text);
        // Each field must be in the service's namespace itself; an element with no namespace would
        // fail here even if its name and text were right.
        EXPECT_EQ(kServiceNs, f.ns) << f.name;
        EXPECT_TRUE(f.attributes.empty()) << f.name << " carries attributes (type or nil)";
        // Catches XML arguments that were put in without escaping. SetAttributesByXML passes a
        // small Attrs element as its value; it has to arrive as the text of attributeXml, not as
        // an element inside it.
        EXPECT_FALSE(f.hasChildElements) << f.name;
    }
    // Compares the lists element by element, so a missing, additional, renamed or swapped field
    // fails. For CheckIfContentItem the order must be username, itemID, languageIndex; the same
    // three with itemID first would not pass.
    EXPECT_EQ(expected, sent);
}

// Turns each row into a test of its own, which can be run or filtered by name.
INSTANTIATE_TEST_SUITE_P(AllWrappers, WrapperWireTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WrapperCase>& info) {
                             // Uses the wrapper and not the operation, because GoogleTest needs
                             // unique names and several rows share an operation, such as the four
                             // that send MoveItem.
                             return std::string(info.param.wrapper);
                         });

// Every wrapper appears in the table once (the two upload forms and the two
// BuildXML flag forms counted once each).
TEST(WrapperTable, CoversAllSeventyFiveWrappers) {
    // A set, so that two rows reduced to the same name count once.
    std::set<std::string> names;
    for (const WrapperCase& c : Cases()) {
        std::string n = c.wrapper;
        // Cuts a row's suffix off to get back to the wrapper: SaveMediaDocumentReplace has 24
        // characters, loses the last 7 and becomes SaveMediaDocument, the same as its New row. The
        // length test comes first so that the subtraction cannot wrap below zero and a name is
        // never cut to nothing. The cut applies to any name with such an ending, so a wrapper
        // whose real name ends in New, Replace or LowRes would be shortened too.
        for (const char* suffix : {"New", "Replace", "LowRes"})
            if (n.size() > std::strlen(suffix) &&
                n.compare(n.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                n.erase(n.size() - std::strlen(suffix));
        names.insert(n);
    }
    // The table has 77 rows; the two pairs, SaveMediaDocument and BuildXML, each fold into one
    // name, which leaves 75. A dropped row or one whose name repeats another lowers the count.
    EXPECT_EQ(75u, names.size());
}

}  // namespace
