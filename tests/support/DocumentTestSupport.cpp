/*
 * Gives each document test a running host with a temporary directory of its own, and makes the
 * documents and image files that tests work on. SetUp empties the command journal last, so
 * CountCommands sees only what came after it. SaveAndReopen goes through a file in the fixture's
 * directory, while WriteTwoLabelledSquares needs no fixture and starts its own host. The PNG and
 * GIF writers produce bare headers carrying a size; the JPEG writer encodes a whole picture with
 * libjpeg.
 */
#include "DocumentTestSupport.h"
#include "CommandJournal.h"

#include <cstdio>
#include <fstream>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

void DocumentTest::SetUp() {
    fDir = std::make_unique<TempDir>();
    fHost = std::make_unique<ScopedHost>(fDir->Path(), 0x100, false);
    ASSERT_TRUE(fHost->Started()) << fHost->Error();
    CmdUtils::ClearJournal();
}

void DocumentTest::TearDown() {
    // The host goes first because it was started on the path of this directory.
    fHost.reset();
    fDir.reset();
}

UIDRef DocumentTest::NewDoc(const NewDocumentOptions& options) {
    UIDRef doc = HostDocuments::NewDocument(options);
    EXPECT_TRUE(HostDocuments::IsDocument(doc));
    return doc;
}

int32 DocumentTest::CountCommands(ClassID cls) const {
    int32 n = 0;
    for (const CommandRecord& r : CmdUtils::GetJournal())
        if (r.commandClass == cls) ++n;
    return n;
}

// The reference passed in is stale afterwards, as its document is closed; go on with the returned
// one. A failed step marks the test as failed but does not stop the sequence.
UIDRef DocumentTest::SaveAndReopen(const UIDRef& doc, const std::string& name) {
    std::string path = File(name);
    EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    EXPECT_EQ(kSuccess, HostDocuments::CloseDocument(doc));
    // Starting from kFailure makes the check below fail if opening never sets the code.
    ErrorCode e = kFailure;
    UIDRef again = HostDocuments::OpenDocument(IDFile(path), &e);
    EXPECT_EQ(kSuccess, e);
    return again;
}

::testing::AssertionResult WriteTwoLabelledSquares(const std::string& path, const char* label, const char* first,
                                                   const char* second) {
    TempDir hostCache;
    ScopedHost host(hostCache.Path(), 0x100, false);
    if (!host.Started()) return ::testing::AssertionFailure() << host.Error();
    const UIDRef doc = HostDocuments::NewDocument();
    const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    const PMMatrix m = HostPages::GetPageToPasteboard(page);
    // The squares span (36, 36) to (136, 136) and (200, 36) to (300, 136) on the page; both
    // corners are mapped to the pasteboard before the rectangle is created.
    for (const auto& [x, value] : {std::pair<PMReal, const char*>{36, first}, {200, second}}) {
        const UID item = HostPageItems::CreateRectangle(
            page, PMRect(m.Transform(PMPoint(x, 36)), m.Transform(PMPoint(x + 100, 136))));
        HostLabels::SetLabel(UIDRef(doc.GetDataBase(), item), PMString(label), PMString(value));
    }
    // The result is kept so that the document is closed whether or not saving worked.
    const ErrorCode saved = HostDocuments::SaveDocumentAs(doc, IDFile(path));
    HostDocuments::CloseDocument(doc);
    if (saved != kSuccess) return ::testing::AssertionFailure() << "cannot save " << path;
    return ::testing::AssertionSuccess();
}

bool WritePNG(const std::string& path, uint32 width, uint32 height) {
    unsigned char bytes[33] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Both sizes are stored with the high byte first: a width of 300 becomes 00 00 01 2C at
    // offsets 16 to 19.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    bytes[24] = 8;  // bit depth; the rest of the chunk is not read
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return static_cast<bool>(out);
}

bool WriteGIF(const std::string& path, uint16 width, uint16 height) {
    unsigned char bytes[13] = {'G', 'I', 'F', '8', '9', 'a'};
    // Here the low byte comes first: 300 becomes 2C 01.
    bytes[6] = width & 0xFF;
    bytes[7] = width >> 8;
    bytes[8] = height & 0xFF;
    bytes[9] = height >> 8;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return static_cast<bool>(out);
}

// Returns false only when the file cannot be opened: libjpeg's standard error handler ends the
// process on an error, which includes a width or height of 0.
bool WriteJPEG(const std::string& path, uint32 width, uint32 height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Needs the input colour space set beforehand, since the defaults are derived from it.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(width, 128);
    // Each call advances next_scanline by the line written, so the same grey row is repeated down
    // the whole height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return true;
}

std::string ReadWholeFileText(const std::string& path) {
    std::string text;
    return HostDocumentFile::GetWholeFileText(IDFile(path), &text) ? text : std::string();
}
