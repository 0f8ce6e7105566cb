// The reader of session scripts: UTF-8 text, one step a line (the rows of
// SessionSteps.h), blank lines and comments skipped. Only a regular file of
// at most kMaxSessionScriptBytes is read, one step at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "SessionSteps.h"

enum class SessionArg { Id, Number, Flag, Text, File, OptWord, Pairs, Dump, Dialog };

#define ZX_SESSION_KIND(kind, ...) kind,
enum class SessionStepKind { ZX_SESSION_STEPS(ZX_SESSION_KIND) };
enum class SessionDialogKind { ZX_DIALOG_STEPS(ZX_SESSION_KIND) };
#undef ZX_SESSION_KIND

// One argument as written. An Id is a number when written in hex, else a
// name (resolved when the step runs, once the plug-in's names are known).
struct SessionValue {
    std::string text;     // the word, name, text, or the path made absolute
    uint32_t number = 0;  // Number, Flag, and an Id written in hex
    bool isNumber = false;
};

// A step inside `dialog`.
struct SessionDialogStep {
    SessionDialogKind kind = SessionDialogKind::Ok;
    std::string source;  // the step as written, trimmed
    std::vector<SessionValue> args;
};

struct SessionStep {
    SessionStepKind kind = SessionStepKind::Start;
    size_t lineNumber = 0;  // 1-based line of the script
    std::string line;       // the line as written, trimmed
    std::vector<SessionValue> args;
    std::vector<std::pair<std::string, std::string>> pairs;  // Pairs: LABEL=VALUE
    std::vector<SessionDialogStep> dialog;                   // Dialog: in order
};

// The largest script read: 16 MiB.
constexpr int64_t kMaxSessionScriptBytes = int64_t(16) << 20;

// The name of a step's kind as the script writes it ("new-document").
const char* GetSessionStepName(SessionStepKind kind);
const char* GetSessionDialogStepName(SessionDialogKind kind);

// Parses one line; false with a message (without the line number) when it is
// not a step. A blank or comment line is no step: *isStep is false then.
// `folder` is the script's folder, for File arguments.
bool ParseSessionLine(const std::string& line, const std::string& folder, SessionStep* step, bool* isStep,
                      std::string* error);

// A word of the script as a message shows it: cut after a few dozen
// characters ("... (N bytes)"), so a long word cannot flood the message.
std::string ShortenForMessage(const std::string& word);
// The same in double quotes.
std::string QuoteForMessage(const std::string& word);

// The steps in short, one line a step, then the steps inside `dialog`.
void PrintSessionSteps(std::ostream& os);

class SessionScript {
public:
    SessionScript() = default;
    ~SessionScript();
    SessionScript(const SessionScript&) = delete;
    SessionScript& operator=(const SessionScript&) = delete;

    // false with "SCRIPT: cannot be read: WHY" when the file is no regular
    // file, cannot be opened or is larger than kMaxSessionScriptBytes.
    bool Open(const std::string& path, std::string* error);
    // The next step; false at the end or on an error (HasError, GetError:
    // "SCRIPT:LINE: message").
    bool ReadStep(SessionStep* step);
    bool HasError() const { return !fError.empty(); }
    const std::string& GetError() const { return fError; }
    // Back to the first step.
    void Rewind();

private:
    // The next line without its line break; false at the end of the file
    // or past the size bound (fError set then).
    bool ReadLine(std::string* line);

    FILE* fFile = nullptr;
    std::string fPath, fFolder, fError;
    size_t fLineNumber = 0;
    int64_t fBytesRead = 0;
};
