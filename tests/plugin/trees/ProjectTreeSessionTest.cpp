// The project panel's tree when its rows do not fit, through `layout-host
// session --pictures` against the stand-in server on the sample fixture:
// after a page load and an unfolded page, the picture keeps the rows
// inside the tree's frame beside a scroll bar, and the dump says which
// rows are shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "OutputFiles.h"
#include "ShellServerSession.h"

namespace {

using nlohmann::json;

// The project tree stands at (8, 30) in its panel, 324 x 210: its frame's
// edges, the bar inside its right edge (x 316 to 331) and the panel's
// face below it (to the buttons at 246).
constexpr int kLeft = 8, kTop = 30, kRight = 331, kBottom = 239, kBarMiddle = 323;

// The pixels of a line of the picture that are not of the colour.
int CountOff(const PngPixels& p, int x0, int y0, int x1, int y1, uint32_t color) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += p.Pixel(x, y) != color;
    return n;
}

TEST(ProjectTreeSession, RowsThatDoNotFitStayInsideTheTreeBesideAScrollBar) {
    ShellServerSession run;
    TempDir pictures;
    ASSERT_TRUE(run.Start()) << run.Error();
    run.SetSessionFolder("tests/plugin/trees/sessions");
    run.WriteConfig("http://" + run.Address() + "/");
    ASSERT_EQ(0, run.Run("project-tree-scroll.session", "", "--pictures " + pictures.Path())) << run.Error();
    for (int step = 1; step <= 21; ++step) {
        if (step != 20) {
            EXPECT_EQ("ok", run.Result(step)) << step;
        }
    }
    EXPECT_TRUE(run.Events(13, "alert").empty());

    // Page 2 unfolded: more rows than the 11 of 18 points its height shows.
    const json unfolded = run.Event(15, "tree");
    EXPECT_GT(unfolded.value("row-count", 0), 11) << unfolded.dump();
    EXPECT_EQ(1, unfolded.value("first-shown", 0));
    EXPECT_EQ(11, unfolded.value("shown-rows", 0));
    // The last row selected: the tree scrolls to show it last.
    const json scrolled = run.Event(17, "tree");
    EXPECT_EQ(scrolled.value("row-count", 0) - 11 + 1, scrolled.value("first-shown", 0)) << scrolled.dump();

    auto picture = [&](int step) {
        for (const json& e : run.Events(step, "picture"))
            if (e.value("panel", "") == "0x149700") return PngPixels(e.value("file", ""));
        return PngPixels("");
    };
    const PngPixels top = picture(14), end = picture(16);
    ASSERT_TRUE(top.IsRead() && end.IsRead());
    const uint32_t frame = top.Pixel(kLeft, kTop), face = top.Pixel(kLeft, kBottom + 3);
    ASSERT_NE(frame, face);
    for (const PngPixels* p : {&top, &end}) {
        EXPECT_EQ(0, CountOff(*p, kLeft, kBottom, kRight, kBottom, frame));  // the rows end at the frame
        EXPECT_EQ(0, CountOff(*p, kLeft, kTop, kRight, kTop, frame));
        EXPECT_EQ(0, CountOff(*p, kRight, kTop, kRight, kBottom, frame));
        EXPECT_EQ(0, CountOff(*p, kLeft, kBottom + 1, kRight, kBottom + 5, face));  // nothing below
    }
    // The thumb stands at the top of the track, then at its end.
    EXPECT_EQ(frame, top.Pixel(kBarMiddle, kTop + 10));
    EXPECT_EQ(face, top.Pixel(kBarMiddle, kBottom - 10));
    EXPECT_EQ(face, end.Pixel(kBarMiddle, kTop + 10));
    EXPECT_EQ(frame, end.Pixel(kBarMiddle, kBottom - 10));

    // The wheel over the panel scrolls the tree by rows, each turn saying
    // the new first shown row; at the top, a turn up is refused.
    auto firstShown = [&](int step) {
        const std::vector<json> scrolled = run.Events(step, "scrolled");
        return scrolled.size() == 1 && scrolled[0].value("widget", "") == "0x149709"
                   ? scrolled[0].value("first-shown", 0)
                   : -1;
    };
    const int rows = scrolled.value("row-count", 0);
    const int down = std::min(6, rows - 11 + 1);
    EXPECT_EQ(1, firstShown(18));
    EXPECT_EQ(down, firstShown(19));
    EXPECT_EQ(down, run.Event(20, "tree").value("first-shown", 0));
    EXPECT_EQ(1, firstShown(21));
    EXPECT_EQ("refused: widget 0x149700 has nothing to scroll that way", run.Result(22));
    EXPECT_TRUE(run.Events(22, "scrolled").empty());
    // The bar follows: five rows down, the thumb has left the top.
    const PngPixels wheeled = picture(19);
    ASSERT_TRUE(wheeled.IsRead());
    EXPECT_EQ(face, wheeled.Pixel(kBarMiddle, kTop + 3));
    EXPECT_EQ(frame, picture(21).Pixel(kBarMiddle, kTop + 10));
}

}  // namespace
