// Image import services and the graphics port: PNG, JPEG and TIFF files
// read into RGB buffers; files that are no pictures leave buffers alone.
#include "GraphicsPort.h"
#include "IControlView.h"
#include "ImageImport.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "CaseName.h"
#include "ExtrasTestSupport.h"

namespace {

// A red picture of the size, written through the graphics port.
bool WriteRedPNG(const std::string& path, int32 width, int32 height) {
    GraphicsSurface surface(width, height);
    IGraphicsPort* port = surface.GetGraphicsPort();
    port->SetRGBColor(1, 0, 0);
    // The last two arguments are width and height, not the right and bottom edges; starting at 0,
    // 0 the path covers the whole surface.
    port->AddRectPath(0, 0, width, height);
    port->Fill();
    return surface.WritePNG(IDFile(path)) == kSuccess;
}

// Writes the low byte first, whatever the byte order of the machine: 0x0102 becomes 02 01.
void Put16(std::string& s, uint16 v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// The low half goes first, so 2400 (0x0960) becomes 60 09 00 00.
void Put32(std::string& s, uint32 v) {
    Put16(s, static_cast<uint16>(v & 0xFFFF));
    Put16(s, static_cast<uint16>(v >> 16));
}

// An uncompressed little-endian RGB TIFF, one strip, all pixels blue.
bool WriteBlueTIFF(const std::string& path, uint16 width, uint16 height) {
    // Counts bytes, three to a pixel: 40 x 20 gives 2400.
    const uint32 pixels = static_cast<uint32>(width) * height * 3;
    std::string s = "II";
    Put16(s, 42);
    Put32(s, 8);  // the directory follows the header
    const uint16 entries = 9;
    // Header 8, entry count 2, nine entries of 12 bytes and the 4-byte link to a next directory
    // make 122. The bit depths sit there and take 6 bytes, so the pixels start at 128. Adding an
    // entry means changing the count, or both offsets go wrong.
    const uint32 afterDir = 8 + 2 + entries * 12 + 4;
    const uint32 bitsAt = afterDir, dataAt = afterDir + 6;
    Put16(s, entries);
    // One 12-byte directory entry. Type 3 is a 16-bit value and type 4 a 32-bit one; in
    // little-endian order a short value written as 32 bits lands in the leading bytes, where
    // readers look for it. Entries must be added in rising tag order.
    auto entry = [&](uint16 tag, uint16 type, uint32 count, uint32 value) {
        Put16(s, tag);
        Put16(s, type);
        Put32(s, count);
        Put32(s, value);
    };
    entry(256, 3, 1, width);
    entry(257, 3, 1, height);
    // Three 16-bit values do not fit in the 4-byte value field, so it holds their offset instead.
    entry(258, 3, 3, bitsAt);  // 8, 8, 8
    entry(259, 3, 1, 1);       // no compression
    entry(262, 3, 1, 2);       // RGB
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 3);
    // Rows per strip equals the height, which is what makes the picture a single strip.
    entry(278, 3, 1, height);
    entry(279, 4, 1, pixels);
    // A zero link ends the chain of directories.
    Put32(s, 0);
    Put16(s, 8);
    Put16(s, 8);
    Put16(s, 8);
    // The length is given because the pixel starts with zero bytes, which would otherwise end the
    // string at once.
    for (uint32 i = 0; i < pixels; i += 3) s += std::string("\x00\x00\xff", 3);
    return WriteFileText(path, s);
}

struct FormatCase {
    const char* label;
    const char* file;
    const char* format;
    // The colour expected at the picture's centre, compared with a tolerance of 2 because JPEG is
    // lossy.
    uint8 rgb[3];
};

const FormatCase kFormats[] = {
    {"PNG", "wide.png", "PNG", {255, 0, 0}},
    {"JPEG", "wide.jpg", "JPEG", {128, 128, 128}},
    {"TIFF", "wide.tif", "TIFF", {0, 0, 255}},
};

class ImageFormatTest : public UIExtrasTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    void SetUp() override {
        UIExtrasTest::SetUp();
        ASSERT_TRUE(WriteRedPNG(File("wide.png"), 40, 20));
        ASSERT_TRUE(WriteJPEG(File("wide.jpg"), 40, 20));
        ASSERT_TRUE(WriteBlueTIFF(File("wide.tif"), 40, 20));
    }
};

TEST_P(ImageFormatTest, ReadsThePictureAtItsSize) {
    const IDFile file(File(GetParam().file));
    const IImageImportService* service = HostImageImport::FindService(file);
    ASSERT_NE(nil, service);
    EXPECT_EQ(GetParam().format, service->GetFormatName().GetUTF8String());
    int32 full = 0;
    for (int32 i = 0; i < HostImageImport::CountServices(); ++i)
        full += HostImageImport::GetNthService(i)->CanImport(file) == kFullImportSupport;
    // Exactly one service may claim full support for a file, so the choice of service does not
    // depend on their order.
    EXPECT_EQ(1, full);
    RGBImage image;
    ASSERT_TRUE(HostImageImport::ReadImage(file, &image));
    EXPECT_EQ(40, image.width);
    EXPECT_EQ(20, image.height);
    ASSERT_EQ(40u * 20u * 3u, image.pixels.size());
    // Rows are packed without padding, so the middle pixel, column 20 of row 10, starts at byte
    // (10 * 40 + 20) * 3 = 1260.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(GetParam().rgb[c], image.pixels[(10 * 40 + 20) * 3 + c], 2);
}

// The buffer is filled with grey first: a 40 x 20 picture fitted into
// 20 x 20 covers rows 5 to 14 and leaves the grey above and below.
TEST_P(ImageFormatTest, RendersFittedAndCentredOverTheBuffer) {
    std::vector<uint8> buffer(20 * 20 * 3, 0x33);
    ASSERT_TRUE(HostImageImport::RenderImage(IDFile(File(GetParam().file)), buffer.data(), 20, 20, 60, kTrue));
    auto pixel = [&](int x, int y, int c) { return buffer[(y * 20 + x) * 3 + c]; };
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(0x33, pixel(10, 1, c));
        EXPECT_EQ(0x33, pixel(10, 18, c));
        EXPECT_NEAR(GetParam().rgb[c], pixel(10, 10, c), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageFormatTest, ::testing::ValuesIn(kFormats), CaseNameOf<&FormatCase::label>());

class ImageImportTest : public UIExtrasTest {};

TEST_F(ImageImportTest, FilesThatAreNoPicturesLeaveTheBufferAlone) {
    ASSERT_TRUE(WriteFileText(File("text.png"), "not a picture"));
    // Explicit lengths keep the zero bytes inside these strings. This one stops right after the
    // width and height, 16 x 16, so the header looks good but no picture follows.
    ASSERT_TRUE(WriteFileText(File("cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10", 24)));
    ASSERT_TRUE(WriteFileText(File("cut.jpg"), "\xFF\xD8\xFF\xE0 garbage"));
    // The directory at offset 8 claims 65535 entries and the file ends there.
    ASSERT_TRUE(WriteFileText(File("cut.tif"), std::string("II*\0\x08\0\0\0\xff\xff", 10)));
    // Both sides are 2147483647, so a buffer size worked out in 32 bits would overflow.
    ASSERT_TRUE(WriteFileText(File("huge.png"),
                              std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff", 24)));
    // Nobody writes to the pipe, so an importer that simply opened it for reading would block and
    // hang the test.
    ASSERT_EQ(0, mkfifo(File("pipe.png").c_str(), 0600));
    ASSERT_EQ(0, mkdir(File("folder.png").c_str(), 0700));
    for (const char* name :
         {"text.png", "cut.png", "cut.jpg", "cut.tif", "huge.png", "pipe.png", "folder.png", "missing.png"}) {
        std::vector<uint8> buffer(8 * 8 * 3, 0x44);
        EXPECT_FALSE(HostImageImport::RenderImage(IDFile(File(name)), buffer.data(), 8, 8, 24, kTrue)) << name;
        EXPECT_EQ(std::vector<uint8>(8 * 8 * 3, 0x44), buffer) << name;
        RGBImage image;
        EXPECT_FALSE(HostImageImport::ReadImage(IDFile(File(name)), &image)) << name;
    }
    std::vector<uint8> buffer(3, 0);
    ASSERT_TRUE(WriteRedPNG(File("red.png"), 4, 4));
    EXPECT_FALSE(HostImageImport::RenderImage(IDFile(File("red.png")), buffer.data(), 0, 1, 3, kTrue));
    // The picture itself is good, so the arguments alone cause the refusal: two pixels need 6
    // bytes a row and only 3 are given.
    EXPECT_FALSE(
        HostImageImport::RenderImage(IDFile(File("red.png")), buffer.data(), 2, 1, 3, kTrue));  // rows too short
}

TEST_F(ImageImportTest, ThePortDrawsImageRecordsAndFills) {
    GraphicsSurface surface(30, 20);
    IGraphicsPort* port = surface.GetGraphicsPort();
    std::vector<uint8> pixels(4 * 2 * 3, 0);
    for (size_t i = 1; i < pixels.size(); i += 3) pixels[i] = 255;  // green
    AGMImageRecord record;
    // The record describes 4 columns and 2 rows, so a row takes 4 * 3 = 12 bytes. It points into
    // the vector, which must stay alive and unresized while the record is drawn.
    record.bounds[2] = 4;
    record.bounds[3] = 2;
    record.baseAddr = pixels.data();
    record.byteWidth = 12;
    port->SaveState();
    port->SetRGBColor(0, 0, 1);
    port->AddRectPath(0, 0, 10, 10);
    port->Fill();
    // Moves the origin, so the image covers columns 20 to 23 and rows 10 to 11; the pixel at (25,
    // 15) stays white.
    port->Translate(20, 10);
    EXPECT_TRUE(port->DrawImage(record, PMMatrix()));
    port->RestoreState();
    // The pixel data is unchanged; the port must refuse the record on its depth alone.
    record.bitsPerPixel = 32;
    EXPECT_FALSE(port->DrawImage(record, PMMatrix()));
    EXPECT_EQ(0x0000FFu, surface.GetPixel(5, 5));
    EXPECT_EQ(0x00FF00u, surface.GetPixel(21, 11));
    EXPECT_EQ(0xFFFFFFu, surface.GetPixel(25, 15));
    // Column 30 is one past the last, and a read outside the surface gives 0.
    EXPECT_EQ(0u, surface.GetPixel(30, 0));
}

// A view that draws as a plug-in's does: through a context for itself,
// past its own frame (which clips it).
class FillingView : public CControlView {
public:
    FillingView() : CControlView(nil) {}
    void Draw(IViewPort* port, HIShape shape) override {
        AGMGraphicsContext context(port, this, shape);
        IGraphicsPort* g = context.GetPort();
        // A context made without a port has none to give, which is the case the last call of the
        // test below reaches.
        if (!g) return;
        g->SetRGBColor(1, 0, 0);
        // Starts outside the frame and runs far past it, so the red area that remains shows where
        // the clip lies.
        g->AddRectPath(-5, -5, 100, 100);
        g->Fill();
    }
};

TEST_F(ImageImportTest, AViewDrawsInItsOwnCoordinatesClippedToItsFrame) {
    GraphicsSurface surface(50, 50);
    FillingView view;
    // The frame runs from (10, 20) to (30, 35), with the right and bottom edges left out: (29, 34)
    // is the last pixel painted, and row 35 stays white.
    view.Init(WidgetID(0x149747), PMRect(10, 20, 30, 35), 0);
    view.Draw(&surface, nil);
    EXPECT_EQ(0xFF0000u, surface.GetPixel(10, 20));
    EXPECT_EQ(0xFF0000u, surface.GetPixel(29, 34));
    EXPECT_EQ(0xFFFFFFu, surface.GetPixel(9, 25));
    EXPECT_EQ(0xFFFFFFu, surface.GetPixel(20, 35));
    // The port's state is as before: a fill now is not clipped and takes
    // the colour from before (black).
    surface.GetGraphicsPort()->AddRectPath(40, 40, 5, 5);
    surface.GetGraphicsPort()->Fill();
    EXPECT_EQ(0x000000u, surface.GetPixel(42, 42));
    EXPECT_EQ(0xFFFFFFu, surface.GetPixel(46, 46));
    view.Draw(nil, nil);  // no port: nothing drawn
}

}  // namespace
