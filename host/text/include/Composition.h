// Composition: which characters each text frame's columns show, and what
// is overset. The model is deterministic and simple on purpose, so that a
// test can state how many lines a frame holds (docs/host.md, "The text model"):
//
//  - A character advances half its effective point size (12 pt when no
//    level sets one). Paragraph returns, line and column breaks advance 0;
//    an anchored object advances its width; a text-variable instance the
//    width of its variable's current text.
//  - A line's height is the largest, over its characters, of the leading
//    (when above 0) or else 1.2 times the point size; an anchored object
//    adds its own height as a line height.
//  - Lines break at blanks (space, tab and the fixed-width spaces U+2001 to
//    U+200A except the figure space): blanks at a line's end hang and take
//    no width. A word wider than the column breaks before the character
//    that does not fit; every line takes at least one character.
//  - A paragraph return, a forced line break, or a column, frame or page
//    break ends a line; a column break also ends the column, a frame or
//    page break the frame.
//  - A frame's columns split its width inside its insets: column width =
//    (width - left - right inset - gutter x (columns - 1)) / columns;
//    column height = height - top - bottom inset. Width and height are the
//    frame's untransformed bounds.
//  - Lines fill a column from the top while their heights sum to at most
//    the column height; the next line goes to the next column, then to the
//    next frame of the thread. What is left when the frames are used up is
//    overset. A story that holds nothing but its final return is never
//    overset.
//  - Vertical justification, balanced columns, indents and text wrap do
//    not change which characters a frame shows.
//  - Overset lines: the rest of the story set in columns of the last
//    frame's column width (one character per line when there is no frame).
//
// The model composes on every question (the results never go stale).
#pragma once
#include <vector>
#include "Documents.h"

struct ComposedLine {
    UID frame;
    int32 column = 0;
    int32 start = 0;          // first character
    int32 end = 0;            // one past the last character
    PMReal top = 0;           // from the column's top
    PMReal height = 0;
};

struct ComposedFrame {
    UID frame;
    int32 start = 0;          // the frame shows [start, end)
    int32 end = 0;
    int32 lineCount = 0;
};

struct StoryComposition {
    std::vector<ComposedLine> lines;
    std::vector<ComposedFrame> frames;   // thread order
    int32 oversetStart = -1;             // first character not shown; -1 when all fit
    int32 oversetLines = 0;
};

namespace HostComposition {
// Composes the story; false for no story.
bool16 Compose(const UIDRef& story, StoryComposition* result);
// Composes the story of a text frame (or a story); kFailure for neither.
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
}  // namespace HostComposition
