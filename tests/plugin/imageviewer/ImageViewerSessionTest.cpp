// End to end: `layout-host session` with the plug-in against the stand-in
// server on this folder's media fixture (PNG and JPEG images in two media
// folders, an item whose ID would climb out of the cache, one whose
// extension would, and one whose image the server cannot give): the
// thumbnails made and laid out for the panel's width, the wheel, a click
// on a thumbnail, and the placing of images into the layout.
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "CaseName.h"
#include "ShellServerSession.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

std::vector<json> FramesLabelled(const json& dump, const std::string& label);

// The run's thumbnail cache folder.
std::string CacheFolderOf(const ShellServerSession& run) {
    return run.ProjectFolder() + "/" + run.ServerHost() + "/ImageViewer";
}

// How many requests of the operation came with the session cookie.
int CountOf(const ShellServerSession& run, const std::string& operation) {
    const std::vector<std::string> requests = run.Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), operation + "+"));
}

class ImageViewerSession : public ::testing::Test {
protected:
    ShellServerSession run;
    TempDir fixture;

    void SetUp() override {
        fs::copy(SourceDir() + "/tests/plugin/imageviewer/fixture", fixture.Path(), fs::copy_options::recursive);
        ASSERT_TRUE(run.Start(fixture.Path())) << run.Error();
        run.SetSessionFolder("tests/plugin/imageviewer/sessions");
        run.WriteConfig(run.Address());
    }
    void TearDown() override { run.server.Stop(); }

    std::string CacheFolder() const { return CacheFolderOf(run); }

    // The thumbnails of the step's panel dump, in grid order: media ID,
    // frame [left, top, width, height], the name shown, the file shown.
    struct Thumbnail {
        std::string id, name, file;
        std::vector<double> frame;
        bool highlighted = false;
    };
    std::vector<Thumbnail> Thumbnails(int step) const {
        std::vector<Thumbnail> out;
        const json list = run.PanelWidget(step, "0x149745");
        for (const json& t : list.value("children", json::array())) {
            Thumbnail th;
            th.frame = t["frame"].get<std::vector<double>>();
            const json panel = t["children"][0];
            th.id = panel.value("string-data", "");
            for (const json& part : panel["children"]) {
                if (part["id"] == "0x14974C") {
                    th.name = part.value("text", "");
                    th.highlighted = part.value("bool-data", false);
                }
                if (part["id"] == "0x14974B") th.file = part.value("file-data", "");
            }
            out.push_back(th);
        }
        return out;
    }
    int Count(const std::string& operation) const { return CountOf(run, operation); }
};

TEST_F(ImageViewerSession, AMediaFolderFillsTheGridLaidOutForThePanelsWidthAndScrolls) {
    ASSERT_EQ(0, run.Run("grid.session")) << run.Error();
    for (int step = 1; step <= 31; ++step) EXPECT_EQ("ok", run.Result(step)) << step;

    // Five thumbnails in answer order, each from its file in the cache; the
    // items whose ID or extension would leave the cache get none.
    const std::vector<Thumbnail> wide = Thumbnails(6);
    ASSERT_EQ(5u, wide.size());
    const char* ids[] = {"{IM-CHAIR}", "{IM-PARASOL}", "{IM-PLANTER}", "{IM-LEAF}", "{IM-STONE}"};
    const char* files[] = {"{IM-CHAIR}_th.png", "{IM-PARASOL}_th.png", "{IM-PLANTER}_th.png", "{IM-LEAF}_th.jpg",
                           "{IM-STONE}_th.jpeg"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ids[i], wide[i].id);
        EXPECT_EQ(CacheFolder() + "/" + files[i], wide[i].file);
        EXPECT_TRUE(fs::is_regular_file(wide[i].file)) << wide[i].file;
    }
    EXPECT_EQ("Garden chair", wide[0].name);  // the display name of a downloaded thumbnail
    EXPECT_EQ("Green leaf", wide[3].name);
    EXPECT_EQ(5, static_cast<int>(std::distance(fs::directory_iterator(CacheFolder()), fs::directory_iterator())));
    for (const auto& entry : fs::recursive_directory_iterator(run.work.Path()))
        EXPECT_EQ(std::string::npos, entry.path().string().find("escaped")) << entry.path();
    for (const auto& entry : fs::recursive_directory_iterator(run.cache.Path()))
        EXPECT_EQ(std::string::npos, entry.path().string().find("outside")) << entry.path();
    // The refused ID is never asked for. The item whose extension would
    // leave the cache is asked for its thumbnail (its extension comes after
    // the download's answer) but gets no file, so it is asked again when the
    // refresh at the end fills the grid, which takes every other thumbnail
    // from the cache.
    EXPECT_EQ(5 + 2, Count("DownloadMediaItemThumbNail"));

    // The grid's columns follow the list panel's width: 330 points give
    // five columns, 210 three, and a panel too narrow for one still one.
    struct Layout {
        int step;
        std::vector<std::vector<double>> at;  // left, top of each thumbnail
    };
    const Layout layouts[] = {
        {6, {{5, 5}, {70, 5}, {135, 5}, {200, 5}, {265, 5}}},
        {8, {{5, 5}, {70, 5}, {135, 5}, {5, 86}, {70, 86}}},
        {10, {{5, 5}, {5, 86}, {5, 167}, {5, 248}, {5, 329}}},
    };
    for (const Layout& layout : layouts) {
        const std::vector<Thumbnail> grid = Thumbnails(layout.step);
        ASSERT_EQ(5u, grid.size()) << layout.step;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(layout.at[i][0], grid[i].frame[0]) << "step " << layout.step << " thumbnail " << i;
            EXPECT_EQ(layout.at[i][1], grid[i].frame[1]) << "step " << layout.step << " thumbnail " << i;
            EXPECT_EQ(60, grid[i].frame[2]);
            EXPECT_EQ(76, grid[i].frame[3]);
        }
    }
    EXPECT_EQ(410, run.PanelWidget(10, "0x149742").value("int-data", 0));  // the content height

    // The wheel: one step down is 20 points, the larger step 100 but never
    // past the end (8 + 410 - 300), and up again never above the top.
    const int wheel[][2] = {{12, 20}, {14, 118}, {16, 0}};
    for (const auto& w : wheel) {
        EXPECT_EQ(w[1], run.PanelWidget(w[0], "0x149746").value("int-data", 0)) << w[0];
        EXPECT_EQ(-w[1], run.PanelWidget(w[0], "0x149745")["frame"][1].get<double>()) << w[0];
    }

    // A click selects the thumbnail and shows it in the preview with its info.
    EXPECT_TRUE(Thumbnails(18)[0].highlighted);
    EXPECT_FALSE(Thumbnails(18)[1].highlighted);
    EXPECT_TRUE(run.PanelWidget(18, "0x149743").value("shown", false));
    EXPECT_EQ(CacheFolder() + "/{IM-CHAIR}_th.png", run.PanelWidget(18, "0x149747").value("file-data", ""));
    const std::pair<const char*, const char*> info[] = {
        {"0x149923", "Name: Chair"},           {"0x149924", "Display name: Garden chair"},
        {"0x149925", "Dimensions: 240 x 180"}, {"0x149926", "Format: image/png"},
        {"0x149927", "Size: 2468 bytes"},
    };
    for (const auto& [line, text] : info) EXPECT_EQ(text, run.PanelWidget(18, line).value("text", "")) << line;
    // A second click on the selected thumbnail asks the server nothing more;
    // a right click deselects it and hides the preview.
    // (The three thumbnails without a display name asked for the name, the
    // one of the refused extension at each filling.)
    EXPECT_EQ(3 + 2 + 1, Count("GetItemNameByID"));
    EXPECT_FALSE(Thumbnails(21)[0].highlighted);
    EXPECT_FALSE(run.PanelWidget(21, "0x149743").value("shown", true));

    // Find (dialog 252) shows the folder's matches; a search without one
    // tells the user; the refresh button fills the grid again.
    const std::vector<Thumbnail> found = Thumbnails(24);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("{IM-LEAF}", found[0].id);
    EXPECT_EQ("Leaf", found[0].name);
    EXPECT_EQ(1u, run.Events(25, "dialog-opened").size() + run.Events(26, "dialog-opened").size());
    const std::vector<json> none = run.Events(26, "alert");
    ASSERT_EQ(1u, none.size());
    EXPECT_EQ("0x149700kIVWidgetHelper1StringKey", none[0]["key"]);
    EXPECT_EQ(5u, Thumbnails(28).size());

    // A log-off empties the media tree and the grid and hides the preview.
    EXPECT_TRUE(Thumbnails(31).empty());
    EXPECT_EQ(std::string::npos, run.PanelWidget(31, "0x149744").dump().find("Garden"));
    EXPECT_FALSE(run.PanelWidget(31, "0x149743").value("shown", true));
}

// A media folder of forty images (each with the same small thumbnail) in
// a grid of five columns: eight rows of 81 points and the margin, 653
// points high, in a view of 300 points at top 8, so the scroll bar runs
// from 0 to 8 + 653 - 300 = 361.
class ImageViewerScrollSession : public ::testing::Test {
protected:
    static constexpr int kImages = 40;
    ShellServerSession run;
    TempDir fixture;

    static std::string ImageID(int i) { return "{IV-M-" + std::to_string(i) + "}"; }
    // The ID the fixture gives image i.
    virtual std::string StoredID(int i) const { return ImageID(i); }
    // The number of images in the folder.
    virtual int ImageCount() const { return kImages; }

    void SetUp() override {
        const fs::path folder(fixture.Path());
        fs::create_directories(folder / "files");
        fs::copy_file(SourceDir() + "/tests/plugin/imageviewer/fixture/files/chair_th.png",
                      folder / "files" / "thumb.png");
        json items = json::array({
            {{"id", "{IV-ROOT}"}, {"name", "Media"}, {"template", "Media folder"}},
            {{"id", "{IV-MANY}"}, {"parent", "{IV-ROOT}"}, {"name", "Many"}, {"template", "Media Folder"}},
        });
        for (int i = 0; i < ImageCount(); ++i)
            items.push_back({{"id", StoredID(i)},
                             {"parent", "{IV-MANY}"},
                             {"name", "Image " + std::to_string(i)},
                             {"template", "P_Media"},
                             {"media", "thumb.png"},
                             {"thumbnail", "thumb.png"},
                             {"fields", {{"Extension", "png"}}}});
        const json doc = {
            {"users", json::array({{{"name", "demo"}, {"password", "zantrix-demo"}, {"defaultLanguage", 0}}})},
            {"languages", json::array({{{"name", "English"}, {"flag", ""}}})},
            {"settings", {{"imagesLibraryStartNode", "{IV-ROOT}"}}},
            {"items", items},
        };
        std::ofstream(folder / "fixture.json") << doc.dump(1);
        ASSERT_TRUE(run.Start(fixture.Path())) << run.Error();
        run.SetSessionFolder("tests/plugin/imageviewer/sessions");
        run.WriteConfig(run.Address());
    }
    void TearDown() override { run.server.Stop(); }

    // The media IDs of the thumbnails the 300-point view shows at the
    // step: those whose frame, moved with the list panel, overlaps it.
    std::vector<std::string> Shown(int step) const {
        const json list = run.PanelWidget(step, "0x149745");
        const double listTop = list["frame"][1].get<double>();
        std::vector<std::string> shown;
        for (const json& t : list.value("children", json::array())) {
            const double top = listTop + t["frame"][1].get<double>();
            const double bottom = top + t["frame"][3].get<double>();
            if (bottom > 0 && top < 300) shown.push_back(t["children"][0].value("string-data", ""));
        }
        return shown;
    }
    std::vector<std::string> Images(int from, int to) const {
        std::vector<std::string> ids;
        for (int i = from; i <= to; ++i) ids.push_back(ImageID(i));
        return ids;
    }
};

TEST_F(ImageViewerScrollSession, TheScrollBarScrollsTheGridToItsEndAndBack) {
    ASSERT_EQ(0, run.Run("scroll.session")) << run.Error();
    for (int step = 1; step <= 14; ++step) EXPECT_EQ("ok", run.Result(step)) << step;

    // Filled, the grid shows its first four rows and the bar stands at 0.
    EXPECT_EQ(static_cast<size_t>(kImages), run.PanelWidget(6, "0x149745")["children"].size());
    EXPECT_EQ(653, run.PanelWidget(6, "0x149742").value("int-data", 0));
    EXPECT_EQ(Images(0, 19), Shown(6));

    // The bar at each step, the list panel standing at minus that, and
    // the rows the view shows: the end shows the last four rows, a page
    // up (300 points) and an arrow step (20) come back.
    struct At {
        int step, value;
        std::vector<std::string> shown;
    };
    const At at[] = {
        {8, 361, Images(20, 39)},
        {10, 61, Images(0, 24)},
        {12, 41, Images(0, 24)},
        {14, 0, Images(0, 19)},
    };
    for (const At& a : at) {
        EXPECT_EQ(a.value, run.PanelWidget(a.step, "0x149746").value("int-data", 0)) << a.step;
        EXPECT_EQ(-a.value, run.PanelWidget(a.step, "0x149745")["frame"][1].get<double>()) << a.step;
        EXPECT_EQ(a.shown, Shown(a.step)) << a.step;
    }

    // A tree takes no scroll: the step is refused and nothing moves.
    EXPECT_NE("ok", run.Result(15));
    const std::vector<json> refused = run.Events(15, "refused");
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ("scroll", refused[0]["act"]);
}

// A media folder of three hundred images: selected, the grid makes the
// thumbnails of its four rows shown and of a page (four rows) below
// them, whole rows, 40 of the 300; each scroll to the end of the rows
// made brings four rows more. A thumbnail made by a scroll takes a click,
// a double click and a drag as one made by the selection does.
class ImageViewerWideFolderSession : public ImageViewerScrollSession {
protected:
    int ImageCount() const override { return 300; }
    std::vector<std::string> Made(int step) const {
        std::vector<std::string> ids;
        for (const json& t : run.PanelWidget(step, "0x149745").value("children", json::array()))
            ids.push_back(t["children"][0].value("string-data", ""));
        return ids;
    }
};

TEST_F(ImageViewerWideFolderSession, TheGridMakesTheThumbnailsOfTheRowsShownAndAPageBelowThenMoreAsItScrolls) {
    ASSERT_EQ(0, run.Run("wide-select.session")) << run.Error();
    for (int step = 1; step <= 6; ++step) EXPECT_EQ("ok", run.Result(step)) << step;
    // Eight rows of 81 points and the margin: 653 points, the bar's end
    // at 8 + 653 - 300.
    EXPECT_EQ(Images(0, 39), Made(6));
    EXPECT_EQ(653, run.PanelWidget(6, "0x149742").value("int-data", 0));
    EXPECT_EQ(Images(0, 19), Shown(6));
    EXPECT_EQ(40, CountOf(run, "DownloadMediaItemThumbNail"));
    const size_t selectRequests = run.Requests().size();
    EXPECT_LT(selectRequests, 5u * 40 + 40) << "the selection asks for more than the rows in reach";

    // Again, with the first rows in the cache: the bar's end (361) brings
    // four rows (the view's bottom at 661 of 977 points), the wheel's
    // 1,000 points stop at the new end (8 + 977 - 300) and bring four more.
    ASSERT_EQ(0, run.Run("wide-scroll.session")) << run.Error();
    for (int step = 1; step <= 16; ++step) EXPECT_EQ("ok", run.Result(step)) << step;
    EXPECT_EQ(Images(0, 39), Made(6));
    EXPECT_EQ(Images(0, 59), Made(8));
    EXPECT_EQ(361, run.PanelWidget(8, "0x149746").value("int-data", 0));
    EXPECT_EQ(977, run.PanelWidget(8, "0x149742").value("int-data", 0));
    EXPECT_EQ(Images(0, 79), Made(10));
    EXPECT_EQ(685, run.PanelWidget(10, "0x149746").value("int-data", 0));
    EXPECT_EQ(-685, run.PanelWidget(10, "0x149745")["frame"][1].get<double>());
    EXPECT_EQ(1301, run.PanelWidget(10, "0x149742").value("int-data", 0));
    EXPECT_EQ(80, CountOf(run, "DownloadMediaItemThumbNail"));

    // The click selects the late thumbnail and shows it with its info.
    const json late = run.PanelWidget(12, "0x149745")["children"][50]["children"][0];
    ASSERT_EQ(ImageID(50), late.value("string-data", ""));
    for (const json& part : late["children"])
        if (part["id"] == "0x14974C") {
            EXPECT_TRUE(part.value("bool-data", false));
        }
    EXPECT_TRUE(run.PanelWidget(12, "0x149743").value("shown", false));
    EXPECT_EQ(CacheFolderOf(run) + "/" + ImageID(50) + "_th.png",
              run.PanelWidget(12, "0x149747").value("file-data", ""));
    EXPECT_EQ("Name: Image 50", run.PanelWidget(12, "0x149923").value("text", ""));

    // The double click and the drag place their images, each labelled.
    std::vector<std::string> placed;
    for (const json& frame : FramesLabelled(run.Event(16, "document"), "QuorvaneMediaID"))
        placed.push_back(frame["labels"]["keyed"]["QuorvaneMediaID"]);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ((std::vector<std::string>{ImageID(52), ImageID(54)}), placed);
}

// Selected again after most of the folder's thumbnails were made, the
// library's root (no images) leaves the grid as it left a grid that never
// held one: no thumbnail, no content height, the scroll bar at the top
// with no extent and the list panel back at the top of the view (its
// height is kept).
TEST_F(ImageViewerWideFolderSession, EmptyingAGridOfManyThumbnailsLeavesItAsAFreshGrid) {
    ASSERT_EQ(0, run.Run("wide-empty.session")) << run.Error();
    for (int step = 1; step <= 22; ++step) EXPECT_EQ("ok", run.Result(step)) << step;
    EXPECT_TRUE(Made(6).empty());
    EXPECT_GT(Made(20).size(), 200u);
    EXPECT_TRUE(Made(22).empty());
    EXPECT_EQ(run.PanelWidget(6, "0x149746").dump(1), run.PanelWidget(22, "0x149746").dump(1));
    // The scrolling panel itself, without the list panel it holds.
    json fresh = run.PanelWidget(6, "0x149742"), emptied = run.PanelWidget(22, "0x149742");
    fresh.erase("children");
    emptied.erase("children");
    EXPECT_GT(run.PanelWidget(20, "0x149742").value("int-data", 0), 4000);
    EXPECT_EQ(fresh.dump(1), emptied.dump(1));
    const json list = run.PanelWidget(22, "0x149745");
    EXPECT_FALSE(list.contains("children") && !list["children"].empty());
    for (int i : {0, 1, 2}) EXPECT_EQ(run.PanelWidget(6, "0x149745")["frame"][i], list["frame"][i]) << i;
}

// One media record whose ID holds a NUL: that record alone gets no
// thumbnail; those before and after it fill the grid in their order.
struct NulCase {
    const char* name;
    int image;       // the image whose ID holds the NUL
    std::string id;  // its ID
};
const NulCase kNulCases[] = {
    {"first_record_nul_inside", 0, std::string("{IV-M-\0-0}", 10)},
    {"middle_record_nul_first", 17, std::string("\0{IV-M-17}", 10)},
    {"last_record_nul_last", 39, std::string("{IV-M-39}\0", 10)},
};

class ImageViewerNulSession : public ImageViewerScrollSession, public ::testing::WithParamInterface<NulCase> {
protected:
    std::string StoredID(int i) const override { return i == GetParam().image ? GetParam().id : ImageID(i); }
};

TEST_P(ImageViewerNulSession, ARecordWhoseIDHoldsANulIsSkippedAndTheOthersFillTheGrid) {
    ASSERT_EQ(0, run.Run("scroll.session")) << run.Error();
    EXPECT_EQ("ok", run.Result(5));
    std::vector<std::string> expected;
    for (int i = 0; i < kImages; ++i)
        if (i != GetParam().image) expected.push_back(ImageID(i));
    std::vector<std::string> ids;
    for (const json& t : run.PanelWidget(6, "0x149745").value("children", json::array()))
        ids.push_back(t["children"][0].value("string-data", ""));
    EXPECT_EQ(expected, ids);
}

INSTANTIATE_TEST_SUITE_P(Records, ImageViewerNulSession, ::testing::ValuesIn(kNulCases), CaseNameOf<&NulCase::name>());

// The image viewer on the sample fixture: its media give the info lines
// their values; the pictures show the clicked thumbnail highlighted and
// the preview inside the panel at 400 x 500; narrowing the panel below
// its margins and widening it again gives the same layout.
class ImageViewerSampleSession : public ::testing::Test {
protected:
    ShellServerSession run;
    TempDir pictures;

    void SetUp() override {
        ASSERT_TRUE(run.Start()) << run.Error();
        run.SetSessionFolder("tests/plugin/imageviewer/sessions");
        run.WriteConfig(run.Address());
    }
    void TearDown() override { run.server.Stop(); }

    // Every widget's frame in the step's panel dump, by widget ID and,
    // for the thumbnails, their media ID.
    static void CollectFrames(const json& widget, const std::string& path, std::map<std::string, json>* frames) {
        const std::string key = path + "/" + widget.value("id", "") + widget.value("string-data", "");
        (*frames)[key] = widget["frame"];
        for (const json& child : widget.value("children", json::array())) CollectFrames(child, key, frames);
    }
    std::map<std::string, json> Frames(int step) const {
        std::map<std::string, json> frames;
        const json panel = run.Event(step, "panel");
        for (const json& w : panel["widgets"]) CollectFrames(w, "", &frames);
        return frames;
    }
};

// The colour of a pixel of a PNG file (0xRRGGBB).
uint32_t PixelOf(const std::string& file, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    uint32_t pixel = 0xFFFFFFFF;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(image) && y < cairo_image_surface_get_height(image)) {
        cairo_surface_flush(image);
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        pixel = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(image);
    return pixel;
}

TEST_F(ImageViewerSampleSession, TheClickedImageShowsItsInfoAndPreviewInsideThePanelAndResizesComeBack) {
    ASSERT_EQ(0, run.Run("sample.session", "", "--pictures " + pictures.Path())) << run.Error();
    for (int step = 1; step <= 10; ++step) EXPECT_EQ("ok", run.Result(step)) << step;

    // The sample's media give every info line its value.
    const std::pair<const char*, const char*> info[] = {
        {"0x149923", "Name: Leaf"},
        {"0x149924", "Display name: Green leaf"},
        {"0x149925", "Dimensions: 400 x 400"},
        {"0x149926", "Format: image/png"},
        {"0x149927", "Size: 7401 bytes"},
    };
    for (const auto& [line, text] : info) EXPECT_EQ(text, run.PanelWidget(7, line).value("text", "")) << line;

    // The preview area is shown and ends inside the 500-point panel.
    const json preview = run.PanelWidget(7, "0x149743");
    EXPECT_TRUE(preview.value("shown", false));
    EXPECT_LE(preview["frame"][1].get<double>() + preview["frame"][3].get<double>(), 500);

    // In the picture of the click, the leaf's name stands on the selected
    // colour and the sky's does not: the grid starts at (166, 8), a
    // thumbnail's name runs from 56 to 74 points down (looked at beside
    // its letters, in its top right corner).
    std::string picture;
    for (const json& e : run.Events(6, "picture"))
        if (e.value("panel", "") == "0x14973D") picture = e.value("file", "");
    ASSERT_FALSE(picture.empty());
    std::map<std::string, std::vector<double>> at;
    const json list = run.PanelWidget(7, "0x149745");
    for (const json& t : list["children"])
        at[t["children"][0].value("string-data", "")] = t["frame"].get<std::vector<double>>();
    ASSERT_EQ(1u, at.count("{MD-LEAF}"));
    ASSERT_EQ(1u, at.count("{MD-SKY}"));
    auto nameCorner = [&](const std::vector<double>& f) {
        return PixelOf(picture, static_cast<int>(166 + f[0] + f[2] - 2), static_cast<int>(8 + f[1] + 57));
    };
    EXPECT_NE(nameCorner(at["{MD-LEAF}"]), nameCorner(at["{MD-SKY}"]));
    EXPECT_EQ(nameCorner(at["{MD-SKY}"]), PixelOf(picture, 166 + 2, 8 + 300 - 60 - 3));

    // 60 points wide and back to 400: every frame as before, the grid 210
    // wide and left of the scroll bar.
    EXPECT_EQ(Frames(7), Frames(10));
    const json grid = run.PanelWidget(10, "0x149742"), bar = run.PanelWidget(10, "0x149746");
    EXPECT_EQ(210, grid["frame"][2].get<double>());
    EXPECT_LE(grid["frame"][0].get<double>() + grid["frame"][2].get<double>(), bar["frame"][0].get<double>());
}

// The page items of a document dump with the label, each with its image.
std::vector<json> FramesLabelled(const json& dump, const std::string& label) {
    std::vector<json> found;
    std::vector<const json*> stack{&dump};
    while (!stack.empty()) {
        const json* j = stack.back();
        stack.pop_back();
        if (j->is_object()) {
            if (j->value("kind", "") == "ImageFrame" &&
                j->value("/labels/keyed"_json_pointer, json::object()).contains(label))
                found.push_back(*j);
            for (const auto& [key, value] : j->items()) stack.push_back(&value);
        } else if (j->is_array()) {
            for (const json& value : *j) stack.push_back(&value);
        }
    }
    return found;
}

TEST_F(ImageViewerSession, PlacesImagesIntoANewFrameAndTheSelectedOneAndKeepsTheFrameWhenTheImageFails) {
    ASSERT_EQ(0, run.Run("place.session")) << run.Error();
    for (int step = 1; step <= 15; ++step) EXPECT_EQ("ok", run.Result(step)) << step;

    // A new frame on the page: the image linked from the cache, the frame
    // labelled with the media ID and fitted to the image.
    std::vector<json> frames = FramesLabelled(run.Event(8, "document"), "QuorvaneMediaID");
    ASSERT_EQ(1u, frames.size()) << run.Event(8, "document").dump();
    EXPECT_EQ("{IM-CHAIR}", frames[0]["labels"]["keyed"]["QuorvaneMediaID"]);
    const json chair = frames[0]["children"][0];
    EXPECT_EQ(CacheFolder() + "/{IM-CHAIR}.png", chair["link"]["path"]);
    const std::vector<double> bounds = frames[0]["bounds"].get<std::vector<double>>();
    EXPECT_EQ(chair["natural"][0].get<double>(), bounds[2] - bounds[0]);
    EXPECT_EQ(chair["natural"][1].get<double>(), bounds[3] - bounds[1]);

    // Into the selected frame: the same frame, now the leaf and its label.
    frames = FramesLabelled(run.Event(11, "document"), "QuorvaneMediaID");
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("{IM-LEAF}", frames[0]["labels"]["keyed"]["QuorvaneMediaID"]);
    EXPECT_EQ(CacheFolder() + "/{IM-LEAF}.jpg", frames[0]["children"][0]["link"]["path"]);
    EXPECT_EQ(bounds, frames[0]["bounds"].get<std::vector<double>>());
    // The second place of the leaf comes from the cache: the server gave the
    // chair, the leaf once, and was asked for the image it could not give.
    EXPECT_EQ(3, Count("DownloadMediaItem"));

    // The image the server cannot give: a warning, and the frame keeps its
    // image and label; nothing links the missing file.
    const std::vector<json> alerts = run.Events(14, "alert");
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ("warning", alerts[0]["kind"]);
    EXPECT_EQ("0x149700kIVImageNotPlacedStringKey", alerts[0]["key"]);
    frames = FramesLabelled(run.Event(15, "document"), "QuorvaneMediaID");
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("{IM-LEAF}", frames[0]["labels"]["keyed"]["QuorvaneMediaID"]);
    EXPECT_EQ(CacheFolder() + "/{IM-LEAF}.jpg", frames[0]["children"][0]["link"]["path"]);
    EXPECT_EQ(std::string::npos, run.Event(15, "document").dump().find("IM-GONE"));
}

}  // namespace
