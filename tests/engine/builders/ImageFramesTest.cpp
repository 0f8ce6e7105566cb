// Image frames through the document builder: finding the image file, the
// empty graphic frame that takes its place, placement by Scaling, fitting
// options, contour wrap and labels, checked in the document dump. Image
// files are written by the tests.
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include "Appearance.h"
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "Links.h"
#include "TDocumentBuilder.h"

namespace {

using nlohmann::json;

// Points per millimetre: an inch is 72 points or 25.4 mm, so 1 mm is about 2.835 points. The crop
// cases use it to state their expected values.
constexpr double kMM = 72.0 / 25.4;

// Each test has its own temporary project folder. XML goes in as text, the builder fills doc, and
// the checks read the JSON dump of that document, so a test sees the outcome of a whole build and
// not the builder's inner state.
class ImageFramesTest : public BuilderTest {
protected:
    TempDir project;

    // Wraps the elements in a one-page document, builds it into doc and returns the items of the
    // first page. With useMM at 0 the positions and sizes count as points. The parse is told not
    // to throw; a dump that isn't valid JSON shows up at the lookup of "pages" instead.
    json Items(const std::string& items, int16 useHighRes = 0) {
        const XMLReference root = Import("<Document><Pages><Page>" + items + "</Page></Pages></Document>");
        TDocumentBuilder builder;
        builder.useMM = 0;
        builder.useHighRes = useHighRes;
        builder.projectFolder = PMString(project.Path());
        builder.Build(doc, root, 0);
        const json dump = json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false);
        return dump["pages"][0]["items"];
    }
    // For tests that expect exactly one item on the page. EXPECT is used because ASSERT can't
    // appear in a function that returns a value; the empty object then avoids reading items[0] of
    // an empty list.
    json Item(const std::string& item, int16 useHighRes = 0) {
        const json items = Items(item, useHighRes);
        EXPECT_EQ(1u, items.size()) << items.dump();
        return items.empty() ? json::object() : items[0];
    }
    // A frame of 80 x 60 points at (60, 70) on the page with one image element.
    static std::string Frame(const std::string& frameAttrs, const std::string& imageAttrs) {
        // X and Y name the centre: 100 - 80 / 2 = 60 and 100 - 60 / 2 = 70 give the top left, 140
        // and 130 the bottom right. The attributes passed in must not repeat those written here,
        // since XML forbids duplicates, and their values must hold no single quote.
        return "<ImageFrame Z-Index='1' X='100' Y='100' Width='80' Height='60' " + frameAttrs + "><Image " +
               imageAttrs + "/></ImageFrame>";
    }
    // Writes a test image into the project folder and returns its full path. Tests that need the
    // file but name it relatively ignore the result. The default of 40 x 20 is the natural size
    // the placement cases count on.
    std::string Png(const std::string& name, uint32 w = 40, uint32 h = 20) {
        const std::string path = project.File(name);
        EXPECT_TRUE(WritePNG(path, w, h));
        return path;
    }
};

// Turns a JSON list into doubles so that googletest can compare and print it as a whole. Integers
// convert too; a null list gives an empty vector, and an element that isn't a number throws.
std::vector<double> Numbers(const json& list) {
    std::vector<double> out;
    for (const json& v : list) out.push_back(v.get<double>());
    return out;
}

// ---------------------------------------------------------------- finding the file

TEST_F(ImageFramesTest, AFileInTheProjectFolderIsPlacedAtItsNaturalSize) {
    const std::string path = Png("a.png");
    // The source is a full path here, while later tests give a bare name. AsIs keeps the placed
    // size equal to the natural one and the offset at zero, so the size checks below show what was
    // read from the file.
    const json frame = Item(Frame("Scaling='AsIs'", "LowResSrc='" + path + "'"));
    EXPECT_EQ("ImageFrame", frame["kind"]);
    EXPECT_EQ((std::vector<double>{60, 70, 140, 130}), Numbers(frame["bounds"]));
    ASSERT_EQ(1u, frame["children"].size());
    const json image = frame["children"][0];
    EXPECT_EQ("Image", image["kind"]);
    // Both sides are resolved paths: the temporary folder may itself be reached through a link,
    // and then the path as written would differ from the one recorded.
    EXPECT_EQ(std::filesystem::canonical(path).string(), image["link"]["path"]);
    EXPECT_EQ("normal", image["link"]["state"]);
    EXPECT_EQ((std::vector<double>{40, 20}), Numbers(image["natural"]));
    EXPECT_EQ((std::vector<double>{40, 20}), Numbers(image["placed"]));
    EXPECT_EQ((std::vector<double>{0, 0}), Numbers(image["offset"]));
}

TEST_F(ImageFramesTest, AJpegIsPlacedToo) {
    ASSERT_TRUE(WriteJPEG(project.File("p.jpg"), 16, 8));
    const json frame = Item(Frame("Scaling='AsIs'", "LowResSrc='p.jpg'"));
    ASSERT_EQ(1u, frame["children"].size());
    EXPECT_EQ((std::vector<double>{16, 8}), Numbers(frame["children"][0]["natural"]));
}

// There is no images folder in the project, so the path as given finds nothing. The builder then
// keeps only the part after the last slash, a.png, and looks for that in the project folder.
TEST_F(ImageFramesTest, APathThatLeadsNowhereTakesItsFileNameInTheProjectFolder) {
    Png("a.png");
    const json frame = Item(Frame("Scaling='AsIs'", "LowResSrc='images/a.png'"));
    ASSERT_EQ(1u, frame["children"].size());
    EXPECT_EQ(std::filesystem::canonical(project.File("a.png")).string(), frame["children"][0]["link"]["path"]);
}

// With useHighRes at 1 the low resolution source doesn't stand in for an absent HighResSrc: the
// first frame stays empty although low.png exists. In the second build the size of 30 x 30 tells
// high.png from low.png, which is 40 x 20.
TEST_F(ImageFramesTest, HighResolutionReadsOnlyHighResSrc) {
    Png("low.png");
    Png("high.png", 30, 30);
    EXPECT_EQ("EmptyImageFrame", Item(Frame("", "LowResSrc='low.png'"), 1)["kind"]);
    // Item expects one item on the page, so the second build needs a fresh document without the
    // first build's frame.
    HostDocuments::CloseAll();
    doc = HostDocuments::NewDocument();
    const json frame = Item(Frame("", "LowResSrc='low.png' HighResSrc='high.png'"), 1);
    ASSERT_EQ(1u, frame["children"].size());
    EXPECT_EQ((std::vector<double>{30, 30}), Numbers(frame["children"][0]["natural"]));
}

// A file outside the project and cache folders is never embedded; only
// its file name in the project folder is tried.
TEST_F(ImageFramesTest, AFileOutsideTheProjectFolderIsNotUsed) {
    TempDir elsewhere;
    // The image is a good one and its name doesn't occur in the project folder, so only its
    // location can leave the frame empty.
    ASSERT_TRUE(WritePNG(elsewhere.File("secret.png"), 40, 20));
    EXPECT_EQ("EmptyImageFrame", Item(Frame("", "LowResSrc='" + elsewhere.File("secret.png") + "'"))["kind"]);
}

// Two different files share the name b.png. The full path is readable but lies outside, so the
// project's own b.png is placed, as the recorded link path proves.
TEST_F(ImageFramesTest, AFileOutsideFallsBackToItsNameInTheProjectFolder) {
    TempDir elsewhere;
    ASSERT_TRUE(WritePNG(elsewhere.File("b.png"), 40, 20));
    Png("b.png", 10, 10);
    const json frame = Item(Frame("", "LowResSrc='" + elsewhere.File("b.png") + "'"));
    ASSERT_EQ(1u, frame["children"].size());
    EXPECT_EQ(std::filesystem::canonical(project.File("b.png")).string(), frame["children"][0]["link"]["path"]);
}

// What counts is where a link leads, not where it lies. The link is tried by its full path and by
// its bare name, because the two reach the file by different roads: the path as given and the
// lookup by name.
TEST_F(ImageFramesTest, ALinkInTheProjectFolderToAFileOutsideIsNotUsed) {
    TempDir elsewhere;
    ASSERT_TRUE(WritePNG(elsewhere.File("secret.png"), 40, 20));
    std::filesystem::create_symlink(elsewhere.File("secret.png"), project.File("link.png"));
    EXPECT_EQ("EmptyImageFrame", Item(Frame("", "LowResSrc='" + project.File("link.png") + "'"))["kind"]);
    // A fresh document again, so that the second Item call counts only its own frame.
    HostDocuments::CloseAll();
    doc = HostDocuments::NewDocument();
    EXPECT_EQ("EmptyImageFrame", Item(Frame("", "LowResSrc='link.png'"))["kind"]);
}

// The cache folder is the second place an image may come from. The path is absolute and outside
// the project folder, and the project has no cached.png to fall back on, so the kind ImageFrame
// can only come from the cached file.
TEST_F(ImageFramesTest, AFileInTheApplicationCacheFolderIsUsed) {
    IDFile cacheFolder;
    ASSERT_TRUE(FileUtils::GetAppCacheFolder(&cacheFolder));
    const std::string path = cacheFolder.GetPath() + "/cached.png";
    ASSERT_TRUE(WritePNG(path, 12, 12));
    const json frame = Item(Frame("", "LowResSrc='" + path + "'"));
    EXPECT_EQ("ImageFrame", frame["kind"]);
}

struct EmptyCase {
    const char* label;
    const char* imageAttrs;
};

// The base fixture is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EmptyFrames : public ImageFramesTest, public ::testing::WithParamInterface<EmptyCase> {};

// Every frame without a usable image is an empty graphic frame with the
// frame element's labels and fitting options, on "Default" without a
// LayerName.
TEST_P(EmptyFrames, KeepLabelsAndFittingOptions) {
    // A good image lies in the folder in every case, so a case that wrongly resolved to a.png
    // would produce a filled frame and fail.
    Png("a.png");
    std::ofstream(project.File("bad.png")) << "not an image at all";
    // Opening the stream is enough to create the file; nothing is written, so it has zero bytes.
    std::ofstream(project.File("empty.png"));
    std::filesystem::create_directory(project.File("folder.png"));
    const json frame =
        Item(Frame("QuorvaneID='f1' QuorvaneMediaID='m1' ItemReferenceID='r1' RenderingID='g1' "
                   "ItemReferenceDisplayName='d1' QuorvaneFieldname='n1' ReferencePoint='Bottom Right' "
                   "Scaling='Fill Frame Proportionally'",
                   GetParam().imageAttrs));
    EXPECT_EQ("EmptyImageFrame", frame["kind"]);
    EXPECT_EQ("Default", frame["layer"]);
    EXPECT_EQ((std::vector<double>{60, 70, 140, 130}), Numbers(frame["bounds"]));
    // The checks use value() with a default: a label that is absent reads as an empty string and
    // fails its comparison, where a plain lookup on a const object requires the key to exist.
    const json labels = frame["labels"]["keyed"];
    EXPECT_EQ("f1", labels.value("QuorvaneID", ""));
    EXPECT_EQ("m1", labels.value("QuorvaneMediaID", ""));
    EXPECT_EQ("r1", labels.value("ItemReferenceID", ""));
    EXPECT_EQ("g1", labels.value("RenderingID", ""));
    EXPECT_EQ("d1", labels.value("ItemReferenceDisplayName", ""));
    EXPECT_EQ("n1", labels.value("QuorvaneFieldname", ""));
    // Reference points are numbers: Bottom Right is 8 here, and the fitting cases have Top Left at
    // 0 and Bottom Center at 7.
    EXPECT_EQ(8, frame["fitting"]["reference"]);
    EXPECT_EQ(kFillFrameProportionally, frame["fitting"]["type"]);
}

// Two cases need a closer look. 'images/' has nothing after its slash, so the name lookup arrives
// at the project folder itself, which is no image. 'sub\a.png' holds one backslash, which doesn't
// separate folders here: the whole text is one file name, and a.png isn't found through it.
const EmptyCase kEmptyCases[] = {
    {"no path", ""},
    {"empty path", "LowResSrc=''"},
    {"missing file", "LowResSrc='nothere.png'"},
    {"unreadable image", "LowResSrc='bad.png'"},
    {"empty file", "LowResSrc='empty.png'"},
    {"a folder", "LowResSrc='folder.png'"},
    {"empty file name leads to the project folder", "LowResSrc='images/'"},
    {"backslashes make one name", "LowResSrc='sub\\a.png'"},
};

// The last argument builds each test's name from its label. Googletest needs these names to be
// unique within a suite, so give a new case a label of its own.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyFrames, ::testing::ValuesIn(kEmptyCases), CaseNameOf<&EmptyCase::label>());

// The counterpart of the empty frames above, which go to "Default": a frame with a usable image
// and no LayerName must not end up there.
TEST_F(ImageFramesTest, AnImageFrameWithoutLayerNameAsksForTheEmptyName) {
    Png("a.png");
    const json frame = Item(Frame("", "LowResSrc='a.png'"));
    EXPECT_EQ("ImageFrame", frame["kind"]);
    EXPECT_NE("Default", frame["layer"]);
}

// An empty graphic frame needs an Image child whose file can't be used. Without the child no item
// is made at all, so the test calls Items, as Item would insist on one.
TEST_F(ImageFramesTest, AFrameElementWithoutChildMakesNothing) {
    EXPECT_TRUE(Items("<ImageFrame Z-Index='1' X='10' Y='10' Width='5' Height='5'/>").empty());
}

// ---------------------------------------------------------------- placement by Scaling

struct PlacementCase {
    const char* label;
    // A null pointer leaves the Scaling attribute out altogether.
    const char* scaling;
    const char* imageAttrs;
    // Left, top, right and bottom on the page. The offset below is counted from the frame's own
    // top left instead.
    std::vector<double> frameBounds;
    std::vector<double> placed, offset;
};

class Placement : public ImageFramesTest, public ::testing::WithParamInterface<PlacementCase> {};

// The frame is 80 x 60 at (60, 70), its centre at (100, 100); the image
// 40 x 20; the image element's rectangle 20 x 10 centred on (30, 20) from
// the frame's centre, so a moved image's top-left is at (60, 45) in the frame.
TEST_P(Placement, SizesAndMovesTheImage) {
    Png("a.png");
    // The null check comes first because a std::string can't be made from a null pointer.
    const std::string scaling = GetParam().scaling ? std::string("Scaling='") + GetParam().scaling + "'" : "";
    const json frame = Item(
        Frame(scaling, std::string("LowResSrc='a.png' X='30' Y='20' Width='20' Height='10' ") + GetParam().imageAttrs));
    ASSERT_EQ(1u, frame["children"].size()) << frame.dump();
    EXPECT_EQ(GetParam().frameBounds, Numbers(frame["bounds"]));
    EXPECT_EQ(GetParam().placed, Numbers(frame["children"][0]["placed"]));
    EXPECT_EQ(GetParam().offset, Numbers(frame["children"][0]["offset"]));
}

// Center Content takes the element's 20 x 10 and centres it: (80 - 20) / 2 = 30 and (60 - 10) / 2
// = 25. Fit Frame to Content moves the frame onto the element's rectangle, centred on (130, 120),
// hence 120, 115, 140, 125. Scales of 0.5 turn 40 x 20 into 20 x 10. With one scale empty the
// other is dropped as well: a factor of 3 would have given a width of 120.
const PlacementCase kPlacementCases[] = {
    {"absent is None", nullptr, "", {60, 70, 140, 130}, {20, 10}, {60, 45}},
    {"None", "none", "", {60, 70, 140, 130}, {20, 10}, {60, 45}},
    {"AsIs", "AsIs", "", {60, 70, 140, 130}, {40, 20}, {0, 0}},
    {"None scaled", "None", "HorizontalScale='0.5' VerticalScale='0.5'", {60, 70, 140, 130}, {20, 10}, {60, 45}},
    {"None one scale empty resizes",
     "None",
     "HorizontalScale='3' VerticalScale=''",
     {60, 70, 140, 130},
     {20, 10},
     {60, 45}},
    {"Center Content", "center content", "", {60, 70, 140, 130}, {20, 10}, {30, 25}},
    {"Fit Frame to Content", "Fit Frame to Content", "", {120, 115, 140, 125}, {20, 10}, {0, 0}},
    {"Fit Content to Frame only fits", "Fit Content to Frame", "", {60, 70, 140, 130}, {80, 60}, {0, 0}},
    {"unknown word does nothing", "Stretch", "", {60, 70, 140, 130}, {40, 20}, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kPlacementCases), CaseNameOf<&PlacementCase::label>());

// ---------------------------------------------------------------- fitting options and contour

struct FittingCase {
    const char* label;
    const char* frameAttrs;
    int reference;
    int type;
    // In points, in the order of the four parts of CropAmount.
    std::vector<double> crop;
};

class Fitting : public ImageFramesTest, public ::testing::WithParamInterface<FittingCase> {};

TEST_P(Fitting, OptionsOfTheFrame) {
    Png("a.png");
    const json frame = Item(Frame(GetParam().frameAttrs, "LowResSrc='a.png'"));
    EXPECT_EQ(GetParam().reference, frame["fitting"]["reference"]);
    EXPECT_EQ(GetParam().type, frame["fitting"]["type"]);
    std::vector<double> crop = Numbers(frame["fitting"]["crop"]);
    // The sizes must agree before the loop indexes both lists. The values are compared with a
    // tolerance because converted millimetres aren't exact in a double.
    ASSERT_EQ(GetParam().crop.size(), crop.size());
    for (size_t i = 0; i < crop.size(); ++i) EXPECT_NEAR(GetParam().crop[i], crop[i], 0.001) << i;
}

// CropAmount is read in millimetres even though this fixture sets useMM to 0: its last part, 4,
// becomes about 11.34 points. A value that can't be used, such as the word 'Middle' or a crop of
// three parts, leaves the setting at zero and doesn't disturb the rest of the frame.
const FittingCase kFittingCases[] = {
    {"Top Left lower case", "ReferencePoint='top left' Scaling='AsIs'", 0, 0, {0, 0, 0, 0}},
    {"Bottom Center", "ReferencePoint='Bottom Center' Scaling='AsIs'", 7, 0, {0, 0, 0, 0}},
    {"unknown reference keeps", "ReferencePoint='Middle' Scaling='AsIs'", 0, 0, {0, 0, 0, 0}},
    {"crop in millimetres", "CropAmount='1|2|3|4' Scaling='AsIs'", 0, 0, {kMM, 2 * kMM, 3 * kMM, 4 * kMM}},
    {"crop of three parts keeps", "CropAmount='1|2|3' Scaling='AsIs'", 0, 0, {0, 0, 0, 0}},
    {"Fit Content to Frame type 1", "Scaling='Fit Content to Frame'", 0, 1, {0, 0, 0, 0}},
    // The host's fitting values, which the export names back.
    {"Fit Content Proportionally type 4",
     "Scaling='fit content proportionally'",
     0,
     kFitContentProportionally,
     {0, 0, 0, 0}},
    {"Fill Frame Proportionally type 5",
     "Scaling='Fill Frame Proportionally'",
     0,
     kFillFrameProportionally,
     {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fitting, ::testing::ValuesIn(kFittingCases), CaseNameOf<&FittingCase::label>());

struct ContourCase {
    const char* label;
    const char* value;
    // The number expected in the dump; -1 is what an unusable value gives.
    int contour;
};

class Contour : public ImageFramesTest, public ::testing::WithParamInterface<ContourCase> {};

TEST_P(Contour, OfTheImagesWrap) {
    Png("a.png");
    const json frame = Item(Frame("", std::string("LowResSrc='a.png' WCont='") + GetParam().value + "'"));
    ASSERT_EQ(1u, frame["children"].size());
    EXPECT_EQ(GetParam().contour, frame["children"][0]["wrap"]["contour"]);
}

// A number out of range isn't moved to the nearest valid one: 7 gives -1, just like a word or an
// empty value.
const ContourCase kContourCases[] = {
    {"zero", "0", 0}, {"three", "3", 3}, {"five", "5", 5}, {"seven", "7", -1}, {"word", "x", -1}, {"empty", "", -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Contour, ::testing::ValuesIn(kContourCases), CaseNameOf<&ContourCase::label>());

// ---------------------------------------------------------------- labels and header reads

TEST_F(ImageFramesTest, LabelsOfTheFrameAndOfTheImage) {
    // The frame and its image carry the same keys, QuorvaneID and Name, with different values, so
    // a label written to the wrong one of the two would show.
    Png("a.png");
    const json frame = Item(Frame("QuorvaneID='f' QuorvaneMediaID='m' Name='frame' Scaling='AsIs'",
                                  "LowResSrc='a.png' QuorvaneID='i' Name='image' ScriptLabel='plain'"));
    EXPECT_EQ("f", frame["labels"]["keyed"].value("QuorvaneID", ""));
    EXPECT_EQ("m", frame["labels"]["keyed"].value("QuorvaneMediaID", ""));
    EXPECT_EQ("frame", frame["labels"]["keyed"].value("Name", ""));
    ASSERT_EQ(1u, frame["children"].size());
    const json image = frame["children"][0];
    EXPECT_EQ("i", image["labels"]["keyed"].value("QuorvaneID", ""));
    EXPECT_EQ("image", image["labels"]["keyed"].value("Name", ""));
}

TEST_F(ImageFramesTest, AnImageHeaderIsReadOncePerFile) {
    Png("a.png");
    Png("b.png");
    // The counter isn't reset here, so the test takes the difference. It is read after the files
    // are written and before the build.
    const int64 before = HostImages::CountHeaderReads();
    std::string items;
    // Odd numbers use a.png and even ones b.png, three frames each. Six frames over two files must
    // cost two header reads, so the result of the first read has to be reused within one build.
    for (int i = 0; i < 6; ++i)
        items += "<ImageFrame Z-Index='" + std::to_string(i) +
                 "' X='50' Y='50' Width='10' Height='10'><Image LowResSrc='" + (i % 2 ? "a" : "b") +
                 std::string(".png'/></ImageFrame>");
    EXPECT_EQ(6u, Items(items).size());
    EXPECT_EQ(2, HostImages::CountHeaderReads() - before);
}

}  // namespace
