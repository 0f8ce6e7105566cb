// MTTreeviewObserver: the selection observer of every server tree. When a
// tree's selection changes it resets fromLibraryBrowser and fromWorkBox,
// checks that the first selected item still exists on the server (warning
// "0x149700kInvalidMasterSnippetReference" when it does not, or when the
// check fails), copies the node's template and ID into SelectedMaster and
// SelectedItemID, sets the flag of the workbox or library tree, and lets
// the owning panel enable its buttons for the template. An emptied
// selection empties the two keys and disables the panel's buttons.
#pragma once
#include "ISubject.h"
#include "PMString.h"
#include "ZantrixID.h"

class MTTreeviewObserver : public CObserver {
public:
    explicit MTTreeviewObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;
    void HandleSelectionChanged(WidgetID tree);
    bool CheckIfItemExists(const PMString& id);
};
