// Text-frame operations of TCommands: threads, overset, text content.
#include "TCommands.h"

#include "Composition.h"
#include "DocumentModel.h"
#include "TextModel.h"

namespace {

// Works on the threads and stories behind text frames. A method starts from a frame reference and
// reaches either its text column, which knows the frame's place in the thread, or its story, which
// holds the text of the whole thread. The UIDs the host returns are paired with the frame's own
// database, so results belong to the same document as the input. An item without a column or story
// ends in false or a null reference.
UIDRef StoryOfFrame(const UIDRef& frame) {
    UID story = HostStories::GetStory(frame);
    return story.IsValid() ? UIDRef(frame.GetDataBase(), story) : UIDRef();
}

}  // namespace

void TCommands::LinkFrames(const UIDRef& first, const UIDRef& second) {
    if (!HostPageItems::IsTextFrame(first) || !HostPageItems::IsTextFrame(second)) return;
    // The document model joins the second story onto the first; the text
    // model appends its text only when it holds more than its final return.
    HostStories::LinkFrames(first, second);
}

void TCommands::UnlinkFrames(const UIDRef& frame) {
    if (HostPageItems::IsTextFrame(frame)) HostStories::UnlinkAfter(frame);
}

bool TCommands::CanUnlinkTextFrame(const UIDRef& frame) {
    // The interface pointer holds the queried column and releases it when the method returns; it
    // is null for an item without a text column, which gives false.
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    return column && !column->IsLastInThread();
}

UIDRef TCommands::GetGraphicFrameRef(InterfacePtr<ITextFrameColumn> column, int16) {
    if (!column) return UIDRef::gNull;
    // The frame is checked again as a text frame, so a column held by another kind of item gives
    // the null reference.
    UIDRef frame = column->GetFrameRef();
    return HostPageItems::IsTextFrame(frame) ? frame : UIDRef::gNull;
}

UIDRef TCommands::GetPreviousGraphicFrame(const UIDRef& frame) {
    UID previous = HostStories::GetPreviousFrame(frame);
    return previous.IsValid() ? UIDRef(frame.GetDataBase(), previous) : UIDRef::gNull;
}

UIDRef TCommands::GetFirstFrameInFlow(const UIDRef& frame) {
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    if (!column) return UIDRef::gNull;
    if (column->IsFirstInThread()) return frame;
    // Only a later frame gets this far. The thread is read from the story in order, so entry 0 is
    // the first frame.
    UIDList thread = HostStories::GetThread(column->GetStoryRef());
    if (thread.IsEmpty()) return UIDRef::gNull;
    InterfacePtr<ITextFrameColumn> first(HostText::QueryTextFrameColumn(thread.GetRef(0)));
    // No null test is needed before this call, because a null column already comes back as
    // UIDRef::gNull.
    return GetGraphicFrameRef(first, 1);
}

bool TCommands::IsPartOfFlow(const UIDRef& frame) {
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    return column && !column->IsStandAlone();
}

bool TCommands::IsOverset(const UIDRef& frame) {
    // The type test comes first, so composition is asked only about text frames.
    return HostPageItems::IsTextFrame(frame) && HostComposition::IsOverset(frame);
}

bool TCommands::DeleteTextContent(const UIDRef& frame) {
    UIDRef story = StoryOfFrame(frame);
    if (!HostText::IsStory(story)) return false;
    // The count stops one short of the length to spare the final paragraph return: a story of 6
    // characters, "Hello" and its return, loses 5. This empties the story of the whole thread, not
    // just the part shown in this frame.
    return HostText::DeleteText(story, 0, HostText::GetLength(story) - 1) == kSuccess;
}
