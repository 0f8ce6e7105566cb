/*
 * Runs the menu action whose ID it is given and greys out the ones that need a logged-on user. The
 * menu state and the running of an action both rest on NeedsLogIn and CheckLoggedIn, so the two
 * cannot disagree on which actions are locked. After a successful log-in the language widgets are
 * set first and the browser panels are filled next. The panels are reached only through the
 * registry, by widget ID.
 */
#include "MTActionComponent.h"

#include "CAlert.h"
#include "InterfaceFactory.h"
#include "MTMenuEvents.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "MTSettingsButtonEvents.h"
#include "TGeneric.h"
#include "ZantrixID.h"

namespace {

// The product as the About box names it; fixed texts of the build.
const char* const kProductName = "Zantrix";
const char* const kProductVersion = ZX_PRODUCT_VERSION;
const char* const kProductYear = ZX_PRODUCT_YEAR;

// The actions 0x149705 + k for which bit k of the mask is set.
const uint32 kLogInMaskBase = 0x149705;
// 0x869 has bits 0, 3, 5, 6 and 11 set, which picks the IDs 0x149705, 0x149708, 0x14970A, 0x14970B
// and 0x149710.
const uint32 kLogInMask = 0x869;

}  // namespace

bool MTActionComponent::NeedsLogIn(ActionID actionID) {
    const uint32 id = actionID.Get();
    // The range test must come before the subtraction: the numbers are unsigned, so a smaller ID
    // would wrap round and give an invalid shift. 11 is the highest bit set in the mask and has to
    // grow with it.
    if (id < kLogInMaskBase || id > kLogInMaskBase + 11) return false;
    return ((kLogInMask >> (id - kLogInMaskBase)) & 1u) != 0;
}

bool MTActionComponent::CheckLoggedIn() { return MTSessionKeys::IsLoggedOn(); }

void MTActionComponent::UpdateActionStates(IActiveContext*, IActionStateList* listToUpdate, SysPoint, IPMUnknown*) {
    if (!listToUpdate) return;
    // Asked once, so that the whole list is judged by the same log-in state.
    const bool loggedIn = CheckLoggedIn();
    for (int32 i = 0; i < listToUpdate->Length(); ++i)
        if (NeedsLogIn(listToUpdate->GetNthAction(i)))
            listToUpdate->SetNthActionState(
                i, loggedIn ? IActionStateList::kEnabledAction : IActionStateList::kDisabled_Unselected);
}

void MTActionComponent::DoAction(IActiveContext*, ActionID actionID, SysPoint, IPMUnknown*) {
    // Chosen while logged off, an action that needs a user does nothing.
    if (NeedsLogIn(actionID) && !CheckLoggedIn()) return;
    MTMenuEvents menu;
    if (actionID == kMTAboutActionID)
        DoAbout();
    else if (actionID == kMTHighResActionID)
        menu.DoUseHighRes();
    else if (actionID == kMTLowResActionID)
        menu.DoUseLowRes();
    else if (actionID == kMTLogInActionID) {
        // The language index is read only after the dialog has succeeded, as the log-in may change
        // the session. A cancelled or failed log-in leaves the panels as they are.
        if (menu.DoLogInDialog()) {
            menu.SetLanguageWidgets(MTSessionKeys::GetValue("LanguageIndex").GetAsNumber());
            InitialLoadTrees();
        }
    } else if (actionID == kMTLogOffActionID)
        menu.DoLogOff();
    else if (actionID == kMTChangePasswordActionID)
        menu.ChangePassword();
    else if (actionID == kMTWipeCacheActionID)
        menu.WipeCachedFiles();
    else if (actionID == kMTLanguageActionID) {
        // The trees of the main panel and the image viewer follow the
        // language; the other panels keep theirs until they are refreshed.
        if (menu.SetLanguage()) {
            MTPanelRegistry::RefreshProjectContext(kMTPanelWidgetID, PMString());
            MTPanelRegistry::RefreshProjectContext(kIVPanelWidgetID, PMString());
        }
    } else if (actionID == kMTSettingsActionID)
        MTSettingsButtonEvents().DoSettings();
    // The server host entry only shows the server.
}

void MTActionComponent::DoAbout() {
    PMString text("0x149700kMTAboutBoxStringKey");
    text.Translate();
    // The placeholders stand in the translated text, not in the key, so Translate has to run
    // first.
    TGeneric::ReplaceString(text, "^1", kProductName);
    TGeneric::ReplaceString(text, "^2", kProductVersion);
    PMString copyright("0x149700kMTAboutBoxCopyrightStringKey");
    copyright.Translate();
    TGeneric::ReplaceString(copyright, "^1", kProductYear);
    text.Append("\n");
    text.Append(copyright);
    // The text is already translated and joined; the mark keeps the alert from looking it up as a
    // string key.
    text.SetTranslatable(kFalse);
    CAlert::ModalAlert(text, "OK", "", "", 1, 1);
}

void MTActionComponent::InitialLoadTrees() {
    MTPanelRegistry::RefreshProjectContext(kLBPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kIVPanelWidgetID, PMString());
    // The image viewer's controls are enabled after its tree has been reloaded.
    MTPanelRegistry::EnableControlsOfMaster(kIVPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kEBPanelWidgetID, PMString());
    MTPanelRegistry::EnableControlsOfMaster(kWBPanelWidgetID, PMString());
    MTPanelRegistry::EnableControlsOfSelectedItem(kRVPanelWidgetID);
    MTPanelRegistry::RefreshProjectContext(kCBPanelWidgetID, PMString());
}

HOST_REGISTER_IMPL(MTActionComponent, kMTActionComponentImpl)
