// Text frames and their stories, as far as the document model keeps them:
// which story a text frame shows, the story's thread (its frames in
// order), and a frame's column and inset settings. The text itself belongs
// to the text model, which keeps it per story (see DocumentFile.h for how
// a module keeps its data with the document and hears of story changes).
//
// Every text frame has a story; a new text frame has a new story with that
// one frame. Linking appends a frame's thread to another's: the second
// story is joined onto the first (modules hear StoriesJoined) and every
// frame of the second thread follows the first thread's last frame.
#pragma once
#include <vector>
#include "Documents.h"

enum VerticalJustification { kVJTop = 0, kVJCenter = 1, kVJBottom = 2, kVJJustify = 3 };

namespace HostStories {
int32 CountStories(const UIDRef& document);
UID GetNthStory(const UIDRef& document, int32 index);
bool16 IsStory(const UIDRef& ref);
UID GetStory(const UIDRef& textFrame);            // kInvalidUID for anything else
UIDList GetThread(const UIDRef& story);           // the frames in thread order, a copy to keep
int32 GetIndexInThread(const UIDRef& textFrame);  // -1 when not a text frame

// The frames of a story's thread read where the document keeps them, for
// callers that only read: a long thread read often is not copied each time.
// Every read sees the thread as it is then (frames linked on after the view
// was made among them); the view of anything but a story, of a story since
// joined onto another or of a closed document is empty.
class ThreadView {
public:
    explicit ThreadView(const UIDRef& story) : fStory(story) {}
    int32 Length() const;
    bool16 IsEmpty() const { return Length() == 0; }
    UID operator[](int32 index) const;  // kInvalidUID outside the thread
    UIDRef GetRef(int32 index) const { return UIDRef(fStory.GetDataBase(), (*this)[index]); }
    // The frames as they stand now, for a reader that goes through them at
    // once (each read above looks the story up): the list is the document's
    // own and stands until the document's stories or threads next change.
    const std::vector<UID>& GetFrames() const;

private:
    const std::vector<UID>* Frames() const;
    UIDRef fStory;
    // Where the story's record stood at the last read: records move as
    // stories come and go, so it is checked before it is used.
    mutable size_t fSlot = 0;
};
UID GetPreviousFrame(const UIDRef& textFrame);
UID GetNextFrame(const UIDRef& textFrame);

// Threads `second` (with the rest of its thread from its first frame on)
// after the last frame of `first`'s thread (kLinkTextFramesCmdBoss). Fails
// when either is no text frame or both share a thread.
ErrorCode LinkFrames(const UIDRef& first, const UIDRef& second);
// Breaks the thread after the frame: the frames after it get a story of
// their own (modules hear StorySplit) (kUnlinkTextFramesCmdBoss). Fails
// for the last frame of a thread.
ErrorCode UnlinkAfter(const UIDRef& textFrame);

// Column settings and insets of a text frame.
int32 GetColumnCount(const UIDRef& textFrame);  // 0 for anything else
PMReal GetColumnGutter(const UIDRef& textFrame);
bool16 GetColumnBalance(const UIDRef& textFrame);
ErrorCode SetColumns(const UIDRef& textFrame, int32 count, PMReal gutter);  // kTextFrameColumnsCmdBoss
ErrorCode SetColumnBalance(const UIDRef& textFrame, bool16 balance);        // kTextFrameColumnsCmdBoss
// left, top, right, bottom
bool16 GetTextInset(const UIDRef& textFrame, PMReal insets[4]);
ErrorCode SetTextInset(const UIDRef& textFrame, const PMReal insets[4]);  // kSetTextInsetCmdBoss
int32 GetVerticalJustification(const UIDRef& textFrame);
ErrorCode SetVerticalJustification(const UIDRef& textFrame, int32 value);  // kTextFrameColumnsCmdBoss
}  // namespace HostStories
