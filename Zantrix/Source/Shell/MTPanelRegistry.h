// MTPanelRegistry: the one place through which the shell reaches the
// panels. Every panel offers the others a refresh of its tree down to an
// item (an empty item rebuilds it from its root; while nobody is logged on
// it empties it) and the enabling of its buttons for a template name (an
// empty template disables them). A panel joins by registering its
// operations under its WidgetID (or, for a second tree in one panel, under
// that tree's WidgetID) with MT_REGISTER_PANEL in its own source; a call
// for a panel that has not joined, or for an operation it does not offer,
// does nothing.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

struct MTPanelOperations {
    WidgetID panel;
    void (*refreshProjectContext)(const PMString& item);           // nil when none
    void (*enableControlsOfMaster)(const PMString& templateName);  // nil when none
    void (*enableControlsOfSelectedItem)();                        // nil when none
};

class MTPanelRegistry {
public:
    // Links the panel's operations in (static initialisation). A second
    // registration under the same WidgetID is ignored: the first stays.
    explicit MTPanelRegistry(const MTPanelOperations& operations);

    static void RefreshProjectContext(WidgetID panel, const PMString& item);
    static void EnableControlsOfMaster(WidgetID panel, const PMString& templateName);
    static void EnableControlsOfSelectedItem(WidgetID panel);
    // The registered operations of a panel; nil when it has not joined.
    static const MTPanelOperations* FindPanel(WidgetID panel);

private:
    MTPanelOperations fOperations;
    MTPanelRegistry* fNext;
};

#define MT_REGISTER_PANEL(name, ...) static MTPanelRegistry g##name##_PanelRecord(MTPanelOperations{__VA_ARGS__});
