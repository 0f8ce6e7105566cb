// The image viewer joins the shell's panel registry (its refresh is the
// media tree's, its enabling the two buttons') and gives the trees'
// dispatcher and selection observer its find, grid and preview.
#include "IVWidgetHelper.h"
#include "MTImageViewerLink.h"
#include "MTPanelRegistry.h"

namespace {

void RefreshTV(const PMString& item) { IVWidgetHelper().RefreshTV(item); }
void EnableControlsOfMaster(const PMString& templateName) { IVWidgetHelper().EnableControlsOfMaster(templateName); }
void Find() { IVWidgetHelper().Find(); }
void FillListContent() { IVWidgetHelper().FillListContent(); }
void ShowHidePreview(bool16 show) { IVWidgetHelper().ShowHidePreview(show); }

const MTImageViewerCalls kCalls = {&Find, &FillListContent, &ShowHidePreview};

struct InstallCalls {
    InstallCalls() { MTImageViewerLink::Install(&kCalls); }
} gInstallCalls;

}  // namespace

MT_REGISTER_PANEL(ImageViewer, kIVPanelWidgetID, &RefreshTV, &EnableControlsOfMaster, nullptr)
