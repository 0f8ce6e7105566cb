// The machine's font faces through fontconfig, FreeType, HarfBuzz and cairo.
#include "TextFaces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <map>
#include <memory>

namespace textfaces {

namespace {

struct FaceFile {
    PMString family;
    PMString style;
    std::string file;
    int index = 0;
};

// An installed face in a face's fallback order, with the characters it has.
struct FallbackEntry {
    FcCharSet* chars = nullptr;  // a reference of its own
    FaceFile file;
};

// A face as it was asked for by its family and style names.
struct NamedFace {
    PMString family;
    PMString style;
    const Face* face = nullptr;
};
// Composition resolves the same few names at every placement of a story.
constexpr size_t kNamedFaces = 8;

// `open` owns the faces; `named`, `fallbackOrder` and `fallbackOf` point into it, so an entry of
// `open` can't be dropped alone. A null entry in `open` marks a file that FreeType failed to open.
struct Registry {
    bool listed = false;
    std::vector<NamedFace> named;  // the last names asked for, kNamedFaces at most
    size_t nextNamed = 0;          // the entry the next new name takes once all are used
    std::vector<FaceFile> files;  // sorted by family, style, file
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> open;
    FT_Library library = nullptr;
    // Built the first time a face is asked for a character whose fallback is not yet known.
    std::map<const Face*, std::vector<FallbackEntry>> fallbackOrder;
    // A null value is an answer too: no usable face was found, and the search is not repeated.
    std::map<std::pair<const Face*, UTF32TextChar>, const Face*> fallbackOf;
};

// Kept for the whole process, never destroyed: a process that ends without
// releasing the faces (ReleaseFaces) still holds them, and nothing frees
// them while static objects are taken down.
Registry& TheRegistry() {
    static Registry* const r = new Registry;
    return *r;
}

// Takes value 0, the first name where a font carries several. A missing property gives an empty
// string, which ListFiles handles by skipping a face without family and calling a face without
// style "Regular".
PMString FcText(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? PMString(reinterpret_cast<const char*>(s))
                                                                      : PMString();
}

// The flag is set before fontconfig starts, so a failed start leaves an empty list and is not
// tried again until ReleaseFaces clears the flag.
void ListFiles(Registry& r) {
    if (r.listed) return;
    r.listed = true;
    if (!FcInit()) return;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FaceFile f;
        f.family = FcText(p, FC_FAMILY);
        f.style = FcText(p, FC_STYLE);
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file || f.family.IsEmpty()) continue;
        // The string belongs to the font set, so it is copied here, before the set is destroyed
        // below.
        f.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
        if (f.style.IsEmpty()) f.style = PMString("Regular");
        r.files.push_back(f);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // A fixed order, whatever order fontconfig's cache gives.
    std::sort(r.files.begin(), r.files.end(), [](const FaceFile& a, const FaceFile& b) {
        // Sorting by family first puts a family's files side by side, which ListFamilies relies
        // on. File and index break ties, so that "the first match" in PickFile means the same file
        // on each run.
        if (a.family != b.family) return a.family.GetUTF8String() < b.family.GetUTF8String();
        if (a.style != b.style) return a.style.GetUTF8String() < b.style.GetUTF8String();
        return std::make_pair(a.file, a.index) < std::make_pair(b.file, b.index);
    });
}

// A face that narrows or lightens its family's design.
bool IsVariantFace(const PMString& face) {
    // Looks for the words anywhere in the name: "SemiCondensed Bold" and "ExtraLight" both count.
    PMString lower = face;
    lower.ToLower();
    return lower.Contains(PMString("condensed")) || lower.Contains(PMString("light")) ||
           lower.Contains(PMString("narrow"));
}

// Compares the whole name without regard to case: "book" is regular, "Book Italic" is not.
bool IsRegularName(const PMString& name) {
    PMString lower = name;
    lower.ToLower();
    for (const char* w : {"regular", "book", "roman", "normal", "plain"})
        if (lower == PMString(w)) return true;
    return false;
}

// Rewrites the first "Oblique" and leaves the rest: "Bold Oblique" becomes "Bold Italic".
PMString ItalicSpelling(const PMString& name) {
    std::string s = name.GetUTF8String();
    const std::string oblique = "Oblique";
    size_t at = s.find(oblique);
    if (at != std::string::npos) s.replace(at, oblique.size(), "Italic");
    return PMString(s.c_str());
}

// Two names that lead to the same file and index share one Face, so faces can be compared by
// pointer.
Face* OpenFace(Registry& r, const FaceFile& f) {
    auto key = std::make_pair(f.file, f.index);
    auto it = r.open.find(key);
    if (it != r.open.end()) return it->second.get();
    if (!r.library && FT_Init_FreeType(&r.library) != 0) return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(r.library, f.file.c_str(), f.index, &ft) != 0 || !ft) {
        // The failure is remembered, so a broken file is not read again at the next request.
        r.open[key] = nullptr;
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->family = f.family;
    face->style = f.style;
    face->file = f.file;
    face->index = f.index;
    face->ft = ft;
    // A font without an em size would otherwise make the metrics below divide by zero.
    const double upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    face->unitsPerEm = upem;
    hb_blob_t* blob = hb_blob_create_from_file(f.file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(f.index));
    // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so the
    // local references are dropped as soon as they are handed on.
    hb_blob_destroy(blob);
    face->hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // One HarfBuzz unit is one font unit. With 2048 units per em, an advance of 1024 is half an
    // em.
    hb_font_set_scale(face->hb, static_cast<int>(upem), static_cast<int>(upem));
    // Fonts that state neither value keep the defaults of Face. With 1000 units per em, 891 and
    // -216 become 0.891 and -0.216.
    if (ft->ascender != 0 || ft->descender != 0) {
        face->ascender = ft->ascender / upem;
        face->descender = ft->descender / upem;
    }
    if (ft->underline_thickness > 0) {
        face->underlinePosition = ft->underline_position / upem;
        face->underlineThickness = ft->underline_thickness / upem;
    }
    // The table is null for a font without OS/2 data; the default strikeout then stays.
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        if (os2->yStrikeoutSize > 0) {
            face->strikeoutPosition = os2->yStrikeoutPosition / upem;
            face->strikeoutThickness = os2->yStrikeoutSize / upem;
        }
    }
    // cairo borrows the FreeType face and does not close it, so the cairo face has to go before
    // FT_Done_Face.
    face->cairo = cairo_ft_font_face_create_for_ft_face(ft, 0);
    Face* raw = face.get();
    r.open[key] = std::move(face);
    return raw;
}

// The best file of the family for the style: the same name, else the same
// boldness and slant, else the regular face, else the family's first.
const FaceFile* PickFile(const Registry& r, const PMString& family, const PMString& style) {
    // One pass fills four slots, each with its first match in sorted order. The result is null
    // only when no file belongs to the family.
    const FaceFile* sameName = nullptr;
    const FaceFile* sameKind = nullptr;
    const FaceFile* regular = nullptr;
    const FaceFile* first = nullptr;
    const bool bold = HostFonts::IsBoldFace(style);
    const bool italic = HostFonts::IsItalicFace(style);
    for (const FaceFile& f : r.files) {
        if (f.family != family) continue;
        if (!first) first = &f;
        if (!sameName && SameFaceName(f.style, style)) sameName = &f;
        if (!regular && IsRegularName(f.style)) regular = &f;
        // A condensed or light face can't win by likeness, but it can still be chosen by its own
        // name or as the family's first file.
        if (!sameKind && (HostFonts::IsBoldFace(f.style) != 0) == bold &&
            (HostFonts::IsItalicFace(f.style) != 0) == italic && !IsVariantFace(f.style))
            sameKind = &f;
    }
    if (sameName) return sameName;
    if (sameKind) return sameKind;
    return regular ? regular : first;
}

}  // namespace

std::vector<FontFamilyInfo> ListFamilies() {
    Registry& r = TheRegistry();
    ListFiles(r);
    std::vector<FontFamilyInfo> out;
    for (const FaceFile& f : r.files) {
        // Comparing with the last family is enough because the list is sorted. Files that repeat a
        // style name add one face entry, not two.
        if (out.empty() || out.back().name != f.family) out.push_back(FontFamilyInfo{f.family, {}});
        std::vector<PMString>& faces = out.back().faces;
        if (std::find(faces.begin(), faces.end(), f.style) == faces.end()) faces.push_back(f.style);
    }
    return out;
}

bool16 SameFaceName(const PMString& a, const PMString& b) {
    if (a == b) return kTrue;
    if (IsRegularName(a) && IsRegularName(b)) return kTrue;
    return ItalicSpelling(a) == ItalicSpelling(b);
}

const Face* ResolveFace(const PMString& family, const PMString& style) {
    Registry& r = TheRegistry();
    for (const NamedFace& n : r.named)
        if (n.family == family && n.style == style) return n.face;
    ListFiles(r);
    const FaceFile* f = PickFile(r, family, style);
    // The fallback family is searched with the same style, so a bold request can stay bold.
    if (!f) f = PickFile(r, PMString(kFallbackFamily), style);
    // With neither family installed, the family that sorts first is used.
    if (!f && !r.files.empty()) f = PickFile(r, r.files.front().family, style);
    const Face* face = f ? OpenFace(r, *f) : nullptr;
    // Null results are kept as well. Once eight names are held, the ninth new one replaces entry
    // 0, the tenth entry 1, and so on round.
    if (r.named.size() < kNamedFaces)
        r.named.push_back(NamedFace{family, style, face});
    else
        r.named[r.nextNamed++ % kNamedFaces] = NamedFace{family, style, face};
    return face;
}

bool16 HasGlyph(const Face* face, UTF32TextChar c) {
    if (!face || !face->hb) return kFalse;
    constexpr UTF32TextChar kKept = 0x10000;
    if (c < kKept) {
        // 65536 bytes, taken at the first question so that faces never asked cost nothing.
        if (face->coverage.empty()) face->coverage.assign(kKept, 0);
        unsigned char& known = face->coverage[c];
        if (known == 0) {
            hb_codepoint_t id = 0;
            // Glyph 0 is the font's "missing" glyph, so an id of 0 counts as no.
            known = hb_font_get_nominal_glyph(face->hb, c, &id) && id != 0 ? 2 : 1;
        }
        return known == 2;
    }
    hb_codepoint_t id = 0;
    return hb_font_get_nominal_glyph(face->hb, c, &id) && id != 0;
}

const Face* FindFallbackFace(const Face* face, UTF32TextChar c) {
    if (!face) return nullptr;
    Registry& r = TheRegistry();
    const auto key = std::make_pair(face, c);
    auto known = r.fallbackOf.find(key);
    if (known != r.fallbackOf.end()) return known->second;
    auto order = r.fallbackOrder.find(face);
    if (order == r.fallbackOrder.end()) {
        std::vector<FallbackEntry> entries;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face->family.GetUTF8String().c_str()));
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(face->style.GetUTF8String().c_str()));
        // fontconfig needs both substitutions done on a pattern before it can sort fonts against
        // it.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse keeps the untrimmed list, including fonts that add no characters to those before
        // them.
        FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcBool outline = FcFalse;
            FcCharSet* chars = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetBool(p, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline ||
                FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
                FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            FallbackEntry e;
            // Takes a reference, as the pattern's own goes with the font set; ReleaseFaces gives
            // it back.
            e.chars = FcCharSetCopy(chars);
            e.file.family = FcText(p, FC_FAMILY);
            e.file.style = FcText(p, FC_STYLE);
            e.file.file = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) e.file.index = index;
            entries.push_back(e);
        }
        if (set) FcFontSetDestroy(set);
        FcPatternDestroy(pattern);
        order = r.fallbackOrder.emplace(face, std::move(entries)).first;
    }
    const Face* found = nullptr;
    for (const FallbackEntry& e : order->second) {
        // fontconfig's character set rules a file out without opening it; HasGlyph then confirms
        // the character in the opened font.
        if (!FcCharSetHasChar(e.chars, c)) continue;
        const Face* candidate = OpenFace(r, e.file);
        if (candidate && candidate != face && HasGlyph(candidate, c)) {
            found = candidate;
            break;
        }
    }
    r.fallbackOf[key] = found;
    return found;
}

// The order matters: cairo and HarfBuzz let go of the faces first, then FreeType closes them, and
// its library goes last. Clearing the list and the flag lets a later request start afresh.
void ReleaseFaces() {
    Registry& r = TheRegistry();
    r.named.clear();
    r.nextNamed = 0;
    for (auto& e : r.fallbackOrder)
        for (FallbackEntry& f : e.second) FcCharSetDestroy(f.chars);
    r.fallbackOrder.clear();
    r.fallbackOf.clear();
    for (auto& e : r.open) {
        if (!e.second) continue;
        if (e.second->cairo) cairo_font_face_destroy(e.second->cairo);
        if (e.second->hb) hb_font_destroy(e.second->hb);
    }
    // cairo lets go of its own references to the faces before they close.
    cairo_debug_reset_static_data();
    for (auto& e : r.open)
        if (e.second && e.second->ft) FT_Done_Face(e.second->ft);
    r.open.clear();
    if (r.library) FT_Done_FreeType(r.library);
    r.library = nullptr;
    r.files.clear();
    r.listed = false;
}

}  // namespace textfaces
