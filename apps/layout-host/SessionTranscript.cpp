#include "SessionTranscript.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <unistd.h>

#include "ReplacingFile.h"
#include "UIEvents.h"

void AppendQuotedJSON(std::string_view text, std::string& out) {
    out += '"';
    // The characters that need no escape go over in runs.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buf;
            }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string QuoteJSON(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuotedJSON(text, out);
    return out;
}

namespace {

bool IsJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appends json[from, to) to `out` without the white space outside strings,
// in runs between the blanks dropped.
void AppendCompactJSON(const std::string& json, size_t from, size_t to, std::string& out) {
    bool inString = false, escaped = false;
    size_t run = from;
    for (size_t i = from; i < to; ++i) {
        const char c = json[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (IsJSONSpace(c)) {
            out.append(json, run, i - run);
            run = i + 1;
        }
    }
    out.append(json, run, to - run);
}

}  // namespace

std::string CompactJSON(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    AppendCompactJSON(json, 0, json.size(), out);
    return out;
}

void TranscriptObject::AddKey(const char* key) {
    if (fText.size() > 1) fText += ", ";
    AppendQuotedJSON(key, fText);
    fText += ": ";
}

TranscriptObject& TranscriptObject::Add(const char* key, const std::string& text) {
    AddKey(key);
    AppendQuotedJSON(text, fText);
    return *this;
}

TranscriptObject& TranscriptObject::Add(const char* key, int64_t number) {
    AddKey(key);
    char buf[24];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, number);
    fText.append(buf, end.ptr);
    return *this;
}

TranscriptObject& TranscriptObject::AddBool(const char* key, bool value) {
    AddKey(key);
    fText += value ? "true" : "false";
    return *this;
}

TranscriptObject& TranscriptObject::AddTexts(const char* key, const std::vector<std::string>& texts) {
    AddKey(key);
    fText += '[';
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) fText += ", ";
        AppendQuotedJSON(texts[i], fText);
    }
    fText += ']';
    return *this;
}

TranscriptObject& TranscriptObject::AddJSON(const char* key, const std::string& json) {
    AddKey(key);
    const std::string compact = CompactJSON(json);
    fText += compact.empty() ? "null" : compact;
    return *this;
}

TranscriptObject& TranscriptObject::AddMembers(const std::string& jsonObject) {
    // The object's members, compacted straight into the line: nothing when
    // it is not an object or has none.
    size_t first = 0, last = jsonObject.size();
    while (first < last && IsJSONSpace(jsonObject[first])) ++first;
    while (last > first && IsJSONSpace(jsonObject[last - 1])) --last;
    if (last - first < 2 || jsonObject[first] != '{' || jsonObject[last - 1] != '}') return *this;
    const size_t before = fText.size();
    if (fText.size() > 1) fText += ", ";
    const size_t members = fText.size();
    AppendCompactJSON(jsonObject, first + 1, last - 1, fText);
    if (fText.size() == members) fText.resize(before);
    return *this;
}

TranscriptObject& TranscriptObject::AddMembers(const UIEvent& event) {
    // The event's text is compact already: its members go straight into
    // the line, nothing when it has none.
    const size_t before = fText.size();
    if (fText.size() > 1) fText += ", ";
    const size_t members = fText.size();
    event.AppendJSON(fText);
    if (fText.size() - members <= 2) {
        fText.resize(before);
        return *this;
    }
    fText.erase(members, 1);  // its "{"
    fText.pop_back();         // and its "}"
    return *this;
}

SessionTranscript::~SessionTranscript() { Close(); }

bool SessionTranscript::Open(const std::string& path, std::string* error) {
    Close();
    fFailed = false;
    fError.clear();
    fPath = path.empty() ? "standard output" : path;
    if (path.empty()) {
        fFile = stdout;
        fOwned = false;
    } else {
        // Written as the session goes, into what stands at the name as the
        // host's every output is (FileUtils::OpenInPlace, the rule of
        // FindWritePlace, the name looked up once): a device, a FIFO or a
        // descriptor of the process as a stream, the user's own link
        // through to its file; a dangling link, another user's, a block
        // device or a socket not at all.
        std::string why;
        int number = 0;
        const int fd = FileUtils::OpenInPlace(path, &why, &number);
        if (fd >= 0) {
            fFile = ::fdopen(fd, "w");
            if (!fFile) {
                why = std::strerror(errno);
                ::close(fd);
            }
        }
        if (!fFile) {
            fFailed = true;
            fError = fPath + ": the transcript cannot be written (" + why + ")";
            *error = fError;
            return false;
        }
        fOwned = true;
    }
    return true;
}

void SessionTranscript::SetFailed() {
    if (!fFailed) fError = fPath + ": the transcript cannot be written (" + std::strerror(errno) + ")";
    fFailed = true;
}

void SessionTranscript::WriteLine(const std::string& text) {
    if (!fFile) return;
    if (std::fwrite(text.data(), 1, text.size(), fFile) != text.size() || std::fputc('\n', fFile) == EOF) SetFailed();
}

void SessionTranscript::Write(const TranscriptObject& object) {
    if (!fFile) return;
    const std::string& text = object.GetOpenText();
    if (std::fwrite(text.data(), 1, text.size(), fFile) != text.size() || std::fputs("}\n", fFile) == EOF) SetFailed();
}

bool SessionTranscript::Flush() {
    if (fFile && std::fflush(fFile) != 0) SetFailed();
    return !fFailed;
}

bool SessionTranscript::Close() {
    bool ok = Flush();
    if (fFile && fOwned && std::fclose(fFile) != 0) {
        SetFailed();
        ok = false;
    }
    fFile = nullptr;
    fOwned = false;
    return ok;
}
