// SWF export: a minimal valid movie with one frame per page and the
// session's SWF export preferences.
#include "Output.h"
#include <algorithm>
#include <cmath>
#include <vector>

#include "OutputRender.h"

namespace {

// Exports pages of one document as an uncompressed SWF movie that holds a ShowFrame tag per page
// and no page artwork. ExportPages hands the file and settings to a SWFExportCmd, whose Do checks
// the pages, has BuildMovie assemble the whole movie in memory and then writes it through a
// PendingFile. The export uses the settings passed in; gSession is just stored for callers to read
// and replace. Failures surface through the global error code.
constexpr ImplementationID kSWFExportCmdImpl = ImplementationID(0x7F1502);
constexpr uint8 kSWFVersion = 10;

SWFExportSettings gSession;
HostSWFExport::ExportReceiver gExportReceiver = nil;

// Packs values, most significant bit first, into bytes appended to the vector. Up to seven bits
// wait in fByte until Align, so nothing else may be appended to the vector before that call.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8>& out) : fOut(out) {}
    void Put(uint32 value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            fByte = static_cast<uint8>((fByte << 1) | ((value >> i) & 1u));
            if (++fCount == 8) Flush();
        }
    }
    void Align() {
        if (fCount == 0) return;
        // Pads the low end with zeros: a single waiting bit moves up seven places.
        fByte = static_cast<uint8>(fByte << (8 - fCount));
        Flush();
    }

private:
    void Flush() {
        fOut.push_back(fByte);
        fByte = 0;
        fCount = 0;
    }
    std::vector<uint8>& fOut;
    uint8 fByte = 0;
    int fCount = 0;
};

void PutU16(std::vector<uint8>& out, uint32 v) {
    out.push_back(static_cast<uint8>(v & 0xFF));
    out.push_back(static_cast<uint8>((v >> 8) & 0xFF));
}

// The header word holds the code above a six-bit length: code 69 with four bytes gives 69 * 64 + 4
// = 4420, stored as 0x44 0x11. A length of 63 would announce a separate 32-bit length, which is
// not written here.
void PutTag(std::vector<uint8>& out, uint32 code, const std::vector<uint8>& body) {
    PutU16(out, (code << 6) | static_cast<uint32>(body.size()));  // bodies here are shorter than 63 bytes
    out.insert(out.end(), body.begin(), body.end());
}

// The movie's bytes; frame size in twips (1/20 point).
std::vector<uint8> BuildMovie(uint32 widthTwips, uint32 heightTwips, int32 frames, const SWFExportSettings& s) {
    // The four zeros are the file length, filled in at the end once it is known.
    std::vector<uint8> out = {'F', 'W', 'S', kSWFVersion, 0, 0, 0, 0};
    uint32 largest = std::max(widthTwips, heightTwips);
    // For 612 x 792 points the larger side is 15840 twips, which needs 14 value bits, so bits ends
    // at 15 and the rectangle takes 5 + 4 * 15 = 65 bits, padded to 9 bytes.
    int bits = 2;  // a sign bit and at least one value bit
    while (bits < 31 && (largest >> (bits - 1)) != 0) ++bits;
    BitWriter rect(out);
    rect.Put(static_cast<uint32>(bits), 5);
    rect.Put(0, bits);
    rect.Put(widthTwips, bits);
    rect.Put(0, bits);
    rect.Put(heightTwips, bits);
    rect.Align();
    out.push_back(0);  // frame rate, 8.8 fixed point
    out.push_back(static_cast<uint8>(std::clamp(s.frameRate, 1, 255)));
    PutU16(out, static_cast<uint32>(frames));
    PutTag(out, 69, {static_cast<uint8>(s.useNetwork ? 0x01 : 0x00), 0, 0, 0});  // FileAttributes
    if (!s.transparentBackground) PutTag(out, 9, {0xFF, 0xFF, 0xFF});            // SetBackgroundColor
    for (int32 i = 0; i < frames; ++i) PutTag(out, 1, {});                       // ShowFrame
    PutTag(out, 0, {});                                                          // End
    const uint32 length = static_cast<uint32>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8>((length >> (8 * i)) & 0xFF);
    return out;
}

class SWFExportCmd : public Command {
public:
    explicit SWFExportCmd(IPMUnknown* boss) : Command(boss) {}
    IDFile fFile;
    SWFExportSettings fSettings;

protected:
    void Do() override {
        // Called before any check, so the receiver sees the settings even when the export then
        // fails.
        if (gExportReceiver) gExportReceiver(fSettings);
        if (!Write()) ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    PMString CreateName() override { return PMString("Export SWF"); }

private:
    bool Write() {
        const int32 n = fItems.Length();
        // The movie's frame count is a 16-bit field, hence the upper limit.
        if (n == 0 || n > 0xFFFF || fFile.IsEmpty()) return false;
        UIDRef document;
        for (int32 i = 0; i < n; ++i) {
            const UIDRef page = fItems.GetRef(i);
            if (!HostPages::IsPage(page) || HostPages::IsMasterPage(page)) return false;
            const UIDRef d = HostDocuments::GetDocumentOf(page);
            if (i == 0)
                document = d;
            else if (d != document)
                return false;
        }
        // The first page sets the frame size for the whole movie.
        const PMRect b = HostPages::GetPageBounds(fItems.GetRef(0));
        const double w = std::round(b.Width() * 20), h = std::round(b.Height() * 20);
        // Below 1e9 a side fits in 30 value bits; with the sign bit that makes 31, the largest
        // width the 5-bit field can state.
        if (!(w > 0 && h > 0 && w < 1e9 && h < 1e9)) return false;
        const std::vector<uint8> movie = BuildMovie(static_cast<uint32>(w), static_cast<uint32>(h), n, fSettings);
        output::PendingFile file(fFile);
        if (!file.Stream()) return false;
        if (std::fwrite(movie.data(), 1, movie.size(), file.Stream()) != movie.size()) return false;
        return file.Commit();
    }
};

void RegisterSwfExport() {
    output::RegisterOutputCommand<SWFExportCmd>(kSWFExportCmdBoss, kSWFExportCmdImpl, "kSWFExportCmdBoss");
    gSession = SWFExportSettings();
}

const HostModuleRegistrar gRegistrar(&RegisterSwfExport);

}  // namespace

namespace HostSWFExport {

SWFExportSettings GetSessionSettings() { return gSession; }
void SetSessionSettings(const SWFExportSettings& settings) { gSession = settings; }
// Returns the former receiver so that a caller can put it back.
ExportReceiver SetExportReceiver(ExportReceiver receiver) {
    const ExportReceiver former = gExportReceiver;
    gExportReceiver = receiver;
    return former;
}

ErrorCode ExportPages(const UIDList& pages, const IDFile& file, const SWFExportSettings& settings) {
    return output::RunOutputCommand<SWFExportCmd>(kSWFExportCmdBoss, pages, [&](SWFExportCmd& c) {
        c.fFile = file;
        c.fSettings = settings;
    });
}

}  // namespace HostSWFExport
