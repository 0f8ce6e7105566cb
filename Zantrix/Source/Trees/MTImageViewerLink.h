// MTImageViewerLink: what the button dispatcher and the tree selection
// observer ask of the image viewer beyond the panel registry's refresh and
// enabling. The image viewer builds on the trees, so it installs its
// operations here when the plug-in loads; until then every call does
// nothing.
#pragma once
#include "PMString.h"

struct MTImageViewerCalls {
    void (*find)();                        // the find button's search
    void (*fillListContent)();             // the grid from the media tree's selection
    void (*showHidePreview)(bool16 show);  // the preview area
};

namespace MTImageViewerLink {
// Installs the operations (static initialisation); the first stays.
void Install(const MTImageViewerCalls* calls);
void Find();
void FillListContent();
void ShowHidePreview(bool16 show);
}  // namespace MTImageViewerLink
