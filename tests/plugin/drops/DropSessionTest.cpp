// Drops onto the layout end to end: `layout-host session` scripts drag
// fields and content items out of the content browser onto frames.indd
// against the stand-in server on this folder's fixture; the transcript's
// drag events and document dumps and the server's requests tell.
#include <gtest/gtest.h>

#include "Appearance.h"
#include "BrowserSessionSupport.h"
#include "Documents.h"
#include "Links.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextModel.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

class DropSession : public BrowserSession {
protected:
    // frames.indd beside the scripts: on page 1, the unbound text frames A,
    // B and C, a locked text frame, and a group of a Title-bound text frame
    // and a Photo-bound image frame, in page coordinates.
    void WriteDocument() {
        const UIDRef doc = HostDocuments::NewDocument();
        ASSERT_TRUE(HostDocuments::IsDocument(doc));
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const PMMatrix m = HostPages::GetPageToPasteboard(page);
        auto text = [&](double x, double y, const char* content,
                        std::vector<std::pair<const char*, const char*>> labels) {
            const UIDRef frame(
                doc.GetDataBase(),
                HostPageItems::CreateTextFrame(
                    page, PMRect(m.Transform(PMPoint(x, y)), m.Transform(PMPoint(x + 200, y + 50))), 1, 12));
            const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
            HostText::InsertText(story, 0, WideString(PMString(content)));
            for (const auto& [key, value] : labels) HostLabels::SetLabel(frame, key, value);
            HostPageItems::SetName(frame, PMString(content));
            return frame;
        };
        text(36, 36, "Frame A", {});
        text(36, 136, "Frame B", {});
        text(36, 236, "Frame C", {});
        HostAppearance::SetLockedDirect(text(36, 336, "Locked", {}), kTrue);
        const UIDRef title =
            text(300, 36, "Garden chair", {{"QuorvaneFieldname", "Title"}, {"ItemReferenceID", "{PR-1}"}});
        const UIDRef photo(
            doc.GetDataBase(),
            HostImages::PlaceFileInNewFrame(page, IDFile(std::string(ZX_BROWSER_FIXTURE_DIR) + "/files/chair.png"),
                                            PMRect(m.Transform(PMPoint(300, 100)), m.Transform(PMPoint(400, 200)))));
        HostLabels::SetLabel(photo, "QuorvaneFieldname", "Photo");
        UIDList members(title);
        members.Append(photo.GetUID());
        ASSERT_TRUE(HostPageItems::Group(members).IsValid());
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(run.work.File("frames.indd"))));
        HostDocuments::CloseDocument(doc);
    }
};

// The page items of the step's document dump, groups' children among them.
void CollectItems(const json& items, std::vector<json>* out) {
    for (const json& item : items) {
        out->push_back(item);
        CollectItems(item.value("children", json::array()), out);
    }
}
std::vector<json> Items(const BrowserRun& b, int step) {
    std::vector<json> out;
    for (const json& page : b.run.Event(step, "document").value("/document/pages"_json_pointer, json::array()))
        CollectItems(page.value("items", json::array()), &out);
    return out;
}
// The item named so (frames.indd's frames carry names), or with the bounds.
json ItemNamed(const BrowserRun& b, int step, const std::string& name) {
    for (const json& item : Items(b, step))
        if (item.value("name", "") == name) return item;
    return json();
}
json ItemAt(const BrowserRun& b, int step, const std::vector<double>& bounds) {
    for (const json& item : Items(b, step))
        if (item.value("bounds", json()) == json(bounds)) return item;
    return json();
}
// The item's text without the final return; its binding labels as
// "key=value" joined by " ".
std::string TextOf(const BrowserRun& b, int step, const json& item) {
    const json stories = b.run.Event(step, "document").value("/document/text/stories"_json_pointer, json::array());
    const int story = item.value("story", -1);
    if (story < 0 || story >= static_cast<int>(stories.size())) return "(no story)";
    std::string text = stories[story].value("text", "");
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}
std::string BindingOf(const json& item) {
    std::string out;
    for (const char* key : {"QuorvaneFieldname", "ItemReferenceID", "ItemReferenceDisplayName"}) {
        const std::string value = item.value("/labels/keyed"_json_pointer, json::object()).value(key, "");
        if (!value.empty()) out += (out.empty() ? "" : " ") + std::string(key) + "=" + value;
    }
    return out;
}

const char kPriceOfChair[] =
    "QuorvaneFieldname=Price ItemReferenceID={PR-1} ItemReferenceDisplayName=Garden chair 2027";

TEST_F(DropSession, FieldsBindFramesByTheModifierRulesAndAContentItemRepointsAGroup) {
    ASSERT_NO_FATAL_FAILURE(WriteDocument());
    ASSERT_TRUE(RunScript("field-drops.session"));
    for (int step : {7, 9, 10, 11, 12, 15, 16}) {
        const json drag = run.Event(step, "drag");
        EXPECT_TRUE(drag.value("accepted", false)) << step;
        EXPECT_EQ(drag.value("result", -1), 0) << step;
        EXPECT_EQ(drag.value("/sequences/0/name"_json_pointer, ""), "ProcessDragDropCommand") << step;
        EXPECT_EQ(drag.value("error", -1), 0) << step;
    }
    EXPECT_EQ(run.Event(7, "drag").value("handler", ""), "0x149724");
    EXPECT_EQ(run.Event(16, "drag").value("handler", ""), "0x149736");

    // Onto empty page area: a new 112 pt square frame centred on the point,
    // one column, gutter 12, rendered and bound to the field.
    const json made = ItemAt(*this, 8, {344, 544, 456, 656});
    ASSERT_FALSE(made.is_null());
    EXPECT_EQ(made.value("kind", ""), "TextFrame");
    EXPECT_EQ(made.value("columns", 0), 1);
    EXPECT_EQ(made.value("gutter", 0.0), 12.0);
    EXPECT_EQ(TextOf(*this, 8, made), "49.00");
    EXPECT_EQ(BindingOf(made), kPriceOfChair);
    EXPECT_EQ(RequestField("RenderItem", 0, "contentItemId"), "{PR-1}");
    EXPECT_EQ(RequestField("RenderItem", 0, "contentFieldName"), "Price");

    // Unbound frames get the content; the modifier 1 alone binds them.
    const struct {
        const char* frame;
        const char* binding;
    } modifiers[] = {{"Frame A", ""}, {"Frame B", kPriceOfChair}, {"Frame C", ""}};
    for (const auto& m : modifiers) {
        const json frame = ItemNamed(*this, 13, m.frame);
        EXPECT_EQ(TextOf(*this, 13, frame), "49.00") << m.frame;
        EXPECT_EQ(BindingOf(frame), m.binding) << m.frame;
    }
    // The locked frame refuses and keeps its text; nothing was rendered for it.
    EXPECT_EQ(run.Event(12, "alert").value("key", ""), "0x149700kMTDropHandler1StringKey");
    EXPECT_EQ(TextOf(*this, 13, ItemNamed(*this, 13, "Locked")), "Locked");
    // Four field drops and the group's text frame render; the locked frame does not.
    EXPECT_EQ(RequestsOf({"RenderItem"}).size(), 5u);
    EXPECT_EQ(run.Keys(14).value("dragItemId", "?"), "");

    // The photo onto empty area: a new image frame at the point, bound.
    const json photo = ItemAt(*this, 17, {100, 600, 580, 960});
    EXPECT_EQ(photo.value("kind", ""), "ImageFrame");
    EXPECT_EQ(BindingOf(photo),
              "QuorvaneFieldname=Photo ItemReferenceID={PR-1} ItemReferenceDisplayName=Garden chair 2027");
    // The second product onto the group: its frames keep their fields and
    // show the parasol.
    const json title = ItemNamed(*this, 17, "Garden chair");
    EXPECT_EQ(TextOf(*this, 17, title), "Parasol");
    EXPECT_EQ(BindingOf(title), "QuorvaneFieldname=Title ItemReferenceID={PR-2} ItemReferenceDisplayName=Parasol");
    const json group = ItemAt(*this, 17, {300, 36, 500, 200});
    ASSERT_EQ(group.value("kind", ""), "Group");
    EXPECT_EQ(BindingOf(group.value("/children/1"_json_pointer, json())),
              "QuorvaneFieldname=Photo ItemReferenceID={PR-2} ItemReferenceDisplayName=Parasol");
    // Far off the spread: the road fails, its sequence ends with the error
    // and is undone, and the dragged item is forgotten all the same.
    const json off = run.Event(18, "drag");
    EXPECT_EQ(off.value("result", 0), 1);
    EXPECT_EQ(off.value("/sequences/0/error"_json_pointer, 0), 1);
    EXPECT_TRUE(off.value("/sequences/0/undone"_json_pointer, false));
    EXPECT_EQ(run.Keys(19).value("dragItemId", "?"), "");
}

TEST_F(DropSession, AFailedRenderLeavesTheFrameAndTakesTheNewFrameAway) {
    ASSERT_NO_FATAL_FAILURE(WriteDocument());
    run.server.Script("RenderItem", ScriptedAnswer::Fault("broken"));
    run.server.Script("RenderItem", ScriptedAnswer::Value("{base}files/none.xml"));
    ASSERT_TRUE(RunScript("failed-render.session"));
    EXPECT_EQ(run.Event(7, "drag").value("result", -1), 0);
    EXPECT_EQ(run.Event(7, "alert"), json());
    EXPECT_EQ(run.Event(8, "alert").value("key", ""), "0x149700kMTDropContentNotLoadedStringKey");
    const json a = ItemNamed(*this, 9, "Frame A");
    EXPECT_EQ(TextOf(*this, 9, a), "Frame A");
    EXPECT_EQ(BindingOf(a), "");
    EXPECT_EQ(Items(*this, 9).size(), 8u);
}

}  // namespace
