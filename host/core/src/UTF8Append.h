// Appending code points to UTF-8 text, shared by the strings and the
// file writer.
#pragma once
#include <string>
#include <string_view>

namespace HostUnicode {
// Appends the code point, or the text, in UTF-8; a code point that is none
// (a surrogate, or past the last plane) as U+FFFD.
void AppendUTF8(std::string& out, char32_t c);
void AppendUTF8(std::string& out, std::u32string_view text);
}  // namespace HostUnicode
