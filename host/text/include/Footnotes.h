// Footnotes as this host keeps them. The layout has no footnote objects of
// its own: a footnote reference is an instance of a text variable whose
// name begins with "FN_" (the variable's current text is the reference's
// mark), and the footnote bodies are the text of the page's frame on the
// layer "footnotes". These queries find both for a page from what the
// composition shows, for the dump and for callers that check a layout.
#pragma once
#include <vector>
#include "Documents.h"

struct FootnoteReference {
    UIDRef instance;  // the variable instance
    UIDRef story;
    int32 position = 0;  // of the instance's character in the story
    UID frame;           // the text frame that shows it
    PMString name;       // the variable's name
    PMString mark;       // the variable's current text
};

namespace HostFootnotes {
// Whether a variable of that name marks a footnote reference ("FN_" at
// its start, exact case).
bool16 IsReferenceName(const PMString& variableName);
// The references in [start, end) of the story, in text order; end -1: the
// story's end. The frame is the one that shows each reference
// (kInvalidUID for overset text).
std::vector<FootnoteReference> GetReferences(const UIDRef& story, int32 start = 0, int32 end = -1);
// The references that the text frame shows, in text order.
std::vector<FootnoteReference> GetReferencesShownBy(const UIDRef& frame);
// The references that the text frames on the page show: frames in the
// page's stacking order, each in text order.
std::vector<FootnoteReference> GetReferencesOnPage(const UIDRef& page);
// The text frames on the page whose layer is named "footnotes" (any case),
// in stacking order.
UIDList GetFootnoteFrames(const UIDRef& page);
}  // namespace HostFootnotes
