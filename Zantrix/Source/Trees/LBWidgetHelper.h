// LBWidgetHelper: the library browser's thirteen buttons enabled for a
// template, by its row of the library's enabling table and where the
// tree's selected node stands (directly under the library root or deeper,
// inside a snapshots folder or not). Every call sets every button; an
// empty template switches them all off. No session key, no server.
#pragma once
#include "PMString.h"

class LBWidgetHelper {
public:
    static void EnableControlsOfMaster(const PMString& templateName);
};
