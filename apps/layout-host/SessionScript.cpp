/*
 * Reads a session script line by line and turns its lines into steps with typed arguments.
 * SessionScript::ReadStep fetches a line and hands it to ParseSessionLine, which checks its bytes
 * and lets a LineParser match the first word against a table of step shapes and read the arguments
 * that the shape names. The same tables supply step names, usage messages and the printed help.
 * Open must succeed before steps can be read. The first error is kept and stops further reading
 * until Rewind clears it.
 */
#include "SessionScript.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "IDFile.h"

namespace {

// One row of a step table: its word, usage and argument shapes.
struct StepShape {
    const char* word;
    // May be empty for a step without arguments, which is why the messages put a blank before it
    // only when it holds something.
    const char* usage;
    // Read from left to right, one ParseArg call for each.
    std::vector<SessionArg> args;
};

// Takes as many shapes as a table row lists; a row with none gives an empty list, so the step's
// word must stand alone on its line.
template <class... Args>
StepShape MakeShape(const char* word, const char* usage, Args... args) {
    return StepShape{word, usage, {args...}};
}

// The shapes by their names in SessionSteps.h.
constexpr SessionArg Id = SessionArg::Id, Number = SessionArg::Number, Flag = SessionArg::Flag, Text = SessionArg::Text,
                     File = SessionArg::File, OptWord = SessionArg::OptWord, Pairs = SessionArg::Pairs,
                     Dump = SessionArg::Dump, Dialog = SessionArg::Dialog;

// The kind is dropped here, and a row's position stands in for it: ParseStep and ParseDialog cast
// the index to the enum, and the name lookups index by it. The rows must therefore keep the order
// of the enumerators.
#define ZX_SESSION_SHAPE(kind, ...) MakeShape(__VA_ARGS__),
const std::vector<StepShape> kStepShapes = {ZX_SESSION_STEPS(ZX_SESSION_SHAPE)};
const std::vector<StepShape> kDialogShapes = {ZX_DIALOG_STEPS(ZX_SESSION_SHAPE)};
#undef ZX_SESSION_SHAPE

// ParseDump asks for an ID after panel and tree; the others stand alone.
const char* const kDumpTargets[] = {"session", "panel", "menu", "document", "layout", "tree"};

// A carriage return is not a blank, so ReadStep takes it off the end of a line before parsing.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        // cp gathers the code point, and least is the smallest one that needs this many bytes. E2
        // 82 AC starts with 2, becomes 0x82 and then 0x20AC, which is above 0x800 and passes; C0
        // 80 gives 0, below 0x80, and is refused as overlong.
        uint32_t cp = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            // A continuation byte where a character should start, or a byte from F8 up.
            return false;
        }
        // i + extra is the index of the character's last byte, so a text that ends in the middle
        // of a character is refused before anything past its end is read.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string Trim(const std::string& s) {
    // In a text of blanks alone the first loop brings b up to e, the second does nothing, and the
    // result is empty.
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A cursor over one line. In a dialog's steps a ";" outside quotes ends the
// step (`inner`).
class LineParser {
public:
    // Keeps references, so both strings must outlive the parser. One parser serves one line: the
    // cursor, the error and the dialog mode are not reset.
    LineParser(const std::string& line, const std::string& folder) : fLine(line), fFolder(folder) {}

    // A blank line or a comment is a success with the flag false. The flag is set as soon as the
    // word is known, before the arguments are read, so callers must look at the return value
    // first.
    bool ParseStep(SessionStep* step, bool* isStep) {
        *isStep = false;
        SkipBlanks();
        if (AtEnd()) return true;
        const std::string word = ReadPlainWord();
        for (size_t k = 0; k < kStepShapes.size(); ++k) {
            const StepShape& shape = kStepShapes[k];
            if (word != shape.word) continue;
            *isStep = true;
            step->kind = static_cast<SessionStepKind>(k);
            // The whole line is kept, with a comment at its end if it has one.
            step->line = Trim(fLine);
            // Callers may pass the same step again and again, so what an earlier line left in it
            // is removed first.
            step->args.clear();
            step->pairs.clear();
            step->dialog.clear();
            for (SessionArg arg : shape.args)
                if (!ParseArg(arg, shape, step)) return false;
            return ExpectEnd(shape);
        }
        return Fail("unknown step " + QuoteForMessage(word));
    }

    const std::string& GetError() const { return fError; }

private:
    bool AtEnd() const {
        // The length is tested first, as the other tests read the character at the cursor. A #
        // counts only at the start of a word: in a#b it is part of the word, in a #b it starts a
        // comment.
        return fPos >= fLine.size() || (fInner && fLine[fPos] == ';') || (fLine[fPos] == '#' && AtWordStart());
    }
    bool AtWordStart() const { return fPos == 0 || IsBlank(fLine[fPos - 1]); }
    void SkipBlanks() {
        while (fPos < fLine.size() && IsBlank(fLine[fPos])) ++fPos;
    }
    bool Fail(const std::string& message) {
        // The first message wins, because it is the one nearest to the cause. The result is false
        // so that callers can fail and return in one statement.
        if (fError.empty()) fError = message;
        return false;
    }
    bool Missing(const StepShape& shape) { return Fail(std::string("usage: ") + shape.word + " " + shape.usage); }

    // A word up to a blank (or ";" inside a dialog), no quotes.
    std::string ReadPlainWord() {
        // Gives an empty word when the cursor stands on a blank or at the end. Quotes and # are
        // ordinary characters here.
        const size_t from = fPos;
        while (fPos < fLine.size() && !IsBlank(fLine[fPos]) && !(fInner && fLine[fPos] == ';')) ++fPos;
        return fLine.substr(from, fPos - from);
    }

    // A double-quoted text with the escapes \" \\ \n \t; the cursor stands on
    // the opening quote.
    bool ReadQuoted(std::string* out) {
        out->clear();
        // Starts behind the opening quote and leaves the cursor behind the closing one. Blanks, ;
        // and # have no special meaning in between, so a text that holds them can be quoted.
        for (++fPos; fPos < fLine.size(); ++fPos) {
            char c = fLine[fPos];
            if (c == '"') {
                ++fPos;
                return true;
            }
            if (c == '\\') {
                // A backslash as the last character has nothing to escape, so the text counts as
                // unended.
                if (++fPos >= fLine.size()) break;
                switch (fLine[fPos]) {
                    case '"':
                        c = '"';
                        break;
                    case '\\':
                        c = '\\';
                        break;
                    case 'n':
                        c = '\n';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    default:
                        return Fail(std::string("unknown escape \\") + fLine[fPos] + " in a quoted text");
                }
            }
            out->push_back(c);
        }
        return Fail("a quoted text does not end");
    }

    // A word or a quoted text.
    bool ReadWordOrQuoted(std::string* out) {
        if (fPos < fLine.size() && fLine[fPos] == '"') return ReadQuoted(out);
        *out = ReadPlainWord();
        return true;
    }

    // The rest of the line (or of the dialog's step), trimmed, or a quoted text.
    bool ReadText(std::string* out) {
        // Reads the character without a length test; ParseArg has made sure that the cursor is not
        // at the end.
        if (fLine[fPos] == '"') return ReadQuoted(out);
        // An unquoted text runs on past a #, so no comment can follow it: hello # x is one text.
        // Inside a dialog it stops at a semicolon.
        const size_t from = fPos;
        while (fPos < fLine.size() && !(fInner && fLine[fPos] == ';')) ++fPos;
        *out = Trim(fLine.substr(from, fPos - from));
        return true;
    }

    bool ParseId(const std::string& word, SessionValue* value) {
        value->text = word;
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
            // Ten characters are 0x and eight digits, the most that 32 bits hold, so the
            // conversion cannot overflow. A bare 0x does not get here and fails below, as a name
            // cannot start with a digit.
            if (word.size() > 10 || word.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
                return Fail(QuoteForMessage(word) + " is not a hex ID such as 0x149706");
            value->number = static_cast<uint32_t>(std::strtoul(word.c_str() + 2, nullptr, 16));
            value->isNumber = true;
            return true;
        }
        // The casts matter because the character functions are undefined for negative values,
        // which bytes above 0x7F can be. For a name only the text is set; number and isNumber stay
        // as they were.
        const bool startsName = !word.empty() && (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_');
        for (char c : word)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return Fail(NotAnId(word));
        return startsName || Fail(NotAnId(word));
    }
    static std::string NotAnId(const std::string& word) {
        return QuoteForMessage(word) + " is neither a hex ID such as 0x149706 nor a name";
    }

    bool ParseNumber(const std::string& word, SessionValue* value) {
        value->text = word;
        // Nine digits reach 999999999 at most, which fits uint32_t and also int32, so no overflow
        // check is needed. A sign is refused like any other non-digit.
        if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
            return Fail(QuoteForMessage(word) + " is not a whole number");
        value->number = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 10));
        value->isNumber = true;
        return true;
    }

    bool ParsePair(std::pair<std::string, std::string>* pair) {
        const size_t from = fPos;
        while (fPos < fLine.size() && fLine[fPos] != '=' && !IsBlank(fLine[fPos])) ++fPos;
        // The first = ends the label, so a=b=c is the label a with the value b=c. The value may be
        // empty, as in a=, but =x has no label and is refused, and so is a blank before the =.
        if (fPos >= fLine.size() || fLine[fPos] != '=' || fPos == from)
            return Fail(QuoteForMessage(fLine.substr(from, fPos - from)) + " is not LABEL=VALUE");
        pair->first = fLine.substr(from, fPos - from);
        ++fPos;
        return ReadWordOrQuoted(&pair->second);
    }

    bool ParseArg(SessionArg arg, const StepShape& shape, SessionStep* step) {
        SkipBlanks();
        // A missing optional word adds nothing to the arguments, so whoever runs the step must
        // look at their number before reading it.
        if (arg == SessionArg::OptWord && AtEnd()) return true;
        if (arg == SessionArg::Pairs) {
            if (AtEnd()) return Missing(shape);
            // Takes every pair up to the end of the step. ParsePair moves the cursor forward or
            // fails, so the loop ends.
            while (!AtEnd()) {
                step->pairs.emplace_back();
                if (!ParsePair(&step->pairs.back())) return false;
                SkipBlanks();
            }
            return true;
        }
        // From here on the cursor stands on a readable character that starts no comment; ReadText
        // relies on it.
        if (AtEnd()) return Missing(shape);
        SessionValue value;
        switch (arg) {
            case SessionArg::Id:
                if (!ParseId(ReadPlainWord(), &value)) return false;
                break;
            case SessionArg::Number:
                if (!ParseNumber(ReadPlainWord(), &value)) return false;
                break;
            case SessionArg::Flag:
                if (!ParseNumber(ReadPlainWord(), &value)) return false;
                if (value.number > 1) return Fail(QuoteForMessage(value.text) + " is neither 0 nor 1");
                break;
            case SessionArg::Text:
                if (!ReadText(&value.text)) return false;
                break;
            case SessionArg::OptWord:
                if (!ReadWordOrQuoted(&value.text)) return false;
                break;
            case SessionArg::File:
                if (!ReadWordOrQuoted(&value.text)) return false;
                if (value.text.empty()) return Fail("an empty file name");
                // Relative names are taken from the script's folder, not the working directory:
                // out/a.png in a script in /tmp/s becomes /tmp/s/out/a.png. The folder of a script
                // in the root is empty, which makes /a.png.
                if (value.text[0] != '/') value.text = fFolder + "/" + value.text;
                break;
            case SessionArg::Dump:
                // Dump and dialog store their own results and return, so the value is not added a
                // second time below.
                return ParseDump(shape, step);
            case SessionArg::Dialog:
                return ParseDialog(step);
            case SessionArg::Pairs:
                break;
        }
        step->args.push_back(value);
        return true;
    }

    bool ParseDump(const StepShape& shape, SessionStep* step) {
        SessionValue target;
        target.text = ReadPlainWord();
        bool known = false;
        // The whole word must match; a shortened target is refused.
        for (const char* t : kDumpTargets) known = known || target.text == t;
        if (!known) return Fail("usage: dump " + std::string(shape.usage));
        step->args.push_back(target);
        // Gives two arguments for dump panel 0x149706, the target and then the ID, and one for
        // dump menu. Without its ID, panel ends in the usage message.
        return (target.text != "panel" && target.text != "tree") || ParseArg(SessionArg::Id, shape, step);
    }

    // STEP; STEP; ... up to the end of the line; empty steps are skipped.
    bool ParseDialog(SessionStep* step) {
        // From here the other methods treat a semicolon outside quotes as the end of a step. It
        // stays set when a dialog step fails.
        fInner = true;
        while (fPos < fLine.size()) {
            SkipBlanks();
            // Steps over the divider after a finished step as well as doubled ones, so what AtEnd
            // finds below is the end of the line or a comment.
            if (fPos < fLine.size() && fLine[fPos] == ';') {
                ++fPos;
                continue;
            }
            if (AtEnd()) break;
            const size_t from = fPos;
            const std::string word = ReadPlainWord();
            size_t k = 0;
            while (k < kDialogShapes.size() && word != kDialogShapes[k].word) ++k;
            if (k == kDialogShapes.size()) return Fail("unknown dialog step " + QuoteForMessage(word));
            const StepShape& shape = kDialogShapes[k];
            // Only the arguments of this step are taken over, so a dialog shape that asked for
            // pairs or a nested dialog would lose them.
            SessionStep inner;
            for (SessionArg arg : shape.args)
                if (!ParseArg(arg, shape, &inner)) return false;
            SkipBlanks();
            // The arguments are read, so only a divider, a comment or the end of the line may
            // follow.
            if (fPos < fLine.size() && fLine[fPos] != ';' && !AtEnd())
                return Fail("unexpected " + QuoteForMessage(ReadPlainWord()) + " in the dialog step " + shape.word +
                            " (usage: " + shape.word + (*shape.usage ? " " : "") + shape.usage + ")");
            step->dialog.push_back(SessionDialogStep{static_cast<SessionDialogKind>(k),
                                                     Trim(fLine.substr(from, fPos - from)), std::move(inner.args)});
            if (AtEnd() && fPos < fLine.size() && fLine[fPos] == '#') break;
        }
        // ExpectEnd runs next and must see the line by the outer rules again.
        fInner = false;
        if (step->dialog.empty()) return Fail("usage: dialog VIEW STEP; STEP; ... (at least one step)");
        return true;
    }

    bool ExpectEnd(const StepShape& shape) {
        SkipBlanks();
        // Unlike AtEnd, this takes a # with no blank before it, which can happen right behind a
        // closing quote.
        if (fPos >= fLine.size() || fLine[fPos] == '#') return true;
        return Fail("unexpected " + QuoteForMessage(ReadPlainWord()) + " (usage: " + shape.word +
                    (*shape.usage ? " " : "") + shape.usage + ")");
    }

    const std::string& fLine;
    const std::string& fFolder;
    size_t fPos = 0;
    bool fInner = false;
    std::string fError;
};

}  // namespace

// The kind is not checked against the table, so it must be one that parsing gave or another valid
// enumerator. The returned text belongs to the table.
const char* GetSessionStepName(SessionStepKind kind) { return kStepShapes[static_cast<size_t>(kind)].word; }
const char* GetSessionDialogStepName(SessionDialogKind kind) { return kDialogShapes[static_cast<size_t>(kind)].word; }

namespace {

// The length of the word's part a message shows: a few dozen bytes, cut
// before a character, never inside one.
size_t GetShownLength(const std::string& word) {
    const size_t kMostShown = 40;
    if (word.size() <= kMostShown) return word.size();
    // The word is longer than 40 bytes here, so the byte at the cut exists. If a three-byte
    // character fills bytes 39 to 41, byte 40 is a continuation, and the cut moves back to 39, in
    // front of the whole character.
    size_t cut = kMostShown;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

// A word of 41 plain letters shows its first 40, then ... (41 bytes); one of 40 is shown whole.
std::string ShortenForMessage(const std::string& word) {
    const size_t shown = GetShownLength(word);
    if (shown == word.size()) return word;
    return word.substr(0, shown) + "... (" + std::to_string(word.size()) + " bytes)";
}

std::string QuoteForMessage(const std::string& word) {
    const size_t shown = GetShownLength(word);
    if (shown == word.size()) return "\"" + word + "\"";
    // The dots stand inside the quotes and the byte count outside, so the count cannot be taken
    // for part of the word.
    return "\"" + word.substr(0, shown) + "...\" (" + std::to_string(word.size()) + " bytes)";
}

// Walks the tables that the parser matches against, so a new row shows up in the help and in
// parsing together.
void PrintSessionSteps(std::ostream& os) {
    os << "steps, one a line (\"#\" starts a comment):\n";
    for (const StepShape& shape : kStepShapes)
        os << "  " << shape.word << (*shape.usage ? " " : "") << shape.usage << "\n";
    os << "steps inside dialog, separated by \";\":\n";
    for (const StepShape& shape : kDialogShapes)
        os << "  " << shape.word << (*shape.usage ? " " : "") << shape.usage << "\n";
}

// The messages carry no position; ReadStep puts the path and line number in front. After a failure
// the step may be partly filled and must not be used.
bool ParseSessionLine(const std::string& line, const std::string& folder, SessionStep* step, bool* isStep,
                      std::string* error) {
    *isStep = false;
    // A NUL would cut a file name or a text where the system reads it.
    if (line.find('\0') != std::string::npos) {
        *error = "the line holds a NUL character";
        return false;
    }
    // Must come before parsing: in well-formed UTF-8 no byte of a longer character equals a blank,
    // quote or semicolon, so the parser can go byte by byte, and cutting a word for a message
    // finds the character's start.
    if (!IsValidUTF8(line)) {
        *error = "the line is not UTF-8 text";
        return false;
    }
    LineParser parser(line, folder);
    if (parser.ParseStep(step, isStep)) return true;
    *error = parser.GetError();
    return false;
}

SessionScript::~SessionScript() {
    if (fFile) std::fclose(fFile);
}

bool SessionScript::Open(const std::string& path, std::string* error) {
    // An object can open one script after another; the earlier file is closed first.
    if (fFile) std::fclose(fFile);
    fFile = FileUtils::OpenRegularFile(IDFile(path));
    struct stat info {};
    // The size is asked of the open file rather than of the path, so it describes the very file
    // that is read. The null pointer set below makes ReadStep return false after a failed Open.
    if (fFile && (::fstat(fileno(fFile), &info) != 0 || info.st_size > kMaxSessionScriptBytes)) {
        std::fclose(fFile);
        fFile = nullptr;
        *error = path + ": cannot be read: it is larger than " + std::to_string(kMaxSessionScriptBytes >> 20) + " MiB";
        return false;
    }
    if (!fFile) {
        *error = path + ": cannot be read: " + FileUtils::DescribeUnreadable(IDFile(path));
        return false;
    }
    fPath = path;
    const size_t slash = path.rfind('/');
    // For /a/b.txt the folder is /a and for b.txt it is the current one. For /b.txt it is empty,
    // because ParseArg adds the slash itself.
    fFolder = slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash);
    // Starts the line and byte counts afresh and drops an error left from an earlier script.
    Rewind();
    return true;
}

bool SessionScript::ReadLine(std::string* line) {
    line->clear();
    bool any = false;
    // The character is kept as an int, so that the end of the file stays distinct from a byte of
    // value 0xFF. The newline counts towards the bound but is not stored.
    for (int c; (c = std::getc(fFile)) != EOF;) {
        // A file that grows while it is read stops at the bound as well.
        if (++fBytesRead > kMaxSessionScriptBytes) {
            // The error is what tells this false from an ordinary end of the file.
            fError =
                fPath + ": cannot be read: it is larger than " + std::to_string(kMaxSessionScriptBytes >> 20) + " MiB";
            return false;
        }
        any = true;
        if (c == '\n') return true;
        line->push_back(static_cast<char>(c));
    }
    // True for a last line without a newline, which still counts as a line; false when nothing was
    // left to read.
    return any;
}

// False means either the end of the script or an error, and the kept error tells them apart. Once
// there is one, later calls return false without reading on.
bool SessionScript::ReadStep(SessionStep* step) {
    std::string line, error;
    while (fFile && fError.empty() && ReadLine(&line)) {
        // Counts blank lines and comments too, so the number in a message is the one an editor
        // shows.
        ++fLineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark is valid UTF-8 and not a blank, so if it stayed it would become part
        // of the first step's word.
        if (fLineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        bool isStep = false;
        if (!ParseSessionLine(line, fFolder, step, &isStep, &error)) {
            fError = fPath + ":" + std::to_string(fLineNumber) + ": " + error;
            return false;
        }
        // Blank lines and comments lead to another round, so the caller gets real steps only.
        if (isStep) {
            step->lineNumber = fLineNumber;
            return true;
        }
    }
    return false;
}

void SessionScript::Rewind() {
    // Lets the same script run again from its start; rewinding also clears the stream's
    // end-of-file mark, and the counts and the error must go with it.
    if (fFile) std::rewind(fFile);
    fLineNumber = 0;
    fBytesRead = 0;
    fError.clear();
}
