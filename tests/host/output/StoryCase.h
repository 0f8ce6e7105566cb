// A story of words in paragraphs, formatted one way: the cases of the
// output tests that draw a story.
#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TextAttributes.h"
#include "TextTestSupport.h"

struct StoryCase {
    const char* label;
    // Word `word` of paragraph `paragraph` of the story.
    std::function<std::string(int paragraph, int word)> word;
    // Formats the story of the given length.
    std::function<void(const UIDRef& story, int32 length, const UIDRef& document)> format;
};

inline void Unformatted(const UIDRef&, int32, const UIDRef&) {}

// One character attribute over [start, start + length) of the story.
inline void Apply(const UIDRef& story, int32 start, int32 length, ClassID cls, const AttrValue& value) {
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, start, length, OneAttr(cls, value)));
}
