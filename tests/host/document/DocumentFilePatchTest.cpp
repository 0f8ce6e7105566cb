// Patches against a base document, written as the value is given: the
// patch applied to the base gives the value back, whatever the two hold
// (objects member by member, arrays element by element or whole, values
// with the patch keys "$value" and "$length" kept whole, nulls), nothing
// is written for a value that is the base's, and each form is the one the
// file format names.
#include "DocFilePatch.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "WideString.h"

namespace {

using docmodel::ApplyPatch;
using docmodel::JSONPatchWriter;
using hostfile::JSONText;
using hostfile::JSONValue;

std::shared_ptr<const JSONText> Parse(const std::string& text) {
    auto parsed = std::make_shared<JSONText>();
    EXPECT_TRUE(parsed->Parse(text)) << text;
    return parsed;
}

// The patch that turns `base` into `value`, both given as texts.
std::string PatchOf(const std::string& base, const std::string& value) {
    const auto b = Parse(base);
    const auto v = Parse(value);
    std::string patch;
    JSONPatchWriter writer(&patch, b->GetRoot());
    v->GetRoot().WriteTo(writer);
    return patch;
}

// The value the patch makes of the base, as text ("base" left out as a
// file's patch has it).
std::string Applied(const std::string& base, const std::string& patch) {
    return ApplyPatch(Parse(base), Parse(patch))->GetRoot().GetText();
}

struct PatchCase {
    const char* name;
    const char* base;
    const char* value;
    const char* patch;  // "" for none
};

const PatchCase kPatches[] = {
    {"Same", "{\"a\":1,\"b\":[1,2]}", "{\"a\":1,\"b\":[1,2]}", ""},
    {"MemberChanged", "{\"a\":1,\"b\":2}", "{\"a\":1,\"b\":3}", "{\"b\":3}"},
    {"MemberGone", "{\"a\":1,\"b\":2}", "{\"b\":2}", "{\"a\":null}"},
    {"MemberNew", "{\"b\":2}", "{\"a\":{\"x\":null},\"b\":2}", "{\"a\":{\"x\":{\"$value\":null}}}"},
    {"SignedAndUnsignedAlike", "{\"a\":1}", "{\"a\":1}", ""},
    {"WholeAndRealDiffer", "{\"a\":1}", "{\"a\":1.0}", "{\"a\":1.0}"},
    {"ZeroAndMinusZeroDiffer", "{\"a\":0.0}", "{\"a\":-0.0}", "{\"a\":-0.0}"},
    {"NullGiven", "{\"a\":1}", "{\"a\":null}", "{\"a\":{\"$value\":null}}"},
    {"ObjectWithPatchKeys", "{\"a\":{\"k\":1}}", "{\"a\":{\"$value\":2,\"k\":1}}",
     "{\"a\":{\"$value\":{\"$value\":2,\"k\":1}}}"},
    {"ObjectWithPatchKeysAsTheBase", "{\"a\":{\"$length\":2}}", "{\"a\":{\"$length\":2}}", ""},
    {"NewObjectWithPatchKeys", "{}", "{\"a\":{\"$length\":1}}", "{\"a\":{\"$value\":{\"$length\":1}}}"},
    {"OneElementOfMany", "[1,2,3,4]", "[1,2,9,4]", "{\"$length\":4,\"2\":9}"},
    {"MostElements", "[1,2,3,4]", "[9,9,9,4]", "[9,9,9,4]"},
    {"ArrayCut", "[1,2,3,4]", "[1,2]", "{\"$length\":2}"},
    {"ArrayGrownALittle", "[1,2,3,4]", "[1,2,3,4,5]", "{\"$length\":5,\"4\":5}"},
    {"ArrayGrownPastTwice", "[1,2]", "[1,2,3,4,5]", "[1,2,3,4,5]"},
    {"ArrayGrownOfLongElements", "[\"a long element kept\",\"another long element kept\"]",
     "[\"a long element kept\",\"another long element kept\",1,2,3]", "{\"$length\":5,\"2\":1,\"3\":2,\"4\":3}"},
    {"KeysInTextOrder", "[0,0,0,0,0,0,0,0,0,0,0,0,0]", "[0,0,1,0,0,0,0,0,0,0,1,0,0]",
     "{\"$length\":13,\"10\":1,\"2\":1}"},
    {"ElementsPatchedInside", "[{\"a\":1,\"b\":2},{\"a\":1}]", "[{\"a\":1,\"b\":3},{\"a\":1}]",
     "{\"$length\":2,\"0\":{\"b\":3}}"},
    {"EmptyBaseArray", "{\"a\":[]}", "{\"a\":[1]}", "{\"a\":[1]}"},
    {"EmptyBaseArrayStaysEmpty", "{\"a\":[]}", "{\"a\":[]}", ""},
    {"EmptyBaseArrayOfNestedValues", "{\"a\":[],\"b\":1}", "{\"a\":[{\"t\":\"x\\\"y\",\"n\":[1,[2]]},{},[]],\"b\":2}",
     "{\"a\":[{\"n\":[1,[2]],\"t\":\"x\\\"y\"},{},[]],\"b\":2}"},
    {"EmptyBaseArraysOneAfterAnother", "{\"a\":[],\"b\":[],\"c\":[]}", "{\"a\":[\"s\"],\"b\":[],\"c\":[null,1]}",
     "{\"a\":[\"s\"],\"c\":[null,1]}"},
    {"EmptyBaseArrayInPatchedElement", "[{\"a\":[],\"b\":1},{\"c\":1}]", "[{\"a\":[\"s\",null],\"b\":1},{\"c\":1}]",
     "{\"$length\":2,\"0\":{\"a\":[\"s\",null]}}"},
    {"EmptyBaseArrayAsAnElement", "[[],[1],[2]]", "[[3,[4]],[1],[2]]", "{\"$length\":3,\"0\":[3,[4]]}"},
    {"ArrayForScalar", "{\"a\":1}", "{\"a\":[null]}", "{\"a\":[null]}"},
    {"ObjectForScalar", "{\"a\":1}", "{\"a\":{\"n\":null}}", "{\"a\":{\"n\":{\"$value\":null}}}"},
    {"ScalarForObject", "{\"a\":{\"n\":1}}", "{\"a\":2}", "{\"a\":2}"},
    {"NestedUnchangedObjectLeftOut", "{\"a\":{\"b\":{\"c\":1}},\"d\":1}", "{\"a\":{\"b\":{\"c\":1}},\"d\":2}",
     "{\"d\":2}"},
    {"ArrayInArrayPatched", "[[1,2,3],[4]]", "[[1,2,5],[4]]", "{\"$length\":2,\"0\":{\"$length\":3,\"2\":5}}"},
    // elements the same as the base's first, then enough changed for the whole array
    {"BaseScalarsThenMostChanged", "[0.5,\"q\\\"r\",null,true,-1,2,3,4,5]", "[0.5,\"q\\\"r\",null,true,9,9,9,9,9]",
     "[0.5,\"q\\\"r\",null,true,9,9,9,9,9]"},
    {"BaseScalarThenAnArray", "[1,[3],4]", "[1,[5],6]", "[1,[5],6]"},
    // an array of the base's scalars inside one written whole or patched
    {"BaseArrayInsideAWholeArray", "[0,[1,2],3]", "[9,[1,2],8]", "[9,[1,2],8]"},
    {"BaseArrayInsideAPatchedArray", "[0,[1,2],3]", "[9,[1,2],3]", "{\"$length\":3,\"0\":9}"},
    {"BaseArrayThenAChangedOneInsideAWholeArray", "[0,[1,2],[3,4]]", "[9,[1,2],[3,5]]", "[9,[1,2],[3,5]]"},
    {"BaseScalarThenAnObject", "[1,{\"a\":1},2]", "[1,{\"a\":2},3]", "[1,{\"a\":2},3]"},
    // keys told apart by their last byte, in short keys and in keys of words
    {"ShortKeysOneByteApart", "{\"abcdefg\":1,\"abcdefh\":2}", "{\"abcdefg\":5,\"abcdefh\":2}", "{\"abcdefg\":5}"},
    {"KeysOfAWordOneByteApart", "{\"abcdefgh\":1,\"abcdefgi\":2}", "{\"abcdefgh\":1,\"abcdefgi\":3}",
     "{\"abcdefgi\":3}"},
    {"LongKeysOneByteApart", "{\"abcdefghiXklmnopq\":1,\"abcdefghijklmnopq\":2}",
     "{\"abcdefghiXklmnopq\":1,\"abcdefghijklmnopr\":2}", "{\"abcdefghijklmnopq\":null,\"abcdefghijklmnopr\":2}"},
    {"KeyThatBeginsTheBasesNext", "{\"abcdefghij\":1}", "{\"abcdefgh\":1,\"abcdefghij\":1}", "{\"abcdefgh\":1}"},
    {"BasesKeyThatBeginsTheNext", "{\"abcdefgh\":1,\"b\":1}", "{\"abcdefghij\":1,\"b\":1}",
     "{\"abcdefgh\":null,\"abcdefghij\":1}"},
};

class DocumentFilePatchTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(DocumentFilePatchTest, WritesTheFormOfTheFormat) {
    const PatchCase& c = GetParam();
    const std::string patch = PatchOf(c.base, c.value);
    EXPECT_EQ(c.patch, patch);
    EXPECT_EQ(Parse(c.value)->GetRoot().GetText(), Applied(c.base, patch.empty() ? "{}" : patch));
}

INSTANTIATE_TEST_SUITE_P(Forms, DocumentFilePatchTest, ::testing::ValuesIn(kPatches), CaseNameOf<&PatchCase::name>());

// Keys of one unit written again and again, and the same with another unit
// at one place: of every length, short (compared a word or a few bytes at
// a time) and long, the member of the base's key is found the same and the
// member of the other is told apart, wherever its unit stands.
struct KeyApartCase {
    const char* name;
    const char* unit;
    const char* other;
};

const KeyApartCase kKeysApart[] = {
    {"LetterAfter", "k", "m"},          {"LetterBefore", "k", "a"},
    {"QuoteForBackslash", "\\", "\""}, {"NewlineForTab", "\n", "\t"},
    {"NotASCIILastByte", "\xC3\xA9", "\xC3\xA8"}, {"NotASCIIFirstByte", "\xC3\xA9", "\xC4\xA9"},
};

std::string KeyText(const std::string& key) {
    std::string text;
    hostfile::AppendJSONString(text, key);
    return text;
}

class KeyApartTest : public ::testing::TestWithParam<KeyApartCase> {};

TEST_P(KeyApartTest, TheBasesKeyIsFoundAndAnotherToldApart) {
    const KeyApartCase& c = GetParam();
    for (size_t length = 1; length <= 17; ++length) {
        std::string key;
        for (size_t i = 0; i < length; ++i) key += c.unit;
        const std::string base = "{" + KeyText(key) + ":1}";
        EXPECT_EQ("{" + KeyText(key) + ":2}", PatchOf(base, "{" + KeyText(key) + ":2}")) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string other;
            for (size_t i = 0; i < length; ++i) other += i == at ? c.other : c.unit;
            const std::string value = "{" + KeyText(other) + ":1}";
            const std::string gone = KeyText(key) + ":null", added = KeyText(other) + ":1";
            const std::string patch = PatchOf(base, value);
            ASSERT_EQ(other < key ? "{" + added + "," + gone + "}" : "{" + gone + "," + added + "}", patch)
                << length << " " << at;
            ASSERT_EQ(Parse(value)->GetRoot().GetText(), Applied(base, patch)) << length << " " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyApartTest, ::testing::ValuesIn(kKeysApart), CaseNameOf<&KeyApartCase::name>());

// Random values and bases made of a few keys and values, many of them
// alike. Bases have no patch keys (no base document has them).
class Maker {
public:
    explicit Maker(uint32_t seed) : fRandom(seed) {}
    std::string Base(int depth) {
        fPatchKeys = false;
        std::string out = Value(depth);
        fPatchKeys = true;
        return out;
    }
    std::string Value(int depth) {
        const int kind = static_cast<int>(fRandom() % (depth > 3 ? 6 : 9));
        switch (kind) {
            case 0:
                return "null";
            case 1:
                return fRandom() % 2 ? "true" : "false";
            case 2:
                return std::to_string(static_cast<int>(fRandom() % 5) - 1);
            case 3:
                return fRandom() % 2 ? "0.5" : "-0.0";
            case 4:
                return fRandom() % 2 ? "\"x\"" : "\"y\"";
            case 5:
                return "1";
            case 6:
            case 7: {
                std::string out = "{";
                const char* keys[] = {"a", "b", "c", "10", "9", "$value", "$length"};
                const int n = static_cast<int>(fRandom() % 5);
                for (int i = 0; i < n; ++i) {
                    if (i) out += ",";
                    out += "\"" + std::string(keys[fRandom() % (fPatchKeys ? 7 : 5)]) + "\":" + Value(depth + 1);
                }
                return out + "}";
            }
            default: {
                std::string out = "[";
                const int n = static_cast<int>(fRandom() % 14);
                for (int i = 0; i < n; ++i) out += (i ? "," : "") + Value(depth + 1);
                return out + "]";
            }
        }
    }
    // A value near the base: some parts kept, some changed.
    std::string Near(JSONValue base, int depth) {
        if (fRandom() % 5 == 0) return Value(depth);
        if (base.IsObject()) {
            std::string out = "{";
            bool first = true;
            for (size_t i = 0; i < base.GetSize(); ++i) {
                if (fRandom() % 6 == 0) continue;  // gone
                out += (first ? "\"" : ",\"") + std::string(base.GetKeyAt(i)) +
                       "\":" + Near(base.GetValueAt(i), depth + 1);
                first = false;
            }
            if (fRandom() % 4 == 0) out += (first ? "" : ",") + std::string("\"new\":") + Value(depth + 1);
            return out + "}";
        }
        if (base.IsArray()) {
            std::string out = "[";
            size_t n = base.GetSize();
            if (fRandom() % 3 == 0) n = fRandom() % (2 * n + 2);
            for (size_t i = 0; i < n; ++i)
                out += (i ? "," : "") + (i < base.GetSize() ? Near(base.GetElement(i), depth + 1) : Value(depth + 1));
            return out + "]";
        }
        return base.GetText();
    }

private:
    std::mt19937 fRandom;
    bool fPatchKeys = true;
};

// A long array grown far past its base (a document's objects) goes out to
// the file while it is written, in bounded pieces, in the very form it has
// when written whole; the patch of an array that is mostly the base's is
// still chosen at its end.
TEST(DocumentFilePatch, AGrownArrayGoesOutWhileItIsWritten) {
    struct Case {
        const char* name;
        size_t kept;      // elements as the base's
        size_t elements;  // in all
        bool streamed;    // leaves while written
    };
    const Case cases[] = {
        {"FarPastItsBase", 3, 60000, true},
        {"PastTwiceWithLongKeptElements", 3, 7, false},
        {"MostlyTheBase", 3, 3, false},
    };
    const auto base = Parse(
        "{\"objects\":[{\"class\":1,\"uid\":1,\"text\":\"a long element that the patch keeps as it is\"},"
        "{\"class\":2,\"uid\":2,\"text\":\"a long element that the patch keeps as it is\"},"
        "{\"class\":3,\"uid\":3,\"text\":\"a long element that the patch keeps as it is\"}],\"z\":1}");
    for (const Case& c : cases) {
        std::string value = "{\"objects\":[";
        for (size_t i = 0; i < c.elements; ++i) {
            if (i) value += ",";
            value += i < c.kept ? base->GetRoot().GetMember("objects").GetElement(i).GetText()
                                : "{\"class\":" + std::to_string(i % 7) + ",\"uid\":" + std::to_string(i) + "}";
        }
        value += "],\"z\":2}";
        const auto parsed = Parse(value);
        // written whole, then written with its text taken away as it grows
        std::string whole;
        {
            JSONPatchWriter writer(&whole, base->GetRoot());
            parsed->GetRoot().WriteTo(writer);
        }
        std::string held, drained;
        size_t mostHeld = 0, drains = 0;
        {
            JSONPatchWriter writer(&held, base->GetRoot());
            writer.SetDrain([&]() {
                mostHeld = std::max(mostHeld, held.size());
                drained += held;
                held.clear();
                ++drains;
            });
            parsed->GetRoot().WriteTo(writer);
        }
        mostHeld = std::max(mostHeld, held.size());
        drained += held;
        EXPECT_EQ(whole, drained) << c.name;
        EXPECT_EQ(parsed->GetRoot().GetText(), Applied(base->GetRoot().GetText(), whole)) << c.name;
        if (c.streamed) {
            EXPECT_GT(drains, 10u) << c.name;
            EXPECT_LT(mostHeld, whole.size() / 4) << c.name;
        }
    }
}

// Gives every event to the patch writer, its texts as code points.
class CodePoints : public hostfile::JSONSink {
public:
    explicit CodePoints(JSONPatchWriter& to) : fTo(to) {}
    void Null() override { fTo.Null(); }
    void Bool(bool v) override { fTo.Bool(v); }
    void Int(int64_t v) override { fTo.Int(v); }
    void Uint(uint64_t v) override { fTo.Uint(v); }
    void Real(double v) override { fTo.Real(v); }
    void String(std::string_view utf8) override {
        std::u32string text;
        ASSERT_TRUE(HostUnicode::DecodeUTF8(std::string(utf8), text));
        fTo.StringUTF32(text);
    }
    void BeginArray() override { fTo.BeginArray(); }
    void EndArray() override { fTo.EndArray(); }
    void BeginObject(bool patchKeys) override { fTo.BeginObject(patchKeys); }
    void Key(std::string_view key) override { fTo.Key(key); }
    void EndObject() override { fTo.EndObject(); }

private:
    JSONPatchWriter& fTo;
};

// A text given as code points (a story's) makes the patch its UTF-8 makes,
// wherever it stands: the base's, another text, in an array patched or
// written whole, in a value kept whole.
TEST(DocumentFilePatch, TextsGivenAsCodePointsPatchAsTheirUTF8) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const PatchCase& c : kPatches) pairs.emplace_back(c.base, c.value);
    pairs.emplace_back("{\"a\":\"x\",\"b\":[\"y\"],\"c\":[]}",
                       "{\"a\":\"x\",\"b\":[\"y\",\"z\"],\"c\":[\"\\r\u00e9\"]}");
    pairs.emplace_back("\"x\"", "\"y\"");
    Maker maker(47);
    for (int i = 0; i < 500; ++i) {
        const std::string base = "{\"d\":" + maker.Base(0) + ",\"e\":" + maker.Base(0) + "}";
        pairs.emplace_back(base, maker.Near(Parse(base)->GetRoot(), 0));
    }
    for (const auto& [base, value] : pairs) {
        const auto b = Parse(base);
        std::string patch;
        {
            JSONPatchWriter writer(&patch, b->GetRoot());
            CodePoints points(writer);
            Parse(value)->GetRoot().WriteTo(points);
        }
        ASSERT_EQ(PatchOf(base, value), patch) << base << " -> " << value;
    }
}

TEST(DocumentFilePatch, ThePatchOfAnyValueMakesItOfTheBase) {
    Maker maker(36);
    for (int i = 0; i < 3000; ++i) {
        const std::string base = "{\"d\":" + maker.Base(0) + ",\"e\":" + maker.Base(0) + "}";
        const std::string value = maker.Near(Parse(base)->GetRoot(), 0);
        const std::string patch = PatchOf(base, value);
        const std::string expected = Parse(value)->GetRoot().GetText();
        if (patch.empty()) {
            EXPECT_EQ(Parse(base)->GetRoot().GetText(), expected) << base << " -> " << value;
            continue;
        }
        ASSERT_EQ(expected, Applied(base, patch)) << base << " -> " << value << " by " << patch;
    }
}

}  // namespace

// A writer that writes the members of an object written as it is gets
// the object's text only right after the object begins, and never where
// an array patch around it needs each value; the members it appends are
// the object's as if written one by one.
struct AsIsTextCase {
    const char* name;
    const char* base;
    void (*begin)(JSONPatchWriter&);
    bool given;
    void (*end)(JSONPatchWriter&);
    const char* written;
};

void BeginTopAsIs(JSONPatchWriter& w) {
    w.TakeAsIs();
    w.BeginObject(true);
}
void BeginMemberAsIs(JSONPatchWriter& w) {
    w.BeginObject();
    w.Key("m");
    w.TakeAsIs();
    w.BeginObject(true);
}
void BeginAfterAMember(JSONPatchWriter& w) {
    BeginTopAsIs(w);
    w.Key("a");
    w.Uint(1);
}
void BeginNested(JSONPatchWriter& w) {
    BeginTopAsIs(w);
    w.Key("n");
    w.BeginObject();
}
void BeginPatched(JSONPatchWriter& w) {
    w.BeginObject();
    w.Key("m");
    w.BeginObject();
}
void BeginInArrayPatch(JSONPatchWriter& w) {
    w.BeginObject();
    w.Key("l");
    w.BeginArray();
    w.Uint(1);
    w.BeginObject(true);
}
void EndOne(JSONPatchWriter& w) { w.EndObject(); }
void EndTwo(JSONPatchWriter& w) {
    w.EndObject();
    w.EndObject();
}
void EndArrayAndObject(JSONPatchWriter& w) {
    w.EndObject();
    w.EndArray();
    w.EndObject();
}
void EndNested(JSONPatchWriter& w) {
    w.Key("b");
    w.Uint(2);
    EndTwo(w);
}

const AsIsTextCase kAsIsTexts[] = {
    {"TopObject", "{\"x\":1}", &BeginTopAsIs, true, &EndOne, "{\"b\":2,\"c\":[\"t\"]}"},
    {"MemberObject", "{\"m\":{\"x\":1}}", &BeginMemberAsIs, true, &EndTwo, "{\"m\":{\"b\":2,\"c\":[\"t\"]}}"},
    {"AfterAMember", "{\"x\":1}", &BeginAfterAMember, false, &EndOne, "{\"a\":1}"},
    {"NestedInOne", "{\"x\":1}", &BeginNested, false, &EndNested, "{\"n\":{\"b\":2}}"},
    {"PatchedObject", "{\"m\":{\"x\":1}}", &BeginPatched, false, &EndTwo, "{\"m\":{\"x\":null}}"},
    {"InAnArrayPatch", "{\"l\":[1]}", &BeginInArrayPatch, false, &EndArrayAndObject,
     "{\"l\":{\"$length\":2,\"1\":{\"$value\":{}}}}"},
};

class AsIsTextTest : public ::testing::TestWithParam<AsIsTextCase> {};

TEST_P(AsIsTextTest, IsGivenOnlyRightAfterTheObjectBegins) {
    const AsIsTextCase& c = GetParam();
    const auto base = Parse(c.base);
    std::string out;
    {
        JSONPatchWriter writer(&out, base->GetRoot());
        c.begin(writer);
        std::string* text = writer.GetAsIsText();
        EXPECT_EQ(c.given, text != nullptr);
        if (text) text->append("\"b\":2,\"c\":[\"t\"]");
        c.end(writer);
    }
    EXPECT_EQ(c.written, out);
}

INSTANTIATE_TEST_SUITE_P(Writers, AsIsTextTest, ::testing::ValuesIn(kAsIsTexts), CaseNameOf<&AsIsTextCase::name>());

// The text written so far goes only when it is large and not held.
TEST(DocumentFilePatch, DrainIfLargeLetsOnlyALargeUnheldTextGo) {
    const auto base = Parse("{}");
    std::string out;
    int drains = 0;
    JSONPatchWriter writer(&out, base->GetRoot());
    writer.SetDrain([&]() {
        ++drains;
        out.clear();
    });
    out.assign(1000, 'x');
    writer.DrainIfLarge();
    EXPECT_EQ(0, drains);
    out.assign(1 << 16, 'x');
    writer.Hold(true);
    writer.DrainIfLarge();
    EXPECT_EQ(0, drains);
    writer.Hold(false);
    writer.DrainIfLarge();
    EXPECT_EQ(1, drains);
    EXPECT_TRUE(out.empty());
}

// A member given with its patch at once (GiveMemberPatch) writes what its
// key and then its patch write, whether the base has it next (passed over
// at once when its patch is empty), has members before it, lacks it or the
// patch is not empty; at the top the last member's patch is the same too.
namespace {

// Gives a member: its key, then its patch.
using Give = std::function<void(JSONPatchWriter&, std::string_view key, std::string_view patch)>;

struct MemberPatchCase {
    const char* name;
    const char* base;
    void (*write)(JSONPatchWriter& w, const Give& give);
};

const MemberPatchCase kMemberPatches[] = {
    {"TheBasesNextAsTheBase", "{\"a\":1,\"b\":2,\"c\":3}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         give(w, "a", "");
         w.Key("b");
         w.Int(5);
         give(w, "c", "");
         w.EndObject();
     }},
    {"TheBasesNextPatched", "{\"a\":1,\"b\":2}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         give(w, "a", "7");
         give(w, "b", "");
         w.EndObject();
     }},
    {"AfterMembersGone", "{\"a\":1,\"b\":2,\"c\":3}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         give(w, "c", "");
         w.EndObject();
     }},
    {"OneTheBaseLacks", "{\"a\":1,\"c\":3}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         give(w, "a", "");
         give(w, "b", "[1]");
         give(w, "bb", "");
         give(w, "c", "");
         w.EndObject();
     }},
    {"InAnObjectBelowTheTop", "{\"d\":{\"x\":1,\"y\":2},\"z\":0}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         w.Key("d");
         w.BeginObject();
         give(w, "x", "");
         give(w, "y", "{\"$value\":null}");
         w.EndObject();
         give(w, "z", "");
         w.EndObject();
     }},
    {"ABaseOfNone", "{}",
     [](JSONPatchWriter& w, const Give& give) {
         w.BeginObject();
         give(w, "a", "");
         give(w, "b", "2");
         w.EndObject();
     }},
};

class MemberPatchTest : public ::testing::TestWithParam<MemberPatchCase> {};

TEST_P(MemberPatchTest, WritesWhatItsKeyAndPatchWrite) {
    const MemberPatchCase& c = GetParam();
    const auto base = Parse(c.base);
    // the text written, and what the writer says the last member of the
    // top wrote after each member given
    std::string apart, atOnce;
    std::vector<std::string> lastApart, lastAtOnce;
    {
        JSONPatchWriter writer(&apart, base->GetRoot());
        c.write(writer, [&](JSONPatchWriter& w, std::string_view key, std::string_view patch) {
            w.Key(key);
            w.GivePatch(patch);
            lastApart.emplace_back(w.GetLastMemberPatch());
        });
    }
    {
        JSONPatchWriter writer(&atOnce, base->GetRoot());
        c.write(writer, [&](JSONPatchWriter& w, std::string_view key, std::string_view patch) {
            w.GiveMemberPatch(key, patch);
            lastAtOnce.emplace_back(w.GetLastMemberPatch());
        });
    }
    EXPECT_EQ(apart, atOnce);
    EXPECT_EQ(lastApart, lastAtOnce);
    EXPECT_FALSE(lastApart.empty());
}

INSTANTIATE_TEST_SUITE_P(Members, MemberPatchTest, ::testing::ValuesIn(kMemberPatches),
                         CaseNameOf<&MemberPatchCase::name>());

}  // namespace
