// The save of a server document from the layout (its master and its placed
// pages, as the user chooses), and the new snippet or master snippet made
// under the selected item.
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "Documents.h"
#include "MTMaster.h"
#include "MTObject.h"
#include "MTServerTree.h"
#include "MTSnippet.h"
#include "PagesTestSupport.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "ZantrixID.h"

namespace {

// Scripted steps are queued under a dialog's resource number, so these have to match the numbers
// the plug-in opens its dialogs with.
constexpr RsrcID kSaveDialog = 273;
constexpr RsrcID kRenameDialog = 277;
constexpr RsrcID kMasterSnippetDialog = 264;

// Each test queues the user's answers to the save dialog, runs the save and then reads from the
// server's log which items were sent. A script ending in a default DialogStep confirms the dialog,
// one with kCancel leaves it.
class DocumentSave : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function. Without this check
        // the lines below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        // The document's pages below a pages folder, its master named in
        // its "Reference"; the front document's first page is page 1.
        server.WithStore([](ServerStore& s) {
            const std::string folder = s.Create("{D-2001}", "Pages folder", "Pages", "Pages");
            // {PG-1} now lies one level deeper, so the save has to look through the folder to find
            // the document's pages.
            s.Move("{PG-1}", folder);
            s.Find("{D-2001}")->fields["Reference"] = "{MS-A}";
        });
        // The link to the server's page is what makes the first layout page a placed page of this
        // document. Without it the save would have no page to send.
        MTObject().SetQuorvaneIDs(UIDRef(doc.GetDataBase(), PageAt(0)), PMString("{PG-1}"));
        SetSessionKey("SelectedItemID", "{D-2001}");
        SetSessionKey("SelectedMaster", "P_Document");
        // This comes last, so that the log holds only what the test itself sends.
        server.ClearLog();
    }
    void TearDown() override {
        // The queue of scripted dialogs is shared by all tests of the program. Steps a test did
        // not use would otherwise answer a dialog of the next one.
        HostScriptedDialogs::Clear();
        PagesTest::TearDown();
    }
    void Save() { MTMaster().Save(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID); }
    // The items whose request was sent for the operation, in order.
    std::vector<std::string> ItemsOf(const std::string& operation, const std::string& field) const {
        std::vector<std::string> out;
        for (const std::string& line : server.Log()) {
            const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
            // A request without the field adds an empty string and repeated requests add repeated
            // entries, so comparing with a list of one also proves that the item was sent once.
            if (entry.value("operation", "") == operation) out.push_back(entry["fields"].value(field, ""));
        }
        return out;
    }
    // The state and enabling of a check box of the last opened dialog.
    std::pair<int64, bool> Box(WidgetID box) const {
        // The state is -1 if the box was not seen or has no state, which no test can mistake for
        // an unticked box, 0. Later dialogs overwrite earlier ones.
        std::pair<int64, bool> out{-1, false};
        for (const UIEvent& e : HostUIEventLog::GetEvents()) {
            if (e.GetKind() != "dialog-opened") continue;
            for (const UIEvent& w : e.Find("widgets")->records)
                if (w.Find("id")->text == FormatID(box.Get()))
                    out = {w.Find("state") ? w.Find("state")->number : -1, w.Find("enabled")->flag};
        }
        return out;
    }
};

// The step that sets a check box to the given state, 1 or 0. It does not close the dialog, so a
// confirming step has to follow it.
DialogStep Tick(WidgetID box, int32 on) {
    DialogStep step;
    step.kind = DialogStep::kTick;
    step.widget = box;
    step.number = on;
    return step;
}

// The dialog is confirmed untouched, so both parts are on from the start: the master goes up as a
// file, the page as data fields.
TEST_F(DocumentSave, SavesTheMasterAndThePlacedPagesOfTheDocument) {
    HostScriptedDialogs::Push(kSaveDialog, {DialogStep()});
    Save();
    EXPECT_EQ(ItemsOf("SaveMediaDocumentByteArray", "mediaItemId"), (std::vector<std::string>{"{MS-A}"}));
    EXPECT_EQ(ItemsOf("SetDataFieldsValues", "itemID"), (std::vector<std::string>{"{PG-1}"}));
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{}));
}

TEST_F(DocumentSave, OnlyThePagesWhenTheUserTakesTheMasterOff) {
    HostScriptedDialogs::Push(kSaveDialog, {Tick(kMTSaveFirstCheckBoxWidgetID, 0), DialogStep()});
    Save();
    EXPECT_TRUE(ItemsOf("SaveMediaDocumentByteArray", "mediaItemId").empty());
    EXPECT_EQ(ItemsOf("SetDataFieldsValues", "itemID"), (std::vector<std::string>{"{PG-1}"}));
}

TEST_F(DocumentSave, AMasterTheUserMayNotWriteIsOfferedOffAndLocked) {
    // With this privilege the user may not write the master. The page keeps its own rights and is
    // still saved.
    server.WithStore([](ServerStore& s) { s.Find("{MS-A}")->privilege = 1; });
    // Dialogs recorded earlier are dropped, so that Box reads the one this save opens.
    HostUIEventLog::ClearEvents();
    HostScriptedDialogs::Push(kSaveDialog, {DialogStep()});
    Save();
    EXPECT_EQ(Box(kMTSaveFirstCheckBoxWidgetID), (std::pair<int64, bool>{0, false}));
    EXPECT_TRUE(ItemsOf("SaveMediaDocumentByteArray", "mediaItemId").empty());
    EXPECT_EQ(ItemsOf("SetDataFieldsValues", "itemID"), (std::vector<std::string>{"{PG-1}"}));
}

// A missing master stops the whole save: the placed page is not sent either, although a user may
// save the pages alone when there is a master.
TEST_F(DocumentSave, ADocumentWithoutAMasterIsNotSaved) {
    server.WithStore([](ServerStore& s) { s.Find("{D-2001}")->fields.erase("Reference"); });
    Save();
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kNoMasterAssignedStringKey"}));
    EXPECT_TRUE(ItemsOf("SetDataFieldsValues", "itemID").empty());
}

TEST_F(DocumentSave, CancelSendsNothing) {
    HostScriptedDialogs::Push(kSaveDialog, {DialogStep{DialogStep::kCancel, {}, {}, 0}});
    Save();
    EXPECT_TRUE(ItemsOf("SaveMediaDocumentByteArray", "mediaItemId").empty());
    EXPECT_TRUE(ItemsOf("SetDataFieldsValues", "itemID").empty());
}

// ---- a new snippet or master snippet under the selected item

struct NewSnippetCase {
    const char* label;
    // Handed to AddSnippetToParent as its last argument, it also chooses the template expected for
    // the new child.
    short master;
    RsrcID dialog;
    // The text box the name is typed into and from which the preset is read.
    WidgetID nameWidget;
    // The name the box already holds when the dialog opens.
    const char* preset;
    const char* operation;  // the request that makes it
    // The key of the one alert shown after a success.
    const char* doneKey;
};
// The two kinds differ in dialog, name box, request and closing message, so each test below runs
// once for each row.
const NewSnippetCase kNewSnippets[] = {
    {"snippet", 0, kRenameDialog, kMTEditBoxWidgetID, "New snippet", "AddItem", "0x149700kMTDropHandler13StringKey"},
    {"master snippet", 1, kMasterSnippetDialog, kMTItemNameWidgetID, "New master snippet", "AddMasterSnippetItem",
     "0x149700kMTSnippet2StringKey"},
};

class NewSnippet : public PagesTest, public ::testing::WithParamInterface<NewSnippetCase> {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        SetSessionKey("SelectedItemID", "{PG-1}");
        HostUIEventLog::ClearEvents();
    }
    void TearDown() override {
        HostScriptedDialogs::Clear();
        PagesTest::TearDown();
    }
    bool16 Add() {
        return MTSnippet().AddSnippetToParent(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID, GetParam().master);
    }
    // The text is the one recorded as the dialog opened, so it is still the preset after a test
    // has typed another name. An empty string means that no opened dialog had the box with a text.
    std::string Preset() const {
        for (const UIEvent& e : HostUIEventLog::GetEvents())
            if (e.GetKind() == "dialog-opened")
                for (const UIEvent& w : e.Find("widgets")->records)
                    if (w.Find("id")->text == FormatID(GetParam().nameWidget.Get()) && w.Find("text"))
                        return w.Find("text")->text;
        return "";
    }
};

TEST_P(NewSnippet, IsMadeUnderTheSelectedItemWithTheTypedName) {
    const NewSnippetCase& c = GetParam();
    HostScriptedDialogs::Push(c.dialog, {{DialogStep::kType, c.nameWidget, "Badge"}, DialogStep()});
    EXPECT_TRUE(Add());
    EXPECT_EQ(Preset(), c.preset);
    // The request that makes the item has to be the last one sent; others may come before it.
    EXPECT_EQ(Operations().back(), c.operation);
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{c.doneKey}));
    const std::vector<std::string> children = ChildTemplates("{PG-1}");
    // A new item is appended to its parent's children, so the last template is that of the item
    // just made.
    EXPECT_EQ(children.back(), c.master ? "P_MasterSnippet" : "P_Snippet");
}

TEST_P(NewSnippet, ANameTheServerRefusesMakesNothing) {
    const NewSnippetCase& c = GetParam();
    HostScriptedDialogs::Push(c.dialog, {{DialogStep::kType, c.nameWidget, "a|b"}, DialogStep()});
    // The page may have children already, so the test compares with the count before the call and
    // not with zero.
    const size_t before = ChildTemplates("{PG-1}").size();
    EXPECT_FALSE(Add());
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kNoValidNameStringKey"}));
    EXPECT_EQ(ChildTemplates("{PG-1}").size(), before);
}

// The dialog is confirmed with its preset name, so the name is not the cause: the parent's
// privilege is, and the user gets a different message from that for a bad name.
TEST_P(NewSnippet, AParentWithoutTheCreateRightReportsTheRefusal) {
    const NewSnippetCase& c = GetParam();
    server.WithStore([](ServerStore& s) { s.Find("{PG-1}")->privilege = 2; });
    HostScriptedDialogs::Push(c.dialog, {DialogStep()});
    EXPECT_FALSE(Add());
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kEBButtonEvents2StringKey"}));
}

TEST_P(NewSnippet, CancelMakesNothing) {
    HostScriptedDialogs::Push(GetParam().dialog, {DialogStep{DialogStep::kCancel, {}, {}, 0}});
    EXPECT_FALSE(Add());
    // Not a single request may be in the log, so the set-up must not leave one there either.
    EXPECT_TRUE(Operations().empty());
}

// GoogleTest does not take spaces in the name of a case, so a label such as "master snippet"
// cannot serve as it stands.
INSTANTIATE_TEST_SUITE_P(Kinds, NewSnippet, ::testing::ValuesIn(kNewSnippets), CaseNameOf<&NewSnippetCase::label>());

using NewMasterSnippet = PagesTest;

// A master snippet needs an open document. The call warns and returns before it sends anything,
// and no dialog is scripted because none is expected.
TEST_F(NewMasterSnippet, NeedsAnOpenDocument) {
    HostDocuments::CloseAll();
    SetSessionKey("SelectedItemID", "{PG-1}");
    EXPECT_FALSE(MTSnippet().AddSnippetToParent(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID, 1));
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTSnippet1StringKey"}));
    EXPECT_TRUE(Operations().empty());
}

}  // namespace
