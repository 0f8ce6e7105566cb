// The project panel's load and save tasks in the host with the plug-in
// loaded and logged in against the stand-in server on this folder's
// fixture: the load guards, a project built into open documents, the
// templates the tasks take, and saves whose rights, failures and static
// texts the server's store shows. The tasks run from this test's own copy
// of the tree code; the panels, their trees and the dialogs are the
// plug-in's.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "CaseName.h"
#include "Documents.h"
#include "HostUI.h"
#include "IMTObjectData.h"
#include "LayoutContext.h"
#include "MTButtonEvents.h"
#include "MTObject.h"
#include "PageItems.h"
#include "ProjectTVHelper.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "Spreads.h"
#include "Stories.h"
#include "TCommands.h"
#include "TestSupport.h"
#include "TextModel.h"
#include "TreeTestSupport.h"

namespace {

// The panel and tree every load and save button event here is aimed at; Choose looks the master
// name up in the same pair, so both must name the same tree.
constexpr WidgetID kPanel = kMTPanelWidgetID;
constexpr WidgetID kTree = kMTTreeViewWidgetID;

// Each test begins with {PRJ-A} as the session's project and with empty alert and request records.
// Tests pick an item with Load or SaveSelected, then judge the outcome by the alerts, the server's
// log, its store and the host's open documents.
class LoadSave : public PluginSessionTest {
public:
    void SetUp() override {
        PluginSessionTest::SetUp();
        // A fatal failure in the base class only returns from its own SetUp, so without this check
        // the lines below would run on a session that did not start.
        if (HasFatalFailure()) return;
        SetSessionValue("ProjectItemID", "{PRJ-A}");
        MTButtonEvents::RefreshProjectContext("");
        // Cleared last, so that alerts and requests of the login and the project refresh do not
        // count in a test that expects none.
        HostAlerts::ClearRecords();
        ClearLog();
    }
    void TearDown() override {
        // Open documents and queued dialog answers are held by the host, not by the fixture. They
        // are dropped here, while the session still stands, so that a test that stopped at an
        // ASSERT leaves nothing to the next one.
        HostDocuments::CloseAll();
        HostScriptedDialogs::Clear();
        PluginSessionTest::TearDown();
    }
    // Stands in for the click in the tree by writing the two session values the tasks read. The
    // master name comes from the tree itself, so the item has to be in the project's tree; the
    // Templates tests write both values by hand instead.
    static void Choose(const char* id) {
        SetSessionValue("SelectedItemID", id);
        SetSessionValue("SelectedMaster", ProjectTVHelper::GetItemsMasterName(id, kPanel, kTree).GetUTF8String());
    }
    static void Load(const char* id) {
        Choose(id);
        MTButtonEvents::LoadSelectedItem(kPanel, kTree);
    }
    // How many requests of the operation the server had since the last clear.
    int Count(const std::string& operation) const {
        // The whole operation name is compared, so SetItemsByXml and SetItemsContentByXml are
        // counted apart.
        int n = 0;
        for (const std::string& line : server.Log())
            if (nlohmann::json::parse(line, nullptr, false).value("operation", "") == operation) ++n;
        return n;
    }
    // The page item of the open documents that carries the ID; its
    // document becomes the front document.
    static UIDRef Frame(const char* id) {
        // The label search takes no document, so each open document is brought to the front before
        // it is searched. The search stops at the first hit, which leaves that document in front.
        for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i) {
            HostDocuments::SetFrontDocument(HostDocuments::GetNthDocument(i));
            const UIDList items = HostLayout::FindItemsByLabels({{PMString("QuorvaneID"), PMString(id)}});
            if (!items.IsEmpty()) return items.GetRef(0);
        }
        // Nothing carries the ID: callers recognise this by a null GetDataBase(), and the last
        // document searched stays in front.
        return UIDRef::gNull;
    }
    // Each name is followed by a semicolon, as in "Cover page;Products;". A name found at position
    // 0 is therefore the first document's, and ";Products" can only match the start of a later
    // name.
    static std::string DocumentNames() {
        std::string out;
        for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i)
            out += HostDocuments::GetName(HostDocuments::GetNthDocument(i)).GetUTF8String() + ";";
        return out;
    }
    // Position 0 puts the words in front of the story's text: "Summer, " before "Spring catalogue"
    // gives "Summer, Spring catalogue".
    static void InsertText(const UIDRef& frame, const char* text) {
        const UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
        ASSERT_EQ(HostText::InsertText(story, 0, WideString(text)), kSuccess);
    }
    // Saves the selected frames with or without their stories.
    static void SaveSelected(std::initializer_list<const char*> ids, bool content) {
        // A UIDList holds items of one database. The list starts without one and takes that of the
        // first frame, so all IDs passed in must lie in the same document.
        UIDList items(nil);
        for (const char* id : ids) {
            const UIDRef frame = Frame(id);
            if (!items.GetDataBase()) items = UIDList(frame.GetDataBase());
            items.Append(frame.GetUID());
        }
        // The user works in the frames' document: its layout window in front.
        const UIDRef document = HostDocuments::GetDocumentOf(items.GetDataBase());
        if (!HostDocuments::HasLayoutWindow(document)) HostDocuments::OpenLayoutWindow(document);
        HostDocuments::SetFrontDocument(document);
        HostLayout::SelectItems(items);
        // If the host selected fewer items than asked, the save would cover fewer frames and the
        // checks after it would mislead; this shows the cause at once.
        EXPECT_EQ(HostLayout::GetSelectedItems().Length(), items.Length());
        // The answers have to be queued before the save is called, because the dialog opens and is
        // answered inside that call. The first step sets the check box for the stories to 1 or 0.
        HostScriptedDialogs::Push(
            RsrcID(273),
            {DialogStep{DialogStep::kTick, kMTSaveSecondCheckBoxWidgetID, "", content ? 1 : 0}, DialogStep{}});
        MTButtonEvents::SaveSelectedPageItems();
    }
    // The item is copied inside the callback, so no pointer into the store outlives it. An unknown
    // ID gives a default item with an empty id, which is how a test sees that an item was deleted.
    StoreItem Stored(const std::string& id) {
        StoreItem copy;
        server.WithStore([&](ServerStore& s) {
            if (const StoreItem* item = s.Find(id)) copy = *item;
        });
        return copy;
    }
    // The ID must exist in the store, as the found item is written to directly.
    void SetPrivilege(const std::string& id, int privilege) {
        server.WithStore([&](ServerStore& s) { s.Find(id)->privilege = privilege; });
    }
    // Every message ends in a bar, so an empty string means no alert, and comparing with one
    // message and its bar also proves that there was no second one.
    static std::string Alerts() {
        std::string out;
        for (const AlertRecord& r : HostAlerts::GetRecords()) out += r.message.GetUTF8String() + "|";
        return out;
    }
};

// ---- loading

TEST_F(LoadSave, ADocumentWithoutMasterIsRefusedWithAWarningAndNothingIsPublished) {
    Load("{DOC-A2}");
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kNoMasterAssignedStringKey"});
    EXPECT_EQ(Count("BuildPublishXml"), 0);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
}

TEST_F(LoadSave, AProjectIsBuiltIntoOpenDocumentsNamedAfterTheirNodes) {
    Load("{PRJ-A}");
    EXPECT_EQ(Count("BuildPublishXml"), 1);
    ASSERT_EQ(HostDocuments::GetDocumentCount(), 2);
    MTObject labels;
    // The built document carries the ID of its tree node as a label; the guard against a second
    // load goes by such labels.
    EXPECT_EQ(labels.GetQuorvaneID(HostDocuments::GetNthDocument(0)), PMString("{DOC-A1}"));
    EXPECT_EQ(DocumentNames().find("Cover page"), 0u) << DocumentNames();
    EXPECT_NE(DocumentNames().find(";Products"), std::string::npos) << DocumentNames();
    EXPECT_TRUE(Frame("{FR-A1}").GetDataBase());
    EXPECT_TRUE(Frame("{FR-A5}").GetDataBase());
    EXPECT_TRUE(AlertKeys().empty()) << Alerts();
}

TEST_F(LoadSave, AnOpenDocumentOfTheProjectStopsASecondLoadBeforeTheServerIsAsked) {
    Load("{PRJ-A}");
    ASSERT_EQ(HostDocuments::GetDocumentCount(), 2);
    // The first load has published once already; clearing the log makes the count below that of
    // the second load alone.
    ClearLog();
    HostAlerts::ClearRecords();
    Load("{PRJ-A}");
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kCloseAllDocsStringKey"});
    EXPECT_EQ(Count("BuildPublishXml"), 0);
    EXPECT_EQ(HostDocuments::GetDocumentCount(), 2);
    // A single document is refused only while that same document is open.
    HostDocuments::CloseDocument(HostDocuments::GetNthDocument(1));
    // The document left open is the first, {DOC-A1}, so loading that same node must still be
    // refused.
    ClearLog();
    HostAlerts::ClearRecords();
    Load("{DOC-A1}");
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kCloseAllDocsStringKey"});
    EXPECT_EQ(Count("BuildPublishXml"), 0);
}

// The documents open when a load starts: the load is stopped only when an
// open document's label names a document of the tree that the load would
// build again (the selected document itself for a single document).
struct OpenDocumentsCase {
    const char* name;
    const char* load;
    std::vector<const char*> labels;  // one new document each; "" unlabelled
    // True expects one alert, no publishing request and an unchanged number of documents; false
    // expects no alert, one request and two more documents.
    bool stopped;
};

class OpenDocuments : public LoadSave, public ::testing::WithParamInterface<OpenDocumentsCase> {};

TEST_P(OpenDocuments, StopALoadOnlyWhenTheLoadWouldBuildOneOfThemAgain) {
    const OpenDocumentsCase& c = GetParam();
    MTObject labels;
    for (const char* label : c.labels) {
        const UIDRef document = HostDocuments::NewDocument();
        // The label alone makes a blank document pass for one loaded from that node, so the guard
        // can be tried without loading first.
        if (*label) labels.SetScriptTagValue(document, "QuorvaneID", label);
    }
    // Counted after the case's own documents are made, so that the checks below see just what the
    // load adds.
    const int32 open = HostDocuments::GetDocumentCount();
    Load(c.load);
    if (c.stopped) {
        EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kCloseAllDocsStringKey"});
        EXPECT_EQ(Count("BuildPublishXml"), 0);
        EXPECT_EQ(HostDocuments::GetDocumentCount(), open);
    } else {
        EXPECT_TRUE(AlertKeys().empty()) << Alerts();
        EXPECT_EQ(Count("BuildPublishXml"), 1);
        // The row that loads {DOC-A1} alone expects two more as well: it starts with two documents
        // open and must end with four.
        EXPECT_EQ(HostDocuments::GetDocumentCount(), open + 2) << DocumentNames();
    }
}

// The refused rows show that a matching label is found among others and in another letter case,
// {doc-a1} for {DOC-A1}. The rows let through show that a page's label, a document outside the
// tree, or a sibling of a single document does not count.
const OpenDocumentsCase kOpenDocumentsCases[] = {
    {"NothingOpen", "{PRJ-A}", {}, false},
    {"NewUnlabelledDocument", "{PRJ-A}", {""}, false},
    {"DocumentOfAnotherProject", "{BK-A}", {"{DOC-Z9}"}, false},
    {"PageLabelIsNoDocument", "{PRJ-A}", {"{PG-A1}"}, false},
    {"DocumentOfTheBook", "{BK-A}", {"{DOC-A2}"}, true},
    {"DocumentOfTheProjectInOtherCase", "{PRJ-A}", {"{doc-a1}"}, true},
    {"SeveralOpenOneMatching", "{PRJ-A}", {"", "{DOC-Z9}", "{DOC-A2}"}, true},
    {"SingleDocumentItselfOpen", "{DOC-A1}", {"", "{DOC-A1}"}, true},
    {"SingleDocumentBesideAnotherOfTheBook", "{DOC-A1}", {"{DOC-A2}", ""}, false},
};
INSTANTIATE_TEST_SUITE_P(LoadSave, OpenDocuments, ::testing::ValuesIn(kOpenDocumentsCases),
                         CaseNameOf<&OpenDocumentsCase::name>());

// The templates of the load and save tasks without an open document: what
// the user is told and whether the server composes anything.
struct TemplateCase {
    const char* name;
    bool save;
    const char* templateName;
    // Chosen independently of the template: it decides which master and rights the task finds,
    // while templateName decides which branch it takes.
    const char* item;
    const char* alert;  // "" for none
    int publishes;
};

class Templates : public LoadSave, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(Templates, TellTheUserAndAskTheServerAsTheTemplateSays) {
    const TemplateCase& c = GetParam();
    // Choose is bypassed because it would look up the item's real template; here the pair may
    // disagree, such as P_Library on {PRJ-A}.
    SetSessionValue("SelectedItemID", c.item);
    SetSessionValue("SelectedMaster", c.templateName);
    if (c.save)
        MTButtonEvents::SaveSelectedItem(kPanel, kTree);
    else
        MTButtonEvents::LoadSelectedItem(kPanel, kTree);
    EXPECT_EQ(Alerts(), std::string(c.alert)) << Alerts();
    EXPECT_EQ(Count("BuildPublishXml"), c.publishes);
}

// Rows with p_PAGE and p_mastersnippet show that template names match in any letter case, as they
// reach their own branch and not the refusal of unknown names. {MS-ROOT} gets the permission alert
// although no document is open, so the right is checked before the open document.
const TemplateCase kTemplateCases[] = {
    {"LoadUnknownTemplate", false, "P_Library", "{PRJ-A}", "0x149700kLevelDeniedStringKey|", 0},
    {"LoadSnippetWithoutDocument", false, "P_Snippet", "{PRJ-A}", "0x149700kMTButtonEvents10StringKey|", 0},
    {"LoadMasterSnippetWithoutDocument", false, "p_mastersnippet", "{PRJ-A}", "0x149700kMTButtonEvents10StringKey|", 0},
    {"LoadSoftTextWithoutDocument", false, "P_Text", "{PRJ-A}", "0x149700kMTButtonEvents10StringKey|", 0},
    {"LoadPageOfDocumentWithoutMaster", false, "p_PAGE", "{PG-A3}", "0x149700kNoMasterAssignedStringKey|", 0},
    {"LoadPageOfDocumentWithMasterPublishes", false, "P_Page", "{PG-A1}", "", 1},
    {"LoadPagesFolderWithoutMaster", false, "Pages folder", "{PF-A2}", "0x149700kNoMasterAssignedStringKey|", 0},
    {"LoadBookPublishes", false, "P_Book", "{BK-A}", "", 1},
    {"SaveUnknownTemplate", true, "P_Library", "{PRJ-A}", "0x149700kLevelDeniedStringKey|", 0},
    {"SavePageWithoutDocument", true, "P_Page", "{PG-A1}", "0x149700kOpenMasterFirstStringKey|", 0},
    {"SaveSnippetsFolderWithoutDocument", true, "Snippets folder", "{PG-A1}", "0x149700kOpenMasterFirstStringKey|", 0},
    {"SaveWithoutWriteRight", true, "P_Page", "{MS-ROOT}", "0x149700kNoPermissionStringKey|", 0},
};
INSTANTIATE_TEST_SUITE_P(LoadSave, Templates, ::testing::ValuesIn(kTemplateCases), CaseNameOf<&TemplateCase::name>());

// ---- saving selected frames

TEST_F(LoadSave, AnEditedFrameIsSavedWithItsFieldsItsXmlAndItsStory) {
    Load("{PRJ-A}");
    const UIDRef title = Frame("{FR-A1}");
    ASSERT_TRUE(title.GetDataBase());
    InsertText(title, "Summer, ");
    ClearLog();
    HostAlerts::ClearRecords();
    SaveSelected({"{FR-A1}"}, true);
    EXPECT_TRUE(AlertKeys().empty()) << Alerts();
    const StoreItem stored = Stored("{FR-A1}");
    EXPECT_NE(stored.contentXml.find("Summer, Spring catalogue"), std::string::npos) << stored.contentXml;
    EXPECT_EQ(stored.itemXml.rfind("<attrs>", 0), 0u) << stored.itemXml;
    // The count is asked first because at() throws on a missing field; a field that was not
    // written then shows as an empty string in the failure.
    EXPECT_EQ(stored.fields.count("Item Field") ? stored.fields.at("Item Field") : "", "Title");
    EXPECT_EQ(Count("SetItemsByXml"), 1);
    EXPECT_EQ(Count("SetItemsContentByXml"), 1);
}

TEST_F(LoadSave, AFrameWithoutTheWriteRightIsSkippedAndNamedInOneWarning) {
    Load("{PRJ-A}");
    // Taken away after the load, so the save has to go by the server's present right and not by
    // one known from loading.
    SetPrivilege("{FR-A4}", 1);  // create only
    ClearLog();
    HostAlerts::ClearRecords();
    SaveSelected({"{FR-A1}", "{FR-A4}"}, true);
    ASSERT_EQ(HostAlerts::GetRecords().size(), 1u) << Alerts();
    const std::string text = Alerts();
    EXPECT_NE(text.find("{FR-A4}"), std::string::npos) << text;
    // The writable frame must not appear in the warning, which lists just what was left out.
    EXPECT_EQ(text.find("{FR-A1}"), std::string::npos) << text;
    EXPECT_TRUE(Stored("{FR-A4}").itemXml.empty());
    EXPECT_TRUE(Stored("{FR-A4}").contentXml.empty());
    EXPECT_FALSE(Stored("{FR-A1}").contentXml.empty());
    // Nothing was sent for it: the server's own refusal is not relied on.
    for (const std::string& line : server.Log())
        if (line.find("SetItems") != std::string::npos) {
            EXPECT_EQ(line.find("FR-A4"), std::string::npos) << line;
        }
}

TEST_F(LoadSave, AServerFailureInTheMiddleOfASaveIsNamedAndTheRestIsSaved) {
    Load("{PRJ-A}");
    ClearLog();
    HostAlerts::ClearRecords();
    // One fault is queued, so it meets the first such request of the save, made for {FR-A1}. Later
    // requests get the server's ordinary answers, and {FR-A4} must still arrive.
    server.Script("SetDataFieldValue", ScriptedAnswer::Fault("the store is busy"));
    SaveSelected({"{FR-A1}", "{FR-A4}"}, true);
    ASSERT_EQ(HostAlerts::GetRecords().size(), 1u) << Alerts();
    EXPECT_NE(Alerts().find("{FR-A1}"), std::string::npos) << Alerts();
    EXPECT_FALSE(Stored("{FR-A4}").contentXml.empty());
}

// A server that answers 0 and "" on success: nothing is named as not
// saved.
TEST_F(LoadSave, AnsweredZerosAndEmptyTextsAreNoFailure) {
    Load("{PRJ-A}");
    HostAlerts::ClearRecords();
    // Field values may be written several times in one save, so ten answers are queued for either
    // operation; the two XML requests below get one each.
    for (int i = 0; i < 10; ++i) {
        server.Script("SetDataFieldValue", ScriptedAnswer::Value("0"));
        server.Script("SetDataFieldsValues", ScriptedAnswer::Value("0"));
    }
    server.Script("SetItemsByXml", ScriptedAnswer::Value(""));
    server.Script("SetItemsContentByXml", ScriptedAnswer::Value("0"));
    SaveSelected({"{FR-A1}", "{FR-A4}"}, true);
    EXPECT_TRUE(AlertKeys().empty()) << Alerts();
}

TEST_F(LoadSave, TwoFramesOfOneThreadSendOneContentEntry) {
    Load("{PRJ-A}");
    const UIDRef first = Frame("{FR-A1}");
    const UIDRef second = Frame("{FR-A4}");
    ASSERT_TRUE(first.GetDataBase() && second.GetDataBase());
    TCommands().LinkFrames(first, second);
    // Proves that the frames really form one thread; otherwise the count of entries at the end
    // would say nothing about threads.
    ASSERT_EQ(MTObject().GetFirstFrame(second), first);
    ClearLog();
    SaveSelected({"{FR-A1}", "{FR-A4}"}, true);
    // Stays -1 when no content request was sent, which tells that failure from a request without
    // entries, counted as 0.
    int entries = -1;
    for (const std::string& line : server.Log()) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.value("operation", "") != "SetItemsContentByXml") continue;
        const std::string xml = entry["fields"].value("itemsXml", "");
        entries = 0;
        // The space after the tag name keeps longer names that begin with Item, such as a plural
        // root element, out of the count.
        for (size_t at = xml.find("<Item "); at != std::string::npos; at = xml.find("<Item ", at + 1)) ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A static text made dynamic: its binding is written first, the old text
// deleted next, and the label emptied only once the delete went through.
TEST_F(LoadSave, AStaticTextBecomesABindingOnlyOnceItsOldTextIsDeleted) {
    std::string textID;
    // Made before the load, as a static text below {FR-A4}; its ID is kept because the delete
    // right and the later checks are about this item.
    server.WithStore([&](ServerStore& s) { textID = s.Create("{FR-A4}", "P_Text", "Static", "Static"); });
    ASSERT_FALSE(textID.empty());
    Load("{PRJ-A}");
    const UIDRef words = Frame("{FR-A4}");
    MTObject labels;
    // These two labels describe the pending change: the frame is to turn from static to dynamic
    // and be bound to the field Subtitle.
    labels.SetScriptTagValue(words, "StaticToDynamic", "true");
    labels.SetScriptTagValue(words, "QuorvaneFieldname", "Subtitle");
    SetPrivilege(textID, 2);  // no delete
    HostAlerts::ClearRecords();
    SaveSelected({"{FR-A4}"}, false);
    EXPECT_EQ(Stored("{FR-A4}").fields.count("Item Field") ? Stored("{FR-A4}").fields.at("Item Field") : "",
              "Subtitle");
    // The refused delete leaves the old text in the store, and the label keeps its "true", so the
    // next save knows the change is unfinished.
    EXPECT_FALSE(Stored(textID).id.empty());
    EXPECT_EQ(labels.GetScriptTagValue(words, "StaticToDynamic"), PMString("true"));
    EXPECT_NE(Alerts().find(textID), std::string::npos) << Alerts();
    // With the right the next save finishes the change.
    SetPrivilege(textID, 63);
    HostAlerts::ClearRecords();
    SaveSelected({"{FR-A4}"}, false);
    EXPECT_TRUE(Stored(textID).id.empty());
    EXPECT_EQ(labels.GetScriptTagValue(words, "StaticToDynamic"), PMString(""));
    EXPECT_TRUE(AlertKeys().empty()) << Alerts();
}

TEST_F(LoadSave, NothingLinkedSelectedIsAWarningWithoutAnyRequest) {
    Load("{PRJ-A}");
    ClearLog();
    HostAlerts::ClearRecords();
    HostLayout::DeselectAll();
    // Called directly, since SaveSelected would select frames, and with no dialog answers queued:
    // the warning is expected in place of the dialog.
    MTButtonEvents::SaveSelectedPageItems();
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kMTButtonEvents28StringKey"});
    // The entire log is checked, not just the saving operations, so even a question about rights
    // would fail the test.
    EXPECT_TRUE(server.Log().empty());
}

}  // namespace

namespace {

// The content item name a page item keeps: changed once for the same name
// twice, and saved and read with its document.
TEST_F(LoadSave, APageItemKeepsItsContentItemNameWithItsDocument) {
    const UIDRef document = HostDocuments::NewDocument();
    const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, 0));
    const UIDRef frame(document.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(100, 100, 200, 150)));
    {
        // The interface pointer lives in a block of its own so that its reference is released
        // before the document is closed below.
        InterfacePtr<IMTObjectData> data(frame, PMIID(IMTObjectData::kDefaultIID));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetContentItemName(), WideString(""));
        // Creating the frame has already modified the document; the flag is reset so that it shows
        // the effect of the next call alone.
        HostDocuments::SetModified(document, kFalse);
        data->SetContentItemName(WideString("Garden chair"));
        EXPECT_TRUE(HostDocuments::IsModified(document));
        HostDocuments::SetModified(document, kFalse);
        // The same name again must leave the flag clear, so repeating a name does not make the
        // user save the document anew.
        data->SetContentItemName(WideString("Garden chair"));
        EXPECT_FALSE(HostDocuments::IsModified(document));
    }
    const TempDir dir;
    const std::string file = dir.File("content-name.indd");
    ASSERT_EQ(HostDocuments::SaveDocumentAs(document, IDFile(file)), kSuccess);
    HostDocuments::CloseDocument(document);
    const UIDRef reopened = HostDocuments::OpenDocument(IDFile(file));
    ASSERT_TRUE(reopened.GetDataBase());
    // An item keeps its UID through saving and reopening, so the frame is found by its old UID,
    // but in the reopened document's database, as the earlier one was closed.
    InterfacePtr<IMTObjectData> data(UIDRef(reopened.GetDataBase(), frame.GetUID()), PMIID(IMTObjectData::kDefaultIID));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetContentItemName(), WideString("Garden chair"));
}

}  // namespace
