#include "TProjectText.h"

#include <algorithm>

#include "WideString.h"

TProjectText TProjectText::FromBytes(std::string_view bytes) {
    std::u32string text;
    if (!HostUnicode::DecodeUTF8(std::string(bytes), text)) {
        text.clear();
        text.reserve(bytes.size());
        for (char c : bytes) text.push_back(static_cast<unsigned char>(c));
    }
    return TProjectText(std::move(text));
}

int32 TProjectText::Find(const std::u32string& pattern, int32 start) const {
    if (pattern.empty() || start >= Length()) return -1;
    if (start < 0) start = 0;
    auto it = fOccurrences.find(pattern);
    if (it == fOccurrences.end()) {
        std::vector<int32> positions;
        for (size_t at = fText.find(pattern); at != std::u32string::npos; at = fText.find(pattern, at + 1))
            positions.push_back(static_cast<int32>(at));
        it = fOccurrences.emplace(pattern, std::move(positions)).first;
    }
    const std::vector<int32>& positions = it->second;
    auto found = std::lower_bound(positions.begin(), positions.end(), start);
    return found == positions.end() ? -1 : *found;
}

int32 TProjectText::Find(const char* asciiPattern, int32 start) const {
    std::u32string pattern;
    for (const char* p = asciiPattern; p && *p; ++p) pattern.push_back(static_cast<unsigned char>(*p));
    return Find(pattern, start);
}

bool16 TProjectText::IsAt(const char* asciiPattern, int32 position) const {
    if (position < 0) return kFalse;
    size_t i = static_cast<size_t>(position);
    for (const char* p = asciiPattern; *p; ++p, ++i)
        if (i >= fText.size() || fText[i] != static_cast<unsigned char>(*p)) return kFalse;
    return kTrue;
}

int32 TProjectText::FindTagEnd(int32 position, bool& selfClosing) const {
    const size_t end =
        FindXmlTagEnd(std::u32string_view(fText), position < 0 ? 0 : static_cast<size_t>(position), selfClosing);
    return end == std::u32string_view::npos ? -1 : static_cast<int32>(end);
}

PMString TProjectText::Substring(int32 position, int32 count) const {
    if (position < 0 || position >= Length() || count <= 0) return PMString();
    return PMString(fText.substr(static_cast<size_t>(position), static_cast<size_t>(count)));
}

PMString TProjectText::GetAttributeValue(const PMString& name, int32 start) const {
    const int32 at = Find(name.GetUTF32String(), start);
    if (at < 0) return PMString();
    const int32 equals = Find(U"=\"", at);
    if (equals < 0) return PMString();
    const int32 open = equals + 2;
    // A value without its closing mark ends the look-up: nothing past the
    // text is read.
    const int32 close = Find(U"\"", open);
    if (close < 0) return PMString();
    return Substring(open, close - open);
}
