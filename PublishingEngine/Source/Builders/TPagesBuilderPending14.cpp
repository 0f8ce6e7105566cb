// Placeholder until the story-text builder lands: the story-text, text-frame
// and flow operations that the page builder calls, doing nothing.
#include "TPagesBuilder.h"

UIDRef TPagesBuilder::CreateTextFrame(const UIDRef&, UID, const XMLReference&) { return kInvalidUIDRef; }

void TPagesBuilder::SetText(const UIDRef&, const XMLReference&) {}

void TPagesBuilder::ConnectAllTextFrames() {}

void TPagesBuilder::DoFlowNewTest(const UIDRef&, const XMLReference&) {}
