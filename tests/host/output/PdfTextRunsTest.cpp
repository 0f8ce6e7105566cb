// The glyphs of a frame's lines drawn in runs that go on from line to line
// (where the style and face stay the same): whatever breaks a run (a style
// or a face that changes, an underline, a strikethrough, a tab with its
// leader, a paragraph of another size), the PDF reads every word of the
// story once, in order.
#include <functional>
#include <string>

#include "CaseName.h"
#include "OutputFiles.h"
#include "Output.h"
#include "StoryCase.h"
#include "TextAttributes.h"
#include "TextTestSupport.h"

namespace {

constexpr int kParagraphs = 8;
constexpr int kWords = 24;

std::string Plain(int paragraph, int word) { return "w" + std::to_string(paragraph) + "x" + std::to_string(word); }

// Every other paragraph (each of the same length) in another size.
void OtherSizeEveryOtherParagraph(const UIDRef& story, int32 length, const UIDRef&) {
    const int32 each = length / kParagraphs;
    for (int p = 1; p < kParagraphs; p += 2) Apply(story, p * each, each, kTextAttrPointSizeBoss, AttrValue::Real(15));
}

const StoryCase kCases[] = {
    {"one style throughout", Plain, Unformatted},
    {"underlined", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         Apply(story, 0, length, kTextAttrUnderlineBoss, AttrValue::Bool(kTrue));
     }},
    {"struck through", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         Apply(story, 0, length, kTextAttrStrikethruBoss, AttrValue::Bool(kTrue));
     }},
    {"underline starting mid line", Plain,
     [](const UIDRef& story, int32 length, const UIDRef&) {
         Apply(story, length / 3, length / 3, kTextAttrUnderlineBoss, AttrValue::Bool(kTrue));
     }},
    {"paragraphs of two sizes", Plain, OtherSizeEveryOtherParagraph},
    {"a colour every few characters", Plain,
     [](const UIDRef& story, int32 length, const UIDRef& document) {
         const UID black = HostSwatches::FindSwatch(document, PMString("Black"));
         for (int32 at = 0; at + 3 < length; at += 7)
             Apply(story, at, 3, kTextAttrColorBoss, AttrValue::MakeUID(black));
     }},
    {"words from a fallback face",
     [](int paragraph, int word) {
         return word % 5 == 0 ? "\u0540\u0561\u0575" + std::to_string(paragraph) : Plain(paragraph, word);
     },
     Unformatted},
    {"tabs with leaders",
     [](int paragraph, int word) { return word % 6 == 3 ? "\t" + Plain(paragraph, word) : Plain(paragraph, word); },
     [](const UIDRef& story, int32 length, const UIDRef&) {
         TabStopTable tabs;
         tabs.Insert(TabStop{200, 0, 0, PMString(".")});
         ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 0, length,
                                                                OneAttr(kTextAttrTabsBoss, AttrValue::Tabs(tabs))));
     }},
};

class PdfTextRunsTest : public TextTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(PdfTextRunsTest, EveryWordReadsOnceInOrder) {
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef first = Frame(36, 36, 260, 330);
    const UIDRef second = Frame(36, 380, 260, 380);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    const UIDRef story = StoryOf(first);
    std::string text;
    for (int p = 0; p < kParagraphs; ++p) {
        std::string paragraph;
        for (int w = 0; w < kWords; ++w) paragraph += (w > 0 ? " " : "") + GetParam().word(p, w);
        // Paragraphs of one length, so that a case can format each.
        text += paragraph + std::string(200 - std::min<size_t>(paragraph.size(), 199), ' ') + "\r";
    }
    Put(story, text);
    GetParam().format(story, HostText::GetLength(story), fDoc);
    ASSERT_FALSE(HostComposition::IsOverset(story));

    const std::string path = fDir->File("runs.pdf");
    ASSERT_EQ(kSuccess, HostPDFExport::ExportDocument(fDoc, IDFile(path)));
    std::string read;
    ASSERT_TRUE(ReadPdfText(path, &read));
    std::vector<std::string> words;
    for (const std::string& w : WordsOf(read))
        if (w.find_first_not_of('.') != std::string::npos) words.push_back(w);  // leaders aside
    EXPECT_EQ(WordsOf(Text(story)), words) << read;
}

INSTANTIATE_TEST_SUITE_P(Runs, PdfTextRunsTest, ::testing::ValuesIn(kCases), CaseNameOf<&StoryCase::label>());

}  // namespace
