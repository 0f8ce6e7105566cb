// WPGeneralFunctions: escaping, number texts and CDATA sections.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "ExportTestSupport.h"
#include "WPGeneralFunctions.h"

namespace {

struct TextCase {
    const char* label;
    PMString input;
    PMString expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

// The second case fixes that existing entities are treated as plain text: the ampersand of "&amp;"
// is escaped once more. Escaping must therefore run exactly once on a value. The emoji case checks
// that a character outside the 16-bit range is not cut while the "<" behind it grows to four
// characters.
const TextCase kEscapeCases[] = {
    {"each special character between letters", PMString("a<b>c&d'e\"f"), PMString("a&lt;b&gt;c&amp;d&apos;e&quot;f")},
    {"an escaped text is escaped again", PMString("&amp;&lt;"), PMString("&amp;amp;&amp;lt;")},
    {"line breaks and controls pass", PMString("a\r\nb\tc"), PMString("a\r\nb\tc")},
    {"a surrogate pair stays whole", PMString(std::u32string{U'x', 0x1F600, U'<'}),
     PMString(std::u32string{U'x', 0x1F600, U'&', U'l', U't', U';'})},
    {"empty", PMString(), PMString()},
};

// An empty class of its own gives these cases their own suite, so the prefix Texts can be used
// again for the CDATA cases.
class EscapeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EscapeTest, ReplacesTheFiveCharacters) {
    EXPECT_EQ(GetParam().expected, WPGeneralFunctions::ReplaceSpecialChars(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeTest, ::testing::ValuesIn(kEscapeCases), CaseNameOf<&TextCase::label>());

// An end marker is divided between two sections: "]]" closes the first and ">" opens the next, so
// "a]]>b" becomes one section with "a]]" and one with ">b". A parser joins them to the original
// text again. Brackets that do not form the full marker stay in one section.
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
    // The largest 32-bit signed value must come out with all its digits.
    EXPECT_EQ(WideString("2147483647"), WPGeneralFunctions::IntToWideString(2147483647));
    EXPECT_EQ(-17, PMString(WPGeneralFunctions::IntToWideString(-17)).GetAsNumber());
}

struct RealCase {
    const char* label;
    double value;
    const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.label; }

// Two limits meet here. Values below 1 in size keep at most twelve decimals, so 1e-16 becomes "0";
// larger ones keep twelve significant digits, so 6 points give "2.11666666667". Digits beyond the
// twelfth are filled with zeros, and no text has an exponent.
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
    // The relative part covers rounding at the twelfth significant digit, which is at most 5e-12
    // of the value; the absolute part covers small values rounded at the twelfth decimal, at most
    // 5e-13.
    EXPECT_NEAR(GetParam().value, PMString(text).GetAsDouble(), 1e-12 + std::fabs(GetParam().value) * 1e-11);
}

INSTANTIATE_TEST_SUITE_P(Reals, RealTextTest, ::testing::ValuesIn(kRealCases), CaseNameOf<&RealCase::label>());

// The number text worked out the slow, plain way: printf's rounding at each
// count of digits and strtod to read it back.
std::string RealTextByPrintf(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Small values are rounded to twelve decimals before their digits are counted: 4.9e-13 becomes
    // 0 and 5.1e-13 becomes 1e-12.
    if (std::fabs(value) < 1) {
        std::snprintf(buf, sizeof buf, "%.12f", value);
        value = std::strtod(buf, nullptr);
    }
    // One digit before the point and eleven after it make twelve significant digits.
    std::snprintf(buf, sizeof buf, "%.11e", value);
    const double kept = std::strtod(buf, nullptr);
    // Takes the fewest digits that read back as the same double as the twelve-digit text. For 12.5
    // one digit gives 10, two give 12 and three give 12.5, so "1.25e+01" is kept. If no shorter
    // text fits, the buffer still holds all twelve digits.
    for (int digits = 1; digits < 12; ++digits) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*e", digits - 1, value);
        if (std::strtod(shorter, nullptr) == kept) {
            std::snprintf(buf, sizeof buf, "%s", shorter);
            break;
        }
    }
    // Also true for negative zero, so the sign has to be looked at after this line.
    if (kept == 0) return "0";
    const std::string form(buf);
    const size_t e = form.find('e');
    const bool negative = form[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (form[i] != '.') digits += form[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const long exponent = std::strtol(form.c_str() + e + 1, nullptr, 10);
    std::string text;
    // The exponent decides where the point goes: 1e-07 gives "0." with six zeros and a 1, 1.5e+20
    // gives 15 with nineteen zeros, and 1.25e+01 is divided into 12 and 5.
    if (exponent < 0)
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    else if (static_cast<size_t>(exponent) + 1 >= digits.size())
        text = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    else
        text = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(exponent + 1);
    return (negative ? "-" : "") + text;
}

// Values of every size the export meets, and the awkward ones: halves at the
// twelfth digit, conversions through points, the ends of the double range.
std::vector<double> ManyReals() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  1e-12,
                                  5e-13,
                                  4.9e-13,
                                  5.1e-13,
                                  0.9999999999995,
                                  0.99999999999949,
                                  1e22,
                                  1e23,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  DBL_TRUE_MIN,
                                  9.5,
                                  2.5e-6,
                                  1.0000000000005,
                                  1.0000000000015,
                                  123456789012.5,
                                  999999999999.5,
                                  99999999999.95,
                                  0.15,
                                  0.25,
                                  0.35};
    // The fixed seed makes the engine give the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Both ends are included, so sizes run from below the twelfth decimal to far beyond twelve
    // digits.
    std::uniform_int_distribution<int> scale(-16, 24);
    for (int i = 0; i < 12000; ++i) values.push_back(unit(random) * std::pow(10.0, scale(random)));
    for (int i = -3000; i < 3000; ++i) {
        values.push_back(i * 25.4 / 72);          // points as millimetres
        values.push_back(i / 10.0 * 72 / 25.4);   // tenths of millimetres as points
        // For i = 1 this adds 0.5e-11, half a unit of the twelfth significant digit.
        values.push_back(i + 0.5e-11 * (i % 7));  // at the twelfth digit
        // The mask keeps the shift between 0 and 31, also for negative i. These fractions are
        // exact in binary, so true ties in rounding can occur.
        values.push_back(std::ldexp(static_cast<double>(i), -(i & 31)));
    }
    // The largest value, 1.25e308, still lies below DBL_MAX.
    for (int k = -300; k <= 308; ++k) values.push_back(std::pow(10.0, k) * 1.25);
    return values;
}

TEST(RealTextSweep, EveryValueMatchesPrintfRoundingAndStrtodReading) {
    int differing = 0;
    for (const double value : ManyReals()) {
        const std::string expected = RealTextByPrintf(value);
        const std::string text = WPGeneralFunctions::RealToText(value).GetUTF8String();
        const std::string wide = WPGeneralFunctions::PMRealToWideString(value).GetUTF8String();
        // Both functions have to give the expected text, so they are also held equal to each
        // other.
        if (text != expected || wide != expected) {
            ++differing;
            // Every difference is counted but only the first ten are printed, which keeps the
            // output readable when a change affects thousands of values.
            if (differing <= 10)
                ADD_FAILURE() << "value " << value << ": \"" << text << "\" and \"" << wide << "\", expected \""
                              << expected << "\"";
        }
    }
    EXPECT_EQ(0, differing);
}

}  // namespace
