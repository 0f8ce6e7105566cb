// The transcript of a session: JSON lines, one object per step and one per
// event the system caused, written as they come and flushed after every
// step, so nothing of a long session is kept in memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class UIEvent;

// One JSON object, its members in the order they are added.
class TranscriptObject {
public:
    TranscriptObject& Add(const char* key, const std::string& text);
    TranscriptObject& Add(const char* key, const char* text) { return Add(key, std::string(text)); }
    TranscriptObject& Add(const char* key, int64_t number);
    TranscriptObject& Add(const char* key, int number) { return Add(key, static_cast<int64_t>(number)); }
    TranscriptObject& Add(const char* key, uint32_t number) { return Add(key, static_cast<int64_t>(number)); }
    TranscriptObject& AddBool(const char* key, bool value);
    TranscriptObject& AddTexts(const char* key, const std::vector<std::string>& texts);
    // A JSON value given as text (a dump); blanks and line breaks outside
    // its strings are dropped, so it stays on one line.
    TranscriptObject& AddJSON(const char* key, const std::string& json);
    // The members of a JSON object given as text (an event), compacted as
    // AddJSON does; a text that is no object adds nothing.
    TranscriptObject& AddMembers(const std::string& jsonObject);
    // The members of the event as UIEvent::ToJSON writes them.
    TranscriptObject& AddMembers(const UIEvent& event);
    // The object's text, without a line break.
    std::string GetText() const { return fText + "}"; }
    // The object's text without its closing "}".
    const std::string& GetOpenText() const { return fText; }

private:
    void AddKey(const char* key);
    std::string fText = "{";
};

// The text as a JSON string, quotes included (UTF-8 kept as it is; control
// characters escaped).
std::string QuoteJSON(const std::string& text);
// Appends QuoteJSON's text to `out`.
void AppendQuotedJSON(std::string_view text, std::string& out);
// The JSON text without blanks and line breaks outside its strings.
std::string CompactJSON(const std::string& json);

class SessionTranscript {
public:
    SessionTranscript() = default;
    ~SessionTranscript();
    SessionTranscript(const SessionTranscript&) = delete;
    SessionTranscript& operator=(const SessionTranscript&) = delete;

    // Writes to the file (made anew), or to standard output for "". false
    // with a message when the file cannot be made.
    bool Open(const std::string& path, std::string* error);
    void Write(const TranscriptObject& object);
    // One line: a JSON object's text without a line break.
    void WriteLine(const std::string& text);
    // Hands what was written to the file; false when it could not be written.
    bool Flush();
    bool Close();
    // Whether a write failed; then why: "FILE: the transcript cannot be
    // written (REASON)".
    bool HasFailed() const { return fFailed; }
    const std::string& GetError() const { return fError; }

private:
    void SetFailed();

    FILE* fFile = nullptr;
    bool fOwned = false;
    bool fFailed = false;
    std::string fPath, fError;
};
