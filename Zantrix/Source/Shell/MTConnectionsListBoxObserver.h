// MTConnectionsListBoxObserver: sits on the settings dialog's server list
// (a list-style tree view), hears its selection and enables the edit and
// remove buttons while at least one entry is selected.
#pragma once
#include "ISubject.h"

class MTConnectionsListBoxObserver : public CObserver {
public:
    explicit MTConnectionsListBoxObserver(IPMUnknown* boss) : CObserver(boss) {}

    void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;
};
