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
