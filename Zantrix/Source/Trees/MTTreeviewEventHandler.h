// MTTreeviewEventHandler: the mouse on a server tree's node widget. The
// right button runs the item's edit dialog (MTTreeContextCommands); a
// double click on a project node selects its item's layout objects (a
// page, a frame, the frames of a snippet, the frame that holds a text or
// image), on a document-links node the frames that node records, before
// the host expands or collapses it; every other event, and
// the right button where there are no context commands, goes to the host's
// default handling of tree nodes.
#pragma once
#include "MouseEvents.h"

class MTTreeviewEventHandler : public CEventHandler {
public:
    explicit MTTreeviewEventHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    bool16 LButtonDn(IEvent* e) override;
    bool16 LButtonUp(IEvent* e) override;
    bool16 RButtonDn(IEvent* e) override;
    bool16 RButtonUp(IEvent* e) override;
    bool16 LDoubleClick(IEvent* e) override;
    bool16 MouseDrag(IEvent* e) override;
};
