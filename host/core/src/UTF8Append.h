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
// Appends the UTF-16 text in UTF-8: a surrogate pair as its code point, a
// lone surrogate as U+FFFD. At most three bytes a code unit.
void AppendUTF8(std::string& out, std::u16string_view text);
// The same into `out`, room for three bytes a code unit; the count of
// bytes written.
size_t PutUTF8(char* out, std::u16string_view text);
}  // namespace HostUnicode
