// The text of a project file as the publishing run searches it: one code
// point per character, so a character position is an index (held one byte
// a character while every character is below 256, as a project file mostly
// is, four bytes a character otherwise), and every
// pattern's occurrences are collected on its first search, so each later
// search is a binary search. The run's look-ups therefore cost the same
// whatever the size of the project. A run that has passed a part of the
// text lets it go (Forget), so the text it holds shrinks as it goes.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PMString.h"

// The position of the '>' that ends the tag opening at position in text
// (bytes or characters), quoted attribute values skipped; npos when the tag
// has no end. selfClosing tells whether it is an empty-element tag ("/>").
template <typename Char>
size_t FindXmlTagEnd(std::basic_string_view<Char> text, size_t position, bool& selfClosing) {
    selfClosing = false;
    Char quote = 0;
    for (size_t i = position; i < text.size(); ++i) {
        const Char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == Char('"') || c == Char('\'')) {
            quote = c;
        } else if (c == Char('>')) {
            selfClosing = i > position && text[i - 1] == Char('/');
            return i;
        }
    }
    return std::basic_string_view<Char>::npos;
}

// The Documents of a project file's bytes as the publishing run cuts them
// into their XML files, in file order: after the first "<Documents", each
// "<Document" that begins no "<Documents" tag, through its end tag
// ("</Document", blanks, tabs or line breaks, ">") or, an empty one
// ("<Document .../>"), its tag's end. A Document without its end ends the
// cutting. Each comes with the line (from 1) it begins on, a CR LF pair or
// a lone CR counted as one line break, as XML reads them, and with its
// places counted in the characters the bytes encode as UTF-8 as well. The
// run, its walk through the Books and whoever names a Document's place in
// the file cut it so.
class TDocumentCutter {
public:
    struct Piece {
        size_t start = 0;  // "<Document"
        size_t close = 0;  // its end tag's "</Document" (an empty one's '>')
        size_t end = 0;    // after its last byte
        int32 line = 0;
        // the same places in UTF-8 characters (a byte that begins no
        // character counts for none)
        size_t startCharacter = 0, closeCharacter = 0;
    };
    explicit TDocumentCutter(std::string_view bytes);
    // The next Document; false when none is left.
    bool Next(Piece* piece);
    // Whether the cutting ended at a Document without its end; where that
    // Document begins (bytes, and UTF-8 characters).
    bool EndedShort() const { return fShort; }
    size_t GetShortStart() const { return fShortStart; }
    size_t GetShortStartCharacter() const { return fShortStartCharacter; }

private:
    // The end tag's "</Document" at or after the position, npos for none;
    // *after the position after its '>'.
    size_t FindEndTag(size_t from, size_t* after) const;
    // Counts the lines and characters up to the position.
    void CountTo(size_t position);

    std::string_view fBytes;
    size_t fFrom = std::string_view::npos;  // where the next search begins (npos: none)
    size_t fCounted = 0;                    // the lines and characters are counted up to here
    int32 fLine = 1;
    size_t fCharacters = 0;
    bool fShort = false;
    size_t fShortStart = 0, fShortStartCharacter = 0;
};

class TProjectText {
public:
    TProjectText() = default;
    explicit TProjectText(const PMString& text) : TProjectText(text.GetUTF32String()) {}
    explicit TProjectText(std::u32string text);
    // The file's bytes as UTF-8; bytes that are not UTF-8 count as Latin-1,
    // one character each (as PMString reads them), decoded in one step.
    // Bytes that are all ASCII become the text as they are, without a copy.
    static TProjectText FromBytes(std::string bytes);
    // Whether its positions are those of the file's bytes (bytes that are
    // not UTF-8, or all ASCII); else they count the characters the bytes
    // (or a host string) encode.
    bool IsOfBytes() const { return fOfBytes; }

    // Positions stay those of the whole text after a Forget.
    int32 Length() const { return static_cast<int32>(fBase + (fWide ? fWideText.size() : fNarrowText.size())); }
    // Lets the characters before the position go: every later call looks at
    // or after it (a search from before it starts there) and answers as
    // with the whole text. The memory is given back once the part let go
    // is the larger one, so a run through the text copies each character
    // at most once more.
    void Forget(int32 position);
    // The characters still held.
    size_t CountHeld() const { return fWide ? fWideText.size() : fNarrowText.size(); }
    // The first occurrence of the pattern at or after start; -1 when there
    // is none (or the pattern is empty).
    int32 Find(const std::u32string& pattern, int32 start) const;
    int32 Find(const char* asciiPattern, int32 start) const;
    // Whether the pattern stands at the position.
    bool16 IsAt(const char* asciiPattern, int32 position) const;
    // The position of the '>' that ends the tag opening at position, quoted
    // attribute values skipped; -1 when the tag has no end. selfClosing
    // tells whether it is an empty-element tag ("/>").
    int32 FindTagEnd(int32 position, bool& selfClosing) const;
    // Characters [position, position + count), cut to the text.
    PMString Substring(int32 position, int32 count) const;
    // The file's own bytes of characters [position, position + count): only
    // when the text is the file's bytes as they are (a file of ASCII only)
    // and still holds them all; empty otherwise.
    std::string_view GetFileBytes(int32 position, int32 count) const;

    // The attribute look-up of the run: the first occurrence of the name at
    // or after start (a plain, case-sensitive substring), then the first
    // '="' after it, and the characters up to the next '"'. Empty when any
    // of these is missing.
    PMString GetAttributeValue(const PMString& name, int32 start) const;
    PMString GetAttributeValue(const char* asciiName, int32 start) const;
    // The same, with the position where the value stands (-1 when it has
    // none).
    PMString GetAttributeValue(const char* asciiName, int32 start, int32* valueAt) const;
    // The line breaks between the positions (CR LF or a lone CR as one, as
    // XML reads them), of the characters still held.
    int32 CountLineBreaks(int32 from, int32 to) const;

private:
    // The character at the position (inside the held text).
    // The attribute look-up once the name is in fPattern.
    PMString GetPatternAttributeValue(int32 start, int32* valueAt = nullptr) const;
    // The ASCII pattern in fPattern.
    void SetPattern(const char* asciiPattern) const;
    // What a look-up seeks after the name: '="', then the closing '"'.
    enum Mark { kEquals, kQuote };
    // The first mark at or after start (-1: none), as Find answers for its
    // pattern, looked for in the held text from start on: the marks are
    // near the name. The last search of each mark is kept, so a search
    // from a place it passed, or through it, reads no character twice.
    int32 FindMark(Mark mark, int32 start) const;

    char32_t At(size_t position) const {
        position -= fBase;
        return fWide ? fWideText[position] : static_cast<unsigned char>(fNarrowText[position]);
    }

    bool fWide = false;
    bool fFileBytes = false;   // fNarrowText is the file's bytes, all ASCII
    bool fOfBytes = false;     // positions are the file's bytes
    size_t fBase = 0;          // the position of the first held character
    size_t fForgotten = 0;     // the position before which nothing is read
    std::string fNarrowText;   // while every character is below 256
    std::u32string fWideText;  // otherwise
    mutable std::unordered_map<std::u32string, std::vector<int32>> fOccurrences;
    // The pattern of the search at hand and the units of the substring at
    // hand, kept from look-up to look-up so that a look-up makes no
    // string of its own but the value it gives.
    mutable std::u32string fPattern;
    mutable std::u16string fUnits;
    // Of each mark, the last search: its start (-1: none yet) and what it
    // found, the first mark at or after it.
    struct MarkSearch {
        int32 from = -1;
        int32 found = -1;
    };
    mutable MarkSearch fMarkSearches[2];
};
