// The grid's list answer cut into records: which records are taken, the
// ID and name each stands for, and the position returned.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "IVAnswerRecords.h"

namespace {

struct AnswerCase {
    const char* name;
    const char16_t* answer;
    std::vector<std::pair<std::u16string, std::u16string>> records;  // ID, name
    int32 lastPosition;
};

const AnswerCase kAnswerCases[] = {
    {"OneRecord", u"{A}|Image A", {{u"{A}", u"Image A"}}, 1},
    {"ALastSemicolonEndsTheLastRecord", u"{A}|a;{B}|b;", {{u"{A}", u"a"}, {u"{B}", u"b"}}, 2},
    {"ARecordWithoutABarIsLeftOut", u"{A}|a;plain;{B}|b", {{u"{A}", u"a"}, {u"{B}", u"b"}}, 3},
    {"ALastRecordWithoutABarLeavesThePositionBefore", u"{A}|a;{B}|b;plain", {{u"{A}", u"a"}, {u"{B}", u"b"}}, 2},
    {"AnEmptyRecordCountsItsPlace", u"{A}|a;;{B}|b", {{u"{A}", u"a"}, {u"{B}", u"b"}}, 3},
    {"OnlyTheLastOfTwoEndingSemicolonsIsDropped", u"{A}|a;;", {{u"{A}", u"a"}}, 1},
    {"ASemicolonAlone", u";", {}, 0},
    {"NoBarAnywhere", u"plain;text;", {}, 0},
    {"FurtherFieldsAreIgnored", u"{A}|a|jpg;{B}|b", {{u"{A}", u"a"}, {u"{B}", u"b"}}, 2},
    {"AnEmptyIDAndName", u"|", {{u"", u""}}, 1},
    {"ABarAfterALeadingSemicolon", u";|b", {{u"", u"b"}}, 2},
    {"ANameWithoutTheBasicPlane", u"{\U0001F600}|\u00E9\U0001F600;{B}|b",
     {{u"{\U0001F600}", u"\u00E9\U0001F600"}, {u"{B}", u"b"}}, 2},
};

class AnswerRecords : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerRecords, TakesTheRecordsWithABarInOrder) {
    const AnswerCase& c = GetParam();
    const std::u16string text = c.answer;
    std::vector<IVAnswerRecords::Record> records;
    EXPECT_EQ(c.lastPosition, IVAnswerRecords::Split(text, &records));
    std::vector<std::pair<std::u16string, std::u16string>> taken;
    for (const IVAnswerRecords::Record& r : records) {
        ASSERT_GE(r.idAt, 0);
        ASSERT_LE(static_cast<size_t>(r.nameAt + r.nameLength), text.size());
        taken.emplace_back(text.substr(r.idAt, r.idLength), text.substr(r.nameAt, r.nameLength));
    }
    EXPECT_EQ(c.records, taken);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerRecords, ::testing::ValuesIn(kAnswerCases), CaseNameOf<&AnswerCase::name>());

}  // namespace
