// The grid's list answer cut into records: which records are taken, the
// ID and name each stands for, and the position returned.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
    // the records' marks at the edges of eight-unit runs and in the units after the last run
    {"ABarAsTheEighthUnit", u"{ABCDEF}|n", {{u"{ABCDEF}", u"n"}}, 1},
    {"ABarAsTheNinthUnit", u"{ABCDEFG}|n", {{u"{ABCDEFG}", u"n"}}, 1},
    {"ASemicolonAsTheEighthUnit", u"{A}|abc;{B}|b", {{u"{A}", u"abc"}, {u"{B}", u"b"}}, 2},
    {"MarksInTwoRunsAndTheRest", u"{ID-0001}|Image 1;{ID-0002}|Image 2|png;{C}|c",
     {{u"{ID-0001}", u"Image 1"}, {u"{ID-0002}", u"Image 2"}, {u"{C}", u"c"}}, 3},
    {"EightMarksInARun", u"||||||||;|", {{u"", u""}, {u"", u""}}, 2},
    {"ALastSemicolonAfterTheRuns", u"{ABCDEFGHIJKLMN}|n;", {{u"{ABCDEFGHIJKLMN}", u"n"}}, 1},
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

// The records as the answer's plain reading takes them: each record up to
// its ";", its ID up to the first "|", its name up to the next.
int32 SplitPlainly(const std::u16string& text, std::vector<IVAnswerRecords::Record>* records) {
    size_t end = text.size();
    if (end > 1 && text[end - 1] == u';') --end;
    int32 result = 0, position = 1;
    for (size_t start = 0;; ++position) {
        size_t stop = text.find(u';', start);
        if (stop == std::u16string::npos || stop > end) stop = end;
        const size_t bar = text.find(u'|', start);
        if (bar < stop) {
            result = position;
            size_t nameEnd = text.find(u'|', bar + 1);
            if (nameEnd > stop) nameEnd = stop;
            records->push_back(IVAnswerRecords::Record{static_cast<int32>(start), static_cast<int32>(bar - start),
                                                       static_cast<int32>(bar + 1),
                                                       static_cast<int32>(nameEnd - bar - 1)});
        }
        if (stop == end) break;
        start = stop + 1;
    }
    return result;
}

// The records' places, four numbers each, for comparing.
std::vector<std::array<int32, 4>> Places(const std::vector<IVAnswerRecords::Record>& records) {
    std::vector<std::array<int32, 4>> places;
    for (const IVAnswerRecords::Record& r : records) places.push_back({r.idAt, r.idLength, r.nameAt, r.nameLength});
    return places;
}

// Answers of every length up to a few eight-unit runs, made of marks and
// other units in a fixed pseudo-random mix, give the plain reading's records.
TEST(AnswerRecordsMix, GivesThePlainReadingsRecords) {
    const char16_t kUnits[] = {u'a', u'\u00E9', u';', u'|', u'{', u'\xD83D'};
    uint32_t state = 12345;
    for (int length = 0; length <= 40; ++length) {
        for (int round = 0; round < 50; ++round) {
            std::u16string text;
            for (int i = 0; i < length; ++i) {
                state = state * 1103515245u + 12345u;
                text += kUnits[(state >> 16) % 6];
            }
            std::vector<IVAnswerRecords::Record> records, plain;
            const int32 position = IVAnswerRecords::Split(text, &records);
            ASSERT_EQ(SplitPlainly(text, &plain), position) << length << " " << round;
            ASSERT_EQ(Places(plain), Places(records)) << length << " " << round;
        }
    }
}

// A second answer's records follow those already taken, which stay as
// they were.
TEST(AnswerRecordsAppend, KeepsTheRecordsTakenBefore) {
    std::vector<IVAnswerRecords::Record> records;
    ASSERT_EQ(2, IVAnswerRecords::Split(u"{A}|a;{B}|bb", &records));
    std::u16string many;
    for (int i = 0; i < 100; ++i) many += u"{C}|ccc;";
    EXPECT_EQ(100, IVAnswerRecords::Split(many, &records));
    ASSERT_EQ(102u, records.size());
    EXPECT_EQ(0, records[0].idAt);
    EXPECT_EQ(4, records[0].nameAt);
    EXPECT_EQ(10, records[1].nameAt);
    EXPECT_EQ(2, records[1].nameLength);
    for (size_t i = 2; i < records.size(); ++i) {
        EXPECT_EQ(static_cast<int32>(8 * (i - 2)), records[i].idAt);
        EXPECT_EQ(3, records[i].idLength);
        EXPECT_EQ(3, records[i].nameLength);
    }
}

// Read one at a time, as the grid asks for them, the records are those of
// the plain reading, and once none is left none comes however often the
// reading is asked again.
TEST(AnswerRecordsOneAtATime, GivesThePlainReadingsRecordsThenNone) {
    for (const AnswerCase& c : kAnswerCases) {
        const std::u16string text = c.answer;
        std::vector<IVAnswerRecords::Record> plain, read;
        const int32 position = SplitPlainly(text, &plain);
        size_t at = 0;
        IVAnswerRecords::Record record{};
        while (IVAnswerRecords::ReadNext(text, &at, &record)) read.push_back(record);
        EXPECT_EQ(Places(plain), Places(read)) << c.name;
        EXPECT_GT(at, text.size() > 1 && text.back() == u';' ? text.size() - 1 : text.size()) << c.name;
        EXPECT_FALSE(IVAnswerRecords::ReadNext(text, &at, &record)) << c.name;
        EXPECT_EQ(position, IVAnswerRecords::FindLastPosition(text)) << c.name;
    }
}

// A large folder's answer: the last position counts every record before
// the last one holding a "|", across many eight-unit runs.
TEST(AnswerRecordsLarge, CountsThePositionOfTheLastRecordTaken) {
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"{MD-" + std::u16string(i % 7, u'x') + u"}|Image;";
    text += u"plain;;";
    EXPECT_EQ(20000, IVAnswerRecords::FindLastPosition(text));
    size_t at = 0;
    IVAnswerRecords::Record record{};
    int32 n = 0;
    while (IVAnswerRecords::ReadNext(text, &at, &record)) ++n;
    EXPECT_EQ(20000, n);
    EXPECT_EQ(u"Image", text.substr(record.nameAt, record.nameLength));
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerRecords, ::testing::ValuesIn(kAnswerCases), CaseNameOf<&AnswerCase::name>());

}  // namespace
