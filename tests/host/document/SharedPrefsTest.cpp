// A document's preferences: a holder given preferences again and again
// holds what it was last given, the defaults as no record of its own, and
// keeps its record when given what it holds.
#include "DocStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"

namespace {

using docmodel::DocPrefs;
using docmodel::SharedPrefs;

// 'd' the defaults; 'a' a smaller page; 'b' a wide page; 'w' the smaller
// page with a watermark shown.
DocPrefs PrefsOf(char kind) {
    DocPrefs p;
    if (kind == 'a' || kind == 'w') {
        p.pageSetup.pageWidth = 595.276;
        p.pageSetup.pageHeight = 841.89;
    }
    if (kind == 'b') {
        p.pageSetup.pageWidth = 792;
        p.pageSetup.pageHeight = 612;
        p.pageSetup.wide = kTrue;
    }
    if (kind == 'w') {
        p.watermark.shown = kTrue;
        p.watermark.text = "Draft";
    }
    return p;
}

bool IsAlike(const DocPrefs& a, const DocPrefs& b) {
    return a.pageSetup.pageWidth == b.pageSetup.pageWidth && a.pageSetup.pageHeight == b.pageSetup.pageHeight &&
           a.pageSetup.wide == b.pageSetup.wide && a.watermark.shown == b.watermark.shown &&
           a.watermark.text == b.watermark.text;
}

struct PrefsCase {
    const char* name;
    const char* given;  // the preferences given in turn
};

const PrefsCase kPrefsCases[] = {
    {"DefaultsAlone", "dd"},
    {"OwnThenDefaults", "ad"},
    {"OwnGivenAgain", "aa"},
    {"OwnThenAnotherThenBack", "aba"},
    {"EachKindInTurn", "awbdwa"},
    {"DefaultsBetweenOwn", "dadbdd"},
    {"WatermarkOnAndOff", "wawwa"},
};

class SharedPrefsTest : public ::testing::TestWithParam<PrefsCase> {};

TEST_P(SharedPrefsTest, TheHolderHoldsWhatItWasLastGiven) {
    const SharedPrefs none;
    const DocPrefs* const defaults = &none.Get();
    SharedPrefs held;
    char last = 'd';
    for (const char* k = GetParam().given; *k; ++k) {
        SCOPED_TRACE(std::string(1, *k));
        const DocPrefs* before = &held.Get();
        held.Set(PrefsOf(*k));
        EXPECT_TRUE(IsAlike(PrefsOf(*k), held.Get()));
        EXPECT_EQ(*k == 'd', &held.Get() == defaults);
        if (*k == last) {
            EXPECT_EQ(before, &held.Get());
        }
        // a holder given the same afterwards holds alike
        SharedPrefs other;
        other.Change([&](DocPrefs& p) { p = PrefsOf(*k); });
        EXPECT_TRUE(IsAlike(held.Get(), other.Get()));
        EXPECT_EQ(*k == 'd', &other.Get() == defaults);
        last = *k;
    }
}

INSTANTIATE_TEST_SUITE_P(Givings, SharedPrefsTest, ::testing::ValuesIn(kPrefsCases), CaseNameOf<&PrefsCase::name>());

}  // namespace
