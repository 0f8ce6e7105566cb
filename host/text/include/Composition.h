// Composition: which characters each text frame's columns show, and what
// is overset (docs/host.md, "The text model", "Composition"). In short:
//
//  - Each character is set in the face its font family and font style
//    name (fontconfig's faces; a family the machine lacks falls back to
//    the host's fallback family), shaped with HarfBuzz at its point size,
//    horizontal scale and tracking, with kerning and standard ligatures.
//  - Lines break at Unicode line-break opportunities; a word that does not
//    fit is hyphenated when the paragraph asks for it (and the dictionary
//    knows the word), else it goes to the next line; a word wider than the
//    column breaks before the character that does not fit. Blanks at a
//    line's end hang. A paragraph return, a forced line break, or a
//    column, frame or page break ends a line; a column break also ends the
//    column, a frame or page break the frame.
//  - A line is as high as the largest leading of its characters (auto
//    leading: the auto-leading percentage, 120 by default, of the point
//    size); an anchored object takes its width and, at least, its height.
//  - Indents, tabs and alignment place the characters within the line;
//    space before a paragraph (not at a column's top) and after it, keep
//    options and where a paragraph starts move lines between columns.
//  - A frame's columns split its width inside its insets: column width =
//    (width - left - right inset - gutter x (columns - 1)) / columns;
//    column height = height - top - bottom inset.
//  - Lines fill a column from the top while they fit; the next line goes
//    to the next column, then to the next frame of the thread. What is
//    left is overset; a story that holds nothing but its final return is
//    never overset. Vertical justification moves lines within a column
//    but does not change what it shows.
//  - Overset lines: the rest of the story set in columns of the last
//    frame's column width (one character per line when there is no frame).
//
// The same fonts give the same lines. Paragraphs whose text, formatting
// and column width did not change keep their lines from the last
// composition of the story, and frames whose geometry and shown
// paragraphs did not change keep their placement: a frame added to a
// thread is placed from where the frame before it ended.
#pragma once
#include <vector>
#include "Documents.h"

struct ComposedLine {
    UID frame;
    int32 column = 0;
    int32 start = 0;  // first character
    int32 end = 0;    // one past the last character
    PMReal top = 0;   // from the column's top
    PMReal height = 0;
    PMReal baseline = 0;  // from the column's top
    PMReal left = 0;      // where the text starts, from the column's left edge
    PMReal width = 0;     // the text's width (blanks at the end hang outside it)
    bool16 hyphenated = kFalse;
};

struct ComposedFrame {
    UID frame;
    int32 start = 0;  // the frame shows [start, end)
    int32 end = 0;
    int32 lineCount = 0;
};

struct StoryComposition {
    std::vector<ComposedLine> lines;
    std::vector<ComposedFrame> frames;  // thread order
    int32 oversetStart = -1;            // first character not shown; -1 when all fit
    int32 oversetLines = 0;
};

namespace HostComposition {
// Composes the story; false for no story.
bool16 Compose(const UIDRef& story, StoryComposition* result);
// Composes the story of a text frame (or a story) afresh, setting every
// paragraph again; kFailure for neither.
ErrorCode Recompose(const UIDRef& storyOrFrame);
bool16 IsOverset(const UIDRef& storyOrFrame);
int32 CountOversetLines(const UIDRef& storyOrFrame);
// The range a text frame shows; false for no text frame.
bool16 GetFrameTextRange(const UIDRef& frame, int32* start, int32* end);
int32 CountFrameLines(const UIDRef& frame);
// The frame that shows the character; kInvalidUID for overset text.
UID GetFrameShowing(const UIDRef& story, int32 position);
// True when the frame shows no character while its story is overset.
bool16 ShowsNoTextWhileOverset(const UIDRef& frame);
// Grows or shrinks the frame's height (keeping its top edge) to the least
// height at which it holds the rest of its story from its first shown
// character; with nothing to show, one empty line. Through the document
// model's resize.
ErrorCode FitFrameToContent(const UIDRef& frame);
// How many times this host run has set a paragraph into lines (shaped it,
// or broken it at a new width): a measure of composition's work.
int64 CountParagraphSettings();
// How many times this host run has placed the lines of a story in one of
// its frames: adding a frame to a thread places that frame alone.
int64 CountFramePlacements();
// The room an owned item of another host module's class (a table) takes
// below the text of the line that holds its character: the function gives
// the item's height in points. Registered once, when the host starts, by
// the module that owns the class; without it the item takes no room.
typedef PMReal (*OwnedItemHeightFunction)(const UIDRef& item);
void RegisterOwnedItemHeight(ClassID kind, OwnedItemHeightFunction height);
}  // namespace HostComposition
