// TGeneric's text, number and identifier helpers.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "IStringListControlData.h"
#include "TCaselessName.h"
#include "TGeneric.h"

namespace {

// Copies the pieces out as UTF-8 bytes, so that one EXPECT_EQ compares their count, order and
// content with a plain braced list and prints both when they differ.
std::vector<std::string> Utf8(const K2Vector<PMString>& pieces) {
    std::vector<std::string> out;
    for (const PMString& p : pieces) out.push_back(p.GetUTF8String());
    return out;
}

// Starts at index from, so a test can leave out entries it put on the list itself; a from at or
// past the end gives an empty result.
std::vector<std::string> Utf8(const std::vector<PMString>& pieces, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < pieces.size(); ++i) out.push_back(pieces[i].GetUTF8String());
    return out;
}

// ------------------------------------------------------------------ encodings

struct Utf8Case {
    const char* name;
    const char* text;
    // Handed on as the length argument. As the rows show, it acts as a switch rather than a limit:
    // 0 gives an empty result whatever the text holds, while 2 with "abcdef" still gives six
    // letters and 1 with the three bytes of U+20AC still gives the whole character.
    int32 length;
    bool ok;
    std::wstring expected;  // for failures: the output stays as it was
};

TEST(TGenericEncoding, UTF8ToString16Table) {
    // The output starts with text in it, so a success that empties it (length 0) can be told from
    // a failure that leaves it alone; with an empty start the two would look the same.
    const std::wstring kBefore = L"before";
    // The four bytes F0 9F 98 80 are expected as the single wchar_t 0x1F600, so the table counts
    // on a wchar_t wider than 16 bits. The literals followed by "b" are split because a hex escape
    // runs on over every hex digit after it, and b is one. The refused rows are sequences that
    // would decode to values UTF-8 does not allow, such as ED A0 80 for U+D800 and F4 90 80 80 for
    // U+110000, and sequences that are broken or start in the middle.
    const Utf8Case cases[] = {
        {"empty with length 0", "", 0, true, L""},
        {"length 0 wins over the text", "abc", 0, true, L""},
        {"ascii", "abc", 3, true, L"abc"},
        {"length is not used otherwise", "abcdef", 2, true, L"abcdef"},
        {"two-byte letter", "Z\xC3\xBCrich", 6, true, L"Z\u00FCrich"},
        {"three-byte letter", "\xE2\x82\xAC", 1, true, L"\u20AC"},
        {"outside the BMP is one code point",
         "a\xF0\x9F\x98\x80"
         "b",
         3, true, std::wstring{L'a', wchar_t(0x1F600), L'b'}},
        {"zero byte ends the text", "ab\0cd", 5, true, L"ab"},
        {"truncated sequence", "a\xC3", 2, false, kBefore},
        {"bad continuation byte", "\xC3\x28", 2, false, kBefore},
        {"overlong zero",
         "a\xC0\x80"
         "b",
         3, false, kBefore},
        {"surrogate half", "\xED\xA0\x80", 1, false, kBefore},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 1, false, kBefore},
        {"lone continuation byte", "\x80", 1, false, kBefore},
    };
    for (const Utf8Case& c : cases) {
        // Set anew for each row, so that a failing row is checked against "before" and not against
        // the result of the row above it.
        std::wstring out = kBefore;
        EXPECT_EQ(TGeneric::UTF8ToString16(c.text, c.length, &out), c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(TGenericEncoding, UTF8ToString16NilArguments) {
    EXPECT_FALSE(TGeneric::UTF8ToString16("abc", 3, nullptr));
    std::wstring out = L"kept";
    // The length is 3 and not 0, because length 0 succeeds with an empty text in the table above;
    // here the missing source itself has to be the reason for the refusal, and the output must
    // keep its text.
    EXPECT_FALSE(TGeneric::UTF8ToString16(nullptr, 3, &out));
    EXPECT_EQ(out, L"kept");
}

TEST(TGenericEncoding, ConvertPMStringToWCharT) {
    struct Case {
        const char* name;
        // A u32string and not a pointer, so that a row can hold U+0000 in the middle. Those rows
        // are written as braced lists: a literal turned into a string through its pointer would
        // end at the zero, and the row would no longer test anything behind it. Braces also allow
        // lone surrogates such as 0xD800, which a character escape may not name; they are expected
        // to come out as U+FFFD while their neighbours stay.
        std::u32string text;
        std::wstring expected;
    } cases[] = {
        {"empty", U"", L""},
        {"six letters, one outside ASCII", U"Z\u00FCrich", L"Z\u00FCrich"},
        {"a character above U+FFFF", U"\U0001F600", std::wstring(1, wchar_t(0x1F600))},
        {"mixed scripts", U"\u65E5\u672C a\u0416", L"\u65E5\u672C a\u0416"},
        {"an embedded U+0000 ends the text", std::u32string{U'a', U'b', 0, U'c'}, L"ab"},
        {"U+0000 first gives empty", std::u32string{0, U'x'}, L""},
        {"the plane's last characters", U"a\uFFFE\uFFFF", std::wstring{L'a', wchar_t(0xFFFE), wchar_t(0xFFFF)}},
        {"the unit before the surrogates", U"\uD7FF", std::wstring(1, wchar_t(0xD7FF))},
        {"the unit after the surrogates", U"\uE000", std::wstring(1, wchar_t(0xE000))},
        {"a lone high surrogate", std::u32string{U'a', 0xD800, U'b'}, std::wstring{L'a', wchar_t(0xFFFD), L'b'}},
        {"a lone low surrogate", std::u32string{0xDFFF}, std::wstring(1, wchar_t(0xFFFD))},
    };
    for (const Case& c : cases) {
        std::wstring out = TGeneric::ConvertPMStringToWCharT(PMString(c.text));
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // The literal is seven bytes but six characters: C3 BC is one letter. A size of 7 would mean
    // that bytes were copied instead of characters.
    EXPECT_EQ(TGeneric::ConvertPMStringToWCharT(PMString("Z\xC3\xBCrich")).size(), 6u);
    // One wchar_t for a character above U+FFFF; a surrogate pair would give 2.
    EXPECT_EQ(TGeneric::ConvertPMStringToWCharT(PMString(U"\U0001F600")).size(), 1u);
}

// ------------------------------------------------------------------ address check

struct UrlCase {
    const char* address;
    bool valid;
};

class UrlDomain : public ::testing::TestWithParam<UrlCase> {};

// A passing address inside a longer text is not enough: "server" would do by itself, but " server"
// and "server\n" have to fail.
TEST_P(UrlDomain, MatchesWholeText) {
    EXPECT_EQ(TGeneric::IsValidUrlDomain(PMString(GetParam().address)), GetParam().valid) << GetParam().address;
}

// Must stand above kThreeLongLabels: both strings are built at program start in the order they are
// written here, and the second is made from the first.
const std::string k63(63, 'a');
const std::string kThreeLongLabels = k63 + "." + k63 + "." + k63 + ".";

const UrlCase kUrlCases[] = {
    // Passing addresses.
    {"http://192.168.1.10:8080/", true},
    {"https://print-server.example.com", true},
    {"localhost", true},
    {"myserver:80", true},
    {"10.0.0.1", true},
    {"255.255.255.255", true},
    {"0.0.0.0:65535", true},
    {"https://10.1.2.3/", true},
    {"http://ab", true},
    {"ab", true},
    {"--", true},
    {"server/", true},
    {"server:12345/", true},
    {"a.b.c.d.example", true},  // four labels before the last
    {"300.168.1.55", true},     // no IPv4 address, but a host name
    {"1.2.3.4.5", false},
    {"srv.example.museum", true},
    // Failing addresses.
    {"http://300.168.1.5", false},       // part above 255, last label of one digit
    {"http://server.example.c", false},  // last label of one character
    {"server:8", false},                 // port of one digit
    {"server:123456", false},            // port of six digits
    {"a.b.c.d.e.example", false},        // five labels before the last
    {"server//", false},
    {"", false},
    {"http://", false},
    {"a", false},
    {"HTTP://server", false},  // the scheme is lower case only
    {"ftp://server", false},
    {"http://server:8080/path", false},
    {"server name", false},
    {" server", false},
    {"server\n", false},
    {"server:port", false},
    {"under_score.example", false},
    {"s\xC3\xA9rver.example", false},
    {"https://256.256.256.256:80/", true},  // host name again: last label "256"
    {"http://1.2.3", false},
    {"http:/server", false},
};

// GoogleTest finds this function through the namespace of UrlCase and uses it to show a row;
// without it the row would be printed as the raw bytes of the struct.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.address << "\" " << (c.valid ? "passes" : "fails"); }

// GoogleTest needs a different name for each row. The index sees to that even when CaseName gives
// the same text for two addresses; the first row's name begins with "Passes0_". Moving rows
// therefore renames the tests after them, which matters to filters that name a single test.
std::string UrlCaseName(const ::testing::TestParamInfo<UrlCase>& info) {
    return (info.param.valid ? "Passes" : "Fails") + std::to_string(info.index) + "_" + CaseName(info.param.address);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlDomain, ::testing::ValuesIn(kUrlCases), UrlCaseName);

TEST(TGenericUrlDomain, LengthLimitAfterTheScheme) {
    // 3 labels of 63 characters with their dots and a last label: 192 + n.
    const std::string fits = kThreeLongLabels + std::string(62, 'b');     // 254 characters
    const std::string tooLong = kThreeLongLabels + std::string(63, 'b');  // 255 characters
    // Guards the sum the test rests on: 3 * 64 + 62 = 254.
    ASSERT_EQ(fits.size(), 254u);
    EXPECT_TRUE(TGeneric::IsValidUrlDomain(PMString(fits)));
    EXPECT_TRUE(TGeneric::IsValidUrlDomain(PMString("https://" + fits)));
    // One character over the limit. Its labels are within their own bounds, so the total length
    // alone can be the reason for the refusal.
    EXPECT_FALSE(TGeneric::IsValidUrlDomain(PMString(tooLong)));
    // A label of 64 characters is too long.
    EXPECT_FALSE(TGeneric::IsValidUrlDomain(PMString(std::string(64, 'a') + ".example")));
    // The last label has no upper bound of its own.
    EXPECT_TRUE(TGeneric::IsValidUrlDomain(PMString(std::string(200, 'z'))));
}

// ------------------------------------------------------------------ checks

TEST(TGenericChecks, IsStringNullOrEmpty) {
    // Only the exact lower-case word "null" counts as empty besides the empty text. Nothing is
    // trimmed or folded, so " ", " null" and "NULL" are contents.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"", true},      {"null", true},  {"nullx", false}, {" ", false},
                 {"NULL", false}, {"Null", false}, {" null", false}, {"0", false}};
    for (const auto& c : cases) EXPECT_EQ(TGeneric::IsStringNullOrEmpty(PMString(c.text)), c.expected) << c.text;
}

TEST(TGenericChecks, CompareWStr) {
    // The result is 1 for equal and 0 for different, not the negative, zero or positive of strcmp,
    // so a caller must not test it for 0 to find equality. The row with 2 shows that the flag asks
    // for case to count with a value other than 1 too, and "True " differs from "True" since the
    // trailing space is compared as well.
    const struct {
        const char* a;
        const char* b;
        int16 caseSensitive;
        int16 expected;
    } cases[] = {
        {"Dynamic", "dynamic", 0, 1},
        {"Dynamic", "dynamic", 1, 0},
        {"Dynamic", "Dynamic", 1, 1},
        {"TRUE", "true", 0, 1},
        {"True", "True ", 0, 0},
        {"", "", 1, 1},
        {"", "x", 0, 0},
        {"Yes", "No", 0, 0},
        {"a", "A", 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGeneric::CompareWStr(WideString(c.a), WideString(c.b), c.caseSensitive), c.expected)
            << c.a << " / " << c.b << " / " << c.caseSensitive;
}

// ------------------------------------------------------------------ editing

TEST(TGenericEditing, RemoveLastPart) {
    // first picks the separator at which the text is cut: 1 the first one, 0 the last one.
    // "host/tessavo/services" becomes "host" with 1 and "host/tessavo" with 0. The separator goes
    // together with what follows it, so "/leading" cut at the first one leaves nothing. A text
    // without the separator, or an empty separator, leaves the text as it was.
    const struct {
        const char* text;
        const char* separator;
        int16 first;
        const char* expected;
    } cases[] = {
        {"host/tessavo/services", "/", 1, "host"},
        {"host/tessavo/services", "/", 0, "host/tessavo"},
        {"hostonly", "/", 1, "hostonly"},
        {"hostonly", "/", 0, "hostonly"},
        {"/leading", "/", 1, ""},
        {"trailing/", "/", 0, "trailing"},
        {"a::b::c", "::", 0, "a::b"},
        {"", "/", 1, ""},
        {"no separator given", "", 1, "no separator given"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGeneric::RemoveLastPart(PMString(c.text), PMString(c.separator), c.first).GetUTF8String(),
                  c.expected)
            << c.text << " / " << c.separator << " / " << c.first;
}

TEST(TGenericEditing, Truncate) {
    const struct {
        const char* text;
        const char* part;
        bool fromStart;
        const char* expectedText;
        const char* expectedPart;
    } cases[] = {
        {"HTTP://Server.Example.com/", "http://", true, "server.example.com/", "http://"},
        {"http://server", "HTTP://", true, "server", "http://"},
        {"https://server", "http://", true, "https://server", "http://"},
        {"Word/", "/", false, "word", "/"},
        {"a/b/", "/", false, "a/b/", "/"},         // first "/" is not at the end
        {"http://x", "x", true, "http://x", "x"},  // not at the start: only lower-cased
        {"server:8080", ":8080", false, "server", ":8080"},
        {"abc", "", true, "abc", ""},
        {"", "http://", true, "", "http://"},
        {"http://", "http://", true, "", "http://"},
    };
    for (const auto& c : cases) {
        // Named variables rather than temporaries, because Truncate writes to both and the checks
        // below read them back.
        PMString text(c.text), part(c.part);
        TGeneric::Truncate(text, part, c.fromStart);
        EXPECT_EQ(text.GetUTF8String(), c.expectedText) << c.text << " / " << c.part;
        EXPECT_EQ(part.GetUTF8String(), c.expectedPart) << c.text << " / " << c.part;
    }
}

TEST(TGenericEditing, ReplaceString) {
    // Two rules meet in this table. With a replacement that does not hold the searched text, each
    // round starts again at the front, so a match made by an earlier round is replaced too: "aabb"
    // becomes "ab" and then "", and "xaaa" becomes "xaa" and then "xa". With one that does hold
    // it, such as "a" to "aa", each occurrence of the original text is replaced once, so "aaa"
    // ends as six letters. Searching again from the front in that case would not end.
    const struct {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"my file  name.indd", " ", "%20", "my%20file%20%20name.indd"},
        {"{3F2504E0-4F89}", "{", "", "3F2504E0-4F89}"},
        {"3F2504E0-4F89}", "}", "", "3F2504E0-4F89"},
        {"server:8080", ":", "", "server8080"},
        {"C:\\dir\\file.xml", "\\", "/", "C:/dir/file.xml"},
        {"unchanged", " ", " ", "unchanged"},
        {"no match", "x", "y", "no match"},
        {"", "a", "b", ""},
        // Every round searches the edited text again from the front.
        {"aabb", "ab", "", ""},
        {"xaaa", "aa", "a", "xa"},
        // A replacement that holds the searched text is put in once per
        // occurrence rather than replaced again for ever.
        {"a.b.c", ".", "..", "a..b..c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"x y", " ", "%20 ", "x%20 y"},
        // An empty search text finds nothing to replace.
        {"abc", "", "x", "abc"},
    };
    for (const auto& c : cases) {
        PMString text(c.text);
        TGeneric::ReplaceString(text, PMString(c.search), PMString(c.replacement));
        EXPECT_EQ(text.GetUTF8String(), c.expected) << c.text << " / " << c.search << " / " << c.replacement;
    }
}

TEST(TGenericEditing, RemoveLastCharacter) {
    // At most one character goes: "a//" keeps its first "/". A text that is only that character
    // stays whole, so "/" remains "/". The second argument has to be a single character, as "ab"
    // takes nothing off "ab", but a character may be several bytes long: C3 A9 is removed as one.
    const struct {
        const char* text;
        const char* character;
        const char* expected;
    } cases[] = {
        {"a/b/", "/", "a/b"}, {"a//", "/", "a/"},   {"/", "/", "/"},
        {"", "/", ""},        {"ab", "/", "ab"},    {"a;", ";", "a"},
        {"ab", "ab", "ab"},   {"a|b|", "|", "a|b"}, {"x\xC3\xA9", "\xC3\xA9", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGeneric::RemoveLastCharacter(PMString(c.text), PMString(c.character)).GetUTF8String(), c.expected)
            << c.text << " / " << c.character;
}

// ------------------------------------------------------------------ splitting

TEST(TGenericSplitting, SplitStringToVector) {
    // A separator at the end closes the last piece instead of opening an empty one, so "a|b|"
    // gives two pieces, and "a||" gives "a" and one empty piece because only the final separator
    // is dropped. Empty pieces at the front and in the middle are kept, so positions still count.
    // An empty text gives one empty piece, not an empty vector; a caller that tests the size for 0
    // would miss it.
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    } cases[] = {
        {"a|b|", "|", {"a", "b"}},
        {"a||b", "|", {"a", "", "b"}},
        {"a||b|", "|", {"a", "", "b"}},
        {"a|b", "|", {"a", "b"}},
        {"a||", "|", {"a", ""}},
        {"|a", "|", {"", "a"}},
        {"|", "|", {"", ""}},  // one character only: not dropped
        {"a", "|", {"a"}},
        {"", "|", {""}},
        {"1;2;3", ";", {"1", "2", "3"}},
        {"x#y#", "#", {"x", "y"}},
        {"x|y", ";", {"x|y"}},
        {"\xC3\xA9|\xF0\x9F\x98\x80|z", "|", {"\xC3\xA9", "\xF0\x9F\x98\x80", "z"}},
    };
    for (const auto& c : cases) {
        K2Vector<PMString> pieces = TGeneric::SplitStringToVector(PMString(c.text), PMString(c.separator));
        EXPECT_EQ(Utf8(pieces), c.expected) << c.text << " / " << c.separator;
        // The pieces are data and not keys for interface texts, so none may come back marked for
        // translation.
        for (const PMString& p : pieces) EXPECT_FALSE(p.IsTranslatable()) << c.text;
    }
}

TEST(TGenericSplitting, SplitStringToStringListAddsNonEmptyPiecesQuietly) {
    // Unlike SplitStringToVector, the list gets no empty pieces: "|a||b|" adds just "a" and "b",
    // and "||" adds nothing.
    const struct {
        const char* text;
        std::vector<std::string> added;
    } cases[] = {
        {"|a||b|", {"a", "b"}},
        {"http://a/|https://b/", {"http://a/", "https://b/"}},
        {"localhost", {"localhost"}},
        {"", {}},
        {"|", {}},
        {"||", {}},
        {"a|", {"a"}},
        {"||a", {"a"}},
    };
    for (const auto& c : cases) {
        // Kept as a raw pointer next to list because GetStrings, GetChanges and ForgetChanges are
        // called on the concrete class; list holds the same object, and data is used only while
        // list is in scope.
        auto* data = new InMemoryStringListControlData;
        InterfacePtr<IStringListControlData> list(data);
        data->AddString(PMString("existing"));
        // Drops the record of adding "existing", so the changes counted below are those of the
        // split alone.
        data->ForgetChanges();
        TGeneric::SplitStringToStringList(PMString(c.text), list);
        std::vector<std::string> expected = c.added;
        // Starts at 1 to pass over "existing", which is checked separately to show that the split
        // adds to the list and does not clear it first.
        EXPECT_EQ(Utf8(data->GetStrings(), 1), expected) << c.text;
        EXPECT_EQ(data->GetString(0).GetUTF8String(), "existing") << c.text;
        ASSERT_EQ(data->GetChanges().size(), c.added.size()) << c.text;
        for (const auto& change : data->GetChanges()) {
            EXPECT_EQ(change.kind, InMemoryStringListControlData::Change::kAdded);
            // Pieces are added with both flags off, one change for each piece, so filling the list
            // asks for no redraw and sends no notice.
            EXPECT_FALSE(change.invalidate) << c.text;
            EXPECT_FALSE(change.notifyOfChange) << c.text;
        }
    }
    TGeneric::SplitStringToStringList(PMString("a|b"), InterfacePtr<IStringListControlData>());  // no list: nothing
}

TEST(TGenericSplitting, SplitDisplayNamesToStringList) {
    // The text alternates identifier and display name. The pieces at odd positions go on the list,
    // while the returned vector has both, so that list entry i belongs to the identifier at
    // position 2 * i. An identifier without a name, as in "id1", adds nothing, but an empty name
    // is added as an empty entry: leaving it out would shift the names after it. The empty text
    // gives no pieces here, whereas SplitStringToVector gives one.
    const struct {
        const char* text;
        std::vector<std::string> pieces;
        std::vector<std::string> names;
    } cases[] = {
        {"id1|Name One|id2|Name Two", {"id1", "Name One", "id2", "Name Two"}, {"Name One", "Name Two"}},
        {"id1|Name One|", {"id1", "Name One"}, {"Name One"}},
        {"id1", {"id1"}, {}},
        {"id1||id2|", {"id1", "", "id2"}, {""}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        auto* data = new InMemoryStringListControlData;
        InterfacePtr<IStringListControlData> list(data);
        K2Vector<PMString> pieces = TGeneric::SplitDisplayNamesToStringList(PMString(c.text), list);
        EXPECT_EQ(Utf8(pieces), c.pieces) << c.text;
        EXPECT_EQ(Utf8(data->GetStrings(), 0), c.names) << c.text;
        ASSERT_EQ(data->GetChanges().size(), c.names.size()) << c.text;
        for (const auto& change : data->GetChanges()) {
            // The opposite of SplitStringToStringList: each name is added with redraw and notice
            // turned on.
            EXPECT_TRUE(change.invalidate) << c.text;
            EXPECT_TRUE(change.notifyOfChange) << c.text;
        }
    }
    // Without a list the pieces still come back.
    EXPECT_EQ(TGeneric::SplitDisplayNamesToStringList(PMString("a|b"), InterfacePtr<IStringListControlData>()).size(),
              2u);
}

TEST(StringListControlData, EditsAndRecordsFlags) {
    // Checks the in-memory list itself, since the two list tests above draw their conclusions from
    // its strings and its record of changes.
    auto* data = new InMemoryStringListControlData;
    InterfacePtr<IStringListControlData> list(data);
    list->AddString(PMString("b"));
    list->AddString(PMString("a"), 0, kFalse, kTrue);
    // A position past the end appends: 99 on a list of two entries is recorded as index 2, which
    // ch[2] confirms below.
    list->AddString(PMString("z"), 99, kTrue, kFalse);
    EXPECT_EQ(Utf8(data->GetStrings(), 0), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_EQ(list->GetIndex(PMString("z")), 2);
    EXPECT_EQ(list->GetIndex(PMString("q")), -1);
    list->SetString(1, PMString("B"));
    // Index 7 lies outside the list of three, so nothing is set; the same holds for
    // RemoveString(-1) below. Neither call leaves a record.
    list->SetString(7, PMString("ignored"));
    list->RemoveString(0, kFalse, kFalse);
    list->RemoveString(-1);
    EXPECT_EQ(Utf8(data->GetStrings(), 0), (std::vector<std::string>{"B", "z"}));
    EXPECT_EQ(list->GetString(5).GetUTF8String(), "");
    list->Clear();
    EXPECT_EQ(list->Length(), 0);
    using C = InMemoryStringListControlData::Change;
    const auto& ch = data->GetChanges();
    // Three additions, one set, one removal and one clear. The two calls with an index outside the
    // list would make it eight if they were recorded.
    ASSERT_EQ(ch.size(), 6u);
    EXPECT_EQ(ch[1].kind, C::kAdded);
    EXPECT_EQ(ch[1].index, 0);
    EXPECT_FALSE(ch[1].invalidate);
    EXPECT_TRUE(ch[1].notifyOfChange);
    EXPECT_EQ(ch[2].index, 2);
    EXPECT_EQ(ch[3].kind, C::kSet);
    EXPECT_EQ(ch[4].kind, C::kRemoved);
    EXPECT_EQ(ch[5].kind, C::kCleared);
    // The list answers for itself and nothing else.
    InterfacePtr<IStringListControlData> again(list.get(), UseDefaultIID());
    EXPECT_EQ(again.get(), list.get());
    // An interface the object does not have gives nullptr, not the object under a wrong type.
    EXPECT_EQ(list->QueryInterface(PMIID(0x119)), nullptr);
}

// ------------------------------------------------------------------ numbers

TEST(TGenericNumbers, ToPMReal) {
    // The whole text has to be a number, apart from spaces around it: "12mm" gives 0 and not 12,
    // and a decimal comma is not read. A failure and a written 0 give the same result, so a caller
    // that must tell them apart has to look at the text.
    const struct {
        const char* text;
        PMReal expected;
    } cases[] = {
        {"12.5", 12.5},
        {"-3", -3.0},
        {"0.1", 0.1},
        {" 7 ", 7.0},
        {"1e3", 1000.0},
        {"+2.25", 2.25},
        {"210.0000000001", 210.0000000001},
        {"", 0.0},
        {"abc", 0.0},
        {"12mm", 0.0},
        {"1,5", 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TGeneric::ToPMReal(WideString(c.text)), c.expected) << c.text;
}

TEST(TGenericNumbers, ToInt32AndToInt16) {
    // A value out of range gives 0 instead of wrapping or stopping at the limit: 32768 is 0 as
    // int16, where cutting off the upper bits would give -32768. A fraction is cut toward zero, so
    // 4.7 gives 4 and -4.7 gives -4.
    const struct {
        const char* text;
        int32 as32;
        int16 as16;
    } cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"0", 0, 0},
        {"32767", 32767, 32767},
        {"32768", 32768, 0},
        {"-32768", -32768, -32768},
        {"-32769", -32769, 0},
        {"2147483647", 2147483647, 0},
        {"2147483648", 0, 0},
        {"3.5", 3, 3},
        {"4.7", 4, 4},
        {"-4.7", -4, -4},
        {"", 0, 0},
        {"x1", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TGeneric::ToInt32(WideString(c.text)), c.as32) << c.text;
        EXPECT_EQ(TGeneric::ToInt16(WideString(c.text)), c.as16) << c.text;
    }
}

TEST(TGenericNumbers, ConvertMMToPointWithoutMillimetresReturnsTheNumber) {
    // useMM 0 needs no measurement system.
    const struct {
        // The text is read by the same rule as in ToPMReal: what is no number counts as 0.
        const char* text;
        PMReal expected;
    } cases[] = {{"12.75", 12.75}, {"-4", -4.0}, {"", 0.0}, {"nonsense", 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TGeneric::ConvertMMToPoint(0, WideString(c.text)), c.expected) << c.text;
}

// ------------------------------------------------------------------ identifiers

TEST(TGenericGuid, FormAndUniqueness) {
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const std::string guid = TGeneric::CreateGuid().GetUTF8String();
        // An assertion that ends the test, because the checks below index up to 35 and would read
        // past a shorter text.
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (size_t k = 0; k < guid.size(); ++k) {
            // The hyphens follow groups of 8, 4, 4 and 4 digits, which puts them at 8, 13, 18 and
            // 23 when counted from 0.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(guid[k], '-') << guid;
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[k]))) << guid;
        }
        EXPECT_EQ(guid[14], '4') << "random UUIDs are version 4: " << guid;
        // The first digit of the fourth group carries the UUID variant in its top two bits, 1 and
        // 0, which leaves the values 8 to b in either case.
        EXPECT_NE(std::string("89abAB").find(guid[19]), std::string::npos) << guid;
        // insert reports false in second when the text was already in the set, so a repeat shows
        // up in the round that makes it.
        EXPECT_TRUE(seen.insert(guid).second) << "repeated " << guid;
    }
}

// A name lowered once answers as IsEqual ignoring case does, for the ASCII
// names of the enabling tables.
TEST(TCaselessName, AgreesWithIsEqualIgnoringCase) {
    // Besides plain case pairs and names one letter too short or too long, these hold letters
    // outside ASCII that sit close to a table entry: U+212A has k as its lower case in Unicode,
    // and the table has "Kelvin". The test does not say which answer is right, only that both ways
    // of comparing give the same one. The literal is split because the e of "elvin" would
    // otherwise be read as part of the hex escape.
    const char* const names[] = {"",      "P_Page",       "p_page",      "P_PAGE",  "Books folder",      "books FOLDER",
                                 "P_Pag", "P_Pagee",      "Folder",      "folder ", ("\xE2\x84\xAA" "elvin"), "K",
                                 "k",     "\xC3\x84pfel", "\xC3\xA4pfel"};
    const char* const table[] = {"", "P_Page", "Books folder", "Folder", "Kelvin", "K", "Apfel", "p_page"};
    for (const char* name : names) {
        const PMString text(name);
        const TCaselessName lowered(text);
        for (const char* entry : table)
            EXPECT_EQ(text.IsEqual(PMString(entry), kFalse) != kFalse, lowered.Is(entry))
                << "'" << name << "' against '" << entry << "'";
    }
}

TEST(TGenericObject, LocalInstanceHoldsNothing) {
    TGeneric helper;
    EXPECT_EQ(helper.ConvertMMToPoint(0, WideString("3")), 3.0);
    // A class without fields or virtual functions has size 1. A pointer field or a virtual
    // function would make it larger and stop the build here.
    static_assert(sizeof(TGeneric) == 1, "TGeneric holds no fields");
}

}  // namespace
