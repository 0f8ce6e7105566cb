// Drawing puts every glyph of a frame's lines where the composition set
// it: the character's place in its line (indents, alignment, justified
// word spaces, tracking), the glyphs before it of the same character, its
// own offsets and the baseline less the rise; whatever the paragraph's
// faces, sizes, colours and capitals, and however drawing gathers its
// glyphs. The frames are drawn into an SVG surface, which writes each
// glyph with its place.
#include <cairo-svg.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "OutputRender.h"
#include "StoryCase.h"
#include "TextAttributes.h"
#include "TextSetter.h"
#include "TextTestSupport.h"

namespace {

// Composes a story of generated words in two linked frames, once per entry of kCases, and compares
// two lists of glyph places for each frame. One list is worked out from the placed lines and their
// paragraphs' measures, the other is read back from the SVG text that drawing produces. They are
// compared index by index, so the order in which glyphs are written counts as well as their
// places. A case supplies a word generator and a formatting step; the formatting runs once the
// text is in the story, and the lines are read after that.
constexpr int kParagraphs = 6;
constexpr int kWords = 24;

// The two numbers make each word of a story unique: paragraph 2, word 5 takes stem (2 * 3 + 5) % 8
// = 3 and gives "a2x5".
std::string Plain(int paragraph, int word) {
    static const char* const kStems[] = {"layout", "of", "typeset", "a", "column", "justified", "glyph", "frame"};
    return kStems[(paragraph * 3 + word) % 8] + std::to_string(paragraph) + "x" + std::to_string(word);
}

// A failed assertion returns from this helper only: the test is marked as failed, but the calling
// formatter goes on to its next attribute.
void ApplyToParagraphs(const UIDRef& story, int32 length, ClassID cls, const AttrValue& value) {
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 0, length, OneAttr(cls, value)));
}

void Justified(const UIDRef& story, int32 length, const UIDRef&) {
    ApplyToParagraphs(story, length, kTextAttrAlignmentBoss, AttrValue::Int32(4));
}

const StoryCase kCases[] = {
    {"one style throughout", Plain, Unformatted},
    {"justified", Plain, Justified},
    {"centred and indented", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         ApplyToParagraphs(story, length, kTextAttrAlignmentBoss, AttrValue::Int32(1));
         ApplyToParagraphs(story, length, kTextAttrLeftIndentBoss, AttrValue::Real(14));
         ApplyToParagraphs(story, length, kTextAttrFirstLineIndentBoss, AttrValue::Real(9));
     }},
    {"tracked", Plain,
     [](const UIDRef& story, int32 length, const UIDRef& document) {
         Justified(story, length, document);
         Apply(story, 0, length, kTextAttrTrackBoss, AttrValue::Real(40));
     }},
    {"narrowed", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         Apply(story, 0, length, kTextAttrHorizontalScaleBoss, AttrValue::Real(80));
     }},
    {"shifted now and then", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         // Positions count over the whole story. With a length of 100 the ranges are 9 to 20 and
         // 80 to 91; the next start, 151, fails the condition, which keeps each range inside the
         // text.
         for (int32 at = 9; at + 12 < length; at += 71)
             Apply(story, at, 12, kTextAttrBaselineShiftBoss, AttrValue::Real(3));
     }},
    {"superscripts now and then", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         for (int32 at = 9; at + 12 < length; at += 71)
             Apply(story, at, 12, kTextAttrPositionModeBoss, AttrValue::Int32(IDrawingStyle::kPositionSuperscript));
     }},
    {"a colour every few characters", Plain,
     [](const UIDRef& story, int32 length, const UIDRef& document) {
         const UID black = HostSwatches::FindSwatch(document, PMString("Black"));
         // Three characters in every seven take the swatch, so runs begin and end inside words and
         // the glyphs after a change must still follow on correctly.
         for (int32 at = 0; at + 3 < length; at += 7)
             Apply(story, at, 3, kTextAttrColorBoss, AttrValue::MakeUID(black));
     }},
    {"a larger size now and then", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         for (int32 at = 5; at + 20 < length; at += 97) Apply(story, at, 20, kTextAttrPointSizeBoss, AttrValue::Real(16));
     }},
    {"capitals now and then", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         for (int32 at = 11; at + 30 < length; at += 83)
             Apply(story, at, 30, kTextAttrCapitalModeBoss, AttrValue::Int32(IDrawingStyle::kCapAll));
     }},
    {"words from a fallback face",
     [](int paragraph, int word) {
         return word % 7 == 2 ? "\u0540\u0561\u0575" + std::to_string(paragraph) : Plain(paragraph, word);
     },
     Unformatted},
    {"letters beyond ASCII",
     [](int paragraph, int word) { return word % 4 == 1 ? "caf\u00e9" + std::to_string(word) : Plain(paragraph, word); },
     Justified},
    {"ligatures and tabs",
     [](int paragraph, int word) {
         // Where the face has ligatures for ff, fl or ffi, one glyph stands for several
         // characters, so glyphs and characters no longer pair one to one.
         return word % 5 == 3 ? "\toffice" + std::to_string(paragraph) : "fluff" + std::to_string(word);
     },
     Unformatted},
};

struct Place {
    double x = 0, y = 0;
};

// Cairo hands over the output in pieces, so each one is appended; closure is the string given when
// the surface was created.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The places of the glyphs the SVG shows, in order.
std::vector<Place> GlyphPlacesOf(const std::string& svg) {
    std::vector<Place> places;
    static const std::string kUse = "<use xlink:href=\"#glyph";
    for (size_t at = svg.find(kUse); at != std::string::npos; at = svg.find(kUse, at + 1)) {
        const size_t x = svg.find(" x=\"", at), y = svg.find(" y=\"", at), end = svg.find("/>", at);
        // An attribute found beyond this element's end belongs to a later element, and npos, the
        // largest size_t, compares as beyond it too. Such a match is passed over rather than given
        // another glyph's place.
        if (x > end || y > end) continue;
        // The 4 skips the space, the letter, the equals sign and the quote, so strtod starts at
        // the number and stops at the closing quote.
        places.push_back(Place{std::strtod(svg.c_str() + x + 4, nullptr), std::strtod(svg.c_str() + y + 4, nullptr)});
    }
    return places;
}

class GlyphPlacesTest : public TextTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(GlyphPlacesTest, EveryGlyphStandsWhereItsLineSetsIt) {
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef frames[] = {Frame(36, 36, 260, 330), Frame(36, 400, 260, 380)};
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[0], frames[1]));
    const UIDRef story = StoryOf(frames[0]);
    std::string text;
    for (int p = 0; p < kParagraphs; ++p) {
        for (int w = 0; w < kWords; ++w) text += (w > 0 ? " " : "") + GetParam().word(p, w);
        text += "\r";
    }
    Put(story, text);
    // The length comes from the story because text.size() counts UTF-8 bytes: "café" is 4
    // characters but 5 bytes.
    GetParam().format(story, HostText::GetLength(story), fDoc);
    // Text that did not fit would stand in neither frame and so escape the comparison.
    ASSERT_FALSE(HostComposition::IsOverset(story));

    size_t glyphs = 0;
    for (const UIDRef& frame : frames) {
        const textsetter::ColumnGeometry g = textsetter::GetColumnGeometry(frame);
        std::vector<ComposedLine> lines;
        std::vector<textsetter::PlacedLine> placed;
        ASSERT_TRUE(textsetter::GetPlacedFrameLines(story, frame.GetUID(), &lines, &placed));
        ASSERT_FALSE(placed.empty());
        // Where the paragraph's measures put each glyph.
        std::vector<Place> expected;
        // lines and placed run in parallel: entry n of each describes the same line, one giving
        // its column and baseline, the other its paragraph and character range.
        for (size_t n = 0; n < placed.size(); ++n) {
            const textsetter::SetParagraph& p = *placed[n].paragraph;
            const textsetter::SetLine& line = placed[n].set;
            const double left = g.left + lines[n].column * (g.width + g.gutter);
            const double baseline = g.top + lines[n].baseline;
            for (int32 k = line.start; k < line.end; ++k) {
                double x = left + p.XOf(line, k);
                const double rise = p.Input().StyleOf(static_cast<size_t>(k)).rise;
                // A character may have several glyphs or none. Each glyph starts where the
                // advances of those before it end; dx and dy move only the glyph itself, not the
                // ones that follow.
                for (int32 i = 0; i < p.CountGlyphsOf(k); ++i) {
                    const textsetter::Glyph glyph = p.GetGlyphOf(k, i);
                    // SVG's y grows downwards, so a rise is subtracted: a baseline at 50 with a
                    // rise of 3 and no dy gives 47, written as 1047 after the shift.
                    expected.push_back(Place{x + glyph.dx, baseline - rise - glyph.dy});
                    x += glyph.advance;
                }
            }
        }

        // The frame's inner coordinates moved well into the surface, whose
        // glyphs outside it are left out.
        constexpr double kShift = 1000;
        std::string svg;
        cairo_surface_t* surface = cairo_svg_surface_create_for_stream(&AppendTo, &svg, 2 * kShift, 2 * kShift);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, kShift, kShift);
        output::DrawStoryText(cr, story, frame.GetUID(), g, 1.0);
        cairo_destroy(cr);
        // Finishing flushes the rest of the document through AppendTo, so svg is complete only
        // from here on. The status has to be read before the surface is destroyed.
        cairo_surface_finish(surface);
        ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
        cairo_surface_destroy(surface);

        const std::vector<Place> drawn = GlyphPlacesOf(svg);
        // Equal counts are asserted first because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(expected.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(expected[i].x, drawn[i].x - kShift, 1e-3) << "glyph " << i;
            EXPECT_NEAR(expected[i].y, drawn[i].y - kShift, 1e-3) << "glyph " << i;
        }
        glyphs += drawn.size();
    }
    // Keeps the test from passing on two empty lists, frame after frame.
    EXPECT_GT(glyphs, text.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Places, GlyphPlacesTest, ::testing::ValuesIn(kCases), CaseNameOf<&StoryCase::label>());

}  // namespace
