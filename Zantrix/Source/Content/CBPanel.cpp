// The content browser joins the shell's panel registry twice: the panel
// with the items tree's refresh and the refresh button's enabling, and its
// fields tree with the fields' refresh and the insert button's enabling.
#include "CBButtonEvents.h"
#include "CBWidgetHelper.h"
#include "MTPanelRegistry.h"

MT_REGISTER_PANEL(ContentBrowser, kCBPanelWidgetID, &CBButtonEvents::RefreshProjectContext,
                  &CBWidgetHelper::EnableControlsOfMaster, nullptr)
MT_REGISTER_PANEL(ContentFields, kCBFieldsTreeViewWidgetID, &CBButtonEvents::RefreshFieldsContext,
                  &CBFieldsWidgetHelper::EnableControlsOfMaster, nullptr)
