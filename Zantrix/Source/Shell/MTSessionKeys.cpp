#include "MTSessionKeys.h"

#include "IMTFacade.h"
#include "ISession.h"

PMString MTSessionKeys::GetValue(const PMString& key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey(key) : PMString();
}

ErrorCode MTSessionKeys::SetValue(const PMString& key, const PMString& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->SetKeyValuePair(key, value) : kFailure;
}

ErrorCode MTSessionKeys::ChangeValue(const PMString& key, const PMString& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (!facade) return kFailure;
    // A held value that is not empty means that the store is there.
    if (!value.IsEmpty() && facade->GetValueFromKey(key) == value) return kSuccess;
    return facade->SetKeyValuePair(key, value);
}

bool MTSessionKeys::IsLoggedOn() { return !GetValue("Username").IsEmpty(); }

namespace {
bool gSessionStarted = false;
}  // namespace

bool MTSessionKeys::IsSessionStarted() { return gSessionStarted; }

void MTSessionKeys::SetSessionStarted(bool started) { gSessionStarted = started; }
