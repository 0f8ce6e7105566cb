/*
 * Builds sample input for tests: two catalogue documents and a folder of PNG pictures. Both
 * document makers start from the same base document, which carries the swatches, the folio style,
 * the A master and the C cover master, so later steps can fetch those by name instead of receiving
 * their UIDs. Page items are given in page points and converted to pasteboard coordinates as they
 * are created. The pictures are drawn with cairo on a unit square that is scaled to the wanted
 * pixel size, so one painter serves both the full and the low-resolution file. Each public
 * function reports failure through its bool result.
 */
#include "SampleMaker.h"

#include <cairo.h>

#include <cmath>
#include <functional>

#include "DocumentModel.h"
#include "Styles.h"
#include "TablesOfContents.h"
#include "TextAttributes.h"
#include "TextModel.h"
#include "TextTestSupport.h"

namespace {

constexpr PMReal kPageWidth = 595.276;  // A4, in points
constexpr PMReal kPageHeight = 841.89;

// Looks the name up before creating, so a repeated call returns the existing swatch and ignores
// cmyk. A caller that knows the swatch exists may therefore pass an empty list.
UID MakeColor(const UIDRef& doc, const char* name, std::vector<PMReal> cmyk) {
    const UID found = HostSwatches::FindSwatch(doc, PMString(name));
    if (found.IsValid()) return found;
    const UID c = HostSwatches::CreateColor(doc, PMString(name), kPMCsCMYK, cmyk);
    HostSwatches::AddSwatch(UIDRef(doc.GetDataBase(), c));
    return c;
}

// Takes page coordinates and maps them to the pasteboard through the page's own matrix, so the
// same numbers work on a master page and on a document page. The stroke weight is set to 0 so that
// only the fill shows.
UID Rectangle(const UIDRef& page, const PMRect& onPage, UID fill) {
    IDataBase* db = page.GetDataBase();
    const UID r = HostPageItems::CreateRectangle(page, HostPages::GetPageToPasteboard(page).TransformRect(onPage));
    HostAppearance::SetFillColor(UIDList(UIDRef(db, r)), UIDRef(db, fill));
    HostAppearance::SetStrokeWeight(UIDList(UIDRef(db, r)), 0);
    return r;
}

UID ParagraphStyle(const UIDRef& doc, const char* name, const char* family, const char* face, PMReal size, UID color) {
    AttributeBossList attrs = FontAttributes(doc, family, face, size);
    attrs.ApplyAttribute(kTextAttrColorBoss, AttrValue::MakeUID(color));
    return HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString(name), attrs);
}

// A one-column text frame on the page holding the text in the style.
UIDRef Text(const UIDRef& page, const PMRect& onPage, const char* text, UID style) {
    IDataBase* db = page.GetDataBase();
    const UIDRef frame(
        db, HostPageItems::CreateTextFrame(page, HostPages::GetPageToPasteboard(page).TransformRect(onPage), 1, 12));
    const UIDRef story(db, HostStories::GetStory(frame));
    // Null text leaves the story empty, which is how callers get a frame to be filled later.
    if (text) HostText::InsertText(story, 0, WideString(text));
    // The length is read after the insertion, so the style covers the whole story whatever text
    // went in.
    HostText::ApplyParagraphStyle(story, 0, HostText::GetLength(story), style);
    return frame;
}

// A catalogue page's master items: the band, the rule and the folio line.
void CataloguePage(const UIDRef& page, UID green, UID rule, UID folio) {
    Rectangle(page, PMRect(0, 0, kPageWidth, 42.5), green);
    // The rule is 0.8 pt thick and keeps a 42.5 pt margin on both sides, running from x = 42.5 to
    // 552.776.
    Rectangle(page, PMRect(42.5, 790, kPageWidth - 42.5, 790.8), rule);
    // The escapes are the UTF-8 bytes of an em dash. The space after \x94 matters, because a hex
    // escape swallows every hex digit that follows it.
    Text(page, PMRect(42.5, 796, kPageWidth - 42.5, 812), "Garden & Terrace \xE2\x80\x94 Spring catalogue 2027", folio);
}

// Returns a reference with a null database when the document can't be created, so callers must
// test GetDataBase() before using it.
UIDRef NewCatalogueDocument() {
    NewDocumentOptions options;
    options.pageWidth = kPageWidth;
    options.pageHeight = kPageHeight;
    options.pageCount = 1;
    const UIDRef doc = HostDocuments::NewDocument(options);
    if (!doc.GetDataBase()) return doc;
    IDataBase* db = doc.GetDataBase();
    const UID green = MakeColor(doc, "Catalogue Green", {0.7, 0, 0.9, 0.25});
    const UID cream = MakeColor(doc, "Cream", {0, 0.03, 0.12, 0});
    const UID rule = MakeColor(doc, "Rule", {0, 0, 0, 0.6});
    const UID folio = ParagraphStyle(doc, "Folio", "Liberation Sans", "Regular", 8, rule);
    // A-Master: the band, the rule and the folio line.
    const UIDRef a(db, HostSpreads::GetNthPage(UIDRef(db, HostMasters::GetNthMasterSpread(doc, 0)), 0));
    CataloguePage(a, green, rule, folio);
    // C-Cover: a cream page with a green foot.
    const UIDRef coverSpread(db, HostMasters::CreateMasterSpread(doc, PMString("C"), PMString("Cover")));
    const UIDRef c(db, HostSpreads::GetNthPage(coverSpread, 0));
    Rectangle(c, PMRect(0, 0, kPageWidth, kPageHeight), cream);
    Rectangle(c, PMRect(0, kPageHeight - 70, kPageWidth, kPageHeight), green);
    return doc;
}

// Closes the document whether or not the save succeeded, so the caller must not use doc
// afterwards.
bool SaveAndClose(const UIDRef& doc, const std::string& path) {
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    return saved;
}

// ---------------------------------------------------------------- pictures

using Painter = std::function<void(cairo_t*)>;

// Paints the whole surface with a vertical gradient that ends in a pale tone at y = 1. It covers
// anything drawn before, so a painter must call it first.
void Sky(cairo_t* cr, double r, double g, double b) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgb(sky, 0, r, g, b);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.93, 0.95, 0.97);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(sky);
}

// Fills the current path and clears it. The painters rely on the clearing: otherwise the next
// shape would join the old path and recolour it.
void Fill(cairo_t* cr, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
}

// Hills, a sun and a terracotta pot with a plant: the cover's garden.
void PaintGarden(cairo_t* cr) {
    Sky(cr, 0.45, 0.68, 0.9);
    cairo_arc(cr, 0.8, 0.2, 0.08, 0, 2 * M_PI);
    Fill(cr, 1, 0.85, 0.35);
    cairo_move_to(cr, 0, 0.62);
    cairo_curve_to(cr, 0.25, 0.48, 0.5, 0.5, 1, 0.58);
    cairo_line_to(cr, 1, 1);
    cairo_line_to(cr, 0, 1);
    Fill(cr, 0.42, 0.62, 0.3);
    cairo_move_to(cr, 0, 0.78);
    cairo_curve_to(cr, 0.4, 0.66, 0.7, 0.72, 1, 0.7);
    cairo_line_to(cr, 1, 1);
    cairo_line_to(cr, 0, 1);
    Fill(cr, 0.3, 0.5, 0.22);
    // the pot
    cairo_move_to(cr, 0.36, 0.62);
    cairo_line_to(cr, 0.56, 0.62);
    cairo_line_to(cr, 0.53, 0.88);
    cairo_line_to(cr, 0.39, 0.88);
    cairo_close_path(cr);
    Fill(cr, 0.78, 0.4, 0.22);
    cairo_rectangle(cr, 0.34, 0.6, 0.24, 0.04);
    Fill(cr, 0.7, 0.34, 0.18);
    // leaves
    for (int i = 0; i < 7; ++i) {
        // Fans the leaves from 27 degrees (i = 0) through 90, straight up (i = 3), to 153 (i = 6).
        const double a = M_PI * (0.15 + 0.7 * i / 6.0);
        cairo_save(cr);
        cairo_translate(cr, 0.46, 0.6);
        // Negative because y grows downwards in cairo, so a positive angle would point the leaves
        // into the pot.
        cairo_rotate(cr, -a);
        // Squeezes the circle below into an ellipse 0.2 long and 0.05 thick whose near end sits at
        // the translated origin, the rim of the pot.
        cairo_scale(cr, 0.2, 0.05);
        cairo_arc(cr, 0.5, 0, 0.5, 0, 2 * M_PI);
        // The path survives the restore, since only the transformation is undone; it can still be
        // filled afterwards.
        cairo_restore(cr);
        Fill(cr, 0.2 + 0.03 * i, 0.55, 0.2);
    }
}

// A slatted oak chair on a terrace.
void PaintChair(cairo_t* cr) {
    Sky(cr, 0.85, 0.88, 0.82);
    cairo_rectangle(cr, 0, 0.8, 1, 0.2);
    Fill(cr, 0.72, 0.66, 0.58);
    const double oak[3] = {0.62, 0.44, 0.26};
    for (int i = 0; i < 4; ++i) {  // back slats
        cairo_rectangle(cr, 0.33, 0.18 + i * 0.08, 0.34, 0.05);
        Fill(cr, oak[0], oak[1], oak[2]);
    }
    // Both legs go into one path and share one fill. Drawn after the slats, they cover the slat
    // ends, which reach 0.01 into each leg.
    cairo_rectangle(cr, 0.3, 0.14, 0.04, 0.72);  // back legs
    cairo_rectangle(cr, 0.66, 0.14, 0.04, 0.72);
    Fill(cr, oak[0] - 0.1, oak[1] - 0.1, oak[2] - 0.08);
    cairo_rectangle(cr, 0.26, 0.52, 0.48, 0.06);  // seat
    Fill(cr, oak[0] + 0.06, oak[1] + 0.05, oak[2] + 0.03);
    cairo_rectangle(cr, 0.26, 0.58, 0.04, 0.3);  // front legs
    cairo_rectangle(cr, 0.7, 0.58, 0.04, 0.3);
    Fill(cr, oak[0] - 0.1, oak[1] - 0.1, oak[2] - 0.08);
}

// An oak planter with lavender.
void PaintPlanter(cairo_t* cr) {
    Sky(cr, 0.9, 0.86, 0.78);
    for (int i = 0; i < 16; ++i) {
        const double x = 0.24 + i * 0.034;
        cairo_move_to(cr, x, 0.5);
        // The sway comes from sine and cosine of the index, not from random numbers, so every run
        // draws the same picture. Tips stay between y = 0.08 and 0.20.
        cairo_line_to(cr, x + 0.02 * std::sin(i * 1.7), 0.14 + 0.06 * std::cos(i * 2.3));
        cairo_set_line_width(cr, 0.012);
        cairo_set_source_rgb(cr, 0.35, 0.55, 0.3);
        cairo_stroke(cr);
        cairo_arc(cr, x + 0.02 * std::sin(i * 1.7), 0.14 + 0.06 * std::cos(i * 2.3), 0.022, 0, 2 * M_PI);
        Fill(cr, 0.55, 0.45, 0.78);
    }
    // Drawn after the stems so that it hides their feet, which reach y = 0.5 while the box starts
    // at 0.48.
    cairo_rectangle(cr, 0.2, 0.48, 0.6, 0.38);
    Fill(cr, 0.58, 0.42, 0.25);
    // Three grooves at y = 0.575, 0.67 and 0.765 split the 0.38 high box into four boards of
    // 0.095.
    for (int i = 1; i < 4; ++i) {
        cairo_rectangle(cr, 0.2, 0.48 + i * 0.095, 0.6, 0.008);
        Fill(cr, 0.45, 0.32, 0.18);
    }
}

// A striped parasol.
void PaintParasol(cairo_t* cr) {
    Sky(cr, 0.55, 0.75, 0.92);
    cairo_rectangle(cr, 0.49, 0.3, 0.02, 0.62);
    Fill(cr, 0.4, 0.3, 0.2);
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 0.5, 0.18);
        // Angles from pi to 2 pi trace the upper half circle because y points down. Each of the
        // six panels takes 30 degrees, and cairo adds the line from the point set above to the
        // start of the arc.
        cairo_arc(cr, 0.5, 0.42, 0.4, M_PI + i * M_PI / 6, M_PI + (i + 1) * M_PI / 6);
        cairo_close_path(cr);
        if (i % 2)
            Fill(cr, 0.96, 0.95, 0.9);
        else
            Fill(cr, 0.78, 0.32, 0.22);
    }
    cairo_rectangle(cr, 0.3, 0.9, 0.4, 0.03);
    Fill(cr, 0.3, 0.3, 0.3);
}

void PaintDisc(cairo_t* cr, double r, double g, double b) {
    cairo_set_source_rgb(cr, 0.96, 0.95, 0.9);
    cairo_paint(cr);
    cairo_arc(cr, 0.5, 0.5, 0.38, 0, 2 * M_PI);
    Fill(cr, r, g, b);
}

// Painters draw in coordinates from 0 to 1, which the scale below stretches to width by height, so
// circles become ellipses when the two differ.
bool WritePicture(const std::string& path, int width, int height, const Painter& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, width, height);
    paint(cr);
    cairo_destroy(cr);
    // Cairo hands back error objects rather than null pointers, so a surface that couldn't be
    // created also shows up here as a failed status.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

bool MakeSampleMaster(const std::string& path) {
    const UIDRef doc = NewCatalogueDocument();
    return doc.GetDataBase() && SaveAndClose(doc, path);
}

bool MakeSampleContents(const std::string& path) {
    const UIDRef doc = NewCatalogueDocument();
    IDataBase* db = doc.GetDataBase();
    if (!db) return false;
    // The swatch already exists from NewCatalogueDocument, so this is a lookup and the empty
    // colour list goes unused.
    const UID green = MakeColor(doc, "Catalogue Green", {});
    const UID black = HostSwatches::FindSwatch(doc, PMString("Black"));
    // The UID is dropped because the contents style below refers to this style by name; the two
    // strings must stay equal.
    ParagraphStyle(doc, "Contents title", "Liberation Sans", "Bold", 30, green);
    const UID entry = ParagraphStyle(doc, "Contents entry", "DejaVu Serif", "Book", 14, black);
    const UIDRef page(db, HostPages::GetNthPage(doc, 0));
    const UID intro = ParagraphStyle(doc, "Contents intro", "DejaVu Serif", "Italic", 11, black);
    Text(page, PMRect(70, 330, 525, 400),
         "Prices include VAT and delivery within the mainland. Every piece is made to order; allow three weeks.",
         intro);
    const UIDRef frame = Text(page, PMRect(70, 90, 525, 320), nullptr, black);
    TOCStyleInfo info;
    info.name = PMString("Catalogue contents");
    info.title = PMString("Contents");
    info.titleStyle = PMString("Contents title");
    info.entries.resize(1);
    info.entries[0].paragraphStyle = PMString("Heading");
    info.entries[0].entryStyle = PMString("Contents entry");
    info.entries[0].separator = PMString(" \xE2\x80\x94 page ");
    const UIDRef style(db, HostTablesOfContents::CreateStyle(doc, info));
    const UIDRef story(db, HostStories::GetStory(frame));
    if (HostTablesOfContents::BuildTableOfContents(style, story, kTrue) != kSuccess) return false;
    // B-Contents: a catalogue page whose text frame on the layer "flow"
    // takes on the contents that outgrow page 1's frame (a Flow of the
    // contents Document that names it adds its pages).
    const UIDRef contentsSpread(db, HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Contents")));
    const UIDRef b(db, HostSpreads::GetNthPage(contentsSpread, 0));
    CataloguePage(b, green, HostSwatches::FindSwatch(doc, PMString("Rule")),
                  HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("Folio")));
    // Remembers the active layer so it can be restored before saving. The band, rule and folio are
    // placed before the switch and so stay off the "flow" layer.
    const UIDRef pagesLayer(db, HostLayers::GetActiveLayer(doc));
    const UID flow = HostLayers::CreateLayer(doc, PMString("flow"));
    if (!flow.IsValid() || HostLayers::SetActiveLayer(UIDRef(db, flow)) != kSuccess) return false;
    // Ends at y = 770, clear of the rule at 790, and starts empty.
    Text(b, PMRect(70, 90, 525, 770), nullptr, entry);
    HostLayers::SetActiveLayer(pagesLayer);
    return SaveAndClose(doc, path);
}

bool MakeSamplePictures(const std::string& folder, bool withDiscs) {
    struct Picture {
        const char* name;
        int width, height;
        Painter paint;
        // Defaults to false, so only the two disc entries have to state it.
        bool disc = false;
    };
    const Picture pictures[] = {
        {"garden", 720, 520, PaintGarden},
        {"chair", 480, 360, PaintChair},
        {"planter", 480, 360, PaintPlanter},
        {"parasol", 400, 400, PaintParasol},
        {"leaf", 120, 120, [](cairo_t* cr) { PaintDisc(cr, 0.2, 0.6, 0.2); }, true},
        {"sky", 120, 120, [](cairo_t* cr) { PaintDisc(cr, 0.2, 0.45, 0.85); }, true},
    };
    bool ok = true;
    for (const Picture& p : pictures) {
        if (p.disc && !withDiscs) continue;
        // WritePicture stands left of && so that it runs even after an earlier failure: the
        // remaining pictures are still written, and ok stays false.
        ok = WritePicture(folder + "/" + p.name + ".png", p.width, p.height, p.paint) && ok;
        // The low-resolution twin has a quarter of each side, so the 720 by 520 garden becomes 180
        // by 130. It is painted anew, not resampled.
        ok = WritePicture(folder + "/" + p.name + "_low.png", p.width / 4, p.height / 4, p.paint) && ok;
    }
    return ok;
}
