// WPGeneralFunctions: escaping, number texts and CDATA sections.
#include <gtest/gtest.h>
#include <cmath>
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

struct RealCase {
    const char* label;
    double value;
    const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.label; }

const RealCase kRealCases[] = {
    {"zero", 0.0, "0"},
    {"negative zero", -0.0, "0"},
    {"a half step", 12.5, "12.5"},
    {"a negative tenth", -0.1, "-0.1"},
    {"a third at twelve digits", 1.0 / 3.0, "0.333333333333"},
    {"a conversion a little above 40", 40.000000000000007, "40"},
    {"a conversion a little below 20", 19.999999999999986, "20"},
    {"sixty millimetres through points", 60 * 72 / 25.4 * 25.4 / 72, "60"},
    {"a turned thirty degrees", 29.999999999999996, "30"},
    {"a negative turned thirty degrees", -29.999999999999996, "-30"},
    {"a tint with one decimal", 33.3, "33.3"},
    {"a height after a round trip", 9.999999999999972, "10"},
    {"six points in millimetres", 6 * 25.4 / 72, "2.11666666667"},
    {"a small value without exponent", 1e-7, "0.0000001"},
    {"the noise of a turned zero", -3.5e-15, "0"},
    {"below the twelfth decimal", 1e-16, "0"},
    {"a large value without exponent", 1.5e20, "150000000000000000000"},
    {"a huge value rounded, not cut", 1e70, "10000000000000000000000000000000000000000000000000000000000000000000000"},
    {"a huge negative value rounded", -1.23456789012345e70,
     "-12345678901200000000000000000000000000000000000000000000000000000000000"},
    {"the decimal value, not the binary one", 123456.789, "123456.789"},
};

class RealTextTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTextTest, IsTheShortestTextAtTwelveSignificantDigits) {
    const WideString text = WPGeneralFunctions::PMRealToWideString(GetParam().value);
    EXPECT_EQ(WideString(GetParam().text), text);
    EXPECT_NEAR(GetParam().value, PMString(text).GetAsDouble(), 1e-12 + std::fabs(GetParam().value) * 1e-11);
}

INSTANTIATE_TEST_SUITE_P(Reals, RealTextTest, ::testing::ValuesIn(kRealCases), CaseNameOf<&RealCase::label>());

}  // namespace
