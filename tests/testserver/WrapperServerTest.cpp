// Every wrapper of the client against the stand-in server, logged in as
// the sample's user: what the wrapper returns from the sample fixture and
// what it changed in the server's store.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "CaseName.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"

namespace fs = std::filesystem;

namespace {

// These overloads bring the wrappers' different return types to one string form, so that a single
// table can hold every expected result.
std::string Text(const PMString& s) { return s.GetUTF8String(); }
// Any non-zero value becomes "1", so the table doesn't depend on which true value a wrapper
// returns.
std::string Text(bool16 b) { return b ? "1" : "0"; }
std::string Text(int32 n) { return std::to_string(n); }

// An expected result that starts with this is "a new item's ID".
const std::string kNewItem = "<new item>";
// An expected result that starts with "*" is the end of a cache path.

using Check = std::function<void(ServerTest&, const std::string& result)>;

// One row of the table: a call on the client, the answer it should give, and an optional look at
// the store or the cache afterwards. The test body runs them in that order, so check sees the
// state that call left behind.
struct WrapperCase {
    const char* name;
    // Gets the fixture as well as the client, for rows that need a file to upload or have to touch
    // the cache folder.
    std::function<std::string(TQuorvane*, ServerTest&)> call;
    // Read in three ways by the test body: kNewItem accepts any answer that starts with a brace, a
    // leading "*" compares only the end of a path, and anything else, the empty string included,
    // must match exactly.
    std::string expected;
    // Receives the answer too, since a new item's ID or a downloaded file's path is known only
    // after the call. Rows with nothing more to verify pass nullptr.
    Check check;
};

// The test framework finds this by argument-dependent lookup when it prints a parameter. Without
// it, a failure would show the raw bytes of the struct instead of the row's name.
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

// The explicit length is needed to keep all 13 bytes: the 8 bytes of the PNG signature, the 4 of
// "-zx-" and the literal's closing zero. A transfer that changes line ends or stops at a zero byte
// therefore shows up when the stored file is compared with this string.
const std::string kUpload("\x89PNG\r\n\x1a\n-zx-", 13);

// Writes the upload into the test's own temporary folder, next to the client's cache folder and
// not inside it, so clearing that cache folder leaves the upload alone.
std::string UploadFile(ServerTest& t) {
    const std::string path = t.cache.File("upload.png");
    WriteFileText(path, kUpload);
    return path;
}

// A new item below that parent with that template and name.
Check NewItem(const char* parent, const char* templateName, const char* name) {
    // The lambda captures the pointers and not the text, so the arguments have to outlive the
    // table. The rows pass string literals, which live as long as the program.
    return [=](ServerTest& t, const std::string& id) {
        EXPECT_EQ(parent, t.ParentOf(id));
        // The template name has no read helper of its own, so template and name are both read from
        // the item in one store access.
        t.server.WithStore([&](ServerStore& s) {
            const StoreItem* item = s.Find(id);
            // Stops before the item is dereferenced. The assertion returns from this inner lambda
            // only, so the code that called the check carries on.
            ASSERT_NE(nullptr, item);
            EXPECT_EQ(templateName, item->templateName);
            EXPECT_EQ(name, item->name);
        });
    };
}

// Ignores the wrapper's answer and compares one stored field. A missing item or field fails with
// "<no item>" or "<no field>" in the message, which tells the two cases apart.
Check Field(const char* id, const char* field, const char* value) {
    return [=](ServerTest& t, const std::string&) { EXPECT_EQ(value, t.FieldOf(id, field)); };
}

// Compares the whole list in order, so it catches a wrong position as well as a missing or extra
// child. The refusal rows use it with the unchanged list to show that nothing was added.
Check Children(const char* id, const char* children) {
    return [=](ServerTest& t, const std::string&) { EXPECT_EQ(children, t.ChildrenOf(id)); };
}

// Takes the answer as the path of a file and expects each named file in the same folder. BuildXML
// with 1 as its second argument should put sky.png beside the XML file, and with 0 sky_low.png;
// the last argument of RenderItem and RenderTextFrame makes the same difference.
Check FilesBeside(std::vector<std::string> names) {
    return [=](ServerTest&, const std::string& path) {
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        for (const std::string& n : names) EXPECT_TRUE(fs::is_regular_file(fs::path(path).parent_path() / n)) << n;
    };
}

// With no names the loop has nothing to do, so only the returned path itself is checked.
Check Exists() { return FilesBeside({}); }

// Builds the table anew on each call, for the parameterised suite and again for the coverage test
// at the end. A refusal is an ordinary answer here: its row expects "", "0" or "FAILED" from a
// call that still counts as answered, often with a check that the store kept its old state. Since
// each row runs in its own fixture, a row may rename, move or delete sample items without a
// thought for the others.
std::vector<WrapperCase> Cases() {
    // The rows lean on one sample tree. {P-CATALOG} holds {B-1001}, which holds the folders
    // {D-2001} with {PG-1} and {D-2002} with {PG-2} and {PG-3}. {PG-3} is already checked out by
    // the user editor, so it serves the rows about another user's lock, while {PG-2} is free.
    // {RO-1} refuses changes and deletion. A change to these items in the fixture changes the
    // expected results of many rows.
    return {
        {"AddContentMergeItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->AddContentMergeItem("{F-SKY}", "Merge 2", "Merge two")); },
         kNewItem, NewItem("{F-SKY}", "P_ContentMerge", "Merge 2")},
        {"AddItem", [](TQuorvane* c, ServerTest&) { return Text(c->AddItem("P_Page", "{D-2002}", "Page 4", "Four")); },
         kNewItem, NewItem("{D-2002}", "P_Page", "Page 4")},
        {"AddItemFromBranch",
         [](TQuorvane* c, ServerTest&) {
             // Names the branch by its folder and its own name. The answer is "1" and not the new
             // item's ID, so the check has to find the item in another way.
             return Text(c->AddItemFromBranch("Page branches", "Two-column page", "Page 5", "Five", "{D-2002}"));
         },
         "1",
         [](ServerTest& t, const std::string&) {
             // The generated ID can be written out because each test starts a new server on the
             // same fixture, and the first item created there gets the number ending in 25. Adding
             // an item before this call would shift it.
             EXPECT_EQ("{PG-2},{PG-3},{00000000-0000-4000-8000-000000000025}", t.ChildrenOf("{D-2002}"));
             EXPECT_EQ("Page 5", t.NameOf("{00000000-0000-4000-8000-000000000025}"));
         }},
        {"AddItemWithInvalidName",
         [](TQuorvane* c, ServerTest&) { return Text(c->AddItem("P_Page", "{D-2002}", "a;b", "")); }, "",
         Children("{D-2002}", "{PG-2},{PG-3}")},
        {"AddLibraryFolder",
         [](TQuorvane* c, ServerTest&) {
             // The template comes last here, whereas AddItem takes it first. NewItem looks for
             // that same "Library folder" on the created item.
             return Text(c->AddLibraryFolder("{L-ROOT}", "Badges", "Badges", "Library folder"));
         },
         kNewItem, NewItem("{L-ROOT}", "Library folder", "Badges")},
        {"AddMasterSnippetItem",
         [](TQuorvane* c, ServerTest&) {
             return Text(c->AddMasterSnippetItem("{L-ROOT}", "Corner", "Corner", "-1.5", "2"));
         },
         kNewItem, NewItem("{L-ROOT}", "P_MasterSnippet", "Corner")},
        {"AddSoftTextItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->AddSoftTextItem("{P-CATALOG}", "Note text")); }, kNewItem,
         NewItem("{P-CATALOG}", "P_SoftText", "Note text")},
        {"AddStickyNote", [](TQuorvane* c, ServerTest&) { return Text(c->AddStickyNote("{PG-1}", "Note", "A note")); },
         kNewItem, NewItem("{PG-1}", "P_StickyNote", "Note")},
        {"AddItemBelowReadOnlyItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->AddStickyNote("{RO-1}", "Note", "")); }, "",
         Children("{RO-1}", "")},
        {"BuildXML", [](TQuorvane* c, ServerTest&) { return Text(c->BuildXML("{P-CATALOG}", 1, 0)); },
         "*/p-catalog/p-catalog.xml", FilesBeside({"catalogue-master.indd", "leaf.png", "sky.png"})},
        {"BuildXMLLowResolution", [](TQuorvane* c, ServerTest&) { return Text(c->BuildXML("{B-1001}", 0, 0)); },
         "*/b-1001/b-1001.xml", FilesBeside({"catalogue-master.indd", "leaf_low.png", "sky_low.png"})},
        {"BuildXMLOfAnItemWithoutXml", [](TQuorvane* c, ServerTest&) { return Text(c->BuildXML("{F-TITLE}", 0, 0)); },
         "", nullptr},
        {"CheckIfContentItem", [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfContentItem("{PR-1}")); }, "1",
         nullptr},
        {"CheckIfItemCanBeEditedWhenCheckedOutByAnother",
         [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfItemCanBeEdited("{PG-3}")); }, "0", nullptr},
        {"CheckIfItemCanBeEdited", [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfItemCanBeEdited("{PG-2}")); },
         "1", nullptr},
        {"CheckInPageItem",
         [](TQuorvane* c, ServerTest&) {
             // The lock is taken first so that the empty checkedOutBy afterwards proves a release.
             // {PG-2} starts out free, and without this step the check would pass even if the
             // check-in did nothing.
             c->CheckOutPageItem("{PG-2}");
             return Text(c->CheckInPageItem("{PG-2}"));
         },
         "1",
         [](ServerTest& t, const std::string&) {
             // An empty user name is how the store marks an item that nobody has checked out.
             t.server.WithStore([](ServerStore& s) { EXPECT_EQ("", s.Find("{PG-2}")->checkedOutBy); });
         }},
        {"CheckInPageItemOfAnother", [](TQuorvane* c, ServerTest&) { return Text(c->CheckInPageItem("{PG-3}")); }, "0",
         nullptr},
        {"CheckItemIsCheckedOut", [](TQuorvane* c, ServerTest&) { return Text(c->CheckItemIsCheckedOut("{PG-3}")); },
         "1", nullptr},
        {"CheckOutPageItem", [](TQuorvane* c, ServerTest&) { return Text(c->CheckOutPageItem("{PG-2}")); }, "1",
         [](ServerTest& t, const std::string&) {
             // The lock carries the name of the logged-in user, not a mere flag, which is what
             // lets the server tell one's own lock from another user's.
             t.server.WithStore([](ServerStore& s) { EXPECT_EQ("demo", s.Find("{PG-2}")->checkedOutBy); });
         }},
        {"CheckRequestedPrivelegeRefused",
         [](TQuorvane* c, ServerTest&) { return Text(c->CheckRequestedPrivelege("{RO-1}", "write")); }, "0", nullptr},
        {"CheckRequestedPrivelege",
         [](TQuorvane* c, ServerTest&) { return Text(c->CheckRequestedPrivelege("{PG-1}", "delete")); }, "1", nullptr},
        {"CollectDataString",
         [](TQuorvane* c, ServerTest&) { return Text(c->CollectDataString("{B-1001}|{MD-LEAF}", 0, 0, 1)); },
         "{B-1001};Spring catalogue;;P_Book;;/Projects/Spring catalogue/Spring catalogue;;{D-2001}|{D-2002}|;63;icons/book.png;;;;;;"
         "#{MD-LEAF};Leaf;Green leaf;P_Media;;/Media/Leaf;;;63;;;;;;;",
         nullptr},
        {"CollectDataStringOfReferences",
         [](TQuorvane* c, ServerTest&) { return Text(c->CollectDataString("{I-LEAF}", 0, 0, 1)); },
         "{I-LEAF};Leaf image;;P_Image;;/Projects/Spring catalogue/Spring catalogue/Cover/Page 1/Leaf frame/Leaf image;;;63;;;;"
         "{MD-LEAF};Green leaf;Green leaf;",
         nullptr},
        {"CollectDataStringFromWorkBox",
         [](TQuorvane* c, ServerTest&) {
             // The sample user's checked-out items are the source of this list, so the page must
             // be checked out before the call. The answer then describes {PG-2} although no ID is
             // passed.
             c->CheckOutPageItem("{PG-2}");
             // The empty ID goes together with 1 as the second argument; the rows that name their
             // items pass 0 there. In the answer, semicolons separate the values of an item and
             // "|" separates the IDs of its children, as in {F-BODY}|{F-SKY}|.
             return Text(c->CollectDataString("", 1, 0, 6));
         },
         "{PG-2};Page 2;;P_Page;;/Projects/Spring catalogue/Spring catalogue/Products/Page 2;;{F-BODY}|{F-SKY}|;63;icons/page.png;;;;;;",
         nullptr},
        {"CreateStaticTextItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->CreateStaticTextItem("{F-TITLE}", "Hello", "Static")); }, "1",
         Children("{F-TITLE}", "{00000000-0000-4000-8000-000000000025}")},
        {"DeleteItem", [](TQuorvane* c, ServerTest&) { return Text(c->DeleteItem("{PG-1}")); }, "SUCCESS",
         [](ServerTest& t, const std::string&) {
             // {PG-1} was the only child of {D-2001}, so the list becomes empty.
             EXPECT_EQ("", t.ChildrenOf("{D-2001}"));
             EXPECT_EQ("<no item>", t.NameOf("{F-LEAF}"));  // with its subtree
         }},
        {"DeleteItemWithoutTheRight", [](TQuorvane* c, ServerTest&) { return Text(c->DeleteItem("{RO-1}")); }, "",
         [](ServerTest& t, const std::string&) { EXPECT_EQ("Read-only notes", t.NameOf("{RO-1}")); }},
        {"CheckIfItemExist", [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfItemExist("{PG-1}")); }, "1",
         nullptr},
        {"CheckIfItemExistByPath", [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfItemExist("/Media/Sky")); },
         "1", nullptr},
        {"CheckIfItemExistUnknown", [](TQuorvane* c, ServerTest&) { return Text(c->CheckIfItemExist("{NONE}")); }, "0",
         nullptr},
        {"DownloadCountryFlag", [](TQuorvane* c, ServerTest&) { return Text(c->DownloadCountryFlag()); },
         "*/Flags/en.png", Exists()},
        {"DownloadImage", [](TQuorvane* c, ServerTest&) { return Text(c->DownloadImage("{MD-LEAF}", "ImageViewer")); },
         "*.png", Exists()},
        {"GetDataFieldValue", [](TQuorvane* c, ServerTest&) { return Text(c->GetDataFieldValue("{PR-1}", "Price")); },
         "49.00", nullptr},
        {"DownloadImageThumbnail",
         [](TQuorvane* c, ServerTest&) {
             // Filled by the wrapper as a second result beside the returned path.
             PMString name;
             const PMString path = c->DownloadImageThumbnail("{MD-LEAF}", "ImageViewer", name);
             // Joins both results so that one expected string covers them: the end "_th.png|Green
             // leaf" checks the path's suffix and the name together. The check cuts at the last
             // "|" to get the path back, so the name must not contain that character.
             return Text(path) + "|" + Text(name);
         },
         "*_th.png|Green leaf",
         [](ServerTest&, const std::string& r) { EXPECT_TRUE(fs::is_regular_file(r.substr(0, r.rfind('|')))); }},
        {"GetItemDisplayNameByID",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetItemDisplayNameByID("{MD-LEAF}")); }, "Green leaf", nullptr},
        {"GetItemNameByID", [](TQuorvane* c, ServerTest&) { return Text(c->GetItemNameByID("{MD-LEAF}")); }, "Leaf",
         nullptr},
        {"DownloadMaster", [](TQuorvane* c, ServerTest&) { return Text(c->DownloadMaster("{MS-A}", "Masters")); },
         "*.indd", Exists()},
        {"DownloadMasterOfAnItemWithoutMaster",
         [](TQuorvane* c, ServerTest&) { return Text(c->DownloadMaster("{SN-1}", "Masters")); }, "FAILED", nullptr},
        {"DuplicateItem",
         [](TQuorvane* c, ServerTest&) {
             // This wrapper's outcome is judged by the store alone. The fixed "-" below only gives
             // the row an answer to match.
             c->DuplicateItem("{PG-2}", 1, 2);
             return std::string("-");
         },
         "-",
         [](ServerTest& t, const std::string&) {
             // Both copies stand directly after the original and before {PG-3}. IDs are handed out
             // in order of creation: the first copy uses 25 to 28 for the page, its two frames and
             // the one item below them, so the second copy starts at 29.
             EXPECT_EQ("{PG-2},{00000000-0000-4000-8000-000000000025},{00000000-0000-4000-8000-000000000029},{PG-3}",
                       t.ChildrenOf("{D-2002}"));
             // A copy keeps the name of its source, so siblings with equal names are allowed and
             // only the ID tells them apart.
             EXPECT_EQ("Page 2", t.NameOf("{00000000-0000-4000-8000-000000000025}"));
             // With its children: the copy's frames and their children.
             EXPECT_EQ("{00000000-0000-4000-8000-000000000026},{00000000-0000-4000-8000-000000000027}",
                       t.ChildrenOf("{00000000-0000-4000-8000-000000000025}"));
         }},
        {"ExecuteTask",
         [](TQuorvane* c, ServerTest&) { return Text(c->ExecuteTask("{P-CATALOG}", "a", "b", "c", "d", "e")); },
         "SUCCESS", nullptr},
        {"ExecuteWorkflowCommand",
         [](TQuorvane* c, ServerTest&) {
             // "submit" is the command that GetItemWorkflowInfo lists for this item in its draft
             // state. "approve" is not listed there, which is why the row that tries it expects an
             // empty answer.
             return Text(c->ExecuteWorkflowCommand("{P-CATALOG}", "submit", "looks good"));
         },
         "SUCCESS",
         [](ServerTest& t, const std::string&) {
             // The command has to move the item to its next state, not just report success.
             t.server.WithStore([](ServerStore& s) { EXPECT_EQ("review", s.Find("{P-CATALOG}")->workflowState); });
             // The comment ends up in an ordinary field of the item, so it can be read like any
             // other field.
             EXPECT_EQ("looks good", t.FieldOf("{P-CATALOG}", "Workflow comments"));
         }},
        {"ExecuteWorkflowCommandNotOffered",
         [](TQuorvane* c, ServerTest&) { return Text(c->ExecuteWorkflowCommand("{P-CATALOG}", "approve", "")); }, "",
         nullptr},
        {"HasField", [](TQuorvane* c, ServerTest&) { return Text(c->HasField("{PR-1}", "Price")); }, "1", nullptr},
        {"FetchBranchesFromFolder",
         [](TQuorvane* c, ServerTest&) { return Text(c->FetchBranchesFromFolder("Page branches")); },
         "BR-PAGE|Two-column page", nullptr},
        {"FetchImageScalingMethods", [](TQuorvane* c, ServerTest&) { return Text(c->FetchImageScalingMethods()); },
         "1|Fit|2|Fill|3|None", nullptr},
        {"FetchOwnerOfItem", [](TQuorvane* c, ServerTest&) { return Text(c->FetchOwnerOfItem("{PG-3}")); }, "editor",
         nullptr},
        {"FetchTextItemPattern", [](TQuorvane* c, ServerTest&) { return Text(c->FetchTextItemPattern("{ST-1}")); },
         "*/st-1/st-1.xml", Exists()},
        {"FetchStartNumberFirstPage",
         [](TQuorvane* c, ServerTest&) { return Text(c->FetchStartNumberFirstPage("{D-2002}")); }, "2", nullptr},
        {"GetDataFieldsValues",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetDataFieldsValues("{PR-1}", "Price|Photo|None", "|")); },
         "49.00|{MD-LEAF}|", nullptr},
        {"GetDefaultSettingRootItemId",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetDefaultSettingRootItemId("Projects root folder")); },
         "{P-PROJECTS}", nullptr},
        {"DownloadImageByFieldName",
         [](TQuorvane* c, ServerTest&) {
             // Passes the media ID along with the field name. The row after this one leaves the ID
             // empty, so there the file has to be found through the field's own value, {MD-LEAF},
             // and the expected path names leaf.png.
             return Text(c->DownloadImageByFieldName("{PR-1}", "Photo", "{MD-LEAF}", "Content"));
         },
         "*.png", Exists()},
        {"DownloadImageByFieldNameWithoutMediaID",
         [](TQuorvane* c, ServerTest&) { return Text(c->DownloadImageByFieldName("{PR-1}", "Photo", "", "Content")); },
         "*/leaf.png", Exists()},
        {"GetMediaItemIDByFieldName",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetMediaItemIDByFieldName("{PR-1}", "Photo")); }, "{MD-LEAF}",
         nullptr},
        {"IsItemNameValid",
         [](TQuorvane* c, ServerTest&) {
             // Three answers in one string, so "100" means that the first name is valid, and that
             // the one with a semicolon and the lone space are both refused.
             return Text(c->IsItemNameValid("Spring 2027")) + Text(c->IsItemNameValid("a;b")) +
                    Text(c->IsItemNameValid(" "));
         },
         "100", nullptr},
        {"GetImageFrameChildID", [](TQuorvane* c, ServerTest&) { return Text(c->GetImageFrameChildID("{F-LEAF}")); },
         "{I-LEAF}", nullptr},
        {"GetFrameChildId",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetFrameChildId("{F-SKY}", "p_contentmerge")); }, "{CM-1}",
         nullptr},
        {"GetNumberOfLinksForItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->GetNumberOfLinksForItem("{MD-LEAF}")); }, "1", nullptr},
        {"GetImagesIDsNames", [](TQuorvane* c, ServerTest&) { return Text(c->GetImagesIDsNames("{M-ROOT}")); },
         "{MD-LEAF}|Leaf;{MD-SKY}|Sky", nullptr},
        {"GetImagesLibStartNodeId", [](TQuorvane* c, ServerTest&) { return Text(c->GetImagesLibStartNodeId()); },
         "{M-ROOT}", nullptr},
        {"GetItemTemplateID", [](TQuorvane* c, ServerTest&) { return Text(c->GetItemTemplateID("{PG-1}")); },
         "{T-PAGE}", nullptr},
        {"GetItemTemplateName", [](TQuorvane* c, ServerTest&) { return Text(c->GetItemTemplateName("{PG-1}")); },
         "P_Page", nullptr},
        {"GetItemWorkflowInfo", [](TQuorvane* c, ServerTest&) { return Text(c->GetItemWorkflowInfo("{P-CATALOG}")); },
         "Catalogue workflow|Draft|Spring catalogue|P_Project|draft|null|null|demo|submit|Submit for review", nullptr},
        {"GetLanguagesAsString", [](TQuorvane* c, ServerTest&) { return Text(c->GetLanguagesAsString()); },
         "English|Deutsch", nullptr},
        {"GetLanguageByIndex", [](TQuorvane* c, ServerTest&) { return Text(c->GetLanguageByIndex(1)); }, "Deutsch",
         nullptr},
        {"GetLibrariesSettingsItemId", [](TQuorvane* c, ServerTest&) { return Text(c->GetLibrariesSettingsItemId(2)); },
         "{C-ROOT}", nullptr},
        {"GetParentID", [](TQuorvane* c, ServerTest&) { return Text(c->GetParentID("{PG-1}")); }, "{D-2001}", nullptr},
        {"GetUserDefaultLanguage", [](TQuorvane* c, ServerTest&) { return Text(c->GetUserDefaultLanguage()); }, "0",
         nullptr},
        {"LookupProject", [](TQuorvane* c, ServerTest&) { return Text(c->LookupProject("{F-LEAF}")); }, "{P-CATALOG}",
         nullptr},
        {"MoveItemDown", [](TQuorvane* c, ServerTest&) { return Text(c->MoveItemDown("{PG-2}")); }, "SUCCESS",
         Children("{D-2002}", "{PG-3},{PG-2}")},
        {"MoveItemFirst", [](TQuorvane* c, ServerTest&) { return Text(c->MoveItemFirst("{ST-1}")); }, "SUCCESS",
         Children("{P-CATALOG}", "{ST-1},{B-1001},{R-PRICE},{RO-1},{SF-1}")},
        {"MoveItemLast", [](TQuorvane* c, ServerTest&) { return Text(c->MoveItemLast("{B-1001}")); }, "SUCCESS",
         Children("{P-CATALOG}", "{R-PRICE},{ST-1},{RO-1},{SF-1},{B-1001}")},
        {"MoveItemUp", [](TQuorvane* c, ServerTest&) { return Text(c->MoveItemUp("{D-2002}")); }, "SUCCESS",
         Children("{B-1001}", "{D-2002},{D-2001}")},
        {"ProcessCopyAndPasteCommand",
         [](TQuorvane* c, ServerTest&) { return Text(c->ProcessCopyAndPasteCommand("{SN-1}", "{X-ROOT}", "copy")); },
         "1",
         [](ServerTest& t, const std::string&) {
             // A copy leaves the source where it was, which sets it apart from the "cut" of the
             // extension browser row.
             EXPECT_EQ("{L-ROOT}", t.ParentOf("{SN-1}"));
             // The child list is used directly as an ID, which works only while {X-ROOT} has
             // exactly one child. With two, the joined list would match no item and NameOf would
             // give "<no item>". The copy's new ID therefore need not be known.
             EXPECT_EQ("Price badge", t.NameOf(t.ChildrenOf("{X-ROOT}")));
         }},
        {"ProcessCopyAndPasteCommandIntoItsOwnSubtree",
         [](TQuorvane* c, ServerTest&) { return Text(c->ProcessCopyAndPasteCommand("{B-1001}", "{PG-1}", "copy")); },
         "0", Children("{PG-1}", "{F-TITLE},{F-LEAF}")},
        {"ProcessCopyAndPasteCommandExtensionBrowser",
         [](TQuorvane* c, ServerTest&) {
             // After "cut" the item keeps its ID and only its parent changes, so the check asks
             // for the parent of {SN-1} itself.
             return Text(c->ProcessCopyAndPasteCommandExtensionBrowser("{SN-1}", "{X-ROOT}", "cut"));
         },
         "1", [](ServerTest& t, const std::string&) { EXPECT_EQ("{X-ROOT}", t.ParentOf("{SN-1}")); }},
        {"ProcessDragAndDropCommand",
         [](TQuorvane* c, ServerTest&) { return Text(c->ProcessDragAndDropCommand("{PG-3}", "{D-2001}")); }, "1",
         Children("{D-2001}", "{PG-1},{PG-3}")},
        {"ProcessDragAndDropCommandIntoItsOwnSubtree",
         [](TQuorvane* c, ServerTest&) { return Text(c->ProcessDragAndDropCommand("{B-1001}", "{PG-1}")); }, "0",
         [](ServerTest& t, const std::string&) { EXPECT_EQ("{P-CATALOG}", t.ParentOf("{B-1001}")); }},
        {"RenderItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->RenderItem("", "{R-PRICE}", "P_ImageFrame", "", "", 0)); },
         "*/r-price/r-price.xml", FilesBeside({"sky_low.png"})},
        {"RenderTextFrame",
         [](TQuorvane* c, ServerTest&) { return Text(c->RenderTextFrame("{R-PRICE}", "P_TextFrame", "<Story/>", 1)); },
         "*/r-price/r-price.xml", FilesBeside({"sky.png"})},
        {"RenumberPagesInDocument",
         [](TQuorvane* c, ServerTest&) { return Text(c->RenumberPagesInDocument("{B-1001}", "10")); }, "1",
         [](ServerTest& t, const std::string&) {
             // The count runs on across the folders of the book: {PG-1} in {D-2001} gets 10, then
             // {PG-2} and {PG-3} in {D-2002} get 11 and 12. Renumbering the folder {D-2002} alone
             // from 5, as the next row does, gives {PG-3} the number 6.
             EXPECT_EQ("10", t.FieldOf("{PG-1}", "PageNumber"));
             EXPECT_EQ("12", t.FieldOf("{PG-3}", "PageNumber"));
         }},
        {"RenumberPagesInFolder",
         [](TQuorvane* c, ServerTest&) { return Text(c->RenumberPagesInFolder("{D-2002}", "5")); }, "1",
         Field("{PG-3}", "PageNumber", "6")},
        {"RenumberPagesWithABadNumber",
         [](TQuorvane* c, ServerTest&) { return Text(c->RenumberPagesInFolder("{D-2002}", "x")); }, "0",
         Field("{PG-3}", "PageNumber", "3")},
        {"SaveMediaDocumentAsNewItem",
         [](TQuorvane* c, ServerTest& t) {
             // The target is a folder, so the upload becomes a new item below it. The mixed-case
             // extension is deliberate input for the checks on the name and the extension.
             return Text(c->SaveMediaDocument("{M-ROOT}", "Tree.PNG", PMString(UploadFile(t).c_str()), 1));
         },
         kNewItem,
         [](ServerTest& t, const std::string& id) {
             // NewItem returns a function, which is called here at once so that this row can add
             // its own checks. "Tree.PNG" is expected to split into the name "Tree" and the
             // lower-case extension "png".
             NewItem("{M-ROOT}", "P_Media", "Tree")(t, id);
             EXPECT_EQ("png", t.FieldOf(id, "Extension"));
             // Only the path is fetched inside the store callback; the file is read after the
             // access has ended.
             std::string kept;
             t.server.WithStore([&](ServerStore& s) { kept = s.UploadPath(s.Find(id)->mediaFile); });
             // An empty path would make the comparison below fail with a misleading message, so
             // the test stops here first.
             ASSERT_FALSE(kept.empty());
             // Compares byte by byte with what was sent, including the zero byte at the end.
             EXPECT_EQ(kUpload, ReadFileText(kept));
         }},
        {"SaveMediaDocumentReplacesTheFile",
         [](TQuorvane* c, ServerTest& t) {
             // Saving to an existing media item replaces its file and answers with the same ID,
             // where saving to a folder creates an item. The answer is stored before the cache is
             // removed, because the order save, clear, download is what the row is about. With the
             // cache folder still there, a copy from an earlier download could hide a file that
             // was never replaced.
             const std::string saved =
                 Text(c->SaveMediaDocument("{MD-SKY}", "sky2.png", PMString(UploadFile(t).c_str()), 0));
             // The new file is what a download now gets.
             fs::remove_all(t.cache.File(kServerHost));
             // Puts the ID and the downloaded bytes into one string, so the exact comparison
             // proves both that no new item was made and that the download delivers the new
             // content.
             return saved + "|" + ReadFileText(Text(c->DownloadImage("{MD-SKY}", "Check")));
         },
         "{MD-SKY}|" + kUpload, nullptr},
        {"SearchImagesIdsAndNames",
         [](TQuorvane* c, ServerTest&) { return Text(c->SearchImagesIdsAndNames("{M-ROOT}", "SK")); }, "{MD-SKY}|Sky",
         nullptr},
        {"SetAttributesByXML",
         [](TQuorvane* c, ServerTest&) {
             // Each attr element becomes a field of the item, so the check reads X back with
             // FieldOf. The next row sends an element that is never closed and expects an empty
             // answer.
             return Text(c->SetAttributesByXML("{F-TITLE}", "<attrs><attr name=\"X\" value=\"12\" /></attrs>"));
         },
         "SUCCESS", Field("{F-TITLE}", "X", "12")},
        {"SetAttributesByXMLNotXml",
         [](TQuorvane* c, ServerTest&) { return Text(c->SetAttributesByXML("{F-TITLE}", "<attrs>")); }, "", nullptr},
        {"SetDataFieldValue",
         [](TQuorvane* c, ServerTest&) { return Text(c->SetDataFieldValue("{PR-1}", "Price", "59.00")); }, "1",
         Field("{PR-1}", "Price", "59.00")},
        {"SetDataFieldValueOfUnknownItem",
         [](TQuorvane* c, ServerTest&) { return Text(c->SetDataFieldValue("{NONE}", "Price", "1")); }, "0", nullptr},
        {"SetDataFieldsValues",
         [](TQuorvane* c, ServerTest&) { return Text(c->SetDataFieldsValues("{PR-1}", "Price;Colour", "1;red", ";")); },
         "2", Field("{PR-1}", "Colour", "red")},
        {"SetItemDisplayName",
         [](TQuorvane* c, ServerTest&) { return Text(c->SetItemDisplayName("{PG-1}", "First page")); }, "1",
         [](ServerTest& t, const std::string&) {
             // The display name is a member of the item and not an entry in its fields, so FieldOf
             // can't reach it. The same goes for itemXml and contentXml below.
             t.server.WithStore([](ServerStore& s) { EXPECT_EQ("First page", s.Find("{PG-1}")->displayName); });
         }},
        {"SetItemName", [](TQuorvane* c, ServerTest&) { return Text(c->SetItemName("{PG-1}", "Page one")); }, "1",
         [](ServerTest& t, const std::string&) { EXPECT_EQ("Page one", t.NameOf("{PG-1}")); }},
        {"SetItemNameRefused", [](TQuorvane* c, ServerTest&) { return Text(c->SetItemName("{PG-1}", "a#b")); }, "0",
         [](ServerTest& t, const std::string&) { EXPECT_EQ("Page 1", t.NameOf("{PG-1}")); }},
        {"SetItemsByXML",
         [](TQuorvane* c, ServerTest&) {
             // Here the attributes are kept as XML on the item named by itemId, while
             // SetAttributesByXML turns them into fields.
             return Text(c->SetItemsByXML(
                 "<Items><Item itemId=\"{F-LEAF}\"><attrs><attr name=\"W\" value=\"1\" /></attrs></Item></Items>"));
         },
         "SUCCESS",
         [](ServerTest& t, const std::string&) {
             t.server.WithStore([](ServerStore& s) {
                 // The server stores the XML as it writes it out itself, not the text that was
                 // sent: the space before "/>" in the request is gone. An expected value here has
                 // to follow the server's form.
                 EXPECT_EQ("<attrs><attr name=\"W\" value=\"1\"/></attrs>", s.Find("{F-LEAF}")->itemXml);
             });
         }},
        {"SetItemsContentByXML",
         [](TQuorvane* c, ServerTest&) {
             // One of the two items doesn't exist. The answer "1" counts the items that were
             // updated, so an unknown ID is passed over and doesn't make the whole request fail.
             return Text(c->SetItemsContentByXML(
                 "<Items><Item itemId=\"{F-BODY}\"><Story>New</Story></Item><Item itemId=\"{NONE}\"/></Items>"));
         },
         "1",
         [](ServerTest& t, const std::string&) {
             // Only what stands inside the Item element is stored; the element itself merely
             // carries the ID.
             t.server.WithStore(
                 [](ServerStore& s) { EXPECT_EQ("<Story>New</Story>", s.Find("{F-BODY}")->contentXml); });
         }},
    };
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the one that ServerTest already has. The framework makes a new fixture for each row, and
// with it a new server and cache folder.
class WrapperServerTest : public ServerTest, public ::testing::WithParamInterface<WrapperCase> {};

// Runs one row: log in, call the wrapper, compare its answer, then look at what it left behind.
// The comparisons only record failures, so a wrong answer doesn't hide what the check has to say
// about the store.
TEST_P(WrapperServerTest, AnswersFromTheFixtureAndChangesTheStore) {
    const WrapperCase& c = GetParam();
    // The wrappers work within a session, so a row without a login would fail for a reason that
    // has nothing to do with its wrapper.
    ASSERT_TRUE(LogIn());
    TQuorvane* client = Client();
    const std::string result = c.call(client, *this);
    // Comes before the comparison because "" and "0" are also what a failed call could leave. Only
    // with this can a row that expects a refusal tell the server's refusal from a broken call. It
    // reports on the last call of the row, so in a row with two calls the first one is judged by
    // its effect alone.
    EXPECT_EQ(TQuorvane::kCallAnswered, client->GetLastCallOutcome()) << client->GetLastFaultString().GetUTF8String();
    // A generated ID isn't compared in full; an opening brace is enough to tell it from an empty
    // refusal, and the row's check then looks the item up by it.
    if (c.expected == kNewItem) {
        // The space stands in for an empty answer, since front() on an empty string is undefined.
        // It never equals the brace, so an empty answer fails.
        EXPECT_EQ('{', result.empty() ? ' ' : result.front()) << result;
    } else if (!c.expected.empty() && c.expected[0] == '*') {
        const std::string end = c.expected.substr(1);
        // The length test has to come first: sizes are unsigned, so for an answer shorter than the
        // expected end the subtraction would wrap to a huge position and compare would throw. With
        // an answer of 40 characters and an end of 13, the comparison starts at 27.
        EXPECT_TRUE(result.size() >= end.size() && result.compare(result.size() - end.size(), end.size(), end) == 0)
            << result << " does not end with " << end;
        // Position 0 means that the answer begins with the cache path. A file that has the right
        // ending but lies outside the test's temporary folder fails here.
        EXPECT_EQ(0u, result.find(cache.Path())) << result;
    } else {
        // An empty expected string ends up here as well and demands an empty answer; it doesn't
        // mean that anything goes.
        EXPECT_EQ(c.expected, result);
    }
    // A row with nullptr holds an empty function, and calling that would throw.
    if (c.check) c.check(*this, result);
}

// Takes each test's name from the row, so a failing wrapper can be picked out and rerun by name.
// The names must be unique and made of letters, digits and underscores, or the framework rejects
// them.
INSTANTIATE_TEST_SUITE_P(Wrappers, WrapperServerTest, ::testing::ValuesIn(Cases()), CaseNameOf<&WrapperCase::name>());

// Every wrapper that the client declares is in the table above.
TEST(WrapperServerTable, CoversEveryWrapper) {
    // Gathers the names of the rows and not the functions they call, so the name is what ties a
    // row to a wrapper. The set may hold more than the list below, such as the refusal rows, and
    // these extras aren't reported.
    std::set<std::string> names;
    for (const WrapperCase& c : Cases()) names.insert(c.name);
    // Kept by hand: a wrapper added to the client is noticed here only once its name is in this
    // list. SaveMediaDocument has no row under its plain name and appears as its two cases, a new
    // item and a replaced file. Renaming a row means changing its entry here too.
    const char* const wrappers[] = {"AddContentMergeItem",
                                    "AddItem",
                                    "AddItemFromBranch",
                                    "AddLibraryFolder",
                                    "AddMasterSnippetItem",
                                    "AddSoftTextItem",
                                    "AddStickyNote",
                                    "BuildXML",
                                    "CheckIfContentItem",
                                    "CheckIfItemCanBeEdited",
                                    "CheckInPageItem",
                                    "CheckItemIsCheckedOut",
                                    "CheckOutPageItem",
                                    "CheckRequestedPrivelege",
                                    "CollectDataString",
                                    "CreateStaticTextItem",
                                    "DeleteItem",
                                    "CheckIfItemExist",
                                    "DownloadCountryFlag",
                                    "DownloadImage",
                                    "GetDataFieldValue",
                                    "DownloadImageThumbnail",
                                    "GetItemDisplayNameByID",
                                    "GetItemNameByID",
                                    "DownloadMaster",
                                    "DuplicateItem",
                                    "ExecuteTask",
                                    "ExecuteWorkflowCommand",
                                    "HasField",
                                    "FetchBranchesFromFolder",
                                    "FetchImageScalingMethods",
                                    "FetchOwnerOfItem",
                                    "FetchTextItemPattern",
                                    "FetchStartNumberFirstPage",
                                    "GetDataFieldsValues",
                                    "GetDefaultSettingRootItemId",
                                    "DownloadImageByFieldName",
                                    "GetMediaItemIDByFieldName",
                                    "IsItemNameValid",
                                    "GetImageFrameChildID",
                                    "GetFrameChildId",
                                    "GetNumberOfLinksForItem",
                                    "GetImagesIDsNames",
                                    "GetImagesLibStartNodeId",
                                    "GetItemTemplateID",
                                    "GetItemTemplateName",
                                    "GetItemWorkflowInfo",
                                    "GetLanguagesAsString",
                                    "GetLanguageByIndex",
                                    "GetLibrariesSettingsItemId",
                                    "GetParentID",
                                    "GetUserDefaultLanguage",
                                    "LookupProject",
                                    "MoveItemDown",
                                    "MoveItemFirst",
                                    "MoveItemLast",
                                    "MoveItemUp",
                                    "ProcessCopyAndPasteCommand",
                                    "ProcessCopyAndPasteCommandExtensionBrowser",
                                    "ProcessDragAndDropCommand",
                                    "RenderItem",
                                    "RenderTextFrame",
                                    "RenumberPagesInDocument",
                                    "RenumberPagesInFolder",
                                    "SaveMediaDocumentAsNewItem",
                                    "SaveMediaDocumentReplacesTheFile",
                                    "SearchImagesIdsAndNames",
                                    "SetAttributesByXML",
                                    "SetDataFieldValue",
                                    "SetDataFieldsValues",
                                    "SetItemDisplayName",
                                    "SetItemName",
                                    "SetItemsByXML",
                                    "SetItemsContentByXML"};
    // Records each missing name and goes on, so one run lists all the gaps.
    for (const char* w : wrappers) EXPECT_TRUE(names.count(w)) << w;
}

}  // namespace
