// The content browser through `layout-host session` against the stand-in
// server: the items tree, the fields tree of the selected item's template,
// and a field inserted into a text selection of an opened document as a
// text variable.
#include <gtest/gtest.h>

#include <algorithm>

#include "Documents.h"
#include "PageItems.h"
#include "Spreads.h"
#include "ScriptLabels.h"
#include "Stories.h"
#include "TextModel.h"
#include "BrowserSessionSupport.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

class ContentBrowser : public BrowserSession {
protected:
    // price.indd beside the script: one page with a text frame labelled
    // QuorvaneFieldname=Price that reads "Price: EUR".
    void WriteDocument() {
        TempDir hostCache;
        ScopedHost host(hostCache.Path(), 0x100, false);
        ASSERT_TRUE(host.Started()) << host.Error();
        const UIDRef doc = HostDocuments::NewDocument();
        ASSERT_TRUE(HostDocuments::IsDocument(doc));
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const PMMatrix m = HostPages::GetPageToPasteboard(page);
        const UID frame = HostPageItems::CreateTextFrame(
            page, PMRect(m.Transform(PMPoint(36, 36)), m.Transform(PMPoint(300, 120))), 1, 12);
        ASSERT_TRUE(frame.IsValid());
        const UIDRef frameRef(doc.GetDataBase(), frame);
        HostLabels::SetLabel(frameRef, "QuorvaneFieldname", "Price");
        const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frameRef));
        ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString(PMString("Price: EUR"))));
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(run.work.File("price.indd"))));
        HostDocuments::CloseDocument(doc);
    }
};

// The story of the document dump at the step: its content pieces.
json StoryContent(const BrowserRun& b, int step) {
    const json stories = b.run.Event(step, "document").value("/document/text/stories"_json_pointer, json::array());
    return stories.empty() ? json() : stories[0].value("/content/0/runs/0/content"_json_pointer, json());
}

bool IsEmptyTree(const BrowserRun& b, int step) {
    for (const json& row : b.run.Event(step, "tree").value("rows", json::array()))
        if (!row.value("id", "?").empty()) return false;
    return true;
}

// The icon of each row of the step's tree dump, with its text.
Strings Icons(const BrowserRun& b, int step) {
    Strings icons;
    for (const json& row : b.run.Event(step, "tree").value("rows", json::array()))
        icons.push_back(row.value("text", "") + "=" + std::to_string(row.value("icon", -1)));
    return icons;
}

const char* const kRefresh = "0x1497FB";
const char* const kInsert = "0x149810";

TEST_F(ContentBrowser, ShowsTheFieldsOfTheItemsTemplateAndInsertsAFieldAsAVariable) {
    ASSERT_NO_FATAL_FAILURE(WriteDocument());
    ASSERT_TRUE(RunScript("content.session"));

    // Filled at log-in from the content root.
    EXPECT_EQ(Rows(4), (Strings{"Content +", "  Garden chair", "  News", "  Lost template", "  Misc"}));
    // (the library and extensions browsers ask for their roots too)
    std::vector<std::string> callers;
    for (int i = 0; i < 3; ++i) callers.push_back(RequestField("GetLibrariesSettingsItemId", i, "callerType"));
    EXPECT_NE(callers.end(), std::find(callers.begin(), callers.end(), "2")) << ::testing::PrintToString(callers);
    // The fields of the chair's template; a section gives no variable.
    EXPECT_EQ(RequestField("GetItemTemplateID", 0, "itemID"), "{CI-CHAIR}");
    EXPECT_EQ(Rows(7), (Strings{"Product +", "  Main section", "  Photo"}));
    // Each tree's own icon table; the display name without what the item
    // refers to; a file name in another case is unknown; without privilege
    // bit 16 the icon is 30 further.
    EXPECT_EQ(Icons(*this, 4),
              (Strings{"Content=302", "Garden chair=307", "News=300", "Lost template=300", "Misc=300"}));
    EXPECT_EQ(Icons(*this, 7), (Strings{"Product=300", "Main section=322", "Photo=444"}));
    EXPECT_TRUE(Enabled(10, kRefresh));
    EXPECT_FALSE(Enabled(10, kInsert));
    EXPECT_TRUE(Enabled(12, kInsert));
    EXPECT_EQ(run.Keys(13).value("SelectedItemID", ""), "{TF-PRICE}");
    EXPECT_EQ(run.Keys(13).value("SelectedMaster", ""), "P_Field");

    // No document, then no text cursor: the user is told.
    EXPECT_EQ(run.Event(14, "alert").value("key", ""), "0x149700kMTButtonEvents10StringKey");
    EXPECT_EQ(run.Event(16, "alert").value("key", ""), "0x149700kCBPlaceCursorStringKey");
    // The selected "EUR" is replaced by the variable named after the
    // field's name (not its display name), the cursor after it.
    EXPECT_EQ(StoryContent(*this, 20), json::parse(R"([{"text": "Price: "}, {"variable": "Price"}])"));
    const json variables = json::parse(R"([{"kind": "0xCAA3", "name": "Price", "text": "FN:Price"}])");
    EXPECT_EQ(run.Event(20, "document").value("/document/text/textVariables"_json_pointer, json()), variables);
    const json cursor = run.Event(21, "layout").value("/text/0"_json_pointer, json());
    EXPECT_EQ(cursor.value("start", -1), 8);
    EXPECT_EQ(cursor.value("length", -1), 0);
    // Inserted again: the document keeps its one variable of that name.
    EXPECT_EQ(StoryContent(*this, 23),
              json::parse(R"([{"text": "Price: "}, {"variable": "Price"}, {"variable": "Price"}])"));
    EXPECT_EQ(run.Event(23, "document").value("/document/text/textVariables"_json_pointer, json()), variables);

    // A template without fields; a template ID the server does not give
    // keeps what the tree shows; an item that is no content item empties
    // the fields and the insert button goes off.
    EXPECT_EQ(Rows(25), (Strings{"Article +"}));
    EXPECT_EQ(Rows(27), (Strings{"Article +"}));
    EXPECT_TRUE(IsEmptyTree(*this, 29));
    EXPECT_FALSE(Enabled(30, kInsert));
    EXPECT_TRUE(Enabled(30, kRefresh));
    // The refresh rebuilds the fields of the selected item.
    EXPECT_EQ(Rows(33), (Strings{"Product +", "  Main section", "  Photo"}));

    // Logged off: both trees empty, both buttons off.
    EXPECT_TRUE(IsEmptyTree(*this, 36));
    EXPECT_TRUE(IsEmptyTree(*this, 37));
    EXPECT_FALSE(Enabled(38, kRefresh));
    EXPECT_FALSE(Enabled(38, kInsert));
}

}  // namespace
