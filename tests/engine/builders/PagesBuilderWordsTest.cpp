// The page builder's comparison of a value with a word of its name tables,
// in any case: the same answer as lowering both and comparing them, for
// plain, mixed-case, longer, shorter and non-ASCII values and words.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "TGeneric.h"
#include "TPagesBuilderReading.h"

namespace {

// Letters beyond ASCII lower as the C library's locale has them: for those
// the answer is only the lowered comparison's.
enum Answer { kDiffers, kSame, kAsLocaleLowers };

struct WordCase {
    const char* name;
    const char* value;  // UTF-8
    const char* word;
    Answer answer;
};

class WordIgnoringCase : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordIgnoringCase, AnswersAsBothLoweredAndCompared) {
    const WideString value(GetParam().value);
    if (GetParam().answer != kAsLocaleLowers) {
        EXPECT_EQ(GetParam().answer == kSame, TPagesBuilderReading::IsWordIgnoringCase(value, GetParam().word));
    }
    EXPECT_EQ(TGeneric::CompareWStr(value, WideString(GetParam().word), 0) == 1,
              TPagesBuilderReading::IsWordIgnoringCase(value, GetParam().word));
}

const WordCase kWordCases[] = {
    {"same", "Triangle", "Triangle", kSame},
    {"lower_case", "triangle", "Triangle", kSame},
    {"upper_case", "TRIANGLE", "Triangle", kSame},
    {"mixed_case", "tRiAnGlE", "Triangle", kSame},
    {"prefix_of_word", "Triangl", "Triangle", kDiffers},
    {"word_is_prefix", "TriangleWide", "Triangle", kDiffers},
    {"trailing_space", "Triangle ", "Triangle", kDiffers},
    {"other_letter", "Trianglf", "Triangle", kDiffers},
    {"empty_value", "", "Triangle", kDiffers},
    {"empty_both", "", "", kSame},
    {"empty_word", "x", "", kDiffers},
    {"digits_and_spaces", "Top Left", "top left", kSame},
    {"punctuation_not_folded", "[none]", "{NONE}", kDiffers},
    {"kelvin_sign",
     "\xE2\x84\xAA"
     "ey",
     "Key", kAsLocaleLowers},
    {"dotted_capital_i", "S\xC4\xB0mple", "Simple", kAsLocaleLowers},
    {"accented_value", "Tri\xC3\xA1ngle", "Triangle", kDiffers},
    {"accented_word_any_case", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", kAsLocaleLowers},
    {"accented_word_same", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", kSame},
    {"accented_word_other", "Ete", "\xC3\x89t\xC3\xA9", kDiffers},
};

INSTANTIATE_TEST_SUITE_P(Cases, WordIgnoringCase, ::testing::ValuesIn(kWordCases), CaseNameOf<&WordCase::name>());

}  // namespace
