// MTDialogObserver: the settings dialog's observer. Besides OK and Cancel
// (the host base) it runs the folder button (refused while a document is
// open) and the add, remove and edit buttons of the server list.
#pragma once
#include "Dialogs.h"

class MTDialogObserver : public CDialogObserver {
public:
    explicit MTDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}

    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) override;

private:
    void ChooseFolder();
    void AddServer();
    void RemoveServer();
    void EditServer();
};
