// The story round trip: story XML that the export wrote, built again into
// a text frame by the page builder (lengths in millimetres) and exported,
// gives the same XML - paragraphs and runs, special characters, every
// local override, variables, hyperlinks with formatted text, anchored text
// frames, images and shapes, and text holding "<", "&", quotes and "]]>".
#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "StoryExportSupport.h"

namespace {

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class StoryRoundTrip : public StoryExportTest {
protected:
    std::string image;

    void SetUp() override {
        StoryExportTest::SetUp();
        image = cache.File("photo.png");
        ASSERT_TRUE(WritePNG(image, 72, 36));
    }
    // The fixture with the image's path in place of @IMAGE@.
    std::string Fixture(const std::string& name) const { return ReplaceAll(ReadFixture(name), "@IMAGE@", image); }
};

TEST_F(StoryRoundTrip, TheExportedStoryBuildsAStoryThatExportsTheSameXML) {
    const std::string first = Export(BuildFromStory(Fixture("story-roundtrip.xml"), 1));
    ExpectGolden("story-roundtrip.xml", ReplaceAll(first, image, "@IMAGE@"));
    const std::string second = Export(BuildFromStory(first, 1));
    EXPECT_EQ(first, second);
    const std::string third = Export(BuildFromStory(second, 1));
    EXPECT_EQ(second, third);
}

}  // namespace
