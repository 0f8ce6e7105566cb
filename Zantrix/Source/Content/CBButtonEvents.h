// CBButtonEvents: the content browser's trees and its field variables. The
// items tree shows the server's content items; the fields tree below it the
// fields of the selected content item's template. A field is inserted at
// the text cursor as a text variable named after it.
#pragma once
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"

class CBButtonEvents {
public:
    // The items tree: rebuilt from the content root (item empty or the
    // root's), refreshed at the item (it exists on the server) or without
    // the item's node (it is gone, its parent selected); emptied while
    // nobody is logged on. Then the fields tree follows the items tree's
    // selection (emptied when there is none).
    static void RefreshProjectContext(const PMString& itemID);
    // The fields tree: rebuilt from the item's template when the item is a
    // content item (an empty template ID from the server leaves it as it
    // is), emptied otherwise; its selection is cleared.
    static void RefreshFieldsContext(const PMString& contentItemID);
    // Inserts the field selected in the fields tree at the text cursor of
    // the front document, as the variable named after the field's name
    // whose text is "FN:" and that name.
    static void CreateVar();
    // Creates the custom text variable (a name the document already uses
    // keeps its variable) and inserts an instance of it at the text
    // selection, replacing the selected text. False, with a message to
    // place the cursor, when there is no text selection.
    static bool16 InsertTextVar(int32 unused, const WideString& name, const WideString& text, const UIDRef& document);
};
