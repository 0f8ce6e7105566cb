// Internal to the document objects: the front document (the document of
// the host's active context) and its layout view.
#pragma once
#include "LayoutContext.h"
#include "UIDRef.h"

// UIDRef::gNull when no document is open.
UIDRef GetFrontDocument();
// nil when the front document has no layout window.
ILayoutControlData* GetFrontLayoutView();
