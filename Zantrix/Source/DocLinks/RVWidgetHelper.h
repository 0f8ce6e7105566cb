// RVWidgetHelper: the enabling of the document-links panel's load button.
// It is on while a user is logged on and the tree's selected node has a
// kind (an item node, or a frame of a known kind), and off otherwise.
#pragma once
#include "PMString.h"

class RVWidgetHelper {
public:
    // By the kind of the tree's first selected node; no selection disables
    // the button, a selected ID the tree does not hold leaves it as it is.
    static void EnableControlsOfSelectedItem();
    // On for a non-empty kind while "Username" is not empty.
    static void EnableControlsOfMaster(const PMString& kind);
};
