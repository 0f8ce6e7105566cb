// Readers for the files a publishing run writes, as the tests check them:
// the PDF's version, pages and page sizes, a JPEG's size, density and
// pixels, a SWF's header and tags; and the pixels of a PNG (a session's
// pictures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PdfFacts {
    std::string version;                               // "1.4"
    std::vector<std::pair<double, double>> pageSizes;  // width, height per page, in order
    bool endsWithEOF = false;
};
bool ReadPdfFacts(const std::string& path, PdfFacts* facts);
// The text a reader copies out of the PDF (poppler's pdftotext, reading
// order); false when the tool fails.
bool ReadPdfText(const std::string& path, std::string* text);
// The fonts the PDF holds (poppler's pdffonts: one line per font, name
// first); false when the tool fails.
bool ReadPdfFonts(const std::string& path, std::string* listing);
// Renders the page (from 1) of the PDF as a PNG at the resolution (poppler's
// pdftoppm); false when the tool fails.
bool RenderPdfPage(const std::string& pdf, int page, int dpi, const std::string& png);
// The words of the text (split at white space).
std::vector<std::string> WordsOf(const std::string& text);

struct JpegFacts {
    int width = 0, height = 0;
    int densityUnit = -1, xDensity = 0, yDensity = 0;
    bool progressive = false;
};
bool ReadJpegFacts(const std::string& path, JpegFacts* facts);
// Decodes the file to RGB rows (3 bytes per pixel); false on failure.
bool DecodeJpeg(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb);
// How many pixels of two JPEGs of one size differ by more than `noise` in
// a channel (what the coding alone moves stays within a few levels); -1
// when either cannot be read or their sizes differ.
long CountPixelsApart(const std::string& a, const std::string& b, int noise);

// A PNG's pixels, read whole: Pixel gives 0xRRGGBB (0 outside the
// picture, or when the file could not be read: IsRead).
class PngPixels {
public:
    explicit PngPixels(const std::string& path);
    bool IsRead() const { return fWidth > 0; }
    int GetWidth() const { return fWidth; }
    int GetHeight() const { return fHeight; }
    uint32_t Pixel(int x, int y) const;

private:
    int fWidth = 0, fHeight = 0;
    std::vector<uint32_t> fPixels;
};

struct SwfFacts {
    std::string signature;  // "FWS"
    int version = 0;
    uint32_t length = 0;  // as the header says
    size_t fileSize = 0;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // twips
    double frameRate = 0;
    int frameCount = 0;
    std::vector<int> tags;  // tag codes in order, End (0) included
};
bool ReadSwfFacts(const std::string& path, SwfFacts* facts);
