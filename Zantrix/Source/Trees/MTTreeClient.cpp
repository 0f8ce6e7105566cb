#include "MTTreeClient.h"

#include "MTSessionKeys.h"
#include "TQuorvane.h"

TQuorvane* MTTreeClient::Get() {
    // The keys are made once and read together: the trees ask for the
    // client many times a refresh, and at every selection.
    enum { kLanguageIndex, kUsername, kURL, kProjectFolder, kServerHost, kKeyCount };
    static const PMString kKeys[kKeyCount] = {"LanguageIndex", "Username", "URL", "ProjectFolder", "ServerHost"};
    PMString values[kKeyCount];
    MTSessionKeys::GetValues(kKeys, values, kKeyCount);
    return TQuorvane::GetInstance(values[kUsername], values[kLanguageIndex].GetAsNumber(), values[kURL],
                                  values[kProjectFolder], values[kServerHost]);
}
