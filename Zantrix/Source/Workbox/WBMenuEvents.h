// WBMenuEvents: the workbox tree kept in step with the server. The tree
// lists what the user works on below the server's projects root.
#pragma once
#include "PMString.h"

class WBMenuEvents {
public:
    // Rebuilds the tree from the projects root (item empty or the root's),
    // refreshes the item's node (it exists on the server) or drops it and
    // selects its parent (it is gone); while nobody is logged on the tree
    // is emptied. Then the buttons follow the first selected node. Nothing
    // is unfolded and the selection is kept. An empty projects root from
    // the server leaves the tree and the buttons as they are.
    static void RefreshProjectContext(const PMString& itemID);
};
