// Text frames for the story-export tests: frames made by the host on the
// first page, frames built by the page builder from story text XML, and
// the story XML that the export writes for a frame.
#pragma once
#include <string>
#include "ExportTestSupport.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "TextModel.h"
#include "TPagesBuilder.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

class StoryExportTest : public ExportTest {
protected:
    UIDRef page;

    void SetUp() override {
        ExportTest::SetUp();
        page = Ref(HostPages::GetNthPage(doc, 0));
    }
    UIDRef NewFrame() {
        const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
        return Ref(
            HostPageItems::CreateTextFrame(page, PMRect(p.Left() + 36, p.Top() + 36, p.Left() + 536, p.Top() + 736)));
    }
    UIDRef StoryOf(const UIDRef& frame) const { return Ref(HostStories::GetStory(frame)); }
    // A new frame whose story holds the text (before its final return).
    UIDRef FrameWithText(const WideString& text, UIDRef* story = nullptr) {
        const UIDRef frame = NewFrame();
        EXPECT_EQ(kSuccess, HostText::InsertText(StoryOf(frame), 0, text));
        if (story) *story = StoryOf(frame);
        return frame;
    }
    UIDRef NewStyle(StyleKind kind, const char* name) {
        return Ref(HostTextStyles::CreateStyle(doc, kind, PMString(name)));
    }
    // The story XML of the frame, written by a printer with the flag 1.
    std::string Export(const UIDRef& frame) const {
        WideString out;
        WPPagesPrinter(&doc, 1).CollectContent(frame, &out);
        return out.GetUTF8String();
    }
    // A text frame built by the page builder from story XML (the children
    // of its TextFrame element); lengths in points, or millimetres.
    UIDRef BuildFromStory(const std::string& story, int16 useMM = 0) {
        const std::string xml = "<TextFrame X='306' Y='396' Width='500' Height='700'>" + story + "</TextFrame>";
        EXPECT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml)) << xml;
        TPagesBuilder builder(useMM, 0, PMString(cache.Path().c_str()));
        return builder.CreateTextFrame(doc, page.GetUID(), HostXML::GetRootElement(doc));
    }
};
