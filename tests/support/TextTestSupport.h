// Shared pieces of the text-model tests: a running host without plug-ins,
// a document, text frames and small helpers.
#pragma once
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "Composition.h"
#include "DocumentModel.h"
#include "Fonts.h"
#include "ICommand.h"
#include "Styles.h"
#include "TestSupport.h"
#include "TextModel.h"

class TextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    UIDRef Ref(UID uid) const { return UIDRef(fDoc.GetDataBase(), uid); }
    UIDRef Page(int32 index = 0) const { return Ref(HostPages::GetNthPage(fDoc, index)); }
    // A text frame on the first page at (x, y) of the given size, in page
    // coordinates (points).
    UIDRef Frame(PMReal x, PMReal y, PMReal width, PMReal height, int32 columns = 1, PMReal gutter = 12);
    UIDRef StoryOf(const UIDRef& frame) const { return Ref(HostStories::GetStory(frame)); }
    // Puts text into the story (before its final return).
    void Put(const UIDRef& story, const std::string& utf8);
    std::string Text(const UIDRef& story) const { return HostText::GetText(story).GetUTF8String(); }
    UID Style(StyleKind kind, const char* name) const { return HostTextStyles::FindStyle(fDoc, kind, name); }
    int32 CountCommands(ClassID cls) const;
    UIDRef SaveAndReopen(const std::string& name);
    // Sets the root paragraph style's font (family, face, size) and leading
    // (0: auto); hyphenation off.
    void UseFont(const char* family, const char* face, PMReal size, PMReal leading);
    // Liberation Mono at 10 pt on a 14.4 pt leading: every character is
    // 6.0009765625 pt wide (1229/2048 em), every line 14.4 pt high.
    void UseFixedPitch() { UseFont("Liberation Mono", "Regular", 10, 14.4); }

    std::unique_ptr<TempDir> fDir;
    std::unique_ptr<ScopedHost> fHost;
    UIDRef fDoc;
};

AttributeBossList OneAttr(ClassID cls, const AttrValue& value);
// Expects the story's composition, as kept from before, to equal the one
// composed afresh: its frames' ranges, its lines and its overset. The
// kept composition (before the fresh one) goes to *kept when given.
void ExpectComposedAsFresh(const UIDRef& story, StoryComposition* kept = nullptr);
// The font family (added to the document when it lacks it), face and size.
AttributeBossList FontAttributes(const UIDRef& document, const char* family, const char* face, PMReal size);
