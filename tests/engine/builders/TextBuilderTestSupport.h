// Text frames built from story XML fixtures by the page builder, and
// readers of the story model for the text-builder tests.
#pragma once
#include <string>
#include "BuilderTestSupport.h"
#include "Stories.h"
#include "Styles.h"
#include "TPagesBuilder.h"
#include "TextModel.h"
#include "CommandJournal.h"

class TextBuilderTest : public BuilderTest {
protected:
    UID FirstPage() const { return HostPages::GetNthPage(doc, 0); }
    // Imports the element (a whole TextFrame) and builds it on the first page.
    UIDRef BuildFrame(TPagesBuilder& builder, const std::string& xml) {
        const XMLReference element = Import(xml);
        return builder.CreateTextFrame(doc, FirstPage(), element);
    }
    UIDRef BuildFrame(const std::string& xml) {
        TPagesBuilder builder(0, 0, PMString());
        return BuildFrame(builder, xml);
    }
    // A generous frame (points) holding the children; its story.
    UIDRef BuildStory(const std::string& children, const std::string& attributes = "") {
        return StoryOf(BuildFrame("<TextFrame X='306' Y='396' Width='500' Height='700' " + attributes + ">" + children +
                                  "</TextFrame>"));
    }
    UIDRef StoryOf(const UIDRef& frame) const { return Ref(HostStories::GetStory(frame)); }
    static std::string Text(const UIDRef& story) { return HostText::GetText(story).GetUTF8String(); }
    std::string StyleName(UID style) const { return HostTextStyles::GetName(Ref(style)).GetUTF8String(); }
    std::string ParagraphStyleAt(const UIDRef& story, int32 index) const {
        return StyleName(HostText::GetParagraphStyle(story, index));
    }
    std::string CharacterStyleAt(const UIDRef& story, int32 index) const {
        return StyleName(HostText::GetCharacterStyle(story, index));
    }
    UID Style(StyleKind kind, const char* name) const { return HostTextStyles::FindStyle(doc, kind, PMString(name)); }
    static int32 CountCommands(ClassID cls) {
        int32 n = 0;
        for (const CommandRecord& r : CmdUtils::GetJournal()) n += r.commandClass == cls ? 1 : 0;
        return n;
    }
};
