// zx-sample-files OUT_DIR: makes the files of the server's sample fixture
// that are not kept in the source tree: the master document (a document of
// this host) and the images (PNG files drawn with cairo).
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "DocumentModel.h"
#include "HostApplication.h"

namespace {

struct Band {
    PMRect rect;  // on the page, in points
    double c, m, y, k;
};

// Two A4 pages; the master carries a coloured band at the top and a thin
// rule at the foot of its page.
bool MakeMaster(const std::string& path) {
    NewDocumentOptions options;
    options.pageWidth = 595.276;
    options.pageHeight = 841.89;
    options.pageCount = 2;
    const UIDRef doc = HostDocuments::NewDocument(options);
    IDataBase* db = doc.GetDataBase();
    if (!db) return false;
    const UIDRef masterPage(db, HostSpreads::GetNthPage(UIDRef(db, HostMasters::GetNthMasterSpread(doc, 0)), 0));
    const Band bands[] = {{PMRect(0, 0, 595.276, 70), 0.8, 0.1, 0.9, 0.1}, {PMRect(42.5, 800, 552.8, 802), 0, 0, 0, 1}};
    int n = 0;
    for (const Band& band : bands) {
        const UID color = HostSwatches::CreateColor(doc, PMString(n++ ? "Sample Rule" : "Sample Green"), kPMCsCMYK,
                                                    {band.c, band.m, band.y, band.k});
        HostSwatches::AddSwatch(UIDRef(db, color));
        const UID r = HostPageItems::CreateRectangle(
            masterPage, HostPages::GetPageToPasteboard(masterPage).TransformRect(band.rect));
        HostAppearance::SetFillColor(UIDList(UIDRef(db, r)), UIDRef(db, color));
        HostAppearance::SetStrokeWeight(UIDList(UIDRef(db, r)), 0);
    }
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    return saved;
}

// A picture of `size` pixels: a background and a disc of the radius (a
// share of the size).
bool MakeImage(const std::string& path, int size, double radius, double r, double g, double b) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.95, 0.9);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_arc(cr, size / 2.0, size / 2.0, size * radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zx-sample-files OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out / "flags", ec);
    const std::filesystem::path cache = out / ".host-cache";
    HostOptions options;
    options.cacheRoot = cache.string();
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::cerr << "zx-sample-files: " << error << "\n";
        return 1;
    }
    struct Image {
        const char* name;
        int size;
        double radius, r, g, b;
    };
    // The colour discs of the sample catalogue, drawn as the catalogue's
    // own pictures are (a disc of 0.38 of the picture), so that the
    // catalogue from the server shows them as from disk; and the flags.
    const Image images[] = {
        {"leaf.png", 400, 0.38, 0.2, 0.6, 0.2},     {"leaf_low.png", 80, 0.38, 0.2, 0.6, 0.2},
        {"leaf_th.png", 40, 0.38, 0.2, 0.6, 0.2},   {"sky.png", 400, 0.38, 0.2, 0.45, 0.85},
        {"sky_low.png", 80, 0.38, 0.2, 0.45, 0.85}, {"sky_th.png", 40, 0.38, 0.2, 0.45, 0.85},
        {"flags/en.png", 24, 0.35, 0.1, 0.2, 0.6},  {"flags/de.png", 24, 0.35, 0.9, 0.8, 0.1}};
    bool ok = MakeMaster((out / "master.indd").string());
    for (const Image& i : images) ok = MakeImage((out / i.name).string(), i.size, i.radius, i.r, i.g, i.b) && ok;
    HostApplication::Get().Quit();
    std::filesystem::remove_all(cache, ec);
    if (!ok) std::cerr << "zx-sample-files: could not write every file into " << out << "\n";
    return ok ? 0 : 1;
}
