// An event as the transcript writes it: one compact JSON object, its kind
// first, then its fields in order; texts escaped, text that is not UTF-8
// written with replacement characters, a repeated key kept once.
#include <gtest/gtest.h>

#include <cmath>

#include "UIEvents.h"

namespace {

// One event and the exact text it must give. The name becomes the end of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct JSONCase {
    const char* name;
    UIEvent event;
    const char* json;
};

// Broken UTF-8 is replaced byte by byte: the three bytes of a surrogate give three replacement
// characters, and a lead byte cut off by the end gives one. Control character 0x01 is escaped
// while 0x7F passes as it is. A real keeps a sign of being one: 2 is written 2.0, but 1e15, with
// its 16 digits, becomes 1e+15, and NaN becomes null. Some literals are split because a hex escape
// would otherwise take in a following letter such as "b".
std::vector<JSONCase> Cases() {
    UIEvent nested("outer");
    // The second record has no kind, so it is written without an "event" key.
    nested.AddRecords("rows", {UIEvent("row").AddNumber("n", 1), UIEvent().AddText("t", "x")});
    return {
        {"KindAndFieldsInOrder", UIEvent("cursor").AddText("cursor", "wait").AddNumber("n", -12).AddFlag("f", false),
         R"({"event":"cursor","cursor":"wait","n":-12,"f":false})"},
        {"NoKindNoFields", UIEvent(), "{}"},
        {"EscapedText", UIEvent("alert").AddText("text", "a \"b\" \\ c\nd\te\x01\x7f"),
         R"({"event":"alert","text":"a \"b\" \\ c\nd\te\u0001)"
         "\x7f"
         R"("})"},
        {"EscapesFarIntoALongText",
         UIEvent("k").AddTexts("t", {"0123456789\"bcdefghij", "0123456789abcdefgh\x1f", "0123456789abcdefghijklmnopq\\",
                                     "0123456789abcdef\xC3\xBC"}),
         R"({"event":"k","t":["0123456789\"bcdefghij","0123456789abcdefgh\u001f","0123456789abcdefghijklmnopq\\",)"
         "\"0123456789abcdef\xC3\xBC\"]}"},
        {"MultiByteText", UIEvent("k").AddText("text", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"),
         "{\"event\":\"k\",\"text\":\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80\"}"},
        {"BrokenUTF8IsReplaced",
         UIEvent("k").AddText("text",
                              "a\xFF"
                              "b\xC3"),
         "{\"event\":\"k\",\"text\":\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\"}"},
        {"SurrogateIsReplaced", UIEvent("k").AddText("text", "\xED\xA0\x80"),
         "{\"event\":\"k\",\"text\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {"RealsAndTexts",
         UIEvent("menu-added").AddReal("position", 2).AddReals("frame", {10, 0.5}).AddTexts("b", {"Yes", "N\"o"}),
         R"({"event":"menu-added","position":2.0,"frame":[10.0,0.5],"b":["Yes","N\"o"]})"},
        {"WholeRealsUpTo15DigitsEndInPointZero",
         UIEvent("k").AddReals("r", {0, -16, 999999999999999, -999999999999999, 1e14}),
         R"({"event":"k","r":[0.0,-16.0,999999999999999.0,-999999999999999.0,100000000000000.0]})"},
        {"OtherRealsAsTheLibraryWritesThem",
         UIEvent("k").AddReals("r", {-0.0, 1e15, -1e16, 0.1, 1e-5, 2.5, 1e300}).AddReal("n", std::nan("")),
         R"({"event":"k","r":[-0.0,1e+15,-1e+16,0.1,1e-05,2.5,1e+300],"n":null})"},
        {"RepeatedKeyKeepsItsPlace", UIEvent("k").AddText("a", "1").AddText("b", "2").AddText("a", "3"),
         R"({"event":"k","a":"3","b":"2"})"},
        {"FieldNamedEvent", UIEvent("k").AddText("event", "other").AddText("x", "y"), R"({"event":"other","x":"y"})"},
        {"NestedRecords", nested, R"({"event":"outer","rows":[{"event":"row","n":1},{"t":"x"}]})"},
    };
}

class UIEventJSONTest : public ::testing::TestWithParam<JSONCase> {};

// Whole strings are compared, so key order, spacing and number format all count.
TEST_P(UIEventJSONTest, WritesTheObject) { EXPECT_EQ(GetParam().event.ToJSON(), GetParam().json); }

// ValuesIn copies the cases, so the vector Cases returns need not outlive this call. The names
// replace the default index in the test names.
INSTANTIATE_TEST_SUITE_P(Events, UIEventJSONTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<JSONCase>& info) { return info.param.name; });

}  // namespace
