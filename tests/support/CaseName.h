// Readable, stable names for the cases of a parameterised test, for
// INSTANTIATE_TEST_SUITE_P and so for `ctest -N`: never the parameter's
// bytes or addresses.
#pragma once
#include <cctype>
#include <string>

#include <gtest/gtest.h>

// The label with every character that is not a letter or a digit made '_'.
inline std::string CaseName(const char* label) {
    std::string name;
    for (const char* p = label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The name generator that names each case after one of its text members:
//   INSTANTIATE_TEST_SUITE_P(Swatches, NewSwatchTest, ::testing::ValuesIn(kCases), CaseNameOf<&Case::label>());
template <auto Member>
struct CaseNameOf {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.*Member);
    }
};
