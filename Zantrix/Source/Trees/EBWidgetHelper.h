// EBWidgetHelper: the extensions browser's fourteen buttons enabled for a
// template, by its row of the extensions' enabling table; a content merge
// folder directly under the extensions root (the parent, in the tree, of
// the session's SelectedItemID) takes fewer. Every call sets every button;
// an empty template switches them all off.
#pragma once
#include "PMString.h"

class EBWidgetHelper {
public:
    static void EnableControlsOfMaster(const PMString& templateName);
};
