// Text-frame operations of TFunctions: overset and paragraph style.
#include "TFunctions.h"

#include "Composition.h"
#include "DocumentModel.h"
#include "Styles.h"
#include "TCommands.h"
#include "TextModel.h"

bool TFunctions::IsFrameOverset(const UIDRef& frame) { return TCommands().IsOverset(frame); }

int32 TFunctions::NrOfOversetLines(const UIDRef& frame) {
    // Anything but a text frame has 0 overset lines, and no count is asked of the composition.
    return HostPageItems::IsTextFrame(frame) ? HostComposition::CountOversetLines(frame) : 0;
}

// The style goes on the frame's whole story, from 0 to its length, not only on the text this frame
// shows. Without a story, or a style of that name, nothing changes.
void TFunctions::SetParagraphStyle(const UIDRef& frame, const PMString& styleName) {
    UID storyUID = HostStories::GetStory(frame);
    if (!storyUID.IsValid()) return;
    UIDRef story(frame.GetDataBase(), storyUID);
    UID style = HostTextStyles::FindStyle(HostText::GetDocument(story), kParagraphStyleKind, styleName);
    if (!style.IsValid()) return;
    HostText::ApplyParagraphStyle(story, 0, HostText::GetLength(story), style);
}
