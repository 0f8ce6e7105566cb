// The JSON text of the host's files: the reader takes exactly the texts
// the JSON library takes and reads the same values from them (a member
// given twice keeps its last value, keys come out in byte order), and the
// writer writes exactly the text of the library's compact dump, numbers,
// escapes and broken UTF-8 alike. Nesting deeper than the reader's limit
// is refused without a crash.
#include "FileJSON.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "PMString.h"
#include "UTF8Append.h"
#include "WideString.h"

namespace {

using hostfile::JSONText;
using hostfile::JSONValue;
using hostfile::JSONWriter;
using nlohmann::json;

// Adds `count` texts of up to 11 units each, the i-th text's units drawn
// below bound(i).
template <typename Text, typename Bound>
void AddRandomTexts(std::vector<Text>& texts, unsigned seed, int count, Bound bound) {
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        Text text;
        const int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) text.push_back(static_cast<typename Text::value_type>(random() % bound(i)));
        texts.push_back(text);
    }
}

// What the library makes of the text: "" when it refuses it, else its dump.
std::string LibraryReading(const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return "";
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string OurReading(const std::string& text) {
    JSONText parsed;
    if (!parsed.Parse(text)) return "";
    return parsed.GetRoot().GetText();
}

struct TextCase {
    const char* name;
    std::string text;
};

const TextCase kTexts[] = {
    {"EmptyText", ""},
    {"OnlySpace", " \t\r\n"},
    {"Scalars", "[null,true,false,0,-0,1,-1,0.5,-2.5e-3,1E5,1e+5,1e-5]"},
    {"WholeNumbersAtTheEdges",
     "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809]"},
    {"RealsOutOfRange", "[1e400,-1e400,1e-400,4.9e-324,2.2250738585072014e-308]"},
    {"RealsThatRoundTrip", "[0.1,0.30000000000000004,123456789.123456789,1.7976931348623157e308,100.0,1e21]"},
    {"NumbersThatAreNone", "[01]"},
    {"MinusAlone", "[-]"},
    {"PointWithoutDigits", "[1.]"},
    {"ExponentWithoutDigits", "[1e]"},
    {"PlusSign", "[+1]"},
    {"HexNumber", "[0x10]"},
    {"LeadingPoint", "[.5]"},
    {"Infinity", "[Infinity]"},
    {"Escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u001f\\u007f\\u00e9\\u20ac\\ud83d\\ude00\"]"},
    {"UpperHexEscape", "[\"\\u00E9\\uABCD\"]"},
    {"LoneHighSurrogate", "[\"\\ud800\"]"},
    {"LoneLowSurrogate", "[\"\\udc00\"]"},
    {"HighSurrogateThenOther", "[\"\\ud800\\u0041\"]"},
    {"ShortEscape", "[\"\\u12\"]"},
    {"UnknownEscape", "[\"\\x\"]"},
    {"RawControlCharacter", std::string("[\"a\x01\"]")},
    {"RawTab", "[\"a\tb\"]"},
    {"RawDelete", "[\"a\x7f\"]"},
    {"UTF8", "[\"n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"]"},
    {"OverlongUTF8", "[\"\xC0\xAF\"]"},
    {"EncodedSurrogate", "[\"\xED\xA0\x80\"]"},
    {"BeyondUnicode", "[\"\xF4\x90\x80\x80\"]"},
    {"CutUTF8", "[\"\xE2\x82\"]"},
    {"StrayContinuation", "[\"\x80\"]"},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}"},
    {"BrokenByteOrderMark", "\xEF\xBB{\"a\":1}"},
    {"NulOutsideStrings", std::string("[1,\0 2]", 7)},
    {"NulInString", std::string("[\"a\0b\"]", 7)},
    {"KeysOutOfOrder", "{\"b\":1,\"a\":2,\"B\":3,\"\":4,\"$value\":5,\"\xC3\xA9\":6}"},
    {"KeyGivenTwice", "{\"a\":1,\"b\":2,\"a\":3}"},
    {"KeyGivenThrice", "{\"a\":[1],\"a\":{\"x\":1},\"a\":null}"},
    {"NestedTwiceGiven", "{\"o\":{\"k\":1,\"k\":2},\"o\":{\"z\":0}}"},
    {"EmptyContainers", "[[],{},[{}],{\"a\":[]}]"},
    {"TrailingComma", "[1,]"},
    {"TrailingCommaInObject", "{\"a\":1,}"},
    {"MissingColon", "{\"a\" 1}"},
    {"KeyNotText", "{1:2}"},
    {"TwoValues", "1 2"},
    {"TrailingText", "{} x"},
    {"Unclosed", "[1,[2"},
    {"UnclosedString", "[\"abc"},
    {"BareWord", "nul"},
    {"Scalar", "  42  "},
    {"Spaces", " { \"a\" : [ 1 , 2 ] , \"b\" : { } } "},
};

class FileJSONReadingTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FileJSONReadingTest, TakesAndReadsWhatTheLibraryDoes) {
    EXPECT_EQ(LibraryReading(GetParam().text), OurReading(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Texts, FileJSONReadingTest, ::testing::ValuesIn(kTexts), CaseNameOf<&TextCase::name>());

// Texts made from pieces, some broken, checked against the library.
TEST(FileJSONReading, MadeUpTextsReadAsTheLibraryReadsThem) {
    const char* const pieces[] = {
        "{",   "}",   "[",    "]",    ",", ":",       "\"a\"",       "\"b\"",   "\"$\"", "1",        "-1",
        "0.5", "1e2", "true", "null", " ", "\"\\n\"", "\"\\u00e9\"", "{\"a\":", "[1,",   "\"x\":[]", "\"\xC3\xA9\"",
        "2",   "}]"};
    std::mt19937 random(47);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        ASSERT_EQ(LibraryReading(text), OurReading(text)) << text;
    }
}

TEST(FileJSONReading, NestingBeyondTheLimitIsRefused) {
    const size_t limit = JSONText::kMaxDepth;
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    JSONText text;
    EXPECT_TRUE(text.Parse(nested(limit)));
    EXPECT_FALSE(text.Parse(nested(limit + 1)));
    EXPECT_FALSE(text.Parse(nested(200000)));
    std::string objects;
    for (int i = 0; i < 200000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(text.Parse(objects + "1" + std::string(200000, '}')));
}

TEST(FileJSONReading, ViewsFindMembersAndElements) {
    JSONText text;
    ASSERT_TRUE(text.Parse("{\"z\":[10,-2,3.5,\"s\"],\"a\":{\"k\":true},\"m\":null}"));
    const JSONValue root = text.GetRoot();
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(3u, root.GetSize());
    EXPECT_EQ("a", root.GetKeyAt(0));
    EXPECT_EQ("m", root.GetKeyAt(1));
    EXPECT_EQ("z", root.GetKeyAt(2));
    EXPECT_TRUE(root.GetMember("m").Exists());
    EXPECT_TRUE(root.GetMember("m").IsNull());
    EXPECT_FALSE(root.GetMember("q").Exists());
    EXPECT_TRUE(root.GetMember("q").IsNull());
    const JSONValue z = root.GetMember("z");
    EXPECT_TRUE(z.GetElement(0).IsUnsigned());
    EXPECT_EQ(10u, z.GetElement(0).GetUint64());
    EXPECT_TRUE(z.GetElement(1).IsInteger());
    EXPECT_FALSE(z.GetElement(1).IsUnsigned());
    EXPECT_EQ(-2, z.GetElement(1).GetInt64());
    EXPECT_TRUE(z.GetElement(2).IsReal());
    EXPECT_EQ(3.5, z.GetElement(2).GetDouble());
    EXPECT_EQ("s", z.GetElement(3).GetString());
    EXPECT_FALSE(z.GetElement(4).Exists());
    EXPECT_TRUE(root.GetMember("a").GetMember("k").GetBool());
}

// ---------------------------------------------------------------- writing

std::string LibraryText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(FileJSONWriting, RealsAreWrittenAsTheLibraryWritesThem) {
    const double reals[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            1.0 / 3,
                            1e21,
                            1e-7,
                            123456789012345680.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            612.0,
                            792.5,
                            std::nan(""),
                            std::numeric_limits<double>::infinity()};
    for (double v : reals) {
        std::string ours;
        hostfile::AppendJSONReal(ours, v);
        EXPECT_EQ(LibraryText(json(v)), ours) << v;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        std::string ours;
        hostfile::AppendJSONReal(ours, v);
        ASSERT_EQ(LibraryText(json(v)), ours) << bits;
    }
}

TEST(FileJSONWriting, StringsAreEscapedAsTheLibraryEscapesThem) {
    std::vector<std::string> texts = {
        "", "plain", "\"quoted\" \\ slash /", "\b\f\n\r\t", "\x7f", "n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        // not UTF-8: each broken sequence becomes U+FFFD
        "a\xC3", "\xC0\xAF", "\xED\xA0\x80x", "\xF4\x90\x80\x80", "\x80\x80z", "\xE2\x82", "\xE2\x82\x41", "\xFF"};
    std::string controls;
    for (char c = 0; c < 0x20; ++c) controls.push_back(c);
    texts.push_back(controls);
    AddRandomTexts(texts, 11, 5000, [](int) { return 256u; });
    for (const std::string& t : texts) {
        std::string ours;
        hostfile::AppendJSONString(ours, t);
        ASSERT_EQ(LibraryText(json(t)), ours);
    }
}

// A byte that needs a look of its own (an escape, a sequence that is not
// ASCII, one that is no UTF-8) at every place of a text long enough to be
// read eight bytes at a time: written as the library writes it.
struct StringPieceCase {
    const char* name;
    const char* piece;
};

const StringPieceCase kStringPieces[] = {
    {"Quote", "\""},          {"Backslash", "\\"},         {"Newline", "\n"},
    {"FirstControl", "\x01"}, {"LastControl", "\x1f"},     {"Delete", "\x7f"},
    {"Space", " "},           {"TwoBytes", "\xC3\xA9"},    {"FourBytes", "\xF0\x9F\x98\x80"},
    {"NotUTF8", "\xFF"},      {"CutSequence", "\xE2\x82"},
};

class FileJSONStringPieceTest : public ::testing::TestWithParam<StringPieceCase> {};

TEST_P(FileJSONStringPieceTest, IsEscapedAsTheLibraryEscapesItAnywhere) {
    const std::string piece = GetParam().piece;
    for (size_t length = 0; length < 40; ++length)
        for (size_t at = 0; at <= length; ++at) {
            std::string text(length, 'a');
            text.insert(at, piece);
            std::string ours = "x";  // after text already there
            hostfile::AppendJSONString(ours, text);
            ASSERT_EQ("x" + LibraryText(json(text)), ours) << length << " " << at;
        }
}

INSTANTIATE_TEST_SUITE_P(Pieces, FileJSONStringPieceTest, ::testing::ValuesIn(kStringPieces),
                         CaseNameOf<&StringPieceCase::name>());

// The same bytes at every place of a key, short ones (read as one word, put
// together before they are appended) and longer: the key's string as the
// library writes it, its comma before it or not, and a colon.
class FileJSONKeyPieceTest : public ::testing::TestWithParam<StringPieceCase> {};

TEST_P(FileJSONKeyPieceTest, IsWrittenAsTheLibraryWritesItAnywhere) {
    const std::string piece = GetParam().piece;
    for (size_t length = 0; length < 20; ++length)
        for (size_t at = 0; at <= length; ++at)
            for (bool comma : {false, true}) {
                std::string key(length, 'k');
                key.insert(at, piece);
                std::string ours = "{\"x\":1";
                hostfile::AppendJSONKey(ours, key, comma);
                ASSERT_EQ(std::string("{\"x\":1") + (comma ? "," : "") + LibraryText(json(key)) + ":", ours)
                    << length << " " << at << " " << comma;
            }
}

INSTANTIATE_TEST_SUITE_P(Pieces, FileJSONKeyPieceTest, ::testing::ValuesIn(kStringPieces),
                         CaseNameOf<&StringPieceCase::name>());

// A member's key, after a comma or not: the key's string as the library
// writes it and a colon, whatever its length (short keys are put together
// before they are appended, longer ones are not) and whatever it holds.
struct KeyCase {
    const char* name;
    std::string key;
};

std::vector<KeyCase> KeyCases() {
    std::vector<KeyCase> cases = {
        {"Empty", ""}, {"Short", "base"}, {"Escaped", "a\"b\\c\n"}, {"NotASCII", "n\xC3\xA9"}, {"NotUTF8", "ab\xFF"}};
    static const char* const kPlainNames[] = {"Plain55", "Plain58", "Plain59", "Plain60", "Plain61",
                                              "Plain62", "Plain63", "Plain64", "Plain200"};
    const size_t kPlainLengths[] = {55, 58, 59, 60, 61, 62, 63, 64, 200};
    for (size_t i = 0; i < std::size(kPlainLengths); ++i)
        cases.push_back({kPlainNames[i], std::string(kPlainLengths[i], 'k')});
    return cases;
}

class FileJSONKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FileJSONKeyTest, IsItsStringAndAColonAfterACommaOrNot) {
    const std::string& key = GetParam().key;
    for (bool comma : {false, true}) {
        std::string ours = "{\"x\":1";
        hostfile::AppendJSONKey(ours, key, comma);
        EXPECT_EQ(std::string("{\"x\":1") + (comma ? "," : "") + LibraryText(json(key)) + ":", ours) << comma;
        // a string written alone is the same without the comma and colon
        std::string alone = "[";
        hostfile::AppendJSONString(alone, key);
        EXPECT_EQ("[" + LibraryText(json(key)), alone);
    }
    // the writer's members: a comma between them
    std::string text;
    JSONWriter writer(&text);
    writer.BeginObject();
    writer.Key(key);
    writer.Int(1);
    writer.Key(key + "z");
    writer.Int(2);
    writer.EndObject();
    EXPECT_EQ(LibraryText(json{{key, 1}, {key + "z", 2}}), text);
}

INSTANTIATE_TEST_SUITE_P(Keys, FileJSONKeyTest, ::testing::ValuesIn(KeyCases()), CaseNameOf<&KeyCase::name>());

// A code point that needs a look of its own (an escape, one that is not
// ASCII, one that is none) at every place of a text of ASCII runs: written
// as its UTF-8 is.
struct CodePointPieceCase {
    const char* name;
    std::u32string piece;
};

const CodePointPieceCase kCodePointPieces[] = {
    {"Quote", U"\""},
    {"Backslash", U"\\"},
    {"Zero", std::u32string(1, 0)},
    {"LastControl", U"\x1f"},
    {"Delete", U"\x7f"},
    {"FirstTwoBytes", U"\x80"},
    {"ThreeBytes", U"\u20ac"},
    {"FourBytes", U"\U0001F600"},
    {"Surrogate", std::u32string(1, 0xD800)},
    {"BeyondUnicode", std::u32string(1, 0x110000)},
    {"EscapeThenPlain", U"\n\"x"},
};

class FileJSONCodePointPieceTest : public ::testing::TestWithParam<CodePointPieceCase> {};

TEST_P(FileJSONCodePointPieceTest, IsWrittenAsItsUTF8Anywhere) {
    const std::u32string& piece = GetParam().piece;
    for (size_t length = 0; length < 24; ++length)
        for (size_t at = 0; at <= length; ++at) {
            std::u32string text(length, U'a');
            text.insert(at, piece);
            std::string expected = "x", ours = "x";  // after text already there
            hostfile::AppendJSONString(expected, HostUnicode::EncodeUTF8(text));
            hostfile::AppendJSONString(ours, text);
            ASSERT_EQ(expected, ours) << length << " " << at;
        }
}

INSTANTIATE_TEST_SUITE_P(Pieces, FileJSONCodePointPieceTest, ::testing::ValuesIn(kCodePointPieces),
                         CaseNameOf<&CodePointPieceCase::name>());

// Texts given as code points are written as their UTF-8 is, whether a
// writer writes them straight or a sink takes their UTF-8.
TEST(FileJSONWriting, CodePointsAreWrittenAsTheirUTF8) {
    std::vector<std::u32string> texts = {U"", U"plain", U"\"quoted\" \\ slash /", U"\b\f\n\r\t\x7f\x80\x7ff\x800",
                                         U"n\u00e9 \u20ac \U0001F600 \U0010FFFF",
                                         // none: U+FFFD
                                         std::u32string{0xD800, 'a', 0xDFFF, 0x110000, 0xFFFFFFFF}};
    std::u32string controls;
    for (char32_t c = 0; c < 0x20; ++c) controls.push_back(c);
    texts.push_back(controls);
    AddRandomTexts(texts, 12, 3000, [](int i) { return i % 2 ? 0x80u : 0x120000u; });
    // a sink that takes every text as UTF-8
    struct Strings : hostfile::JSONSink {
        std::string out;
        void Null() override {}
        void Bool(bool) override {}
        void Int(int64_t) override {}
        void Uint(uint64_t) override {}
        void Real(double) override {}
        void String(std::string_view utf8) override { out.assign(utf8); }
        void BeginArray() override {}
        void EndArray() override {}
        void BeginObject(bool) override {}
        void Key(std::string_view) override {}
        void EndObject() override {}
    };
    for (const std::u32string& t : texts) {
        const std::string utf8 = HostUnicode::EncodeUTF8(t);
        std::string expected, straight, written;
        hostfile::AppendJSONString(expected, utf8);
        hostfile::AppendJSONString(straight, t);
        ASSERT_EQ(expected, straight);
        hostfile::JSONWriter writer(&written);
        writer.StringUTF32(t);
        ASSERT_EQ(expected, written);
        Strings sink;
        sink.StringUTF32(t);
        ASSERT_EQ(utf8, sink.out);
    }
}

// UTF-16 texts given to a sink straight are the UTF-8 their strings make:
// pairs as their code points, lone surrogates as U+FFFD, short texts and
// long ones (past the writer's buffer on the stack) alike, also while the
// sink writes a text of its own within.
TEST(FileJSONWriting, UTF16TextsAreWrittenAsTheirStringsUTF8) {
    const std::u16string pair = u"\U0001F600", cjk = u"\u6587";
    std::vector<std::u16string> texts = {u"", u"plain", u"\"quoted\" \\ /", u"n\u00e9 \u20ac \U0001F600 \U0010FFFF",
                                         // lone, reversed and cut pairs: U+FFFD
                                         std::u16string{0xD800}, std::u16string{0xDC00, 'a'},
                                         std::u16string{0xDC00, 0xD800}, std::u16string{'a', 0xDBFF},
                                         std::u16string{0xD800, 0xD800, 0xDC00}, std::u16string{0xFFFF, 0xE000}};
    for (size_t n : {79, 80, 81, 200}) {
        texts.push_back(std::u16string(n, u'x'));
        texts.push_back(std::u16string(n, cjk[0]));
        std::u16string pairs;
        while (pairs.size() < n) pairs += pair;
        texts.push_back(pairs);
        texts.push_back(pairs.substr(1));  // a lone low surrogate first
    }
    AddRandomTexts(texts, 16, 3000, [](int i) { return i % 2 ? 0x80u : 0x10000u; });
    // a sink that writes a long text of its own as it takes one
    struct Nested : hostfile::JSONSink {
        std::string out, inner;
        int depth = 0;
        void Null() override {}
        void Bool(bool) override {}
        void Int(int64_t) override {}
        void Uint(uint64_t) override {}
        void Real(double) override {}
        void String(std::string_view utf8) override {
            if (depth++ == 0) {
                hostfile::WriteStringUTF16(*this, std::u16string(100, u'\u00e9'));
                out.assign(utf8);
            } else {
                inner.assign(utf8);
            }
            --depth;
        }
        void BeginArray() override {}
        void EndArray() override {}
        void BeginObject(bool) override {}
        void Key(std::string_view) override {}
        void EndObject() override {}
    };
    std::string innerUTF8;
    for (int i = 0; i < 100; ++i) innerUTF8 += "\xC3\xA9";
    for (const std::u16string& t : texts) {
        const std::string utf8 = PMString(t).GetUTF8String();
        std::string expected, written, appended = "before";
        hostfile::AppendJSONString(expected, utf8);
        hostfile::JSONWriter writer(&written);
        hostfile::WriteStringUTF16(writer, t);
        ASSERT_EQ(expected, written);
        HostUnicode::AppendUTF8(appended, std::u16string_view(t));
        ASSERT_EQ("before" + utf8, appended);
        Nested sink;
        hostfile::WriteStringUTF16(sink, t);
        ASSERT_EQ(utf8, sink.out);
        ASSERT_EQ(innerUTF8, sink.inner);
    }
}

TEST(FileJSONWriting, ValuesAreWrittenAsTheirDump) {
    const json value =
        json::parse("{\"b\":[1,-2,3.25,true,false,null,\"x\"],\"a\":{\"nested\":[[],{}]},\"c\":18446744073709551615}");
    std::string ours;
    JSONWriter writer(&ours);
    JSONText text;
    ASSERT_TRUE(text.Parse(value.dump()));
    text.GetRoot().WriteTo(writer);
    EXPECT_EQ(LibraryText(value), ours);
    EXPECT_TRUE(writer.IsAtTop());
}

}  // namespace
