// MTButtonObserver: the observer on the push buttons of every panel. A
// press of a served button resets the session flags fromLibraryBrowser and
// fromWorkBox, writes the flags of the button's row, copies the first
// selected node of the row's tree into SelectedMaster and SelectedItemID,
// and runs the row's command (MTButtonRoutes). A button whose command is
// not built does nothing; a command that needs a selection does nothing
// when its own tree has none, so it never acts on an item selected in
// another tree.
#pragma once
#include "ISubject.h"
#include "ZantrixID.h"

class MTButtonObserver : public CObserver {
public:
    explicit MTButtonObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;
    // Copies the tree's first selected node into SelectedMaster and
    // SelectedItemID; false (the keys as they were) when there is none.
    bool SetKeys(WidgetID panel, WidgetID tree);

private:
    WidgetID GetOwnWidgetID() const;
};
