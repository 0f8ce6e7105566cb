// A set paragraph keeps no style index per character when it has one style
// throughout, and no advance per character where its glyphs sum to it: the
// lines, the places of the characters and the PDF of a story come out as
// they do from the same paragraphs set with everything kept.
#include <cairo-pdf.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "OutputRender.h"
#include "StoryCase.h"
#include "TextAttributes.h"
#include "TextSetter.h"
#include "TextTestSupport.h"

namespace {

// Sets a story, takes its placed lines as composition made them, and builds a second set of lines
// whose paragraphs hold a style index and an advance for each character. The two sets share the
// line records and differ only in the paragraph objects behind them. Advances, fresh line breaks
// at several widths, character places and finally the bytes of a PDF are compared for exact
// equality, with no tolerance. Each case also states which of the two lists its paragraphs should
// do without, so that a case cannot quietly stop exercising the lean form.
constexpr int kParagraphs = 6;
constexpr int kWords = 30;

// The two flags are expectations checked against the composed paragraphs; they do not switch
// anything on. The formatter runs once per paragraph, with positions counted in characters from
// the story's start.
struct LeanCase {
    const char* name;
    // Word `word` of paragraph `paragraph` of the story.
    std::string (*word)(int paragraph, int word);
    // Formats the paragraph [start, start + length), its return last.
    void (*format)(const UIDRef& story, int32 start, int32 length, const UIDRef& document);
    bool oneStyle;        // each paragraph keeps no style index per character
    bool summedAdvances;  // each paragraph keeps no advance per character
};

std::string Plain(int paragraph, int word) {
    static const char* const kStems[] = {"layout", "of", "typeset", "a", "column", "justified", "glyph", "frame"};
    return kStems[(paragraph * 3 + word) % 8] + std::to_string(paragraph) + "x" + std::to_string(word);
}

void None(const UIDRef&, int32, int32, const UIDRef&) {}

void ApplyPara(const UIDRef& story, int32 start, int32 length, ClassID cls, const AttrValue& value) {
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, start, length, OneAttr(cls, value)));
}

void Justify(const UIDRef& story, int32 start, int32 length) {
    ApplyPara(story, start, length, kTextAttrAlignmentBoss, AttrValue::Int32(4));
}

const LeanCase kCases[] = {
    {"OneStyle", Plain, None, true, true},
    {"Ligatures",
     [](int paragraph, int word) -> std::string {
         // This array hides the constant kWords inside the lambda. Paragraph 2, word 5 takes entry
         // 7 % 6 = 1 and, as 5 is a multiple of 5, the paragraph's number: "fluffy2".
         static const char* const kWords[] = {"office", "fluffy", "affine", "final", "waffles", "flow"};
         return kWords[(paragraph + word) % 6] + (word % 5 == 0 ? std::to_string(paragraph) : "");
     },
     [](const UIDRef& story, int32 start, int32 length, const UIDRef&) {
         ApplyPara(story, start, length, kTextAttrHyphenationModeBoss, AttrValue::Int32(3));
     },
     true, true},
    {"Tabs",
     [](int paragraph, int word) { return (word % 8 == 3 ? "\t" : "") + Plain(paragraph, word); },
     [](const UIDRef& story, int32 start, int32 length, const UIDRef&) {
         TabStopTable tabs;
         tabs.Insert(TabStop{70, 1, 0, PMString()});
         tabs.Insert(TabStop{150, 2, 0, PMString(".")});
         tabs.Insert(TabStop{220, 3, 'x', PMString()});
         ApplyPara(story, start, length, kTextAttrTabsBoss, AttrValue::Tabs(tabs));
     },
     true, true},
    {"ScaledThroughout", Plain,
     [](const UIDRef& story, int32 start, int32 length, const UIDRef&) {
         Justify(story, start, length);
         Apply(story, start, length, kTextAttrHorizontalScaleBoss, AttrValue::Real(80));
     },
     true, true},
    {"CapitalsThroughout", Plain,
     [](const UIDRef& story, int32 start, int32 length, const UIDRef&) {
         Apply(story, start, length, kTextAttrCapitalModeBoss, AttrValue::Int32(IDrawingStyle::kCapAll));
     },
     true, true},
    {"TrackedThroughout", Plain,
     [](const UIDRef& story, int32 start, int32 length, const UIDRef&) {
         // One style covers the paragraph, yet its advances are expected to be kept: tracking
         // widens a character beyond the sum of its glyphs.
         Apply(story, start, length, kTextAttrTrackBoss, AttrValue::Real(40));
     },
     true, false},
    {"TrackedInPart", Plain,
     [](const UIDRef& story, int32 start, int32, const UIDRef&) {
         // Only characters 10 to 24 of the paragraph change, which gives it two styles and so
         // calls for an index per character.
         Apply(story, start + 10, 15, kTextAttrTrackBoss, AttrValue::Real(40));
     },
     false, false},
    {"LargerInPart", Plain,
     [](const UIDRef& story, int32 start, int32, const UIDRef&) {
         Apply(story, start + 20, 12, kTextAttrPointSizeBoss, AttrValue::Real(16));
     },
     false, false},
    {"StyleChangeAtTheEnd", Plain,
     [](const UIDRef& story, int32 start, int32 length, const UIDRef& document) {
         Justify(story, start, length);
         const UID black = HostSwatches::FindSwatch(document, PMString("Black"));
         // Covers the five characters before the return: in a paragraph of 200, characters 194 to
         // 198. The colour calls for style indices but leaves widths alone, so the advances can
         // still be summed.
         Apply(story, start + length - 6, 5, kTextAttrColorBoss, AttrValue::MakeUID(black));
     },
     false, true},
    {"FacesStandingIn",
     [](int paragraph, int word) {
         return word % 7 == 2 ? "\u0540\u0561\u0575" + std::to_string(paragraph) : Plain(paragraph, word);
     },
     None, true, false},
};

// Characters (not bytes) of UTF-8 text.
int32 CountChars(const std::string& utf8) {
    int32 n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. Three Armenian letters
    // and a digit are 7 bytes but count as 4.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// A line's every measure, exactly (reals in hexadecimal).
std::string Described(const textsetter::SetLine& l) {
    std::string out;
    char buf[64];
    auto real = [&](PMReal v) {
        // %a writes a double without rounding, so two values that differ in their last bit give
        // different text.
        std::snprintf(buf, sizeof buf, " %a", v);
        out += buf;
    };
    out += std::to_string(l.start) + "-" + std::to_string(l.end);
    for (PMReal v : {l.height, l.ascent, l.descent, l.left, l.naturalWidth, l.spaceExtra, l.aboveRoom}) real(v);
    out += " " + std::to_string(l.stretchFrom) + " " + std::to_string(l.stretchTo) + " " +
           std::to_string(l.stretchCount) + " " + std::to_string(l.hyphenated) + " " + std::to_string(l.row);
    for (PMReal v : l.tabAdvances) real(v);
    for (int32 s : l.tabStops) out += " " + std::to_string(s);
    return out;
}

std::vector<std::string> LinesOf(textsetter::SetParagraph& p, int32 from, PMReal width) {
    std::vector<std::string> out;
    for (const textsetter::SetLine& l : p.LinesAt(from, width)) out.push_back(Described(l));
    return out;
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The PDF of the story's lines, a page a frame.
std::string PdfOf(const UIDRef& story, const textsetter::PlacedStoryLines& s) {
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&AppendTo, &pdf, 612, 792);
    // Cairo would otherwise stamp the current time, and two PDFs of the same lines could differ by
    // it.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(surface);
    for (size_t f = 0; f < s.frames.size(); ++f) {
        const textsetter::ColumnGeometry g =
            textsetter::GetColumnGeometry(UIDRef(story.GetDataBase(), s.frames[f]));
        cairo_save(cr);
        cairo_translate(cr, 36, 36);
        const size_t first = s.frameLines[f];
        output::DrawLines(cr, story, s.lines.data() + first, s.placed.data() + first, s.frameLines[f + 1] - first,
                          g, 1.0);
        // Showing a page does not reset the transform; without the restore the second page would
        // be drawn at 72, 72 instead of 36, 36.
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Writes out the end of the PDF, so pdf is complete only after this call.
    cairo_surface_finish(surface);
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return pdf;
}

class LeanSettings : public TextTest, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanSettings, GiveWhatKeepingEverythingGives) {
    const LeanCase& c = GetParam();
    UseFont("Liberation Serif", "Regular", 12, 0);
    constexpr PMReal kWidth = 260;
    const UIDRef frames[] = {Frame(36, 36, kWidth, 330), Frame(36, 400, kWidth, 560)};
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[0], frames[1]));
    const UIDRef story = StoryOf(frames[0]);
    std::string text;
    std::vector<int32> starts;  // of each paragraph, and the story's end
    int32 at = 0;
    for (int p = 0; p < kParagraphs; ++p) {
        std::string paragraph;
        for (int w = 0; w < kWords; ++w) paragraph += (w > 0 ? " " : "") + c.word(p, w);
        paragraph += "\r";
        starts.push_back(at);
        // Counted in characters, as the formatters' ranges are; bytes would shift the later
        // paragraphs' ranges after any letter beyond ASCII.
        at += CountChars(paragraph);
        text += paragraph;
    }
    // The closing entry lets the last paragraph's length be taken as starts[p + 1] - starts[p],
    // like the others.
    starts.push_back(at);
    Put(story, text);
    for (int p = 0; p < kParagraphs; ++p) c.format(story, starts[p], starts[p + 1] - starts[p], fDoc);
    ASSERT_FALSE(HostComposition::IsOverset(story));

    textsetter::PlacedStoryLines lean;
    ASSERT_TRUE(textsetter::GetPlacedStoryLines(story, &lean));
    ASSERT_FALSE(lean.placed.empty());
    // The same paragraphs with a style index and an advance per character.
    textsetter::PlacedStoryLines kept = lean;
    std::map<textsetter::SetParagraph*, std::shared_ptr<textsetter::SetParagraph>> keeping;
    for (textsetter::PlacedLine& line : kept.placed) {
        // Lines of one paragraph share its object, so the full version is built at the first of
        // them and reused for the rest.
        std::shared_ptr<textsetter::SetParagraph>& k = keeping[line.paragraph.get()];
        if (!k) {
            const textsetter::SetParagraph& p = *line.paragraph;
            textsetter::ParaInput everything = p.Input();
            // Starts at the present size: an empty index list is filled for the whole text, a full
            // one is left as it is. The indices are read from the original input because the
            // copy's list is growing meanwhile.
            for (size_t i = everything.styleOfChar.size(); i < everything.text.size(); ++i)
                everything.styleOfChar.push_back(p.Input().CharStyleIndex(i));
            k = std::make_shared<textsetter::SetParagraph>(std::move(everything), true);
            EXPECT_TRUE(k->KeepsAdvances());
            // A single character cannot carry two styles, so the case's flags are not asked of so
            // short a paragraph.
            if (p.Input().text.size() > 1) {
                EXPECT_EQ(c.oneStyle, p.Input().styleOfChar.empty());
                EXPECT_EQ(c.summedAdvances, !p.KeepsAdvances());
            }
        }
        line.paragraph = k;
    }
    ASSERT_GE(keeping.size(), static_cast<size_t>(kParagraphs));

    for (const auto& [leanParagraph, keptParagraph] : keeping) {
        textsetter::SetParagraph& p = *leanParagraph;
        const int32 n = static_cast<int32>(p.Input().text.size());
        // Exact equality is meant: a sum of glyph advances must give the very value that the full
        // version stores.
        for (int32 k = 0; k < n; ++k) ASSERT_EQ(keptParagraph->AdvanceOf(k), p.AdvanceOf(k)) << "character " << k;
        // Broken at other widths, from the start and from a line within.
        for (PMReal width : {PMReal(90), kWidth, PMReal(400)}) {
            const int32 second = p.LinesAt(0, width).front().end;
            for (int32 from : {0, second}) {
                // When the whole paragraph fits on one line, second equals n and there is no later
                // line to start from.
                if (from >= n) continue;
                SCOPED_TRACE("from " + std::to_string(from) + " in " + std::to_string(width));
                EXPECT_EQ(LinesOf(*keptParagraph, from, width), LinesOf(p, from, width));
            }
        }
    }
    size_t characters = 0;
    for (size_t i = 0; i < lean.placed.size(); ++i) {
        const textsetter::SetLine& line = lean.placed[i].set;
        EXPECT_EQ(Described(line), Described(kept.placed[i].set));
        // Includes line.end, the place just after the last character, so the line's right edge is
        // compared too: a line from 10 to 20 gives 11 places.
        for (int32 k = line.start; k <= line.end; ++k, ++characters)
            ASSERT_EQ(kept.placed[i].paragraph->XOf(line, k), lean.placed[i].paragraph->XOf(line, k))
                << "line " << i << " character " << k;
    }
    EXPECT_GT(characters, text.size() / 2);

    const std::string keptPdf = PdfOf(story, kept);
    const std::string leanPdf = PdfOf(story, lean);
    // Two empty or broken PDFs would also be equal, so a minimum size is asked for.
    EXPECT_GT(leanPdf.size(), 1000u);
    // Compared as a bool so that a failure does not print two whole PDFs into the log.
    EXPECT_TRUE(keptPdf == leanPdf) << "the PDFs differ";
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, LeanSettings, ::testing::ValuesIn(kCases), CaseNameOf<&LeanCase::name>());

}  // namespace
