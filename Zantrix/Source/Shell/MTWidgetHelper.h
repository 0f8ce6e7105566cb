// MTWidgetHelper: the main project panel's buttons and owner line. The
// fifteen buttons follow the template name of the item selected in the
// panel's tree, by a fixed table; an empty or unknown template disables
// them. The tree answers the questions some rows ask (is a page below the
// selected item, has it children, its name, the template above its
// parent) through the queries it installs; without a tree there is no
// selection and those rows keep such buttons disabled.
#pragma once
#include <initializer_list>

#include "IPMUnknown.h"
#include "PMString.h"
#include "ZantrixID.h"

class IPanelControlData;

struct MTTreeQueries {
    // The selected item of the panel's tree, "" when none.
    PMString (*getSelectedTreeItemId)(WidgetID panel, WidgetID tree);
    PMString (*getParentID)(const PMString& item, WidgetID panel, WidgetID tree);
    PMString (*getItemsMasterName)(const PMString& item, WidgetID panel, WidgetID tree);
    PMString (*getItemsName)(const PMString& item, WidgetID panel, WidgetID tree);
    int32 (*getChildCount)(const PMString& item, WidgetID panel, WidgetID tree);
    bool (*hasDescendantOfTemplate)(const PMString& item, const PMString& templateName, WidgetID panel, WidgetID tree);
};

class MTWidgetHelper {
public:
    // Sets the fifteen buttons for the template (letter case ignored) and
    // shows the selected item's owner (empty without a selection). While
    // nobody is logged on, the select-frame button is disabled too.
    static void EnableControlsOfMaster(const PMString& templateName);
    // Disables the buttons of the panels, in the order given: the main
    // panel's here, the others' through the panels' registry (a panel that
    // has not joined is skipped).
    static void DisableButtonsOfPanels(std::initializer_list<WidgetID> panels);
    // The tree's answers; nil (the default) answers as an empty tree.
    static void SetTreeQueries(const MTTreeQueries* queries);
    // The widgets of the panel the panel manager shows by that WidgetID (nil
    // when none), to enable several buttons with one look for the panel.
    static InterfacePtr<IPanelControlData> QueryPanelData(WidgetID panel);
};
