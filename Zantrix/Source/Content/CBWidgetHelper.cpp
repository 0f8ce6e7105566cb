/*
 * Turns the selected node's template name into a button's state: an empty name switches either
 * button off, and a section heading also switches off inserting, since it is no field.
 */
#include "CBWidgetHelper.h"

#include "TGeneric.h"
#include "ZantrixID.h"

void CBWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    TGeneric::EnableControl(kCBRefreshButtonWidgetID, templateName.IsEmpty() ? 0 : 1, kCBPanelWidgetID);
}

void CBFieldsWidgetHelper::EnableControlsOfMaster(const PMString& templateName) {
    const bool section = templateName.IsEqual(PMString("template section"), kFalse);
    TGeneric::EnableControl(kCBInsertVarButtonWidgetID, section || templateName.IsEmpty() ? 0 : 1, kCBPanelWidgetID);
}
