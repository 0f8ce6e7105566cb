// A project with pages and page items through the publishing run: the
// saved document shows the pages, guides, transition and items.
#include <nlohmann/json.hpp>
#include "PublishFixture.h"

namespace {

using nlohmann::json;

// Points per millimetre (72 points and 25.4 mm to the inch). The project is in mm and the dump in
// points, so 10 mm is expected as about 28.346.
constexpr double kMM = 72.0 / 25.4;

class PagesPublish : public PublishFixture {};

TEST_F(PagesPublish, ADynamicDocumentGetsItsPagesAndItems) {
    // The Rectangle is written before the Ellipse but has the higher Z-Index, so the order in the
    // file and the stacking order differ. Both carry GroupID "g".
    const std::string project =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\"><Books><Book><Documents>"
        "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"><Pages>"
        "<Page QuorvaneID=\"p1\" HorizontalGuides=\"10\" Transition=\"Push\" Direction=\"Up\" Margin=\"1|2|3|4\">"
        "<Rectangle Z-Index=\"1\" X=\"50\" Y=\"20\" Width=\"20\" Height=\"10\" Background=\"Cyan\" GroupID=\"g\"/>"
        "<Ellipse Z-Index=\"0\" X=\"50\" Y=\"40\" Width=\"20\" Height=\"10\" GroupID=\"g\"/>"
        "</Page>"
        "<Page QuorvaneID=\"p2\"><Path Z-Index=\"0\" Closed=\"True\" LayerName=\"Art\" QuorvaneID=\"path\">"
        "<LinePoint PointType=\"kL\" LeftDirPointX=\"0\" LeftDirPointY=\"0\"/>"
        "<LinePoint PointType=\"kL\" LeftDirPointX=\"10\" LeftDirPointY=\"0\"/>"
        "<LinePoint PointType=\"kL\" LeftDirPointX=\"10\" LeftDirPointY=\"10\"/></Path></Page>"
        "</Pages></Document></Documents></Book></Books></Project>\n";
    const std::vector<std::string> result = Publish(WriteProject(project));
    // The inner parentheses keep the braced list's commas from splitting the macro's arguments.
    ASSERT_EQ((std::vector<std::string>{"a.indd"}), result);
    std::string text;
    ErrorCode error = kFailure;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(InFolder("a.indd")), &text, &error));
    const json dump = json::parse(text);
    // Fatal, as are the other size checks: indexing a const json array past its end is undefined.
    ASSERT_EQ(2u, dump["pages"].size());
    const json& first = dump["pages"][0];
    EXPECT_EQ("p1", first["labels"]["keyed"]["QuorvaneID"]);
    ASSERT_EQ(1u, first["guides"].size());
    EXPECT_NEAR(10 * kMM, first["guides"][0]["position"].get<double>(), 1e-3);
    EXPECT_EQ(0x205CF, first["transition"]["class"]);
    EXPECT_EQ(8, first["transition"]["direction"]);
    EXPECT_NEAR(1 * kMM, first["margins"][0].get<double>(), 1e-3);
    // The two items of GroupID "g" count as one at page level, with both as its children.
    ASSERT_EQ(1u, first["items"].size());
    EXPECT_EQ("Group", first["items"][0]["kind"]);
    ASSERT_EQ(2u, first["items"][0]["children"].size());
    // Children run from the lowest Z-Index up: Ellipse (0), then Rectangle (1).
    EXPECT_EQ("Ellipse", first["items"][0]["children"][0]["kind"]);
    EXPECT_EQ("Cyan", first["items"][0]["children"][1]["fill"]["color"]);
    // X is the item's centre: 50 - 20 / 2 gives a left edge of 40 mm.
    EXPECT_NEAR(40 * kMM, first["items"][0]["children"][1]["bounds"][0].get<double>(), 1e-3);
    const json& path = dump["pages"][1]["items"][0];
    EXPECT_EQ("Path", path["kind"]);
    EXPECT_EQ("Art", path["layer"]);
    EXPECT_EQ("path", path["labels"]["keyed"]["QuorvaneID"]);
    EXPECT_TRUE(path["path"]["closed"].get<bool>());
    ASSERT_EQ(3u, path["path"]["points"].size());
    // The points give only LeftDirPointX and LeftDirPointY, so a "kL" point's anchor comes from
    // these; the third has Y 10.
    EXPECT_NEAR(10 * kMM, path["path"]["points"][2]["anchor"][1].get<double>(), 1e-3);
}

}  // namespace
