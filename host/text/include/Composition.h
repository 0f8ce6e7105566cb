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
//    size); an inline anchored object takes its width and stands on the
//    baseline, one anchored above the line takes room above its text, a
//    custom one takes none; each table row takes a line of its own.
//  - A character the face lacks is set in an installed face that has it
//    (fontconfig's fallback order); one that no face has is a missing glyph.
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
// thread is placed from where the frame before it ended. An edit is placed
// from the paragraph before it, and once placing comes to an unchanged
// paragraph where the last composition had it, the rest is the last
// composition's, moved by the edit.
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

// An anchored object's character on a composed line.
struct ComposedAnchor {
    int32 position = 0;    // in the story
    int32 line = 0;        // index into StoryComposition::lines
    PMReal x = 0;          // where the character stands, from the column's left edge
    PMReal aboveRoom = 0;  // the room above the line's text for objects anchored above it
    PMReal ascent = 0;     // the line's ascent above its baseline
};

struct StoryComposition {
    std::vector<ComposedLine> lines;
    std::vector<ComposedAnchor> anchors;  // in line order
    std::vector<ComposedFrame> frames;    // thread order
    int32 oversetStart = -1;              // first character not shown; -1 when all fit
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
// What a run's check of a story finds: whether it is overset, its overset
// lines (0 when it is not) and the characters no installed face has.
struct StoryCheck {
    bool16 overset = kFalse;
    int32 oversetLines = 0;
    std::vector<UTF32TextChar> missingGlyphs;
};
// The check of the story (or a frame's story) as IsOverset,
// CountOversetLines and GetMissingGlyphs answer it; false for no story.
// It keeps nothing of the composition it makes: a story whose composition
// is kept is answered from it, else it is composed and let go (its
// paragraphs' settings pooled as when the document closes), so checking
// every story of many open documents holds one story's composition at a
// time.
bool16 CheckStory(const UIDRef& storyOrFrame, StoryCheck* out);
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
// Where composition puts an anchored page item (AnchoredObjects.h): at
// its anchor character, by its settings. The item's own geometry stays
// where it was made; the outputs and the dump move it (with what it
// holds) by `offset`, in pasteboard coordinates.
struct AnchoredPlacement {
    bool16 anchored = kFalse;  // the item is an anchored object's
    bool16 shown = kFalse;     // a frame shows its anchor character (else it is overset and not drawn)
    UID frame;                 // the frame that shows it
    PMPoint offset;            // from where the item stands to where it is shown
};
AnchoredPlacement GetAnchoredPlacement(const UIDRef& pageItem);
// The characters of the story that no installed face has (neither the face
// its formatting names nor one fontconfig offers in its place), in order
// of first use; such characters show the face's missing-glyph shape.
std::vector<UTF32TextChar> GetMissingGlyphs(const UIDRef& storyOrFrame);
// The room an owned item of another host module's class (a table) takes:
// one line of its own per character it takes in the story (its first
// character, then each further one), as high as the function gives for
// that character (points; a table: its rows, header rows with the first,
// footer rows with the last). The text before the item ends a line; a
// line that does not fit moves to the next column or frame like any
// other, so the item continues there. Registered once, when the host
// starts, by the module that owns the class; without it the item takes
// no room.
typedef std::vector<PMReal> (*OwnedItemRowsFunction)(const UIDRef& item);
void RegisterOwnedItemRows(ClassID kind, OwnedItemRowsFunction rows);
// The column a story that no frame shows is set in (a table cell's text):
// its width and height in points and its vertical justification; false
// for a story that has none (then it is set as overset text).
struct StoryColumn {
    PMReal width = 0;
    PMReal height = 0;
    int32 verticalJustification = 0;
};
typedef bool16 (*StoryColumnFunction)(const UIDRef& story, StoryColumn* column);
void RegisterStoryColumn(StoryColumnFunction column);
// The height of the story's text set in one endlessly tall column of the
// width: from the first line's top to the last line's bottom (0 for no
// story). Kept per story until its text, the document's formats or the
// width change.
PMReal MeasureStoryHeight(const UIDRef& story, PMReal width);
}  // namespace HostComposition
