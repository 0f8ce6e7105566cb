// The machine's font faces: listed by fontconfig, shaped with HarfBuzz and
// drawn through cairo's FreeType font face. Internal to the host library.
//
// A face is opened once per host run and kept until the host quits, so a
// pointer to a Face stays valid for the whole run.
#pragma once
#include <string>
#include <vector>

#include "Fonts.h"

struct hb_font_t;
struct FT_FaceRec_;
struct _cairo_font_face;

namespace textfaces {

// The family that stands in for a family the machine lacks.
constexpr const char* kFallbackFamily = "Liberation Serif";

struct Face {
    PMString family;
    PMString style;
    std::string file;
    int index = 0;
    hb_font_t* hb = nullptr;  // scaled to units per em
    FT_FaceRec_* ft = nullptr;
    _cairo_font_face* cairo = nullptr;
    double unitsPerEm = 1000;
    // In ems, positive upwards (descender is below the baseline: negative).
    double ascender = 0.8;
    double descender = -0.2;
    double underlinePosition = -0.1;
    double underlineThickness = 0.05;
    double strikeoutPosition = 0.25;
    double strikeoutThickness = 0.05;
    // Whether the face has each character of the Basic Multilingual Plane,
    // filled as asked: 0 not yet asked, 1 no, 2 yes.
    mutable std::vector<unsigned char> coverage;
};

// The families fontconfig lists (outline fonts), each with its faces
// (their first style names), sorted by name.
std::vector<FontFamilyInfo> ListFamilies();
// True when the two face names name one face: exactly equal, or both among
// the names of the upright regular face ("Regular", "Book", "Roman",
// "Normal", "Plain"), or equal once "Oblique" is read as "Italic".
bool16 SameFaceName(const PMString& a, const PMString& b);
// The face of the family and style; when the family has no such face, the
// face of that family whose boldness and slant match the name; when
// fontconfig lacks the family, the same choice in the fallback family.
// nil only when the machine has no usable font at all.
const Face* ResolveFace(const PMString& family, const PMString& style);
// Whether the face has a glyph of its own for the character.
bool16 HasGlyph(const Face* face, UTF32TextChar c);
// The face that draws a character the face lacks: the first installed
// outline face in fontconfig's fallback order for the face's family and
// style that has it; nil when no installed face has it. Kept per face and
// character until the host quits.
const Face* FindFallbackFace(const Face* face, UTF32TextChar c);
// Releases every opened face (the host's quit).
void ReleaseFaces();

}  // namespace textfaces
