// Where a paragraph's lines may break (Unicode line breaking), in
// libunibreak's terms: one of LINEBREAK_MUSTBREAK, _ALLOWBREAK, _NOBREAK
// after each character. Internal to the host library.
#pragma once
#include <cstddef>

namespace textsetter {

// Fills breaks[0, n) for the text as libunibreak does for `language` (nil
// for none). Text of plain letters, digits, spaces and the stops and commas
// between them, ending with at most one line end, is answered without the
// library. What is no Unicode scalar value (a lone surrogate, a number
// past U+10FFFF) breaks as U+FFFD.
void SetLineBreaks(const char32_t* text, size_t n, const char* language, char* breaks);

}  // namespace textsetter
