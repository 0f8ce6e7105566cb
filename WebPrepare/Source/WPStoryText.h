// The pieces of story text XML as the story export writes them, for the
// printer's story sources only: attributes (every value escaped once),
// start tags, empty elements and CDATA sections.
#pragma once
#include "PMString.h"
#include "WPGeneralFunctions.h"
#include "WideString.h"

namespace WPStoryText {

inline constexpr char kOpenSection[] = "<![CDATA[";
inline constexpr char kCloseSection[] = "]]>";

// ' name="value"', the value escaped.
inline void AppendAttribute(WideString* out, const WideString& name, const PMString& value) {
    out->Append(WideString(" "));
    out->Append(name);
    out->Append(WideString("=\""));
    out->Append(WPGeneralFunctions::ReplaceSpecialChars(value));
    out->Append(WideString("\""));
}
inline void AppendAttribute(WideString* out, const char* name, const PMString& value) {
    AppendAttribute(out, WideString(name), value);
}

inline void AppendText(WideString* out, const char* text) { out->Append(WideString(text)); }

// Characters into an open CDATA section. A "]]>" in the text is split
// across two sections ("]]" ends one, ">" opens the next), so text can
// neither end the section nor bring in markup, and it reads back whole.
class Section {
public:
    explicit Section(WideString* out) : fOut(out) {}
    void Open() {
        AppendText(fOut, kOpenSection);
        fBrackets = 0;
    }
    void Close() { AppendText(fOut, kCloseSection); }
    // A character that XML does not allow is written as U+FFFD.
    void Append(UTF32TextChar c) {
        c = WPGeneralFunctions::ToXMLCharacter(c);
        if (c == '>' && fBrackets >= 2) {
            AppendText(fOut, kCloseSection);
            AppendText(fOut, kOpenSection);
        }
        fOut->Append(c);
        fBrackets = c == ']' ? fBrackets + 1 : 0;
    }
    // After something else wrote into the output (an element between a
    // closed and a reopened section).
    void Reopened() { fBrackets = 0; }

private:
    WideString* fOut;
    int32 fBrackets = 0;
};

}  // namespace WPStoryText
