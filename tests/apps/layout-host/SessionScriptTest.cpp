// The session script reader: every step's arguments, quoting, comments,
// the steps inside `dialog`, and the lines it refuses with their message;
// the files it refuses to read; the transcript's JSON.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "SessionScript.h"
#include "SessionTranscript.h"
#include "UIEvents.h"
#include "TestSupport.h"
#include "UnreadableFiles.h"

namespace {

// A parsed step as one text: its word, then each argument in brackets
// (a hex ID as its number), the pairs, and the dialog's steps.
std::string Render(const SessionStep& step) {
    // press 0x149706 renders as press[#1349382], as 0x149706 is 1349382. Arguments get brackets of
    // their own, so a wrong split into words shows.
    std::string out = GetSessionStepName(step.kind);
    auto args = [&out](const std::vector<SessionValue>& values) {
        // Only a number whose text looks like a hex ID is printed by value, which proves the
        // conversion; the 3 of choose 0x20 3 keeps its text. The size test comes first, as a text
        // may have a single character.
        for (const SessionValue& v : values)
            out += v.isNumber && v.text.size() > 1 && (v.text[1] == 'x' || v.text[1] == 'X')
                       ? "[#" + std::to_string(v.number) + "]"
                       : "[" + v.text + "]";
    };
    args(step.args);
    // Pairs are printed in the order the step holds them, so a reader that swapped them would fail
    // the select-items row.
    for (const auto& p : step.pairs) out += " " + p.first + "=[" + p.second + "]";
    for (const SessionDialogStep& d : step.dialog) {
        out += std::string(" ; ") + GetSessionDialogStepName(d.kind);
        args(d.args);
    }
    return out;
}

struct ParseCase {
    const char* label;
    const char* line;
    const char* parsed;  // Render of the step; "" for a line that is no step
};

// A # starts a comment after press, but belongs to the text of type, so Issue #5 stays whole.
// Unquoted text loses its outer blanks and keeps the inner ones; quotes keep both. A relative file
// is joined to the folder /scripts passed by the test, while /tmp/x.indd stays as it is. The UTF-8
// literals are split before the e because a C++ hex escape takes in as many hex digits as follow
// it.
const ParseCase kParseCases[] = {
    {"start", "start", "start"},
    {"blank line", "   \t ", ""},
    {"comment line", "  # press 0x10", ""},
    {"comment after a step", "press 0x149706   # log in", "press[#1349382]"},
    {"hex id in capitals", "menu 0X1497FF", "menu[#1349631]"},
    {"named widget", "press kMTLoginButtonWidgetID", "press[kMTLoginButtonWidgetID]"},
    {"type rest of line", "type kUser  John  Smith  ", "type[kUser][John  Smith]"},
    {"type keeps a hash", "type kUser Issue #5", "type[kUser][Issue #5]"},
    {"type quoted with blanks", "type kUser \"  pad \"", "type[kUser][  pad ]"},
    {"type quoted escapes", R"(type kUser "a\"b\\c\nd\te")", "type[kUser][a\"b\\c\nd\te]"},
    {"type quoted empty", "type kUser \"\"", "type[kUser][]"},
    {"type UTF-8",
     "type kUser Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC",
     "type[kUser][Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC]"},
    {"choose", "choose 0x20 3", "choose[#32][3]"},
    {"tick", "tick 0x20 1", "tick[#32][1]"},
    {"resize", "resize kPanel 300 420", "resize[kPanel][300][420]"},
    {"answer", "answer 2", "answer[2]"},
    {"new document plain", "new-document", "new-document"},
    {"new document with master", "new-document \"B-Master\"", "new-document[B-Master]"},
    {"open quoted relative path", "open \"docs/a b.indd\"", "open[/scripts/docs/a b.indd]"},
    {"save absolute path", "save /tmp/x.indd", "save[/tmp/x.indd]"},
    {"page", "page 2", "page[2]"},
    {"select items", "select-items Kind=image Name=\"A b\"", "select-items Kind=[image] Name=[A b]"},
    {"dump session", "dump session", "dump[session]"},
    {"dump panel", "dump panel 0x149800", "dump[panel][#1349632]"},
    {"picture", "picture kPanel shots/p.png", "picture[kPanel][/scripts/shots/p.png]"},
    {"dialog steps", "dialog 0x1497A0 type 0x10 John; tick 0x11 1; row 0x12 4; press 0x13; ok",
     "dialog[#1349536] ; type[#16][John] ; tick[#17][1] ; row[#18][4] ; press[#19] ; ok"},
    {"dialog quoted semicolon", "dialog kView type kName \"a;b\" ;cancel", "dialog[kView] ; type[kName][a;b] ; cancel"},
    {"dialog empty steps skipped", "dialog kView ;; ok ;", "dialog[kView] ; ok"},
    {"dialog comment at the end", "dialog kView choose kList 2 # pick", "dialog[kView] ; choose[kList][2]"},
};

class ParseLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLineTest, GivesTheStep) {
    const ParseCase& c = GetParam();
    SessionStep step;
    bool isStep = false;
    std::string error;
    // Success alone does not mean a step: a blank or comment line succeeds too, and is told apart
    // by isStep being false.
    const bool ok = ParseSessionLine(c.line, "/scripts", &step, &isStep, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(c.parsed, isStep ? Render(step) : std::string());
}

// Labels have to stay distinct once turned into test names, as GoogleTest refuses two tests of one
// name in a suite.
INSTANTIATE_TEST_SUITE_P(Steps, ParseLineTest, ::testing::ValuesIn(kParseCases), CaseNameOf<&ParseCase::label>());

struct RefusedCase {
    const char* label;
    const char* line;
    const char* message;  // a part of the message
};

// 0x123456789 has nine hex digits, more than 32 bits can hold; tick 0x10 2 holds a whole number,
// but not 0 or 1. An unquoted blank ends a file name, so b.indd counts as an extra word. The last
// three rows are a lead byte without its continuation byte, a slash written in two bytes instead
// of one, and a three-byte character that stops after two.
const RefusedCase kRefusedCases[] = {
    {"unknown step", "jump 0x10", "unknown step \"jump\""},
    {"step word is case sensitive", "Press 0x10", "unknown step \"Press\""},
    {"missing widget", "press", "usage: press WIDGET"},
    {"missing text", "type 0x10", "usage: type WIDGET TEXT"},
    {"extra word", "press 0x10 0x11", "unexpected \"0x11\""},
    {"decimal id", "press 1234", "neither a hex ID"},
    {"bad hex id", "press 0x12G4", "not a hex ID"},
    {"hex id too long", "press 0x123456789", "not a hex ID"},
    {"name with a dash", "press k-Button", "neither a hex ID"},
    {"negative index", "choose 0x10 -1", "not a whole number"},
    {"tick two", "tick 0x10 2", "neither 0 nor 1"},
    {"resize missing height", "resize 0x10 300", "usage: resize PANEL W H"},
    {"answer not a number", "answer yes", "not a whole number"},
    {"unterminated quote", "type 0x10 \"abc", "does not end"},
    {"unknown escape", R"(type 0x10 "a\qb")", "unknown escape \\q"},
    {"text after a quoted text", "type 0x10 \"a\" b", "unexpected \"b\""},
    {"dump of nothing", "dump", "usage: dump session|panel PANEL"},
    {"dump of something else", "dump everything", "usage: dump session"},
    {"dump panel without panel", "dump panel", "usage: dump"},
    {"pair without label", "select-items =x", "is not LABEL=VALUE"},
    {"pair without equals", "select-items Kind", "is not LABEL=VALUE"},
    {"select items of nothing", "select-items", "usage: select-items"},
    {"dialog without steps", "dialog 0x10", "usage: dialog VIEW STEP; STEP; ..."},
    {"dialog of empty steps", "dialog 0x10 ; ;", "at least one step"},
    {"dialog unknown inner step", "dialog 0x10 jump", "unknown dialog step \"jump\""},
    {"dialog inner step extra word", "dialog 0x10 ok now; cancel", "unexpected \"now\" in the dialog step ok"},
    {"dialog inner press without widget", "dialog 0x10 press ; ok", "usage: press WIDGET"},
    {"empty file name", "open \"\"", "empty file name"},
    {"file name with a blank unquoted", "open docs/a b.indd", "unexpected \"b.indd\""},
    {"not UTF-8", "type 0x10 \xC3\x28", "not UTF-8"},
    {"overlong UTF-8", "type 0x10 \xC0\xAF", "not UTF-8"},
    {"cut UTF-8", "type 0x10 \xE2\x82", "not UTF-8"},
};

class RefusedLineTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLineTest, NamesWhatIsWrong) {
    const RefusedCase& c = GetParam();
    SessionStep step;
    bool isStep = false;
    std::string error;
    EXPECT_FALSE(ParseSessionLine(c.line, "/scripts", &step, &isStep, &error));
    EXPECT_NE(std::string::npos, error.find(c.message)) << error;
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedLineTest, ::testing::ValuesIn(kRefusedCases), CaseNameOf<&RefusedCase::label>());

TEST(SessionScriptTest, ReadsStepsWithTheirLineNumbersAndRewinds) {
    TempDir dir;
    // The text has a byte order mark before the first #, CRLF line ends, a blank line, blanks
    // around a step and no line end at its end. Were the mark kept, the first line would no longer
    // be a comment and would be refused as a step.
    WriteFileText(dir.File("s.session"), "\xEF\xBB\xBF# first\r\nstart\r\n\r\n  press 0x10  \ndump menu");
    SessionScript script;
    std::string error;
    ASSERT_TRUE(script.Open(dir.File("s.session"), &error));
    // The second pass expects the numbers 2 and 4 again, so Rewind has to reset the line count
    // along with the position, even after the end was reached.
    for (int pass = 0; pass < 2; ++pass) {
        SessionStep step;
        ASSERT_TRUE(script.ReadStep(&step));
        EXPECT_EQ(SessionStepKind::Start, step.kind);
        EXPECT_EQ(2u, step.lineNumber);
        ASSERT_TRUE(script.ReadStep(&step));
        EXPECT_EQ("press 0x10", step.line);
        EXPECT_EQ(4u, step.lineNumber);
        ASSERT_TRUE(script.ReadStep(&step));
        EXPECT_EQ(SessionStepKind::Dump, step.kind);
        // ReadStep gives false at the end of the file and at an error alike; HasError tells the
        // two apart.
        EXPECT_FALSE(script.ReadStep(&step));
        EXPECT_FALSE(script.HasError());
        script.Rewind();
    }
}

TEST(SessionScriptTest, StopsAtTheFirstWrongLineNamingIt) {
    TempDir dir;
    WriteFileText(dir.File("s.session"), "start\npress\nquit\n");
    SessionScript script;
    std::string error;
    ASSERT_TRUE(script.Open(dir.File("s.session"), &error));
    SessionStep step;
    // The wrong second line neither made Open fail nor holds back the good line before it: lines
    // are checked as they are read.
    EXPECT_TRUE(script.ReadStep(&step));
    EXPECT_FALSE(script.ReadStep(&step));
    EXPECT_EQ(dir.File("s.session") + ":2: usage: press WIDGET", script.GetError());
    // The error is final: quit on the third line is well formed, yet it must not be given, or a
    // session would go on past a line it could not read.
    EXPECT_FALSE(script.ReadStep(&step));
}

TEST(SessionScriptTest, FilesAreTakenFromTheScriptsFolder) {
    TempDir dir;
    WriteFileText(dir.File("s.session"), "open a.indd\n");
    SessionScript script;
    std::string error;
    ASSERT_TRUE(script.Open(dir.File("s.session"), &error));
    SessionStep step;
    ASSERT_TRUE(script.ReadStep(&step));
    // A relative name is joined to the folder of the script, so the working folder of the process
    // does not matter.
    EXPECT_EQ(dir.File("a.indd"), step.args[0].text);
    EXPECT_FALSE(SessionScript().Open(dir.File("missing.session"), &error));
}

// A script that is no regular file, or too large, is refused at once,
// without reading or waiting on it.
const UnreadableCase kUnreadableCases[] = {
    {"folder", "folder", "a folder, not a regular file"},
    {"FIFO without a writer", "fifo", "a FIFO, not a regular file"},
    {"link to the zero device", "zero", "a device, not a regular file"},
    {"missing file", "missing", "No such file or directory"},
    {"file above the bound", "large", "it is larger than 16 MiB"},
};

class UnreadableScriptTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableScriptTest, IsRefusedAtOnceSayingWhy) {
    const UnreadableCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("s.session");
    ASSERT_TRUE(MakeUnreadableFile(path, c.kind, kMaxSessionScriptBytes + 1));
    std::string error;
    // The lambda gives true only for a script opened and read to its end without an error, so a
    // refusal at either place counts as false.
    EXPECT_FALSE(ReadWithoutWaiting(path, [&] {
        SessionScript script;
        // Only Open fills error here; a reader that refused the file later, in ReadStep, would
        // leave it empty and fail the comparison below.
        if (!script.Open(path, &error)) return false;
        SessionStep step;
        while (script.ReadStep(&step)) {}
        return !script.HasError();
    }));
    EXPECT_EQ(path + ": cannot be read: " + c.why, error);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableScriptTest, ::testing::ValuesIn(kUnreadableCases),
                         CaseNameOf<&UnreadableCase::label>());

// The lengths are spelled out because a string made from a plain literal would end at the NUL, and
// the test would check a line without one. The row with a comment shows that the check comes
// before comments are dropped.
TEST(SessionScriptTest, ANulCharacterIsRefusedWhereverItStands) {
    // Saved as "x" with the rest cut off, were it let through.
    for (const std::string& line : {std::string("save \"x\0/../..\"", 15), std::string("save x\0y", 9),
                                    std::string("type 0x10 a\0b", 14), std::string("# a\0b", 6)}) {
        SessionStep step;
        bool isStep = false;
        std::string error;
        EXPECT_FALSE(ParseSessionLine(line, "/scripts", &step, &isStep, &error)) << line;
        EXPECT_EQ("the line holds a NUL character", error);
    }
}

TEST(SessionScriptTest, MessagesShowAtMostAFewDozenCharactersOfAWord) {
    // These 1048576 characters stand in turn as the step word, a widget name, an extra word, a
    // number, a pair and a dialog's step, since a message quotes the word in each of these places.
    const std::string word(1 << 20, 'a');
    for (const std::string& line : {word, "press " + word + "-", "press 0x10 " + word, "choose 0x10 " + word,
                                    "select-items " + word, "dialog 0x10 " + word}) {
        SessionStep step;
        bool isStep = false;
        std::string error;
        EXPECT_FALSE(ParseSessionLine(line, "/scripts", &step, &isStep, &error));
        // The length shows that the word was cut, the dots below that its beginning is still
        // shown.
        EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
        EXPECT_NE(std::string::npos, error.find("aaaaaaaaaa...")) << error.substr(0, 300);
    }
    // A short text passes unchanged, without dots or size; QuoteForMessage only adds the quotes.
    EXPECT_EQ("kShort", ShortenForMessage("kShort"));
    EXPECT_EQ("\"kShort\"", QuoteForMessage("kShort"));
    // A cut never splits a character: 13 euro signs of 3 bytes make 39, the
    // 14th would pass 40.
    std::string euros;
    for (int i = 0; i < 20; ++i) euros += "\xE2\x82\xAC";
    std::string shown;
    for (int i = 0; i < 13; ++i) shown += "\xE2\x82\xAC";
    EXPECT_EQ(shown + "... (60 bytes)", ShortenForMessage(euros));
    // The dots stand inside the quotes and the size outside. The 60 bytes are the full length, 20
    // signs of 3 bytes, not that of the shown part.
    EXPECT_EQ("\"" + shown + "...\" (60 bytes)", QuoteForMessage(euros));
}

TEST(TranscriptTest, WritesOneObjectPerLine) {
    TempDir dir;
    SessionTranscript transcript;
    std::string error;
    ASSERT_TRUE(transcript.Open(dir.File("t.jsonl"), &error));
    // The script line is escaped once more for JSON: its \" becomes \\\" in the file.
    transcript.Write(TranscriptObject().Add("step", 1).Add("line", "type 0x10 \"a\\\"b\"").Add("result", "ok"));
    // AddJSON drops the blanks and line ends between tokens but keeps those inside strings, so a
    // value written over several lines still fits the transcript's single line.
    transcript.Write(TranscriptObject()
                         .Add("event", "dump")
                         .AddBool("shown", false)
                         .AddTexts("list", {"a", "b\n"})
                         .AddJSON("value", "{\n  \"a b\": [1, 2],\n  \"c\": \" x \\\" y \"\n}"));
    // JSON allows no raw control characters in a string: the carriage return gets its short
    // escape, the other two the four-digit one.
    transcript.Write(TranscriptObject().Add("text", std::string("\x01\x1f\r", 3)));
    ASSERT_TRUE(transcript.Flush());
    EXPECT_EQ(
        "{\"step\": 1, \"line\": \"type 0x10 \\\"a\\\\\\\"b\\\"\", \"result\": \"ok\"}\n"
        "{\"event\": \"dump\", \"shown\": false, \"list\": [\"a\", \"b\\n\"], "
        "\"value\": {\"a b\":[1,2],\"c\":\" x \\\" y \"}}\n"
        "{\"text\": \"\\u0001\\u001f\\r\"}\n",
        ReadFileText(dir.File("t.jsonl")));
    EXPECT_FALSE(SessionTranscript().Open(dir.File("no/such/folder/t.jsonl"), &error));
}

// An event's members join the line compacted; a text that is no object,
// or an object without members, adds nothing (not even the separator).
TEST(TranscriptTest, MembersOfAnObjectJoinTheLineCompacted) {
    // Each text is added to an empty object and after a member, because the separator belongs
    // before joined members only in the second case.
    struct {
        const char* json;
        const char* first;  // after an empty object
        const char* after;  // after a member
    } cases[] = {
        {"{\"a\": 1}", "{\"a\":1}", "{\"step\": 2, \"a\":1}"},
        {" \n{ \"a b\" : [1, 2], \"c\":\" x \\\" } \" }\r\n", "{\"a b\":[1,2],\"c\":\" x \\\" } \"}",
         "{\"step\": 2, \"a b\":[1,2],\"c\":\" x \\\" } \"}"},
        {"{}", "{}", "{\"step\": 2}"},
        {"{ \n }", "{}", "{\"step\": 2}"},
        {"[1]", "{}", "{\"step\": 2}"},
        {"", "{}", "{\"step\": 2}"},
        {"{", "{}", "{\"step\": 2}"},
        {"\"{}\"", "{}", "{\"step\": 2}"},
    };
    // In the second row a } stands inside a string, after an escaped quote; it must not be taken
    // for the end of the object.
    for (const auto& c : cases) {
        EXPECT_EQ(c.first, TranscriptObject().AddMembers(c.json).GetText()) << c.json;
        EXPECT_EQ(c.after, TranscriptObject().Add("step", 2).AddMembers(c.json).GetText()) << c.json;
    }
}

// An event joins the line as its text would: the same bytes as its JSON
// text compacted, whatever its fields (a repeated key, broken UTF-8, reals).
TEST(TranscriptTest, AnEventJoinsTheLineAsItsTextWould) {
    UIEvent nested("outer");
    nested.AddRecords("rows", {UIEvent("row").AddReal("y", -0.25), UIEvent()});
    const UIEvent events[] = {
        UIEvent("cursor").AddText("cursor", "wait"),
        UIEvent(),
        UIEvent().AddNumber("n", -3),
        UIEvent("k").AddText("a", "1").AddText("a", "2"),
        UIEvent("k").AddText("text", "a\xFF \"q\"\n"),
        UIEvent("menu-added").AddReal("position", 2).AddReals("frame", {0, 1e15, 0.1}),
        nested,
    };
    // AddMembers takes an event or its JSON text, and the two results are compared with each
    // other. A change in how one way writes a field therefore has to be made in the other too.
    for (const UIEvent& e : events) {
        EXPECT_EQ(TranscriptObject().AddMembers(e.ToJSON()).GetText(), TranscriptObject().AddMembers(e).GetText());
        EXPECT_EQ(TranscriptObject().Add("step", 7).AddMembers(e.ToJSON()).GetText(),
                  TranscriptObject().Add("step", 7).AddMembers(e).GetText());
    }
    // A fixed text guards against both ways going wrong alike, for instance by adding nothing.
    EXPECT_EQ("{\"step\": 7, \"event\":\"cursor\",\"cursor\":\"wait\"}",
              TranscriptObject().Add("step", 7).AddMembers(events[0]).GetText());
}

TEST(TranscriptTest, AFullDeviceIsAFailureThatSaysWhy) {
    SessionTranscript transcript;
    std::string error;
    // On Linux /dev/full opens like a file and fails a write with ENOSPC, so Open has to succeed
    // and the failure shows later.
    ASSERT_TRUE(transcript.Open("/dev/full", &error));
    transcript.Write(TranscriptObject().Add("step", 1));
    // The failure is reported by the flush and can still be asked for afterwards through HasFailed
    // and GetError.
    EXPECT_FALSE(transcript.Flush());
    EXPECT_TRUE(transcript.HasFailed());
    EXPECT_EQ("/dev/full: the transcript cannot be written (No space left on device)", transcript.GetError());
}

}  // namespace
