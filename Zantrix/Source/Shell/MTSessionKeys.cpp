/*
 * Passes session values to and from the key store behind IMTFacade, which is queried anew in each
 * call that needs it. Without the facade reads give empty strings and writes give kFailure. The
 * started flag is kept apart, in this process only.
 */
#include "MTSessionKeys.h"

#include <algorithm>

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

ErrorCode MTSessionKeys::ChangeValues(const PMString* keys, const PMString* values, int32 count) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (!facade) return kFailure;
    constexpr int32 kMost = 4;
    PMString held[kMost];
    ErrorCode result = kSuccess;
    // Reads in batches that fit the fixed array: a count of 6 is handled as 4 and then 2.
    for (int32 first = 0; first < count; first += kMost) {
        const int32 n = std::min(kMost, count - first);
        facade->GetValuesFromKeys(keys + first, held, n);
        for (int32 i = 0; i < n; ++i) {
            const PMString& value = values[first + i];
            // An empty value is written regardless, since an empty held value may also mean that
            // there is no store.
            if (!value.IsEmpty() && held[i] == value) continue;
            const ErrorCode written = facade->SetKeyValuePair(keys[first + i], value);
            // Keeps the first failure, while the remaining pairs are still written.
            if (result == kSuccess) result = written;
        }
    }
    return result;
}

void MTSessionKeys::GetValues(const PMString* keys, PMString* values, int32 count) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) {
        facade->GetValuesFromKeys(keys, values, count);
        return;
    }
    // Clears the caller's array so that no former contents pass for stored values.
    for (int32 i = 0; i < count; ++i) values[i] = PMString();
}

bool MTSessionKeys::IsLoggedOn() { return !GetValue("Username").IsEmpty(); }

namespace {
// Begins false in each run, whereas the stored user name can outlast one.
bool gSessionStarted = false;
}  // namespace

bool MTSessionKeys::IsSessionStarted() { return gSessionStarted; }

void MTSessionKeys::SetSessionStarted(bool started) { gSessionStarted = started; }
