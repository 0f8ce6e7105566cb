// Drops onto the layout end to end: `layout-host session` scripts drag
// fields and content items out of the content browser onto frames.indd
// against the stand-in server on this folder's fixture, and a rendering,
// a master snippet and a media image out of their panels onto layout.indd
// against the server on item-fixture/; the transcript's drag events and
// document dumps and the server's requests tell.
#include <gtest/gtest.h>

#include <algorithm>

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
        // The drop onto the locked frame (12) did nothing and said why; as
        // every drop that got past the road, it does not fail.
        const json drag = run.Event(step, "drag");
        EXPECT_TRUE(drag.value("accepted", false)) << step;
        EXPECT_EQ(drag.value("result", -1), 0) << step;
        EXPECT_EQ(drag.value("/sequences/0/name"_json_pointer, ""), "ProcessDragDropCommand") << step;
        EXPECT_EQ(drag.value("error", -1), 0) << step;
        EXPECT_FALSE(drag.value("/sequences/0/undone"_json_pointer, true)) << step;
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
    EXPECT_EQ(run.Event(18, "alert").value("key", ""), "0x149700kMTDropHandler1StringKey");
    EXPECT_EQ(run.Keys(19).value("dragItemId", "?"), "");
}

TEST_F(DropSession, AFailedRenderLeavesTheFrameAndTakesTheNewFrameAwayAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(WriteDocument());
    run.server.Script("RenderItem", ScriptedAnswer::Fault("broken"));
    run.server.Script("RenderItem", ScriptedAnswer::Value("{base}files/none.xml"));
    ASSERT_TRUE(RunScript("failed-render.session"));
    for (int step : {7, 8}) {
        EXPECT_EQ(run.Event(step, "drag").value("result", -1), 0) << step;
        EXPECT_EQ(run.Event(step, "alert").value("key", ""), "0x149700kMTDropContentNotLoadedStringKey") << step;
    }
    const json a = ItemNamed(*this, 9, "Frame A");
    EXPECT_EQ(TextOf(*this, 9, a), "Frame A");
    EXPECT_EQ(BindingOf(a), "");
    EXPECT_EQ(Items(*this, 9).size(), 8u);
}

// The kinds of the cursor events of a step, in order.
Strings CursorsOf(const BrowserRun& b, int step) {
    Strings out;
    for (const json& e : b.run.Events(step, "cursor")) out.push_back(e.value("cursor", ""));
    return out;
}

TEST_F(DropSession, AGroupDropNamesTheFramesThatDidNotFollowAlsoWhenNoneDid) {
    ASSERT_NO_FATAL_FAILURE(WriteDocument());
    ASSERT_TRUE(RunScript("group-drop.session"));
    // The bench: its title follows, its photo cannot be had.
    EXPECT_EQ(run.Event(5, "drag").value("handler", ""), "0x149736");
    EXPECT_EQ(run.Event(5, "drag").value("result", -1), 0);
    const json partly = run.Event(5, "alert");
    EXPECT_EQ(partly.value("kind", ""), "warning");
    EXPECT_EQ(partly.value("text", ""),
              "These frames of the group could not be filled from the dropped item and still show the earlier "
              "one:\nPhoto");
    const json title = ItemNamed(*this, 6, "Garden chair");
    EXPECT_EQ(TextOf(*this, 6, title), "Bench");
    EXPECT_EQ(BindingOf(title), "QuorvaneFieldname=Title ItemReferenceID={PR-3} ItemReferenceDisplayName=Bench");
    // The photo frame keeps the chair and labels that say so.
    const json group = ItemAt(*this, 6, {300, 36, 500, 200});
    const json photo = group.value("/children/1"_json_pointer, json());
    EXPECT_EQ(BindingOf(photo), "QuorvaneFieldname=Photo");
    EXPECT_NE(photo.dump().find("chair.png"), std::string::npos) << photo.dump();
    // An item none of whose fields can be had: nothing follows and both
    // frames are named; the drop does not fail.
    EXPECT_EQ(run.Event(7, "drag").value("result", -1), 0);
    EXPECT_EQ(run.Event(7, "drag").value("error", -1), 0);
    EXPECT_EQ(run.Event(7, "alert").value("text", ""),
              "These frames of the group could not be filled from the dropped item and still show the earlier "
              "one:\nTitle\nPhoto");
    EXPECT_EQ(BindingOf(ItemNamed(*this, 8, "Garden chair")), BindingOf(title));
    EXPECT_EQ(TextOf(*this, 8, ItemNamed(*this, 8, "Garden chair")), "Bench");
    // Off the group no helper takes the item; the master snippet's helper
    // shows the host's cue meanwhile, and the cursor is back after the drag.
    const json off = run.Event(9, "drag");
    EXPECT_FALSE(off.value("accepted", true));
    EXPECT_EQ(CursorsOf(*this, 9), (Strings{"no-drop", "arrow"}));
}

// The panels' drag sources: what each refuses (nothing starts) and what it
// puts on the drag, with the session keys it writes on the way.
TEST_F(DropSession, TheDragSourcesRefuseTheRootsAndTemplateSectionsAndFillTheirFlavours) {
    ASSERT_TRUE(RunScript("drag-sources.session"));
    const struct {
        const char* label;
        int step;
        bool started;
        Strings flavors;
        const char* dragItemId;     // after the drag
        const char* dragSrcFlavor;  // "-" when not set
    } cases[] = {
        {"a field of the selected item", 7, true, {"'AOL2'"}, "", "-"},
        // Refused, yet the source noted the node as the dragged item.
        {"a template section of the fields", 9, false, {}, "{TS-MAIN}", "-"},
        // The root of the extensions is refused before anything is noted.
        {"the root of the extensions", 13, false, {}, "{TS-MAIN}", "-"},
        // Not a rendering: a page-item drag without payload, which the
        // layout does not take.
        {"a pattern", 15, true, {"'PMPI'"}, "{X-PAT}", "-"},
        {"a rendering", 17, true, {"'AOL5'"}, "", "{R-1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const json drag = run.Event(c.step, "drag");
        EXPECT_EQ(c.started, drag.value("started", !c.started));
        EXPECT_EQ(c.flavors, drag.value("flavors", Strings{}));
        const json keys = run.Keys(c.step + 1);
        EXPECT_EQ(c.dragItemId, keys.value("dragItemId", "?"));
        EXPECT_EQ(c.dragSrcFlavor, keys.value("dragSrcFlavor", "-"));
    }
    EXPECT_FALSE(run.Event(15, "drag").value("accepted", true));
}

// On the sample server: the catalogue's price field, of the template
// "P_Field" (neither a text nor an image field), dropped onto a new
// document: the handler takes the drag, makes nothing, asks the server
// nothing and says why; the drop does not fail.
TEST(SampleDropSession, AFieldOfAnotherKindIsRefusedWithItsReason) {
    ShellServerSession run;
    ASSERT_TRUE(run.Start()) << run.Error();
    run.scripts = ZX_BROWSER_SESSIONS_DIR;
    run.WriteConfig("http://" + run.Address() + "/");
    ASSERT_EQ(0, run.Run("field-of-another-kind.session")) << run.Error();
    const json drag = run.Event(7, "drag");
    EXPECT_EQ(drag.value("handler", ""), "0x149724");
    EXPECT_EQ(drag.value("result", -1), 0);
    EXPECT_EQ(drag.value("error", -1), 0);
    const json alert = run.Event(7, "alert");
    EXPECT_EQ(alert.value("kind", ""), "warning");
    EXPECT_EQ(alert.value("key", ""), "0x149700kMTDropFieldKindStringKey");
    EXPECT_EQ(run.Event(8, "document").value("/document/pages/0/items"_json_pointer, json::array()), json::array());
    for (const std::string& r : run.Requests()) EXPECT_EQ(r.find("Render"), std::string::npos) << r;
    EXPECT_EQ(run.Keys(9).value("dragItemId", "?"), "");
}

// ---------------------------------------------------------------- renderings, snippets, images

// The drops of server items other than fields, against the server on
// item-fixture/ (a rendering, a master snippet of two frames and a media
// image) onto layout.indd: on page 1 the plain text frame "Plain" at
// (36, 36), 200 by 50, and the image frame "Bound photo" at (300, 36),
// 100 by 100, bound to the field Photo.
class ItemDropSession : public ::testing::Test, public BrowserRun {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start(ZX_ITEM_DROPS_FIXTURE_DIR)) << run.Error();
        run.scripts = ZX_BROWSER_SESSIONS_DIR;
        run.WriteConfig("http://" + run.Address() + "/");
        TempDir hostCache;
        ScopedHost host(hostCache.Path(), 0x100, false);
        ASSERT_TRUE(host.Started()) << host.Error();
        const UIDRef doc = HostDocuments::NewDocument();
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const PMMatrix m = HostPages::GetPageToPasteboard(page);
        const UIDRef plain(doc.GetDataBase(),
                           HostPageItems::CreateTextFrame(
                               page, PMRect(m.Transform(PMPoint(36, 36)), m.Transform(PMPoint(236, 86))), 1, 12));
        HostText::InsertText(UIDRef(doc.GetDataBase(), HostStories::GetStory(plain)), 0,
                             WideString(PMString("Plain text")));
        HostPageItems::SetName(plain, PMString("Plain"));
        const UIDRef photo(
            doc.GetDataBase(),
            HostImages::PlaceFileInNewFrame(page, IDFile(std::string(ZX_ITEM_DROPS_FIXTURE_DIR) + "/files/chair.png"),
                                            PMRect(m.Transform(PMPoint(300, 36)), m.Transform(PMPoint(400, 136)))));
        HostLabels::SetLabel(photo, "QuorvaneFieldname", "Photo");
        HostPageItems::SetName(photo, PMString("Bound photo"));
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(run.work.File("layout.indd"))));
        HostDocuments::CloseDocument(doc);
    }
    // The drop of the step: its result and alerts as "kind key".
    std::string DropOf(int step) const {
        std::string out = "result " + std::to_string(run.Event(step, "drag").value("result", -1));
        for (const json& a : run.Events(step, "alert")) out += ", " + a.value("kind", "") + " " + a.value("key", "");
        return out;
    }
};

// All keyed labels of the item as "key=value" joined by " ".
std::string LabelsOf(const json& item) {
    std::string out;
    const json labels = item.value("/labels/keyed"_json_pointer, json::object());
    for (const auto& [key, value] : labels.items())
        if (!value.get<std::string>().empty()) out += (out.empty() ? "" : " ") + key + "=" + value.get<std::string>();
    return out;
}

TEST_F(ItemDropSession, ARenderingRefillsAPlainTextFrameFromItsOwnTextAndLabelsIt) {
    ASSERT_TRUE(RunScript("rendering-drop.session"));
    EXPECT_EQ("result 0", DropOf(6));
    EXPECT_EQ("result 0, warning 0x149700kMTDropHandler1StringKey", DropOf(7));
    EXPECT_EQ("result 0, warning 0x149700kMTDropHandler1StringKey", DropOf(8));
    const json plain = ItemNamed(*this, 9, "Plain");
    EXPECT_EQ("SPRING OFFER", TextOf(*this, 9, plain));
    EXPECT_EQ("RenderingID={R-OFFER}", LabelsOf(plain));
    EXPECT_EQ("QuorvaneFieldname=Photo", LabelsOf(ItemNamed(*this, 9, "Bound photo")));
    EXPECT_EQ(3u, Items(*this, 9).size());  // the photo's image among them
    // The unlinked frame sent its own text; the refused drops asked nothing.
    ASSERT_EQ(Strings{"RenderTextFrame"}, RequestsOf({"RenderTextFrame", "RenderItem"}));
    EXPECT_EQ("{R-OFFER}", RequestField("RenderTextFrame", 0, "renderId"));
    EXPECT_NE(std::string::npos, RequestField("RenderTextFrame", 0, "textFrameContent").find("Plain text"));
    EXPECT_EQ("", run.Keys(10).value("dragItemId", "?"));
}

TEST_F(ItemDropSession, AMasterSnippetPlacesAnUnlinkedCopyAtThePointButNotOntoAFrame) {
    ASSERT_TRUE(RunScript("snippet-drop.session"));
    EXPECT_EQ("result 0, information 0x149700kMTDropHandler1StringKey", DropOf(7));
    EXPECT_EQ("result 0", DropOf(8));
    // The snippet's text frame and box (the items that were not there
    // before), their joint top-left at the point, without the server's IDs.
    std::vector<json> placed;
    for (const json& item : Items(*this, 9))
        if (item.value("name", "") != "Plain" && item.value("name", "") != "Bound photo" &&
            item.value("kind", "") != "Image")
            placed.push_back(item);
    ASSERT_EQ(2u, placed.size());
    double left = 1e9, top = 1e9;
    for (const json& item : placed) {
        left = std::min(left, item["bounds"][0].get<double>());
        top = std::min(top, item["bounds"][1].get<double>());
        EXPECT_EQ("", LabelsOf(item)) << item.value("kind", "");
    }
    EXPECT_NEAR(300, left, 1e-6);
    EXPECT_NEAR(400, top, 1e-6);
    EXPECT_EQ("TextFrame", placed[0].value("kind", ""));
    EXPECT_EQ("Sale", TextOf(*this, 9, placed[0]));
    // What was there stays as it was; the drops keep the dragged item.
    EXPECT_EQ("Plain text", TextOf(*this, 9, ItemNamed(*this, 9, "Plain")));
    EXPECT_EQ(json({36, 36, 236, 86}), ItemNamed(*this, 9, "Plain").value("bounds", json()));
    EXPECT_EQ("{MSN-TAG}", run.Keys(10).value("dragItemId", ""));
    // A master snippet shows no refusal cue.
    for (int step : {7, 8}) {
        const Strings cursors = CursorsOf(*this, step);
        EXPECT_EQ(std::count(cursors.begin(), cursors.end(), "no-drop"), 0) << step;
    }
    // The drop is not undone: the load's commands all succeed.
    EXPECT_EQ(0, run.Event(8, "drag").value("error", -1));
}

TEST_F(ItemDropSession, AMediaImageGoesIntoANewFrameOrAnUnboundOneButNotABoundOne) {
    ASSERT_TRUE(RunScript("image-drop.session"));
    for (int step : {7, 8, 9})
        EXPECT_EQ(Strings{"'AOL1'"}, run.Event(step, "drag").value("flavors", Strings{})) << step;
    EXPECT_EQ("result 0", DropOf(7));
    EXPECT_EQ("result 0, information 0x149700kMTDropHandler1StringKey", DropOf(8));
    EXPECT_EQ("result 0", DropOf(9));
    // The new frame: the image at its natural size from the point, labelled.
    const std::vector<json> items = Items(*this, 10);
    std::vector<json> placed;
    for (const json& item : items)
        if (LabelsOf(item) == "QuorvaneMediaID={IM-CHAIR}") placed.push_back(item);
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(json({300, 500, 780, 860}), placed[0].value("bounds", json()));
    // The third drop went into that frame rather than a new one.
    EXPECT_EQ(2, std::count_if(items.begin(), items.end(),
                               [](const json& item) { return item.value("kind", "") == "ImageFrame"; }));
    EXPECT_EQ("QuorvaneFieldname=Photo", LabelsOf(ItemNamed(*this, 10, "Bound photo")));
    // The second drop onto it took the cached file.
    EXPECT_EQ(1u, RequestsOf({"DownloadMediaItem"}).size());
}

TEST_F(ItemDropSession, TheImageViewersDoubleClickLeavesAFieldBoundFrameAsItWas) {
    ASSERT_TRUE(RunScript("image-double-click.session"));
    const json refusal = run.Event(8, "alert");
    EXPECT_EQ("information", refusal.value("kind", ""));
    EXPECT_EQ("0x149700kMTDropHandler1StringKey", refusal.value("key", ""));
    const json photo = ItemNamed(*this, 9, "Bound photo");
    EXPECT_EQ("QuorvaneFieldname=Photo", LabelsOf(photo));
    EXPECT_NE(photo.dump().find("chair.png"), std::string::npos) << photo.dump();
    EXPECT_EQ(3u, Items(*this, 9).size());
    EXPECT_TRUE(RequestsOf({"DownloadMediaItem"}).empty());
}

}  // namespace
