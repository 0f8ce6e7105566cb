// `layout-host session` end to end, on the scripts of this folder (copied
// into a temporary folder, since files of a script are beside it) with the
// user-interface tests' plug-in: the results of the steps, the events each
// caused with its step's number, dialogs with validation and nesting,
// alerts, the menu, documents, pictures, and the exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "OutputFiles.h"
#include "OutputNames.h"
#include "SessionScript.h"
#include "TestSupport.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string BinDir() {
    const char* dir = std::getenv("ZX_BIN_DIR");
    return dir ? dir : ".";
}

std::string TestUIPlugIn() { return BinDir() + "/TestUIPlugIn.so"; }

struct SessionRun {
    int exitCode = -1;
    std::string err;
    std::vector<json> lines;  // the transcript, one object a line

    // The object of step n; null when there is none.
    json Step(int64_t n) const {
        for (const json& line : lines)
            if (line.value("step", int64_t(-1)) == n && line.contains("result")) return line;
        return json();
    }
    std::string Result(int64_t n) const {
        const json step = Step(n);
        return step.is_null() ? "(no step " + std::to_string(n) + ")" : step["result"].get<std::string>();
    }
    // The events of step n of the kind, in order.
    std::vector<json> Events(int64_t n, const std::string& kind) const {
        std::vector<json> out;
        for (const json& line : lines)
            if (line.value("step", int64_t(-1)) == n && line.value("event", "") == kind) out.push_back(line);
        return out;
    }
    // The picture of the panel that step n wrote; one not read when none.
    PngPixels Picture(int64_t n, const std::string& panel) const {
        for (const json& e : Events(n, "picture"))
            if (e.value("panel", "") == panel) return PngPixels(e.value("file", ""));
        return PngPixels("");
    }
    // The widget of a panel dump, at any depth.
    static json Widget(const json& dump, const std::string& id) {
        for (const json& w : dump.value("widgets", json::array())) {
            if (w.value("id", "") == id) return w;
            const json inner = Widget(json{{"widgets", w.value("children", json::array())}}, id);
            if (!inner.is_null()) return inner;
        }
        return json();
    }
};

class SessionCommandTest : public ::testing::Test {
protected:
    // Runs the script (a file of this folder, or the text given) from the
    // temporary folder, with the test plug-in unless another option is given.
    SessionRun Run(const std::string& name, const std::string& text = "", const std::string& more = "",
                   const std::string& options = "") {
        const std::string script = work.File(name);
        if (text.empty())
            fs::copy_file(SourceDir() + "/tests/apps/layout-host/" + name, script,
                          fs::copy_options::overwrite_existing);
        else
            WriteFileText(script, text);
        const std::string transcript = work.File("transcript.jsonl");
        fs::remove(transcript);
        const Outcome o =
            RunLayoutHost(cache.Path(), "session --transcript " + Quote(transcript) + " " + more + " " + Quote(script),
                          options.empty() ? "--plugin " + Quote(TestUIPlugIn()) : options);
        SessionRun run;
        run.exitCode = o.exitCode;
        run.err = o.err;
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line, nullptr, false);
            EXPECT_TRUE(j.is_object()) << line;
            run.lines.push_back(j);
        }
        return run;
    }

    TempDir cache, work;
};

TEST_F(SessionCommandTest, ActsOnThePanelAndRefusesWhatAUserCannotDo) {
    const SessionRun run = Run("panel.session");
    ASSERT_EQ(0, run.exitCode) << run.err;
    // Start before the first step and quit after the last, as steps of their own.
    EXPECT_EQ(json({{"step", 0}, {"line", "start"}, {"result", "ok"}, {"implicit", true}}), run.lines.front());
    EXPECT_EQ(json({{"step", 10}, {"line", "quit"}, {"result", "ok"}, {"implicit", true}}), run.Step(10));
    EXPECT_EQ("refused: widget 0x610003 is disabled", run.Result(1));
    EXPECT_EQ("refused: widget 0x610005 is in a hidden panel", run.Result(2));
    ASSERT_EQ(1u, run.Events(1, "refused").size());
    EXPECT_EQ("0x610003", run.Events(1, "refused")[0]["widget"]);
    EXPECT_EQ("ok", run.Result(3));
    EXPECT_EQ("ok", run.Result(4));
    EXPECT_EQ(0u, run.Result(5).find("refused: "));  // outside the entries
    EXPECT_EQ("ok", run.Result(6));
    EXPECT_EQ(0u, run.Result(7).find("refused: "));  // a drop-down takes no typing
    EXPECT_EQ("ok", run.Result(8));
    EXPECT_EQ("type kEditWidgetID \"  Anna \\\"A\\\" \"", run.Step(3)["line"]);

    const std::vector<json> dumps = run.Events(9, "panel");
    ASSERT_EQ(1u, dumps.size());
    const json& dump = dumps[0];
    EXPECT_EQ(json::array({340.0, 500.0}), dump["size"]);  // the view keeps its minimum width
    EXPECT_EQ("  Anna \"A\" ", SessionRun::Widget(dump, "0x610006")["text"]);
    EXPECT_EQ(false, SessionRun::Widget(dump, "0x610006")["translatable"]);
    EXPECT_EQ(2, SessionRun::Widget(dump, "0x610007")["selected"]);
    EXPECT_EQ(2, SessionRun::Widget(dump, "0x610008")["state"]);
    EXPECT_EQ(false, SessionRun::Widget(dump, "0x610003")["enabled"]);
    // The dump follows its step's line.
    size_t stepAt = 0, dumpAt = 0;
    for (size_t i = 0; i < run.lines.size(); ++i) {
        if (run.lines[i] == run.Step(9)) stepAt = i;
        if (run.lines[i] == dump) dumpAt = i;
    }
    EXPECT_EQ(stepAt + 1, dumpAt);
}

TEST_F(SessionCommandTest, DialogsTakeTheirQueuedStepsValidationAndNesting) {
    const SessionRun run = Run("dialogs.session");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("ok", run.Result(1));
    EXPECT_EQ("ok", run.Result(3));
    const std::vector<json> opened = run.Events(3, "dialog-opened");
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(100, opened[0]["view"]);
    EXPECT_EQ("Log in", opened[0]["shown-title"]);
    EXPECT_EQ(101, opened[1]["view"]);  // nested, from the "more" button
    // OK with empty fields keeps the dialog open with the name selected.
    const std::vector<json> refused = run.Events(3, "dialog-refused");
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ("0x610010", refused[0]["selected"]);
    const std::vector<json> closed = run.Events(3, "dialog-closed");
    ASSERT_EQ(2u, closed.size());
    EXPECT_EQ(101, closed[0]["view"]);
    EXPECT_EQ("ok", closed[1]["how"]);
    ASSERT_EQ(1u, run.Events(4, "panel").size());
    EXPECT_EQ("logged in as Bob; Smith", SessionRun::Widget(run.Events(4, "panel")[0], "0x610002")["text"]);
    // Nothing queued: cancelled and written as unanswered.
    EXPECT_EQ(1u, run.Events(5, "dialog-unanswered").size());
    EXPECT_EQ("cancelled", SessionRun::Widget(run.Events(6, "panel")[0], "0x610002")["text"]);
}

TEST_F(SessionCommandTest, AnswersAlertsAndChoosesMenuEntries) {
    const SessionRun run = Run("menu.session");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("refused: menu entry 0x610002 is disabled", run.Result(1));
    ASSERT_EQ(1u, run.Events(3, "alert").size());
    const json answered = run.Events(3, "alert")[0];
    EXPECT_EQ("Really?", answered["text"]);
    EXPECT_EQ(json::array({"Yes", "No"}), answered["buttons"]);
    EXPECT_EQ(1, answered["answer"]);
    EXPECT_EQ(false, answered["unanswered"]);
    const json unanswered = run.Events(4, "alert").at(0);
    EXPECT_EQ(2, unanswered["answer"]);  // the default
    EXPECT_EQ(true, unanswered["unanswered"]);
    EXPECT_EQ("refused: menu entry 0x6100FF is not in the menu", run.Result(5));
    EXPECT_EQ(0u, run.Result(6).find("refused: "));
    EXPECT_EQ("ok", run.Result(8));
    EXPECT_EQ("ok", run.Result(9));  // enabled once logged in
    const json menu = run.Events(10, "menu").at(0);
    ASSERT_EQ(4u, menu["entries"].size());
    EXPECT_EQ("Log in", menu["entries"][0]["name"]);
    EXPECT_EQ("0x610002", menu["entries"][1]["action"]);
    EXPECT_EQ(false, menu["entries"][1]["enabled"]);  // its run took the log-in's status away
    EXPECT_EQ(true, menu["entries"][2]["enabled"]);
    EXPECT_EQ(false, menu["entries"][3]["enabled"]);
}

TEST_F(SessionCommandTest, MakesSavesOpensAndDumpsDocuments) {
    const SessionRun run = Run("documents.session");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(fs::is_regular_file(work.File("saved doc.indd")));  // beside the script
    EXPECT_EQ(json::array(), run.Events(4, "layout").at(0)["documents"]);
    const json layout = run.Events(7, "layout").at(0);
    EXPECT_EQ("saved doc.indd", layout["front"]);
    EXPECT_EQ(1, layout["page"]);
    const json document = run.Events(8, "document").at(0)["document"];
    EXPECT_TRUE(document.is_object());
    EXPECT_TRUE(document.contains("text"));
    EXPECT_TRUE(document.contains("tables"));
    EXPECT_EQ("ok", run.Result(9));
}

TEST_F(SessionCommandTest, DrawsEachShownPanelAfterTheStepsThatChangedIt) {
    const SessionRun run = Run("panel.session", "", "--pictures " + Quote(work.File("pictures")));
    ASSERT_EQ(0, run.exitCode) << run.err;
    std::vector<int64_t> drawnAfter;
    for (const json& line : run.lines)
        if (line.value("event", "") == "picture") {
            drawnAfter.push_back(line["step"]);
            const std::string file = line["file"];
            EXPECT_EQ("\x89PNG", ReadFileText(file).substr(0, 4)) << file;
        }
    // The start shows it; refusals, the refused choice and typing and the
    // dump change nothing.
    EXPECT_EQ(std::vector<int64_t>({0, 3, 4, 6, 8}), drawnAfter);
    EXPECT_TRUE(fs::is_regular_file(work.File("pictures/step-0003-kTestPanelWidgetID.png")));
}

// A drop whose command sequence fails is undone: the test plug-in's layout
// helper moves the dragged square and makes another inside the sequence
// "ProcessDragDropCommand", failing it for the square labelled Drop=fail.
TEST_F(SessionCommandTest, TheDragStepRunsTheLayoutsHelperAndAFailedSequenceIsUndone) {
    ASSERT_TRUE(WriteTwoLabelledSquares(work.File("drop.indd"), "Drop", "fail", "ok"));
    const SessionRun run = Run("drop.session",
                               "open drop.indd\nselect-items Drop=fail\ndump document\ndrag layout layout 300 400\n"
                               "dump document\nselect-items Drop=ok\ndrag layout layout 300 400 modifier 1\n"
                               "dump document\n");
    ASSERT_EQ(0, run.exitCode) << run.err;
    const json failed = run.Events(4, "drag").at(0);
    EXPECT_EQ("layout 300 400", failed["to"]);
    EXPECT_EQ("0x610009", failed["handler"]);
    EXPECT_EQ(1, failed["result"]);
    ASSERT_EQ(1u, failed["sequences"].size());
    EXPECT_EQ("ProcessDragDropCommand", failed["sequences"][0]["name"]);
    EXPECT_EQ(1, failed["sequences"][0]["error"]);
    EXPECT_EQ(true, failed["sequences"][0]["undone"]);
    // Undone: the document is as before the drop.
    EXPECT_EQ(run.Events(3, "document").at(0)["document"], run.Events(5, "document").at(0)["document"]);
    const json kept = run.Events(7, "drag").at(0);
    EXPECT_EQ(0, kept["result"]);
    EXPECT_EQ(1, kept["modifiers"]);
    EXPECT_EQ(false, kept["sequences"][0]["undone"]);
    EXPECT_NE(run.Events(5, "document").at(0)["document"], run.Events(8, "document").at(0)["document"]);
    // A drag needs a selection: refused without one, and a target that is
    // no step's cannot run.
    const SessionRun refused = Run("nodrop.session", "new-document\ndrag layout layout 1 1\n");
    EXPECT_EQ(0, refused.exitCode);
    EXPECT_EQ("refused: nothing is selected in the layout", refused.Result(2));
    const SessionRun wrong = Run("wrongdrop.session", "new-document\ndrag layout somewhere\n");
    EXPECT_NE(0, wrong.exitCode);
}

TEST_F(SessionCommandTest, PictureStepWritesTheFileBesideTheScript) {
    const SessionRun run = Run("picture.session", "picture kTestPanelWidgetID shots.png\n");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("\x89PNG", ReadFileText(work.File("shots.png")).substr(0, 4));
}

TEST_F(SessionCommandTest, StartQuitAndRestartAreSteps) {
    const SessionRun run =
        Run("restart.session",
            "start\nstart\nquit\nquit\nrestart\ntype kEditWidgetID x\nrestart\ndump panel kTestPanelWidgetID\n");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("start", run.lines.front()["line"]);  // no implicit start before an explicit one
    EXPECT_FALSE(run.lines.front().contains("implicit"));
    EXPECT_EQ("refused: the host is running", run.Result(2));
    EXPECT_EQ("ok", run.Result(3));
    EXPECT_EQ("refused: the host is not running", run.Result(4));
    EXPECT_EQ("ok", run.Result(5));
    // The panels are made anew at the start.
    EXPECT_FALSE(SessionRun::Widget(run.Events(8, "panel").at(0), "0x610006").contains("text"));
    EXPECT_EQ("quit", run.Step(9)["line"]);
}

TEST_F(SessionCommandTest, DumpsTheSessionStoreOfThePlugIn) {
    const SessionRun run = Run("store.session", "dump session\n", "", "--plugin " + Quote(PluginLibraryPath()));
    ASSERT_EQ(0, run.exitCode) << run.err;
    const json keys = run.Events(1, "session").at(0)["keys"];
    EXPECT_TRUE(keys.contains("Username"));
    EXPECT_TRUE(keys.contains("Password"));
}

struct ExitCase {
    const char* label;
    const char* script;
    int exitCode;
    const char* last;  // the last step's result ("" when no transcript is written)
};

const ExitCase kExitCases[] = {
    {"every step ran some refused", "press kDisabledButtonWidgetID\nmenu kOffActionID\n", 0,
     "refused: menu entry 0x610004 is disabled"},
    {"unknown widget ends the session", "press 0x123456\npress kLoginButtonWidgetID\n", 1,
     "cannot run: no widget 0x123456 in a shown panel"},
    {"unknown name ends the session", "type kNoSuchWidgetID x\n", 1, "cannot run: unknown name kNoSuchWidgetID"},
    {"dialog step that finds no widget", "dialog 0x64 type 0x123 x; cancel\npress kLoginButtonWidgetID\n", 1,
     "cannot run: a step of a dialog found no widget"},
    {"dialog of an unknown layout", "dialog 0x99 ok\n", 1, "cannot run: no dialog layout 0x99"},
    {"a step after quit", "quit\npress kLoginButtonWidgetID\n", 1,
     "cannot run: the host is not running (start it first)"},
    {"answer of no button", "answer 0\n", 1, "cannot run: an alert has the buttons 1 to 3"},
    {"page without a document", "page 1\n", 1, "cannot run: no document is open"},
    {"page outside the document", "new-document\npage 2\n", 1, "cannot run: the document has pages 1 to 1"},
    {"selection without a match", "new-document\nselect-items Kind=image\n", 1,
     "cannot run: no page item has the labels Kind=image"},
    {"scroll of a button", "scroll kLoginButtonWidgetID end\n", 0,
     "refused: widget 0x610001 is a button, which takes no scroll"},
    {"scroll to no place", "scroll kLoginButtonWidgetID sideways\n", 1,
     "cannot run: a scroll step takes VALUE, start, end, up, down, pageup or pagedown"},
    {"scroll past the whole numbers", "scroll kLoginButtonWidgetID 99999999999\n", 1,
     "cannot run: a scroll step takes VALUE, start, end, up, down, pageup or pagedown"},
    {"scroll to a number after its digits", "scroll kLoginButtonWidgetID 12px\n", 1,
     "cannot run: a scroll step takes VALUE, start, end, up, down, pageup or pagedown"},
    {"open of a missing file", "open missing.indd\n", 1, ""},
    {"wrong line", "press kLoginButtonWidgetID\npress\n", 2, ""},
    {"unknown step", "jump\n", 2, ""},
};

class SessionExitTest : public SessionCommandTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(SessionExitTest, ExitsWithItsCode) {
    const ExitCase& c = GetParam();
    const SessionRun run = Run("case.session", c.script);
    EXPECT_EQ(c.exitCode, run.exitCode) << run.err;
    if (c.exitCode == 2) {
        // Wrong use: the line is named and nothing ran.
        EXPECT_NE(std::string::npos, run.err.find("case.session:")) << run.err;
        EXPECT_TRUE(run.lines.empty());
        return;
    }
    ASSERT_FALSE(run.lines.empty());
    std::string last;
    int64_t lastLine = 0;  // each line of these scripts is a step
    for (const json& line : run.lines)
        if (line.contains("result") && !line.contains("implicit")) {
            last = line["result"];
            ++lastLine;
        }
    if (*c.last) {
        EXPECT_EQ(c.last, last);
    }
    if (c.exitCode != 1) return;
    EXPECT_EQ(0u, last.find("cannot run: "));
    // Standard error tells it too, with the step's line.
    EXPECT_NE(std::string::npos, run.err.find("case.session:" + std::to_string(lastLine) + ": " + last + "\n"))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionExitTest, ::testing::ValuesIn(kExitCases), CaseNameOf<&ExitCase::label>());

TEST(SessionInputTest, AScriptThatIsNoRegularFileExitsTwoAtOnce) {
    TempDir cache, dir;
    ASSERT_EQ(0, mkfifo(dir.File("fifo.session").c_str(), 0600));
    fs::create_directory(dir.File("folder.session"));
    for (const auto& [script, why] : {std::pair<std::string, std::string>{"/dev/zero", "a device"},
                                      {dir.File("fifo.session"), "a FIFO"},
                                      {dir.File("folder.session"), "a folder"}}) {
        // Bounded: a reader that waits on the FIFO or reads the device for
        // ever is ended after a minute.
        const Outcome o = RunLayoutHost(cache.Path(), "session " + Quote(script), "--no-plugin", 60);
        EXPECT_EQ(2, o.exitCode) << script;
        EXPECT_EQ("layout-host session: " + script + ": cannot be read: " + why + ", not a regular file\n", o.err);
    }
}

TEST(SessionInputTest, APicturesFolderThatIsAFileExitsTwo) {
    TempDir cache, dir;
    WriteFileText(dir.File("s.session"), "quit\n");
    WriteFileText(dir.File("pictures"), "a file");
    const Outcome o = RunLayoutHost(
        cache.Path(), "session --pictures " + Quote(dir.File("pictures")) + " " + Quote(dir.File("s.session")),
        "--no-plugin");
    EXPECT_EQ(2, o.exitCode);
    EXPECT_EQ("layout-host session: --pictures " + dir.File("pictures") + ": not a folder\n", o.err);
    EXPECT_EQ("a file", ReadFileText(dir.File("pictures")));
}

TEST(SessionInputTest, ATranscriptThatCannotBeWrittenEndsTheSessionSayingWhy) {
    TempDir cache, dir;
    WriteFileText(dir.File("s.session"), "quit\nstart\nquit\n");
    const Outcome o =
        RunLayoutHost(cache.Path(), "session --transcript /dev/full " + Quote(dir.File("s.session")), "--no-plugin");
    EXPECT_EQ(1, o.exitCode);
    EXPECT_EQ("layout-host session: /dev/full: the transcript cannot be written (No space left on device)\n", o.err);
}

// What stands at the transcript's name is kept, as at every output's: a
// device or a FIFO takes the transcript as a stream, the user's own link
// stays and its file gets it, and what is refused ends the session before
// it starts, saying what stands there.
class TranscriptName : public ::testing::TestWithParam<StandingCase> {};

TEST_P(TranscriptName, KeepsWhatStandsThere) {
    const StandingCase& c = GetParam();
    TempDir cache, dir;
    WriteFileText(dir.File("s.session"), "quit\n");
    const std::string mine = cache.File("mine");
    WriteFileText(mine, "the user's own bytes\n");
    const std::string name = dir.File("transcript.jsonl");
    if (const std::string why = MakeStanding(c, name, mine); !why.empty()) GTEST_SKIP() << why;
    const NameStanding before = NameStandingOf(name);
    std::optional<FifoReader> reader;
    if (!FifoOf(c, name).empty()) reader.emplace(FifoOf(c, name));
    const Outcome o = RunLayoutHost(
        cache.Path(), "session --transcript " + Quote(name) + " " + Quote(dir.File("s.session")), "--no-plugin", 120);
    const std::string read = reader ? reader->Stop() : std::string();
    EXPECT_EQ(NameStandingOf(name), before) << "what stood at the name was replaced";
    if (c.outcome == StandingCase::kRefused) {
        EXPECT_EQ(2, o.exitCode);
        EXPECT_EQ(
            "layout-host session: " + name + ": the transcript cannot be written (" + RefusalOf(c, dir.Path()) + ")\n",
            o.err);
        EXPECT_EQ("the user's own bytes\n", ReadFileText(mine));
        return;
    }
    EXPECT_EQ(0, o.exitCode) << o.err;
    if (reader) {
        EXPECT_EQ(0u, read.rfind("{", 0)) << read;
    }
    if (c.outcome == StandingCase::kThrough)
        EXPECT_EQ(0u, ReadFileText(mine).rfind("{", 0)) << ReadFileText(mine);
    else
        EXPECT_EQ("the user's own bytes\n", ReadFileText(mine));
}

INSTANTIATE_TEST_SUITE_P(Standing, TranscriptName, ::testing::ValuesIn(kStandingCases),
                         CaseNameOf<&StandingCase::label>());

// The transcript into the process's own descriptors: written into them as
// the shell's redirections opened them (`>>` keeps what was there, a pipe
// takes the lines); a descriptor that is not open is refused, saying so.
struct TranscriptDescriptorCase {
    const char* label;
    const char* name;      // --transcript's name
    const char* redirect;  // the shell's redirections of the run; OUT: the case's file
    bool inFile;           // the transcript goes to the file, else to standard output
    const char* refused;   // the refusal's words, or nil
};

const TranscriptDescriptorCase kTranscriptDescriptorCases[] = {
    {"standard output into a pipe", "/dev/stdout", "", false, nullptr},
    {"standard output appended to a file", "/dev/stdout", ">> OUT", true, nullptr},
    {"dev fd 5 appended to a file", "/dev/fd/5", "5>> OUT", true, nullptr},
    {"dev fd 9 not open", "/dev/fd/9", "9>&-", false, "the process's descriptor 9, which is not open"},
};

void PrintTo(const TranscriptDescriptorCase& c, std::ostream* os) { *os << c.label; }

class TranscriptDescriptor : public ::testing::TestWithParam<TranscriptDescriptorCase> {};

TEST_P(TranscriptDescriptor, IsWrittenIntoAsTheShellOpenedIt) {
    const TranscriptDescriptorCase& c = GetParam();
    TempDir cache, dir;
    WriteFileText(dir.File("s.session"), "quit\n");
    const std::string out = dir.File("out.txt");
    WriteFileText(out, "the earlier line\n");
    std::string redirect = c.redirect;
    if (const size_t at = redirect.find("OUT"); at != std::string::npos) redirect.replace(at, 3, Quote(out));
    const Outcome o = RunLayoutHost(
        cache.Path(),
        "session --transcript " + std::string(c.name) + " " + Quote(dir.File("s.session")) + " " + redirect,
        "--no-plugin", 120);
    if (c.refused) {
        EXPECT_EQ(2, o.exitCode);
        EXPECT_EQ(
            "layout-host session: " + std::string(c.name) + ": the transcript cannot be written (" + c.refused + ")\n",
            o.err);
        EXPECT_EQ("the earlier line\n", ReadFileText(out));
        return;
    }
    EXPECT_EQ(0, o.exitCode) << o.err;
    const std::string text = c.inFile ? ReadFileText(out) : o.out;
    const std::string first = c.inFile ? "the earlier line\n{\"step\": 0," : "{\"step\": 0,";
    EXPECT_EQ(0u, text.rfind(first, 0)) << text;
    EXPECT_NE(std::string::npos, text.find("\"line\": \"quit\"")) << text;
}

INSTANTIATE_TEST_SUITE_P(Names, TranscriptDescriptor, ::testing::ValuesIn(kTranscriptDescriptorCases),
                         CaseNameOf<&TranscriptDescriptorCase::label>());

// A picture refused by what stands at its name says so in its event: the
// words of the rule every output keeps, after the failure.
TEST_F(SessionCommandTest, ARefusedPictureNamesWhatStandsAtItsName) {
    const std::string pictures = work.File("pictures");
    fs::create_directories(pictures);
    const std::string name = pictures + "/step-0000-kTestPanelWidgetID.png";
    fs::create_symlink(pictures + "/gone", name);
    const SessionRun run = Run("panel.session", "", "--pictures " + Quote(pictures));
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::vector<json> events = run.Events(0, "picture");
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(
        ShortenForMessage(name) + ": the picture cannot be written (a dangling symbolic link to " + pictures + "/gone)",
        events[0].value("error", ""));
    EXPECT_TRUE(fs::is_symlink(name));
}

TEST(SessionInputTest, ANulInAQuotedFileNameIsWrongUseAndSavesNothing) {
    TempDir cache, dir;
    WriteFileText(dir.File("s.session"), std::string("new-document\nsave \"x\0/../..\"\n", 30));
    const Outcome o = RunLayoutHost(cache.Path(), "session " + Quote(dir.File("s.session")), "--no-plugin");
    EXPECT_EQ(2, o.exitCode);
    EXPECT_EQ("layout-host session: " + dir.File("s.session") + ":2: the line holds a NUL character\n", o.err);
    EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST_F(SessionCommandTest, ALongUnknownNameIsShownCutInTheResultAndOnStandardError) {
    const std::string name = "k" + std::string(100000, 'A');
    const SessionRun run = Run("case.session", "press " + name + "\n");
    EXPECT_EQ(1, run.exitCode);
    const std::string result = "cannot run: unknown name k" + std::string(39, 'A') + "... (100001 bytes)";
    EXPECT_EQ(result, run.Result(1));
    EXPECT_EQ("layout-host session: " + work.File("case.session") + ":1: " + result + "\n", run.err);
}

// A file name in a step's result is cut as an unknown name is, with the
// cause of the failure after it.
TEST_F(SessionCommandTest, ALongFileNameIsShownCutInTheResult) {
    const std::string name = std::string(100000, 'f') + ".indd";
    struct Case {
        std::string steps;
        int64_t step;  // the step that names the file
        std::string why;
    };
    const Case cases[] = {
        {"new-document\nsave " + name + "\n", 2, "the file cannot be written: File name too long"},
        {"open " + name + "\n", 1, "the file cannot be read: File name too long"},
    };
    for (const Case& c : cases) {
        const SessionRun run = Run("case.session", c.steps);
        EXPECT_EQ(1, run.exitCode);
        const std::string result = "cannot run: " + ShortenForMessage(work.File(name)) + ": " + c.why;
        EXPECT_EQ(result, run.Result(c.step));
        EXPECT_EQ(
            "layout-host session: " + work.File("case.session") + ":" + std::to_string(c.step) + ": " + result + "\n",
            run.err);
    }
}

TEST(SessionHelpTest, ListsEveryStepInShortAndPointsToTheDocs) {
    TempDir cache;
    const Outcome o = RunLayoutHost(cache.Path(), "help session", "--no-plugin");
    EXPECT_EQ(0, o.exitCode);
    EXPECT_EQ(0u, o.out.find("usage: layout-host session [--transcript FILE] [--pictures DIR] SCRIPT\n"));
    // One line a step, its word first, as the reader knows them.
    for (size_t k = 0; k <= static_cast<size_t>(SessionStepKind::PagePicture); ++k) {
        const std::string word = GetSessionStepName(static_cast<SessionStepKind>(k));
        EXPECT_NE(std::string::npos, o.out.find("\n  " + word + "\n") + o.out.find("\n  " + word + " ") + 1) << word;
    }
    EXPECT_NE(std::string::npos, o.out.find("\n  dump session|panel PANEL|menu|document|layout|tree TREE\n"));
    EXPECT_NE(std::string::npos, o.out.find("\n  row WIDGET INDEX\n"));
    EXPECT_NE(std::string::npos, o.out.find("docs/host.md, \"Sessions\""));
    EXPECT_NE(std::string::npos, o.out.find("docs/session-names.md"));
}

// Wrong use, one start of layout-host a case.
struct UsageCase {
    const char* label;
    const char* args;
};

const UsageCase kUsageCases[] = {
    {"no script", "session"},
    {"transcript without a file", "session --transcript"},
    {"pictures without a folder", "session --pictures"},
    {"unknown option", "session --what x.session"},
    {"two scripts", "session a.session b.session"},
    {"missing script", "session /no/such/script.session"},
};

class SessionUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SessionUsageTest, WrongUseExitsTwo) {
    TempDir cache;
    const Outcome o = RunLayoutHost(cache.Path(), GetParam().args, "--no-plugin");
    EXPECT_EQ(2, o.exitCode);
    EXPECT_NE(std::string::npos, o.err.find("session")) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, SessionUsageTest, ::testing::ValuesIn(kUsageCases), CaseNameOf<&UsageCase::label>());

TEST_F(SessionCommandTest, ActsOnTreeNodesAsAUserCanAndDumpsTheLaidOutRows) {
    const SessionRun run = Run("tree.session");
    ASSERT_EQ(1, run.exitCode) << run.err;  // the last step finds no shown tree
    auto rows = [&](int64_t step) {
        const std::vector<json> dumps = run.Events(step, "tree");
        std::string out;
        for (const json& r : dumps.at(0)["rows"])
            out += std::string(out.empty() ? "" : " ") + r["id"].get<std::string>() + "/" +
                   std::to_string(r["depth"].get<int>()) + (r["expanded"].get<bool>() ? "+" : "") +
                   (r["selected"].get<bool>() ? "*" : "") + "#" + std::to_string(r["icon"].get<int>());
        return out;
    };
    // After the first look the root is shown expanded, its children laid out.
    EXPECT_EQ("Root/0+#302 Alpha/1#302 Beta/1#304 Gamma/1#302", rows(2));
    EXPECT_EQ("ok", run.Result(3));
    EXPECT_EQ("ok", run.Result(4));  // the selected node again: nothing changes
    EXPECT_EQ("refused: widget 0x610031 has no row Alpha-1", run.Result(5));
    EXPECT_EQ("ok", run.Result(6));
    // One change told; only the laid-out nodes were asked for their children.
    const json status = SessionRun::Widget(run.Events(7, "panel").at(0), "0x610032");
    EXPECT_EQ("change 1, selected: Beta; asked: Root Alpha Beta Gamma", status["text"]);

    // A double click selects, then expands; the calls are recorded while asked.
    std::vector<std::string> calls;
    for (int64_t step : {9, 10, 11})
        for (const json& e : run.Events(step, "tree-view"))
            calls.push_back(std::to_string(step) + " " + e["call"].get<std::string>() + " " +
                            e["node"].get<std::string>());
    EXPECT_EQ(std::vector<std::string>({"9 select Alpha-1", "9 scroll-to Alpha-1", "9 expand Alpha-1",
                                        "10 expand Alpha", "11 collapse Alpha"}),
              calls);
    EXPECT_TRUE(run.Events(13, "tree-view").empty());
    EXPECT_EQ("ok", run.Result(13));  // a right click: the host's handler leaves it
    EXPECT_EQ("ok", run.Result(14));
    EXPECT_EQ("Root/0+#302 Alpha/1#302 Beta/1*#304 Gamma/1#302", rows(15));
    EXPECT_EQ("cannot run: no widget 0x610031 in a shown panel", run.Result(17));
}

// A tree whose rows do not fit, drawn and dumped after each step: the
// test plug-in's tree stands at (10, 10) in its panel, 220 x 90, four
// whole rows of 20 (one more half shown). Its rows stay inside its frame;
// a scroll bar inside its right edge (x 214 to 229) shows which rows are
// shown, as the dump says.
TEST_F(SessionCommandTest, ATreeWhoseRowsDoNotFitKeepsThemInsideItsFrameBesideAScrollBar) {
    const SessionRun run = Run("tree-scroll.session", "", "--pictures " + Quote(work.File("pictures")));
    ASSERT_EQ(0, run.exitCode) << run.err;
    for (int64_t step = 1; step <= 8; ++step) EXPECT_EQ("ok", run.Result(step)) << step;
    auto picture = [&](int64_t step) { return run.Picture(step, "0x610030"); };
    auto dump = [&](int64_t step) { return run.Events(step, "tree").at(0); };
    const PngPixels fits = picture(1), expanded = picture(3), scrolled = picture(5), folded = picture(7);
    ASSERT_TRUE(fits.IsRead() && expanded.IsRead() && scrolled.IsRead() && folded.IsRead());
    const uint32_t face = fits.Pixel(235, 5), frame = fits.Pixel(10, 10);
    ASSERT_NE(face, frame);
    // The pixels of a line of the picture that are not of the colour.
    auto off = [](const PngPixels& p, int x0, int y0, int x1, int y1, uint32_t color) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += p.Pixel(x, y) != color;
        return n;
    };

    // Four rows fit: no bar, the track's place is the tree's field.
    EXPECT_FALSE(dump(2).contains("shown-rows"));
    EXPECT_EQ(0xFFFFFFu, fits.Pixel(221, 20));
    EXPECT_EQ(0xFFFFFFu, fits.Pixel(221, 90));

    // Six rows: Beta's row (80 to 100 in the tree) is cut at the frame,
    // whose edges stay whole, with nothing drawn below it; the thumb
    // (four rows of six) stands at the top of the track.
    const json six = dump(4);
    EXPECT_EQ(6, six.value("row-count", 0));
    EXPECT_EQ(1, six.value("first-shown", 0));
    EXPECT_EQ(4, six.value("shown-rows", 0));
    for (const PngPixels* p : {&expanded, &scrolled}) {
        EXPECT_EQ(0, off(*p, 10, 99, 229, 99, frame));   // bottom edge
        EXPECT_EQ(0, off(*p, 10, 10, 229, 10, frame));   // top edge
        EXPECT_EQ(0, off(*p, 10, 10, 10, 99, frame));    // left edge
        EXPECT_EQ(0, off(*p, 229, 10, 229, 99, frame));  // right edge
        EXPECT_EQ(0, off(*p, 10, 100, 229, 104, face));  // below the tree
    }
    EXPECT_EQ(frame, expanded.Pixel(221, 20));
    EXPECT_EQ(face, expanded.Pixel(221, 90));

    // Gamma selected: the tree scrolls to it (rows 3 to 6 shown), the thumb
    // stands at the end of the track, and Gamma's row (70 to 90 in the
    // picture) is highlighted up to the bar, not over it.
    EXPECT_EQ(3, dump(6).value("first-shown", 0));
    EXPECT_EQ(face, scrolled.Pixel(221, 20));
    EXPECT_EQ(frame, scrolled.Pixel(221, 90));
    const uint32_t highlight = scrolled.Pixel(200, 80);
    EXPECT_NE(highlight, face);
    EXPECT_NE(highlight, 0xFFFFFFu);
    EXPECT_EQ(highlight, scrolled.Pixel(212, 80));
    EXPECT_EQ(16, off(scrolled, 214, 80, 229, 80, highlight));

    // Folded again, the four rows fit: shown from the top, without a bar.
    EXPECT_FALSE(dump(8).contains("shown-rows"));
    EXPECT_EQ(0xFFFFFFu, folded.Pixel(221, 20));
    EXPECT_EQ(0, off(folded, 10, 99, 229, 99, frame));
}

// The wheel over the tree's panel, or over a widget in the tree, scrolls
// the tree by rows: each turn that moves the rows says the new first shown
// row ("scrolled", from 1, as the dump counts), and the picture's bar
// follows; a turn that moves nothing is refused and draws nothing.
TEST_F(SessionCommandTest, TheWheelScrollsATreeByRowsAndIsRefusedWhenNothingMoves) {
    const SessionRun run = Run("tree-wheel.session", "", "--pictures " + Quote(work.File("pictures")));
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::string nothing = "refused: widget 0x610030 has nothing to scroll that way";
    // step, result, the first shown row after it (0: no "scrolled" event)
    const struct {
        int64_t step;
        std::string result;
        int first;
    } turns[] = {{2, nothing, 0}, {4, "ok", 2},
                 {5, "ok", 3},    {6, nothing, 0},
                 {8, "ok", 1},    {9, nothing, 0},
                 {10, "ok", 2},   {11, "refused: widget 0x610032 has nothing to scroll that way", 0}};
    for (const auto& t : turns) {
        EXPECT_EQ(t.result, run.Result(t.step)) << t.step;
        const std::vector<json> scrolled = run.Events(t.step, "scrolled");
        ASSERT_EQ(t.first ? 1u : 0u, scrolled.size()) << t.step;
        if (t.first) {
            EXPECT_EQ("0x610031", scrolled[0].value("widget", "")) << t.step;
            EXPECT_EQ(t.first, scrolled[0].value("first-shown", 0)) << t.step;
            EXPECT_EQ(6, scrolled[0].value("row-count", 0)) << t.step;
        } else {
            EXPECT_EQ(1u, run.Events(t.step, "refused").size()) << t.step;
            EXPECT_TRUE(run.Events(t.step, "picture").empty()) << t.step;
        }
    }
    EXPECT_EQ(3, run.Events(7, "tree").at(0).value("first-shown", 0));

    // The bar (x 214 to 229) shows four rows of six: one row down, its
    // thumb stands clear of both ends of the track; at the top again, at
    // the top.
    auto picture = [&](int64_t step) { return run.Picture(step, "0x610030"); };
    const PngPixels middle = picture(4), top = picture(8);
    ASSERT_TRUE(middle.IsRead() && top.IsRead());
    const uint32_t face = middle.Pixel(235, 5), frame = middle.Pixel(10, 10);
    ASSERT_NE(face, frame);
    EXPECT_EQ(face, middle.Pixel(221, 20));
    EXPECT_EQ(frame, middle.Pixel(221, 55));
    EXPECT_EQ(face, middle.Pixel(221, 90));
    EXPECT_EQ(frame, top.Pixel(221, 20));
    EXPECT_EQ(face, top.Pixel(221, 90));
}

// A picture is written for a step only when the panel looks other than
// its last written picture: a text that differs past the edit box's cut
// changes the dump, not the picture.
TEST_F(SessionCommandTest, APanelPictureIsWrittenOnlyForAStepThatChangedHowThePanelLooks) {
    const std::string pictures = work.File("pictures");
    const SessionRun run = Run("unchanged-picture.session", "", "--pictures " + Quote(pictures));
    ASSERT_EQ(0, run.exitCode) << run.err;
    std::vector<std::string> written;
    for (int64_t step = 0; step <= 4; ++step)
        for (const json& e : run.Events(step, "picture"))
            if (e.value("panel", "") == "0x610000") written.push_back(fs::path(e.value("file", "")).filename());
    EXPECT_EQ(std::vector<std::string>({"step-0000-kTestPanelWidgetID.png", "step-0001-kTestPanelWidgetID.png",
                                        "step-0003-kTestPanelWidgetID.png"}),
              written);
    EXPECT_FALSE(fs::exists(pictures + "/step-0002-kTestPanelWidgetID.png"));
    // Every picture written differs from the one before it.
    for (size_t i = 1; i < written.size(); ++i)
        EXPECT_NE(ReadFileText(pictures + "/" + written[i - 1]), ReadFileText(pictures + "/" + written[i])) << i;
    EXPECT_EQ("ok", run.Result(2));
}

}  // namespace
