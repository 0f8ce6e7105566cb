// The text of a project file as the publishing run searches it: one code
// point per character, so a character position is an index, and every
// pattern's occurrences are collected on its first search, so each later
// search is a binary search. The run's look-ups therefore cost the same
// whatever the size of the project.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PMString.h"

class TProjectText {
public:
    TProjectText() = default;
    explicit TProjectText(const PMString& text) : fText(text.GetUTF32String()) {}
    explicit TProjectText(std::u32string text) : fText(std::move(text)) {}
    // The file's bytes as UTF-8; bytes that are not UTF-8 count as Latin-1,
    // one character each (as PMString reads them), decoded in one step.
    static TProjectText FromBytes(std::string_view bytes);

    int32 Length() const { return static_cast<int32>(fText.size()); }
    // The first occurrence of the pattern at or after start; -1 when there
    // is none (or the pattern is empty).
    int32 Find(const std::u32string& pattern, int32 start) const;
    int32 Find(const char* asciiPattern, int32 start) const;
    // Whether the pattern stands at the position.
    bool16 IsAt(const char* asciiPattern, int32 position) const;
    // Characters [position, position + count), cut to the text.
    PMString Substring(int32 position, int32 count) const;

    // The attribute look-up of the run: the first occurrence of the name at
    // or after start (a plain, case-sensitive substring), then the first
    // '="' after it, and the characters up to the next '"'. Empty when any
    // of these is missing.
    PMString GetAttributeValue(const PMString& name, int32 start) const;

private:
    std::u32string fText;
    mutable std::unordered_map<std::u32string, std::vector<int32>> fOccurrences;
};
