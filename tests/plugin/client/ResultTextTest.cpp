// A wrapper's result text as a host string: up to the first null
// character, each code point as the host string's own conversion makes it.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "TQuorvaneSend.h"

namespace {

struct ResultCase {
    const char* name;
    std::wstring answer;
    std::u16string expected;
};

std::wstring Repeated(const std::wstring& part, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

std::u16string Repeated(const std::u16string& part, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

const ResultCase kResultCases[] = {
    {"Empty", L"", u""},
    {"PlainText", L"{A}|Image A;{B}|Image B", u"{A}|Image A;{B}|Image B"},
    {"TheBasicPlane", L"\u00E9\u4E2D\uFFFD\uFFFF", u"\u00E9\u4E2D\uFFFD\uFFFF"},
    {"OutsideTheBasicPlaneAsAPair", L"a\U0001F600b\U0010FFFF", u"a\U0001F600b\U0010FFFF"},
    {"EndsAtTheFirstNull", std::wstring(L"ab\0cd", 5), u"ab"},
    {"ANullFirst", std::wstring(L"\0ab", 3), u""},
    {"ANullBeforeAPairIsTheEnd", std::wstring(L"a\0\U0001F600", 3), u"a"},
    {"APairBeforeANull", std::wstring(L"\U0001F600\0x", 3), u"\U0001F600"},
    {"ASurrogateValueStaysAsItIs", std::wstring(1, wchar_t(0xD800)) + L"x", std::u16string(1, char16_t(0xD800)) + u"x"},
    {"PastTheLastPlaneIsReplaced", std::wstring(1, wchar_t(0x110000)) + L"x", u"\uFFFDx"},
    {"ANegativeValueIsReplaced", std::wstring(1, wchar_t(-1)) + L"x", u"\uFFFDx"},
    {"ALongText", Repeated(L"{MD-1}|Image \u00E9;", 5000), Repeated(u"{MD-1}|Image \u00E9;", 5000)},
    {"ALongTextWithAPairAtTheEnd", Repeated(L"{MD-1}|Image;", 5000) + L"\U0001F600",
     Repeated(u"{MD-1}|Image;", 5000) + u"\U0001F600"},
    {"ALongTextWithAPairAfterItsNull", Repeated(L"{MD-1}|Image;", 5000) + std::wstring(L"\0\U0001F600", 2),
     Repeated(u"{MD-1}|Image;", 5000)},
    // Lengths about a run of eight units, with the character that decides
    // the narrowing at either end of the run or just past it.
    {"SevenCharacters", L"abcdefg", u"abcdefg"},
    {"NineCharacters", L"abcdefghi", u"abcdefghi"},
    {"SevenEndingPastTheBasicPlane", L"abcdef\U00010000", u"abcdef\U00010000"},
    {"NineEndingPastTheBasicPlane", L"abcdefgh\U00010000", u"abcdefgh\U00010000"},
    {"NineStartingPastTheBasicPlane", L"\U00010000bcdefghi", u"\U00010000bcdefghi"},
    {"NineWithAPairAtEachEnd", L"\U00010000bcdefgh\U0010FFFF", u"\U00010000bcdefgh\U0010FFFF"},
    {"NineEndingPastTheLastPlane", std::wstring(L"abcdefgh") + wchar_t(0x110000), u"abcdefgh\uFFFD"},
    // The edges of the Basic Multilingual Plane: one unit each up to U+FFFF,
    // a pair from U+10000.
    {"TheBasicPlanesEdges", L"\u0001\uD7FF\uE000\uFFFF", u"\u0001\uD7FF\uE000\uFFFF"},
    {"NineEndingAtTheBasicPlanesLast", L"abcdefgh\uFFFF", u"abcdefgh\uFFFF"},
    {"TheLastSurrogateValueStaysAsItIs", std::wstring(L"abcdefgh") + wchar_t(0xDFFF),
     u"abcdefgh" + std::u16string(1, char16_t(0xDFFF))},
    // A null that begins a run ends the text there, whatever follows it.
    {"ANullFirstInTheSecondRun", std::wstring(L"abcdefgh\0i", 10), u"abcdefgh"},
    {"ANullFirstInTheSecondRunBeforeAPair", std::wstring(L"abcdefgh\0\U00010000", 10), u"abcdefgh"},
    {"ANullFirstBeforeAPair", std::wstring(L"\0\U00010000bcdefgh", 9), u""},
    {"PastTheBasicPlaneBeforeANullFirstInARun", std::wstring(L"\U00010000bcdefgh\0i", 10), u"\U00010000bcdefgh"},
};

class ResultText : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultText, IsTheTextUpToItsFirstNull) {
    const ResultCase& c = GetParam();
    const PMString result = TQuorvaneText::Result(c.answer);
    EXPECT_EQ(c.expected, result.GrabUTF16Buffer());
    // the same as the host string made from the text before the null
    EXPECT_EQ(PMString(std::wstring(c.answer.c_str())), result);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResultText, ::testing::ValuesIn(kResultCases), CaseNameOf<&ResultCase::name>());

}  // namespace
