// The library and extensions browsers join the shell's panel registry and
// the button dispatcher: their refreshes, their enabling (with every
// button whose command is not built left off), and the commands their
// buttons run.
#include "EBButtonEvents.h"
#include "EBWidgetHelper.h"
#include "LBButtonEvents.h"
#include "LBWidgetHelper.h"
#include "MTBrowserRoutes.h"
#include "MTButtonRoutes.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "ProjectTVHelper.h"

namespace {

// The order matters: the helper sets every library button, including those without a command, so
// these are switched off afterwards; the other way round the table could switch them on again.
void EnableLibraryPanel(const PMString& templateName) {
    LBWidgetHelper::EnableControlsOfMaster(templateName);
    MTButtonRoutes::DisableButtonsWithoutCommand(kLBPanelWidgetID);
}

// The same two steps in the same order as for the library panel.
void EnableExtensionsPanel(const PMString& templateName) {
    EBWidgetHelper::EnableControlsOfMaster(templateName);
    MTButtonRoutes::DisableButtonsWithoutCommand(kEBPanelWidgetID);
}

// Empties both halves of the pending cut or copy; MTBrowserTasks::CheckPaste refuses when either
// is empty.
void ForgetPendingPaste() {
    MTSessionKeys::SetValue("cpCommand", "");
    MTSessionKeys::SetValue("cpItemID", "");
}

}  // namespace

// The enabling functions registered are the wrappers above, not the helpers' own, so that the
// buttons without a command are switched off as well.
MT_REGISTER_PANEL(LibraryPanel, kLBPanelWidgetID, &LBButtonEvents::RefreshProjectContext, &EnableLibraryPanel, nullptr)
MT_REGISTER_PANEL(ExtensionsPanel, kEBPanelWidgetID, &EBButtonEvents::RefreshProjectContext, &EnableExtensionsPanel,
                  nullptr)

void LBButtonRoutes::Refresh(const MTButtonRoute& route) {
    // The item comes from the tree itself, not from the SelectedItemID key; an empty one asks for
    // the rebuild from the library root.
    LBButtonEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void LBButtonRoutes::AddFolder(const MTButtonRoute&) { LBButtonEvents::AddLibraryFolder(); }
void LBButtonRoutes::Paste(const MTButtonRoute&) {
    // Only a true answer clears the keys, so a refused paste can be tried again on another target.
    if (LBButtonEvents::ProcessCopyPasteCommand()) ForgetPendingPaste();
}
void LBButtonRoutes::MoveFirst(const MTButtonRoute&) { LBButtonEvents::MoveSelectedItemFirst(1); }
// Last place is the first-place move called with 0, just as down is the up move called with 0.
void LBButtonRoutes::MoveLast(const MTButtonRoute&) { LBButtonEvents::MoveSelectedItemFirst(0); }
void LBButtonRoutes::MoveUp(const MTButtonRoute&) { LBButtonEvents::MoveSelectedItem(1); }
void LBButtonRoutes::MoveDown(const MTButtonRoute&) { LBButtonEvents::MoveSelectedItem(0); }

void EBButtonRoutes::Refresh(const MTButtonRoute& route) {
    EBButtonEvents::RefreshProjectContext(ProjectTVHelper::GetSelectedTreeItemId(route.panel, route.tree));
}
void EBButtonRoutes::Load(const MTButtonRoute&) { EBButtonEvents::LoadSelectedItem(); }
void EBButtonRoutes::InsertVariable(const MTButtonRoute&) { EBButtonEvents::CreateVar(); }
void EBButtonRoutes::Save(const MTButtonRoute&) { EBButtonEvents::SaveSelectedItem(); }
void EBButtonRoutes::AddItem(const MTButtonRoute&) { EBButtonEvents::AddItem(); }
void EBButtonRoutes::AddFolder(const MTButtonRoute&) { EBButtonEvents::AddLibraryFolder(); }
void EBButtonRoutes::Delete(const MTButtonRoute&) { EBButtonEvents::DeleteSelectedItem(); }
void EBButtonRoutes::Paste(const MTButtonRoute&) {
    // Clears the same two session keys as the library's paste, so a success here also ends a cut
    // or copy made there.
    if (EBButtonEvents::ProcessCopyPasteCommand()) ForgetPendingPaste();
}
void EBButtonRoutes::MoveFirst(const MTButtonRoute&) { EBButtonEvents::MoveSelectedItemFirst(1); }
void EBButtonRoutes::MoveLast(const MTButtonRoute&) { EBButtonEvents::MoveSelectedItemFirst(0); }
void EBButtonRoutes::MoveUp(const MTButtonRoute&) { EBButtonEvents::MoveSelectedItem(1); }
void EBButtonRoutes::MoveDown(const MTButtonRoute&) { EBButtonEvents::MoveSelectedItem(0); }
