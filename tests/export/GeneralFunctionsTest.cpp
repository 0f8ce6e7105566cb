// WPGeneralFunctions: escaping, number texts and CDATA sections.
#include <gtest/gtest.h>
#include "ExportTestSupport.h"
#include "WPGeneralFunctions.h"

namespace {

struct TextCase {
    const char* label;
    PMString input;
    PMString expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

const TextCase kEscapeCases[] = {
    {"each special character between letters", PMString("a<b>c&d'e\"f"), PMString("a&lt;b&gt;c&amp;d&apos;e&quot;f")},
    {"an escaped text is escaped again", PMString("&amp;&lt;"), PMString("&amp;amp;&amp;lt;")},
    {"line breaks and controls pass", PMString("a\r\nb\tc"), PMString("a\r\nb\tc")},
    {"a surrogate pair stays whole", PMString(std::u32string{U'x', 0x1F600, U'<'}),
     PMString(std::u32string{U'x', 0x1F600, U'&', U'l', U't', U';'})},
    {"empty", PMString(), PMString()},
};

class EscapeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EscapeTest, ReplacesTheFiveCharacters) {
    EXPECT_EQ(GetParam().expected, WPGeneralFunctions::ReplaceSpecialChars(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeTest, ::testing::ValuesIn(kEscapeCases), CaseNameOf<&TextCase::label>());

const TextCase kCDATACases[] = {
    {"plain text", PMString("Layer <1> & more"), PMString("<![CDATA[Layer <1> & more]]>")},
    {"an end marker is split", PMString("a]]>b"), PMString("<![CDATA[a]]]]><![CDATA[>b]]>")},
    {"two end markers", PMString("]]>]]>"), PMString("<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>")},
    {"brackets without the end marker", PMString("]] ]>"), PMString("<![CDATA[]] ]>]]>")},
    {"empty", PMString(), PMString("<![CDATA[]]>")},
};

class CDATATest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CDATATest, WrapsAndSplits) { EXPECT_EQ(GetParam().expected, WPGeneralFunctions::WrapInCDATA(GetParam().input)); }

INSTANTIATE_TEST_SUITE_P(Texts, CDATATest, ::testing::ValuesIn(kCDATACases), CaseNameOf<&TextCase::label>());

TEST(NumberTextTest, IntegersHaveNoFraction) {
    EXPECT_EQ(WideString("0"), WPGeneralFunctions::IntToWideString(0));
    EXPECT_EQ(WideString("-17"), WPGeneralFunctions::IntToWideString(-17));
    EXPECT_EQ(WideString("2147483647"), WPGeneralFunctions::IntToWideString(2147483647));
    EXPECT_EQ(-17, PMString(WPGeneralFunctions::IntToWideString(-17)).GetAsNumber());
}

TEST(NumberTextTest, RealsReadBack) {
    for (double value : {0.0, 12.5, -0.1, 1.0 / 3.0, 123456.789}) {
        const PMString text(WPGeneralFunctions::PMRealToWideString(value));
        EXPECT_NEAR(value, text.GetAsDouble(), 1e-12) << text;
    }
    EXPECT_EQ(WideString("12.5"), WPGeneralFunctions::PMRealToWideString(12.5));
}

}  // namespace
