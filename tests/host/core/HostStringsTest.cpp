#include <gtest/gtest.h>

#include <cmath>

#include "IPMStream.h"
#include "PMString.h"
#include "WideString.h"

TEST(PMString, PositionsCountCharactersNotCodeUnits) {
    // "a", U+1F600 (outside the BMP), "b"
    PMString s(std::u32string{U'a', 0x1F600, U'b'});
    EXPECT_EQ(s.CharCount(), 3);
    EXPECT_EQ(s.NumUTF16TextChars(), 4);
    EXPECT_EQ(s.GetChar(1), 0x1F600u);
    EXPECT_EQ(s.GetChar(2), static_cast<UTF32TextChar>('b'));
    EXPECT_EQ(s.IndexOfString(PMString("b")), 2);
    EXPECT_EQ(s.Substring(1, 1).GetUTF32String(), std::u32string(1, 0x1F600));
    PMString r = s;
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
    EXPECT_EQ(bad.CharCount(), 3);
    WideString w;
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xc3", w));
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xed\xa0\x80", w));  // a surrogate
    EXPECT_FALSE(StringUtils::ConvertUTF8ToWideString("\xc0\xaf", w));      // overlong "/"
}

TEST(PMString, CaseAndWhiteSpace) {
    PMString s("ÄBC Straße");
    s.ToLower();
    EXPECT_EQ(s, PMString("äbc straße"));
    EXPECT_EQ(PMString("Abc").Compare(kFalse, PMString("aBC")), 0);
    EXPECT_NE(PMString("Abc").Compare(kTrue, PMString("aBC")), 0);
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
    EXPECT_EQ(71u, large.GetUTF8String().size()) << large.GetUTF8String();
    EXPECT_EQ(1e70, large.GetAsDouble());
    PMString kept;
    kept.AppendNumber(2.1, 3, kTrue);
    EXPECT_EQ(kept, PMString("2.100"));
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e-7, -98.7654321}) {
        PMString s = PMString::AsNumber(v);
        EXPECT_LE(std::fabs(s.GetAsDouble() - v), std::fabs(v) * 1e-14) << s;
    }
}

TEST(PMString, NumberConversionsReportWhatTheyCouldNotRead) {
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
        int32 e1 = -1, e2 = -1;
        EXPECT_EQ(PMString(c.text).GetAsNumber(&e1), c.number) << c.text;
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

    std::vector<uint8> cut(out.Bytes().begin(), out.Bytes().begin() + 7);
    MemoryReadStream shortStream(cut);
    PMString partial;
    partial.ReadWrite(&shortStream);
    EXPECT_TRUE(shortStream.Failed() || shortStream.AtEnd());
    // A count far larger than the data reads no further than the data.
    MemoryWriteStream huge;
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
    w.Remove(5, 100);
    EXPECT_EQ(w, WideString("Hello"));
    w.Insert(WideString(", "), 99);
    EXPECT_EQ(w, WideString("Hello, "));
    w.ToUpper();
    EXPECT_EQ(w, WideString("HELLO, "));
    EXPECT_EQ(PMString(WideString("x\U0001F600")).CharCount(), 2);
}
