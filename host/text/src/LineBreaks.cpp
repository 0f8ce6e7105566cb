// Unicode line breaking, with the text set most answered directly.
#include "LineBreaks.h"

#include <linebreak.h>

#include <vector>

namespace textsetter {

namespace {

// The characters of plain text, by their line-breaking class: alphabetic
// (letters), numeric (digits), infix separators (. , : ;) and the space.
// Lines break only after a space followed by a letter or a digit, and not
// after the text's first character.
enum PlainClass : unsigned char { kOther = 0, kWord, kInfix, kSpace };

constexpr PlainClass ClassOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return kWord;
    if (c == '.' || c == ',' || c == ':' || c == ';') return kInfix;
    return c == ' ' ? kSpace : kOther;
}

// ClassOf for ASCII, read from a table; anything past ASCII is kOther.
struct PlainClasses {
    PlainClass of[128] = {};
    constexpr PlainClasses() {
        for (char32_t c = 0; c < 128; ++c) of[c] = ClassOf(c);
    }
};
constexpr PlainClasses kPlainClasses;

inline PlainClass PlainClassOf(char32_t c) { return c < 128 ? kPlainClasses.of[c] : kOther; }

constexpr bool EndsText(char32_t c) { return c == 0x0D || c == 0x0A; }

// The plain text's breaks; false (breaks unchanged) for any other text.
bool SetPlainBreaks(const char32_t* text, size_t n, char* breaks) {
    size_t length = n;
    if (length > 0 && EndsText(text[length - 1])) --length;
    for (size_t i = 0; i < length; ++i)
        if (PlainClassOf(text[i]) == kOther) return false;
    for (size_t i = 0; i + 1 < length; ++i)
        breaks[i] =
            text[i] == ' ' && kPlainClasses.of[text[i + 1]] == kWord ? LINEBREAK_ALLOWBREAK : LINEBREAK_NOBREAK;
    // The text's first character joins the next (a space there too).
    if (length > 1) breaks[0] = LINEBREAK_NOBREAK;
    // Nothing breaks before the line's end; the text ends with a break.
    if (length > 0 && length < n) breaks[length - 1] = LINEBREAK_NOBREAK;
    if (n > 0) breaks[n - 1] = LINEBREAK_MUSTBREAK;
    return true;
}

}  // namespace

void SetLineBreaks(const char32_t* text, size_t n, const char* language, char* breaks) {
    if (n == 0 || SetPlainBreaks(text, n, breaks)) return;
    static bool initialised = false;
    if (!initialised) init_linebreak();
    initialised = true;
    // The library asserts on what is no Unicode scalar value (a lone
    // surrogate, a number past U+10FFFF): it sees U+FFFD there instead.
    const utf32_t* chars = reinterpret_cast<const utf32_t*>(text);
    std::vector<utf32_t> scalars;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        if ((c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF) continue;
        if (scalars.empty()) scalars.assign(chars, chars + n);
        scalars[i] = 0xFFFD;
    }
    set_linebreaks_utf32(scalars.empty() ? chars : scalars.data(), n, language, breaks);
}

}  // namespace textsetter
