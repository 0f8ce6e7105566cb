/*
 * Reads back PDF, JPEG, PNG and SWF files and reduces them to text, measurements or pixels that a
 * test can compare. PDF text, font lists and page images come from command-line tools run as child
 * processes; text and fonts pass through a scratch file beside the PDF, which is removed
 * afterwards. The facts are picked straight out of the raw bytes, while libjpeg and cairo decode
 * the pixels. The functions share no state, and those that return bool report an unreadable file
 * as false.
 */
#include "OutputFiles.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>

#include <cairo.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool ReadAll(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // An empty file makes this insertion set the fail bit of `s`, which nothing looks at, so the
    // result is "" and true.
    s << in.rdbuf();
    *out = s.str();
    return true;
}

}  // namespace

namespace {
// Runs the tool with the arguments (no shell), its standard output going to
// the file; true when it exits with 0.
bool RunTool(const std::vector<std::string>& args, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must outlive the spawn call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A tool missing from PATH shows either as a nonzero result here or as exit status 127 of the
    // child; both end in false.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

bool ReadPdfText(const std::string& path, std::string* text) {
    const std::string out = path + ".txt";
    // The last "-" sends the text to standard output, which RunTool directs into the scratch file.
    const bool ok = RunTool({"pdftotext", "-enc", "UTF-8", path, "-"}, out) && ReadAll(out, text);
    std::remove(out.c_str());
    // A ligature's glyph carries its letters as the PDF's actual text, which
    // pdftotext does not read: it gives the ligature's character instead.
    static const std::pair<const char*, const char*> kLigatures[] = {{"\xEF\xAC\x80", "ff"},
                                                                     {"\xEF\xAC\x81", "fi"},
                                                                     {"\xEF\xAC\x82", "fl"},
                                                                     {"\xEF\xAC\x83", "ffi"},
                                                                     {"\xEF\xAC\x84", "ffl"}};
    // Each ligature is three bytes of UTF-8, hence the 3 below. The search resumes at the replaced
    // spot, and plain letters cannot match again, so it ends. The loop also runs after a failure,
    // on whatever `text` then holds.
    for (const auto& l : kLigatures)
        for (size_t at = text->find(l.first); at != std::string::npos; at = text->find(l.first, at))
            text->replace(at, 3, l.second);
    return ok;
}

bool ReadPdfFonts(const std::string& path, std::string* listing) {
    const std::string out = path + ".fonts";
    const bool ok = RunTool({"pdffonts", path}, out) && ReadAll(out, listing);
    std::remove(out.c_str());
    return ok;
}

bool RenderPdfPage(const std::string& pdf, int page, int dpi, const std::string& png) {
    // pdftoppm adds ".png" to the name it is given
    if (png.size() < 4 || png.compare(png.size() - 4, 4, ".png") != 0) return false;
    const std::string number = std::to_string(page);
    // Equal -f and -l pick one page, and -singlefile keeps the page number out of the file name,
    // so "p.png" is passed as "p" and written as "p.png".
    return RunTool({"pdftoppm", "-f", number, "-l", number, "-r", std::to_string(dpi), "-png", "-singlefile", pdf,
                    png.substr(0, png.size() - 4)},
                   "/dev/null");
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ReadPdfFacts(const std::string& path, PdfFacts* facts) {
    std::string pdf;
    if (!ReadAll(path, &pdf) || pdf.compare(0, 5, "%PDF-") != 0) return false;
    *facts = PdfFacts();
    facts->version = pdf.substr(5, 3);
    // Finds pages by this exact spelling, so their dictionaries must be uncompressed. The pattern
    // is 11 characters long, which puts the character that tells "/Page" from "/Pages" at `at +
    // 11`.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
        const char next = at + 11 < pdf.size() ? pdf[at + 11] : '\0';
        if (next == 's') continue;  // the page tree
        const size_t box = pdf.find("/MediaBox [", at);
        if (box == std::string::npos) return false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(pdf.c_str() + box + 11, " %lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) return false;
        // The box holds two corners, so [0 0 595 842] gives 595 by 842 points.
        facts->pageSizes.emplace_back(x1 - x0, y1 - y0);
    }
    const size_t eof = pdf.rfind("%%EOF");
    // The marker takes five bytes, which leaves at most two after it, enough for a CR LF.
    facts->endsWithEOF = eof != std::string::npos && pdf.size() - eof <= 7;
    return true;
}

bool ReadJpegFacts(const std::string& path, JpegFacts* facts) {
    std::string j;
    if (!ReadAll(path, &j) || j.size() < 4 || static_cast<uint8_t>(j[0]) != 0xFF || static_cast<uint8_t>(j[1]) != 0xD8)
        return false;
    *facts = JpegFacts();
    auto byte = [&](size_t i) { return i < j.size() ? static_cast<uint8_t>(j[i]) : 0; };
    size_t pos = 2;
    // Walks the segments from just after the two-byte start marker. The condition guarantees the
    // four header bytes and keeps `body` within the string, as compare would throw beyond its end.
    while (pos + 4 <= j.size()) {
        if (byte(pos) != 0xFF) return false;
        const uint8_t marker = byte(pos + 1);
        const size_t len = (byte(pos + 2) << 8) | byte(pos + 3);
        const size_t body = pos + 4;
        // The explicit length 5 keeps the terminating zero byte in the comparison.
        if (marker == 0xE0 && j.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
            facts->densityUnit = byte(body + 7);
            facts->xDensity = (byte(body + 8) << 8) | byte(body + 9);
            facts->yDensity = (byte(body + 10) << 8) | byte(body + 11);
        }
        // Baseline, extended and progressive frame headers. The byte at `body` is the sample
        // precision, then come height and width, high byte first: 0x01 0x2C is 300. The walk ends
        // here, so the density has to come earlier in the file.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            facts->height = (byte(body + 1) << 8) | byte(body + 2);
            facts->width = (byte(body + 3) << 8) | byte(body + 4);
            facts->progressive = marker == 0xC2;
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        pos += 2 + len;
    }
    return false;
}

namespace {
// `base` must stay the first member, because OnJpegError casts libjpeg's pointer to it back to the
// whole struct.
struct ErrorJump {
    jpeg_error_mgr base;
    jmp_buf jump;
};
// libjpeg's own error_exit ends the process, and a replacement must not return, hence the jump
// back into DecodeInto.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

bool DecodeInto(FILE* f, int* width, int* height, std::vector<uint8_t>* rgb) {
    jpeg_decompress_struct info;
    ErrorJump err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    // Set before the first libjpeg call that can fail. The jump skips no destructor in this frame,
    // and the caller closes the file on both paths.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Must stand between reading the header, which sets a default, and starting, which fixes the
    // output format. The buffer size below counts on three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    rgb->resize(static_cast<size_t>(*width) * *height * 3);
    // jpeg_read_scanlines advances output_scanline. Rows are packed without padding: at width 100,
    // row 2 starts at byte 600.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb->data() + static_cast<size_t>(info.output_scanline) * *width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
}  // namespace

bool DecodeJpeg(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = DecodeInto(f, width, height, rgb);
    std::fclose(f);
    return ok;
}

long CountPixelsApart(const std::string& a, const std::string& b, int noise) {
    int aw = 0, ah = 0, bw = 0, bh = 0;
    std::vector<uint8_t> ap, bp;
    // -1 sets undecodable or differently sized images apart from 0, which means no pixel differs
    // beyond the noise.
    if (!DecodeJpeg(a, &aw, &ah, &ap) || !DecodeJpeg(b, &bw, &bh, &bp) || aw != bw || ah != bh) return -1;
    long apart = 0;
    for (size_t i = 0; i + 2 < ap.size(); i += 3)
        for (size_t c = i; c < i + 3; ++c)
            if (std::abs(ap[c] - bp[c]) > noise) {
                ++apart;
                // A pixel counts once, however many of its channels differ. With noise 8, a
                // difference of 8 passes and 9 counts.
                break;
            }
    return apart;
}

PngPixels::PngPixels(const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns an error surface rather than null, so the status decides, and the
    // destroy below suits both cases.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        fPixels.reserve(static_cast<size_t>(w) * h);
        // Rows are `stride` bytes apart, which may exceed the width's own bytes. The mask drops
        // the top byte, alpha or unused, so only colour is compared.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                fPixels.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] &
                                  0xFFFFFFu);
        fWidth = w;
        fHeight = h;
    }
    cairo_surface_destroy(image);
}

uint32_t PngPixels::Pixel(int x, int y) const {
    // Outside the image the answer is 0, the same as for a black pixel.
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
    return fPixels[static_cast<size_t>(y) * fWidth + x];
}

bool ReadSwfFacts(const std::string& path, SwfFacts* facts) {
    std::string s;
    if (!ReadAll(path, &s) || s.size() < 8) return false;
    *facts = SwfFacts();
    // Bytes past the end read as 0, so a truncated file yields zeros instead of an invalid access.
    auto byte = [&](size_t i) -> uint32_t { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
    facts->signature = s.substr(0, 3);
    facts->version = static_cast<int>(byte(3));
    facts->length = byte(4) | (byte(5) << 8) | (byte(6) << 16) | (byte(7) << 24);
    facts->fileSize = s.size();
    // The rectangle is packed in bits from byte 8 on. This and all that follows is read as it
    // stands, which has meaning only in an uncompressed file.
    size_t bit = 8 * 8;
    // Takes the highest bit first and moves the shared `bit` on, so the order of the calls is the
    // order of the fields.
    auto bits = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((byte(bit / 8) >> (7 - bit % 8)) & 1u);
        return v;
    };
    auto sbits = [&](int n) {
        uint32_t v = bits(n);
        // Extends the sign: five bits 11101 are 29, and with the upper bits set they become -3. A
        // width of 0 gives 0.
        if (n > 0 && (v >> (n - 1)) & 1u) v |= ~0u << n;
        return static_cast<int32_t>(v);
    };
    const int nbits = static_cast<int>(bits(5));
    facts->xMin = sbits(nbits);
    facts->xMax = sbits(nbits);
    facts->yMin = sbits(nbits);
    facts->yMax = sbits(nbits);
    // Rounds up to a whole byte: 15-bit fields take 5 + 60 bits, so `bit` is 129 and `pos` 17.
    size_t pos = (bit + 7) / 8;
    // Fixed point with the fraction in the first byte: 0x80 0x0C is 12.5.
    facts->frameRate = byte(pos + 1) + byte(pos) / 256.0;
    facts->frameCount = static_cast<int>(byte(pos + 2) | (byte(pos + 3) << 8));
    pos += 4;
    while (pos + 2 <= s.size()) {
        // The upper ten bits are the code and the lower six the length: 0x0243 is code 9 with 3
        // bytes. A length of 0x3F means that the real one follows in four bytes.
        const uint32_t header = byte(pos) | (byte(pos + 1) << 8);
        const int code = static_cast<int>(header >> 6);
        size_t length = header & 0x3F;
        pos += 2;
        if (length == 0x3F) {
            length = byte(pos) | (byte(pos + 1) << 8) | (byte(pos + 2) << 16) | (byte(pos + 3) << 24);
            pos += 4;
        }
        facts->tags.push_back(code);
        pos += length;
        // Code 0 ends the list and is itself recorded.
        if (code == 0) break;
    }
    return true;
}
