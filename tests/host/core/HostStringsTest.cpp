/*
 * Checks that the host's two string types keep, edit and convert text alike whichever way it comes
 * in or goes out. PMString counts positions in characters but hands out UTF-16 code units, while
 * WideString hands out UTF-32 code points, so surrogates and invalid bytes are where the two could
 * drift apart. Direct tests of editing, numbers and streaming come first. Three tables then hold
 * the same text in several encodings, and a parameterized test sends each row through the
 * constructors, appends and converters that should agree. The last test counts memory allocations
 * and is skipped where they are not counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string_view>

#include "AllocationCount.h"
#include "CaseName.h"
#include "IPMStream.h"
#include "PMString.h"
#include "WideString.h"

TEST(PMString, PositionsCountCharactersNotCodeUnits) {
    // "a", U+1F600 (outside the BMP), "b"
    PMString s(std::u32string{U'a', 0x1F600, U'b'});
    // U+1F600 takes two UTF-16 units, so the text has three characters in four units. The letter b
    // is unit 3 but character 2, and the calls below use character positions.
    EXPECT_EQ(s.CharCount(), 3);
    EXPECT_EQ(s.NumUTF16TextChars(), 4);
    EXPECT_EQ(s.GetChar(1), 0x1F600u);
    EXPECT_EQ(s.GetChar(2), static_cast<UTF32TextChar>('b'));
    EXPECT_EQ(s.IndexOfString(PMString("b")), 2);
    EXPECT_EQ(s.Substring(1, 1).GetUTF32String(), std::u32string(1, 0x1F600));
    PMString r = s;
    // Removing one character takes both halves of the pair; removing one unit would leave a lone
    // surrogate. Inserting it again at the same position must restore the text exactly.
    r.Remove(1, 1);
    EXPECT_EQ(r, PMString("ab"));
    r.Insert(PMString(std::u32string{0x1F600}), 1);
    EXPECT_EQ(r, s);
}

TEST(PMString, Utf8RoundTripAndInvalidInput) {
    PMString s("Grüße €");
    EXPECT_EQ(s.CharCount(), 7);
    EXPECT_EQ(s.GetUTF8String(), "Grüße €");
    // Bytes that are not UTF-8 are taken one character each, never dropped.
    PMString bad(
        "a\xff"
        "b");
    // The literal above is written in two pieces because b is a hex digit: in one piece, the
    // escape would run on and take it in.
    EXPECT_EQ(bad.CharCount(), 3);
    WideString w;
    // A lead byte with nothing after it. This converter refuses such input, whereas the PMString
    // constructor accepts it.
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xc3", w));
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xed\xa0\x80", w));  // a surrogate
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xc0\xaf", w));      // overlong "/"
}

TEST(PMString, CaseAndWhiteSpace) {
    PMString s("ÄBC Straße");
    s.ToLower();
    // Letters outside ASCII are mapped too, and the sharp s, already lower case, stays.
    EXPECT_EQ(s, PMString("äbc straße"));
    // The first argument says whether case counts: kFalse makes the two equal, kTrue does not.
    EXPECT_EQ(PMString("Abc").Compare(kFalse, PMString("aBC")), 0);
    EXPECT_NE(PMString("Abc").Compare(kTrue, PMString("aBC")), 0);
    // The same input goes through each type, so the rows differ just in which blanks survive. The
    // inner space is removed by kAllWhiteSpace alone; tabs and line ends count as white space.
    struct Case {
        const char* in;
        PMString::StripType type;
        const char* out;
    } cases[] = {
        {"  a b \t\n", PMString::kLeadingAndTrailingWhiteSpace, "a b"},
        {"  a b \t\n", PMString::kTrailingWhiteSpace, "  a b"},
        {"  a b \t\n", PMString::kLeadingWhiteSpace, "a b \t\n"},
        {"  a b \t\n", PMString::kAllWhiteSpace, "ab"},
        {"", PMString::kLeadingAndTrailingWhiteSpace, ""},
    };
    for (const Case& c : cases) {
        PMString t(c.in);
        t.StripWhiteSpace(c.type);
        EXPECT_EQ(t, PMString(c.out)) << c.in << " type " << c.type;
    }
}

TEST(PMString, AppendNumberWritesTheShortestTextThatReadsBack) {
    // A precision of -1 gives up to 15 significant digits, as 1/3 shows, and may use an exponent,
    // as 1e20 does. From 0 up it is the number of decimals, with trailing zeros dropped: 2.1 at 3
    // gives "2.1". Negative zero is written without its sign.
    struct Case {
        double value;
        int32 precision;
        const char* text;
    } cases[] = {
        {0.0, -1, "0"},
        {-0.0, -1, "0"},
        {12.5, -1, "12.5"},
        {0.1, -1, "0.1"},
        {1.0 / 3.0, -1, "0.333333333333333"},
        {72.0 / 25.4 * 10, -1, "28.3464566929134"},
        {-3.25, -1, "-3.25"},
        {1e20, -1, "1e+20"},
        {2.5, 0, "2"},  // printf rounding: half to even
        {2.126, 2, "2.13"},
        {2.1, 3, "2.1"},
    };
    for (const Case& c : cases) {
        PMString s;
        s.AppendNumber(c.value, c.precision);
        EXPECT_EQ(s, PMString(c.text)) << c.value << " at " << c.precision;
    }
    // A fixed precision keeps every integer digit of a large value.
    PMString large;
    large.AppendNumber(1e70, 15);
    // A one and seventy more digits make 71 characters. The fifteen decimals are all zero and
    // vanish with the point, but the digits before the point must stay.
    EXPECT_EQ(71u, large.GetUTF8String().size()) << large.GetUTF8String();
    EXPECT_EQ(1e70, large.GetAsDouble());
    PMString kept;
    // The third argument keeps the trailing zeros, so the same value and precision now give
    // "2.100".
    kept.AppendNumber(2.1, 3, kTrue);
    EXPECT_EQ(kept, PMString("2.100"));
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e-7, -98.7654321}) {
        PMString s = PMString::AsNumber(v);
        // Fifteen digits do not always identify a double exactly, so the value read back may
        // differ slightly. The tolerance is relative to the value, which lets 1e-7 and 123456.789
        // share one limit.
        EXPECT_LE(std::fabs(s.GetAsDouble() - v), std::fabs(v) * 1e-14) << s;
    }
}

TEST(PMString, NumberConversionsReportWhatTheyCouldNotRead) {
    // The two conversions judge a text separately. A whole number drops decimals towards zero, so
    // "-4.7" gives -4, but it refuses "4.", exponents and values beyond 32 bits, which the real
    // conversion reads. Where a conversion fails the result is 0, never the part read so far:
    // "12abc" does not give 12.
    struct Case {
        const char* text;
        int32 number;
        int32 numberError;
        double real;
        int32 realError;
    } cases[] = {
        {"42", 42, 0, 42.0, 0},
        {"  -7 ", -7, 0, -7.0, 0},
        {"+3", 3, 0, 3.0, 0},
        {"2.5", 2, 0, 2.5, 0},
        {"4.7", 4, 0, 4.7, 0},
        {"-4.7", -4, 0, -4.7, 0},
        {"4.", 0, 1, 4.0, 0},
        {"4.7x", 0, 1, 0.0, 1},
        {"4.7.1", 0, 1, 0.0, 1},
        {"", 0, 1, 0.0, 1},
        {"abc", 0, 1, 0.0, 1},
        {"12abc", 0, 1, 0.0, 1},
        {"99999999999", 0, 1, 99999999999.0, 0},
        {"1e3", 0, 1, 1000.0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows whether success is really reported: a call that did not write the
        // flag would look like an error in the rows that expect none.
        int32 e1 = -1, e2 = -1;
        EXPECT_EQ(PMString(c.text).GetAsNumber(&e1), c.number) << c.text;
        // Compares just whether there was an error; the particular error code is left open.
        EXPECT_EQ(e1 != 0, c.numberError != 0) << c.text;
        EXPECT_DOUBLE_EQ(PMString(c.text).GetAsDouble(&e2), c.real) << c.text;
        EXPECT_EQ(e2 != 0, c.realError != 0) << c.text;
    }
}

TEST(PMString, StreamFormRoundTripsAndSurvivesTruncation) {
    PMString original(std::u32string{U'k', 0xE9, 0x1F600});
    MemoryWriteStream out;
    original.ReadWrite(&out);
    // count of UTF-16 units (4), then each unit as 16 bits, big-endian
    ASSERT_EQ(out.Bytes().size(), 4u + 4 * 2);
    EXPECT_EQ(out.Bytes()[3], 4);
    MemoryReadStream in(out.Bytes());
    PMString back;
    back.ReadWrite(&in);
    EXPECT_EQ(back, original);
    EXPECT_FALSE(in.Failed());

    // Seven bytes hold the count, one whole unit and half of the next, while the count still
    // promises four units.
    std::vector<uint8> cut(out.Bytes().begin(), out.Bytes().begin() + 7);
    MemoryReadStream shortStream(cut);
    PMString partial;
    partial.ReadWrite(&shortStream);
    // Either outcome is accepted. What matters is that reading stops with the data and does not
    // run on for the promised count.
    EXPECT_TRUE(shortStream.Failed() || shortStream.AtEnd());
    // A count far larger than the data reads no further than the data.
    MemoryWriteStream huge;
    // The largest positive 32-bit count with no units behind it. Making room for it in advance
    // would ask for about 4 GiB, so the reader must not take the count at its word.
    int32 n = 0x7FFFFFFF;
    huge.XferInt32(n);
    MemoryReadStream hugeIn(huge.Bytes());
    PMString h;
    h.ReadWrite(&hugeIn);
    EXPECT_TRUE(h.IsEmpty());
}

TEST(WideString, EditingAndSearching) {
    WideString w("Hello wörld");
    EXPECT_EQ(w.CharCount(), 11);
    EXPECT_EQ(w.IndexOf(WideString("wö")), 6);
    // The count reaches past the end and is cut there: from position 5 the rest of the eleven
    // characters goes.
    w.Remove(5, 100);
    EXPECT_EQ(w, WideString("Hello"));
    // A position past the end means the end, so this appends.
    w.Insert(WideString(", "), 99);
    EXPECT_EQ(w, WideString("Hello, "));
    w.ToUpper();
    EXPECT_EQ(w, WideString("HELLO, "));
    EXPECT_EQ(PMString(WideString("x\U0001F600")).CharCount(), 2);
}

// ------------------------------------------------------------------ conversions

namespace {

using namespace std::string_view_literals;

// UTF-8 in: what each string makes of it. Text that is not UTF-8 in every
// part is taken whole as Latin-1 bytes.
struct Utf8InCase {
    // Used for the test's name, so it must be unique and hold nothing but letters, digits and
    // underscores.
    const char* label;
    // The sv suffix gives each view its full length, so rows with a NUL inside keep the bytes
    // after it.
    std::string_view utf8;
    std::u16string_view utf16;  // PMString(std::string)
    // Ends at the first NUL, unlike the PMString column: "a", NUL, "b" is one character here and
    // three there.
    std::u32string_view utf32;  // WideString(std::string)
    // For invalid input these are not the bytes that came in. Each byte became a character of its
    // own and is encoded anew, so a lone C3 comes out as C3 83.
    std::string_view back;      // GetUTF8String() of the PMString
    // Tells whether the strict converter accepts the text; the constructors take it either way.
    bool valid;                 // StringUtils::ConvertUTF8ToWideString
};

// The valid rows stand at the limits of each length: U+0080, U+0800 and U+10000 are the lowest
// code points for two, three and four bytes. Invalid rows lie just outside, such as F4 90 80 80,
// which would be U+110000. In "invalid_after_valid" one bad byte at the end turns even the good
// two-byte letters before it into two characters each.
const Utf8InCase kUtf8InCases[] = {
    {"empty", ""sv, u""sv, U""sv, ""sv, true},
    {"ascii", "abc"sv, u"abc"sv, U"abc"sv, "abc"sv, true},
    {"two_bytes", "\xC3\xA9"sv, u"\u00E9"sv, U"\u00E9"sv, "\xC3\xA9"sv, true},
    {"two_bytes_lowest", "\xC2\x80"sv, u"\u0080"sv, U"\u0080"sv, "\xC2\x80"sv, true},
    {"three_bytes", "\xE2\x82\xAC"sv, u"\u20AC"sv, U"\u20AC"sv, "\xE2\x82\xAC"sv, true},
    {"three_bytes_lowest", "\xE0\xA0\x80"sv, u"\u0800"sv, U"\u0800"sv, "\xE0\xA0\x80"sv, true},
    {"below_surrogates", "\xED\x9F\xBF"sv, u"\uD7FF"sv, U"\uD7FF"sv, "\xED\x9F\xBF"sv, true},
    {"above_surrogates", "\xEE\x80\x80"sv, u"\uE000"sv, U"\uE000"sv, "\xEE\x80\x80"sv, true},
    {"last_of_the_plane", "\xEF\xBF\xBF"sv, u"\uFFFF"sv, U"\uFFFF"sv, "\xEF\xBF\xBF"sv, true},
    {"four_bytes", "\xF0\x9F\x98\x80"sv, u"\U0001F600"sv, U"\U0001F600"sv, "\xF0\x9F\x98\x80"sv, true},
    {"four_bytes_lowest", "\xF0\x90\x80\x80"sv, u"\U00010000"sv, U"\U00010000"sv, "\xF0\x90\x80\x80"sv, true},
    {"last_code_point", "\xF4\x8F\xBF\xBF"sv, u"\U0010FFFF"sv, U"\U0010FFFF"sv, "\xF4\x8F\xBF\xBF"sv, true},
    {"mixed", "x\xE2\x82\xAC\xF0\x9F\x98\x80y"sv, u"x\u20AC\U0001F600y"sv, U"x\u20AC\U0001F600y"sv,
     "x\xE2\x82\xAC\xF0\x9F\x98\x80y"sv, true},
    {"embedded_nul", "a\0b"sv, u"a\0b"sv, U"a"sv, "a\0b"sv, true},
    {"past_the_last_code_point", "\xF4\x90\x80\x80"sv, u"\u00F4\u0090\u0080\u0080"sv, U"\u00F4\u0090\u0080\u0080"sv,
     "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"sv, false},
    {"lead_f5", "\xF5\x80\x80\x80"sv, u"\u00F5\u0080\u0080\u0080"sv, U"\u00F5\u0080\u0080\u0080"sv,
     "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"sv, false},
    {"five_byte_lead", "\xF8\x88\x80\x80\x80"sv, u"\u00F8\u0088\u0080\u0080\u0080"sv,
     U"\u00F8\u0088\u0080\u0080\u0080"sv, "\xC3\xB8\xC2\x88\xC2\x80\xC2\x80\xC2\x80"sv, false},
    {"overlong_two", "\xC0\xAF"sv, u"\u00C0\u00AF"sv, U"\u00C0\u00AF"sv, "\xC3\x80\xC2\xAF"sv, false},
    {"overlong_two_c1", "\xC1\xBF"sv, u"\u00C1\u00BF"sv, U"\u00C1\u00BF"sv, "\xC3\x81\xC2\xBF"sv, false},
    {"overlong_three", "\xE0\x80\xAF"sv, u"\u00E0\u0080\u00AF"sv, U"\u00E0\u0080\u00AF"sv,
     "\xC3\xA0\xC2\x80\xC2\xAF"sv, false},
    {"overlong_four", "\xF0\x80\x80\xAF"sv, u"\u00F0\u0080\u0080\u00AF"sv, U"\u00F0\u0080\u0080\u00AF"sv,
     "\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF"sv, false},
    {"encoded_high_surrogate", "\xED\xA0\x80"sv, u"\u00ED\u00A0\u0080"sv, U"\u00ED\u00A0\u0080"sv,
     "\xC3\xAD\xC2\xA0\xC2\x80"sv, false},
    {"encoded_low_surrogate", "\xED\xBF\xBF"sv, u"\u00ED\u00BF\u00BF"sv, U"\u00ED\u00BF\u00BF"sv,
     "\xC3\xAD\xC2\xBF\xC2\xBF"sv, false},
    {"encoded_surrogate_pair", "\xED\xA0\xBD\xED\xB8\x80"sv, u"\u00ED\u00A0\u00BD\u00ED\u00B8\u0080"sv,
     U"\u00ED\u00A0\u00BD\u00ED\u00B8\u0080"sv, "\xC3\xAD\xC2\xA0\xC2\xBD\xC3\xAD\xC2\xB8\xC2\x80"sv, false},
    {"truncated_two", "a\xC3"sv, u"a\u00C3"sv, U"a\u00C3"sv, "a\xC3\x83"sv, false},
    {"truncated_three", "\xE2\x82"sv, u"\u00E2\u0082"sv, U"\u00E2\u0082"sv, "\xC3\xA2\xC2\x82"sv, false},
    {"truncated_four", "\xF0\x9F\x98"sv, u"\u00F0\u009F\u0098"sv, U"\u00F0\u009F\u0098"sv,
     "\xC3\xB0\xC2\x9F\xC2\x98"sv, false},
    {"cut_by_a_letter", "\xE2\x82x"sv, u"\u00E2\u0082x"sv, U"\u00E2\u0082x"sv, "\xC3\xA2\xC2\x82x"sv, false},
    {"cut_by_a_nul", "\xC3\0"sv, u"\u00C3\0"sv, U"\u00C3"sv, "\xC3\x83\0"sv, false},
    {"lone_continuation", "\x80"sv, u"\u0080"sv, U"\u0080"sv, "\xC2\x80"sv, false},
    {"ff_fe", "\xFF\xFE"sv, u"\u00FF\u00FE"sv, U"\u00FF\u00FE"sv, "\xC3\xBF\xC3\xBE"sv, false},
    {"invalid_after_valid", "Gr\xC3\xBC\xC3\x9F" "e \xFF"sv, u"Gr\u00C3\u00BC\u00C3\u009Fe \u00FF"sv,
     U"Gr\u00C3\u00BC\u00C3\u009Fe \u00FF"sv, "Gr\xC3\x83\xC2\xBC\xC3\x83\xC2\x9F" "e \xC3\xBF"sv, false},
    {"invalid_after_nul", "a\0\xFF"sv, u"a\0\u00FF"sv, U"a"sv, "a\0\xC3\xBF"sv, false},
    {"long_text_with_a_bad_byte_at_the_end", "text that is longer than any small buffer\xFF"sv,
     u"text that is longer than any small buffer\u00FF"sv, U"text that is longer than any small buffer\u00FF"sv,
     "text that is longer than any small buffer\xC3\xBF"sv, false},
};

class Utf8InTest : public ::testing::TestWithParam<Utf8InCase> {};

TEST_P(Utf8InTest, EachStringMakesTheSameOfIt) {
    const Utf8InCase& c = GetParam();
    const std::string utf8(c.utf8);
    const PMString s(utf8);
    EXPECT_EQ(s.GrabUTF16Buffer(), c.utf16);
    EXPECT_EQ(s.GetUTF8String(), c.back);
    // The C-string forms end at the first NUL.
    const std::string_view head = c.utf8.substr(0, c.utf8.find('\0'));
    EXPECT_EQ(PMString(utf8.c_str()), PMString(std::string(head)));
    // The old text shows that SetCString replaces it; the "<" further down shows that Append keeps
    // what was there.
    PMString set("old");
    set.SetCString(utf8.c_str());
    EXPECT_EQ(set, PMString(std::string(head)));
    PMString appended("<");
    appended.Append(utf8.c_str());
    EXPECT_EQ(appended, PMString("<") + PMString(std::string(head)));
    // A WideString is built from the C string too.
    EXPECT_EQ(WideString(utf8).GetText(), c.utf32);
    EXPECT_EQ(WideString(utf8.c_str()).GetText(), c.utf32);
    // Filled in advance because the two functions treat failure differently:
    // ConvertUTF8ToWideString must empty its output, while DecodeUTF8 must leave its output as it
    // was. Callers may rely on either.
    WideString converted("old");
    EXPECT_EQ(StringUtils::ConvertUTF8ToWideString(utf8, converted), c.valid);
    if (c.valid) {
        // Compared with the PMString and not with c.utf32, because this conversion keeps the text
        // after a NUL that the WideString constructors drop.
        EXPECT_EQ(converted, WideString(s));
        std::u32string decoded;
        EXPECT_TRUE(HostUnicode::DecodeUTF8(utf8, decoded));
        EXPECT_EQ(decoded, s.GetUTF32String());
    } else {
        EXPECT_TRUE(converted.IsEmpty());
        std::u32string untouched = U"old";
        EXPECT_FALSE(HostUnicode::DecodeUTF8(utf8, untouched));
        EXPECT_EQ(untouched, U"old");
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, Utf8InTest, ::testing::ValuesIn(kUtf8InCases), CaseNameOf<&Utf8InCase::label>());

// Code points in (WideString, UTF-32, wide characters, single characters):
// above U+10FFFF becomes U+FFFD; a surrogate code point stays a UTF-16 code
// unit, and becomes U+FFFD in UTF-8.
struct CodePointsCase {
    const char* label;
    std::u32string_view utf32;
    // Surrogate code points pass through unchanged here, one unit each.
    std::u16string_view utf16;  // PMString of the code points
    // A surrogate has no valid UTF-8 form, so each one becomes EF BF BD, the bytes of U+FFFD.
    std::string_view utf8;      // WideString::GetUTF8String
};

// In "surrogate_pair_as_code_points" the columns part ways: as UTF-16 the two units are the same
// as those of U+1F600, but in UTF-8 the halves are not joined and give two replacement characters.
const CodePointsCase kCodePointsCases[] = {
    {"empty", U""sv, u""sv, ""sv},
    {"ascii", U"ab"sv, u"ab"sv, "ab"sv},
    {"plane_0", U"\u00E9\u20AC\uFFFF"sv, u"\u00E9\u20AC\uFFFF"sv, "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"sv},
    {"other_planes", U"\U0001F600\U0010FFFF"sv, u"\U0001F600\U0010FFFF"sv,
     "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv},
    {"nul", U"a\0b"sv, u"a\0b"sv, "a\0b"sv},
    {"high_surrogate", U"a\xD800"sv, u"a\xD800"sv, "a\xEF\xBF\xBD"sv},
    {"low_surrogate", U"\xDFFF"
                      U"b"sv,
     u"\xDFFF"
     u"b"sv,
     "\xEF\xBF\xBD"
     "b"sv},
    {"surrogate_pair_as_code_points", U"\xD83D\xDE00"sv, u"\xD83D\xDE00"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
    {"past_the_last_plane", U"\x110000"sv, u"\uFFFD"sv, "\xEF\xBF\xBD"sv},
    {"largest_value", U"x\xFFFFFFFF"sv, u"x\uFFFD"sv, "x\xEF\xBF\xBD"sv},
};

class CodePointsTest : public ::testing::TestWithParam<CodePointsCase> {};

TEST_P(CodePointsTest, EachWayInMakesTheSameText) {
    const CodePointsCase& c = GetParam();
    const std::u32string utf32(c.utf32);
    const WideString w(utf32);
    EXPECT_EQ(PMString(utf32).GrabUTF16Buffer(), c.utf16);
    EXPECT_EQ(PMString(w).GrabUTF16Buffer(), c.utf16);
    // Copies value by value, which needs a wchar_t of 32 bits, as on Linux. Where that type is
    // signed, 0xFFFFFFFF turns negative, and it still has to end as U+FFFD.
    EXPECT_EQ(PMString(std::wstring(utf32.begin(), utf32.end())).GrabUTF16Buffer(), c.utf16);
    EXPECT_EQ(HostUnicode::EncodeUTF16(utf32), c.utf16);
    PMString appended("<");
    appended.Append(w);
    EXPECT_EQ(appended.GrabUTF16Buffer(), u"<" + std::u16string(c.utf16));
    PMString each("<");
    // Adding one code point at a time must give the same units as the whole text at once, also
    // when a high and a low surrogate arrive in separate calls.
    for (char32_t cp : utf32) each.AppendW(cp);
    EXPECT_EQ(each.GrabUTF16Buffer(), u"<" + std::u16string(c.utf16));
    EXPECT_EQ(w.GetUTF8String(), c.utf8);
    EXPECT_EQ(HostUnicode::EncodeUTF8(utf32), c.utf8);
    // The old content must be replaced, not added to.
    std::string out = "old";
    StringUtils::ConvertWideStringToUTF8(w, out);
    EXPECT_EQ(out, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Conversions, CodePointsTest, ::testing::ValuesIn(kCodePointsCases),
                         CaseNameOf<&CodePointsCase::label>());

// UTF-16 out: a pair is one character; a surrogate that is not part of a
// pair is one character of its own, and U+FFFD in UTF-8.
struct Utf16OutCase {
    const char* label;
    std::u16string_view utf16;
    // Pairs are joined into one code point; a lone surrogate keeps its value, so nothing is lost
    // on this way out.
    std::u32string_view utf32;  // GetUTF32String, WideString(PMString)
    std::string_view utf8;      // GetUTF8String
    // Equals the number of code points in the utf32 column, not the number of UTF-16 units.
    int32 chars;                // CharCount
};

// A high surrogate joins just with a low one directly after it. In "high_then_pair", D800 is
// followed by another high one and stands alone, then D83D and DE00 join: three units, two
// characters.
const Utf16OutCase kUtf16OutCases[] = {
    {"empty", u""sv, U""sv, ""sv, 0},
    {"ascii", u"abc"sv, U"abc"sv, "abc"sv, 3},
    {"plane_0_edges", u"\u007F\u0080\u07FF\u0800\uFFFF"sv, U"\u007F\u0080\u07FF\u0800\uFFFF"sv,
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"sv, 5},
    {"pair", u"\U0001F600"sv, U"\U0001F600"sv, "\xF0\x9F\x98\x80"sv, 1},
    {"last_pair", u"a\U0010FFFF"sv, U"a\U0010FFFF"sv, "a\xF4\x8F\xBF\xBF"sv, 2},
    {"nul", u"a\0b"sv, U"a\0b"sv, "a\0b"sv, 3},
    {"high_at_the_end", u"a\xD800"sv, U"a\xD800"sv, "a\xEF\xBF\xBD"sv, 2},
    {"high_before_a_letter", u"\xDBFF"
                             u"b"sv,
     U"\xDBFF"
     U"b"sv,
     "\xEF\xBF\xBD"
     "b"sv,
     2},
    {"lone_low", u"\xDC00"sv, U"\xDC00"sv, "\xEF\xBF\xBD"sv, 1},
    {"low_then_high", u"\xDC00\xD800"sv, U"\xDC00\xD800"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv, 2},
    {"high_then_pair", u"\xD800\xD83D\xDE00"sv, U"\xD800\U0001F600"sv, "\xEF\xBF\xBD\xF0\x9F\x98\x80"sv, 2},
    {"long_mixed_text", u"a longer text with \u00E9, \u20AC and \U0001F600 \xD800"sv,
     U"a longer text with \u00E9, \u20AC and \U0001F600 \xD800"sv,
     "a longer text with \xC3\xA9, \xE2\x82\xAC and \xF0\x9F\x98\x80 \xEF\xBF\xBD"sv, 31},
};

class Utf16OutTest : public ::testing::TestWithParam<Utf16OutCase> {};

TEST_P(Utf16OutTest, EachWayOutMakesTheSameText) {
    const Utf16OutCase& c = GetParam();
    const PMString s{std::u16string(c.utf16)};
    EXPECT_EQ(s.CharCount(), c.chars);
    EXPECT_EQ(s.GetUTF32String(), c.utf32);
    EXPECT_EQ(HostUnicode::DecodeUTF16(std::u16string(c.utf16)), c.utf32);
    // As with the code points above, this expects wchar_t to hold a whole code point.
    EXPECT_EQ(s.GetWString(), std::wstring(c.utf32.begin(), c.utf32.end()));
    EXPECT_EQ(WideString(s).GetText(), c.utf32);
    WideString appended("<");
    appended.Append(s);
    EXPECT_EQ(appended.GetText(), U"<" + std::u32string(c.utf32));
    EXPECT_EQ(s.GetUTF8String(), c.utf8);
    // The stream operator writes the same UTF-8 as GetUTF8String, including a NUL and what follows
    // it, so it cannot stop where a C string would.
    std::ostringstream os;
    os << s;
    EXPECT_EQ(os.str(), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Conversions, Utf16OutTest, ::testing::ValuesIn(kUtf16OutCases),
                         CaseNameOf<&Utf16OutCase::label>());

}  // namespace

TEST(PMString, CaseMappingKeepsPairsAndLoneSurrogates) {
    // The text mixes lone surrogates, letters and a pair. The literal is split before A because A
    // is a hex digit and would become part of the escape.
    PMString s(std::u16string(u"\xD800" u"A\xDC00\u00C4\U00010400\u00DF"));
    PMString lower = s;
    lower.ToLower();
    // U+10400 maps to U+10428, which works only if the pair is mapped as one code point. The lone
    // surrogates have no case and stay.
    EXPECT_EQ(lower.GrabUTF16Buffer(), u"\xD800" u"a\xDC00\u00E4\U00010428\u00DF");
    PMString upper = lower;
    upper.ToUpper();
    // Going back up restores the original because the sharp s is left as it is; writing it as two
    // letters would change the length.
    EXPECT_EQ(upper.GrabUTF16Buffer(), s.GrabUTF16Buffer());
    EXPECT_EQ(s.Compare(kFalse, lower), 0);
    EXPECT_EQ(PMString("\xC3\x84").Compare(kFalse, PMString("\xC3\xA4")), 0);
    // Without case the order is still that of the UTF-16 code units.
    EXPECT_LT(PMString(std::u16string(u"\U00010400")).Compare(kFalse, PMString(std::u16string(u"\uFFFD"))), 0);
    // When one text begins with the other, case aside, the longer one is greater, in both
    // directions of the comparison.
    EXPECT_GT(PMString("ab").Compare(kFalse, PMString("A")), 0);
    EXPECT_LT(PMString("A").Compare(kFalse, PMString("ab")), 0);
}

TEST(PMString, StripWhiteSpaceKeepsPairsAndLoneSurrogates) {
    // U+3000, the ideographic space, counts as white space at the end, while neither the lone
    // surrogate nor the pair may be taken for a blank or cut in two.
    const PMString s(std::u16string(u" \xD800 \U0001F600\u3000"));
    // Removing the inner space puts D800 directly before the pair. It must stay alone there, and
    // the pair must stay whole.
    struct Case {
        PMString::StripType type;
        std::u16string_view out;
    } cases[] = {
        {PMString::kLeadingWhiteSpace, u"\xD800 \U0001F600\u3000"sv},
        {PMString::kTrailingWhiteSpace, u" \xD800 \U0001F600"sv},
        {PMString::kLeadingAndTrailingWhiteSpace, u"\xD800 \U0001F600"sv},
        {PMString::kAllWhiteSpace, u"\xD800\U0001F600"sv},
    };
    for (const Case& c : cases) {
        PMString t = s;
        t.StripWhiteSpace(c.type);
        EXPECT_EQ(t.GrabUTF16Buffer(), c.out) << c.type;
    }
}

// One allocation for a result too large for the string's own small buffer,
// none for one that fits.
TEST(PMString, ConversionsAllocateTheResultOnly) {
    // A negative count means that nothing is being counted in this build, so the differences below
    // would say nothing.
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    const std::string longUtf8 = "a text of some length: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80, and more after it";
    // The byte FF makes this invalid UTF-8, so the conversion has to fall back to one character
    // per byte. Even then a single allocation is allowed, which rules out building a first attempt
    // and discarding it.
    const std::string longLatin1 = "a text of some length that is not UTF-8 \xFF at all";
    // The sources are built before counting starts, so their own allocations are not charged to
    // any conversion.
    const PMString longText(longUtf8);
    const WideString longWide(longUtf8);
    // Three units, few enough for the string's internal buffer; the short cases depend on staying
    // that small.
    const PMString shortText("ab\xC3\xA9");
    const WideString shortWide("ab");
    struct Case {
        const char* what;
        // The table is complete before the loop, so memory a std::function may need for its
        // closure falls outside the measured span.
        std::function<void()> convert;
        // An exact number, not a limit: a case also fails when it allocates less than stated.
        long long allocations;
    } cases[] = {
        {"PMString(const char*)", [&] { PMString s(longUtf8.c_str()); }, 1},
        {"PMString(std::string)", [&] { PMString s(longUtf8); }, 1},
        {"PMString(Latin-1)", [&] { PMString s(longLatin1); }, 1},
        {"short PMString(const char*)", [&] { PMString s("ab\xC3\xA9"); }, 0},
        {"GetUTF8String", [&] { std::string u = longText.GetUTF8String(); }, 1},
        {"short GetUTF8String", [&] { std::string u = shortText.GetUTF8String(); }, 0},
        {"WideString(const char*)", [&] { WideString w(longUtf8.c_str()); }, 1},
        {"WideString::GetUTF8String", [&] { std::string u = longWide.GetUTF8String(); }, 1},
        {"short WideString::GetUTF8String", [&] { std::string u = shortWide.GetUTF8String(); }, 0},
        {"PMString(WideString)", [&] { PMString s(longWide); }, 1},
    };
    for (const Case& c : cases) {
        // Taken directly before the call, so the difference covers the conversion and the
        // destruction of its result, and nothing from earlier cases.
        const long long before = AllocationsMade();
        c.convert();
        EXPECT_EQ(AllocationsMade() - before, c.allocations) << c.what;
    }
}
