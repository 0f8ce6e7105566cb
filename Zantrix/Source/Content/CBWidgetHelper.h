// The content browser's two buttons: refresh follows the items tree's
// selection, insert variable the fields tree's.
#pragma once
#include "PMString.h"

class CBWidgetHelper {
public:
    // Refresh on for a non-empty template, off for an empty one.
    static void EnableControlsOfMaster(const PMString& templateName);
};

class CBFieldsWidgetHelper {
public:
    // Insert variable on for a field (a non-empty template other than
    // "template section", in any case), off otherwise.
    static void EnableControlsOfMaster(const PMString& templateName);
};
