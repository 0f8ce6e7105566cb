#include "MTTreeClient.h"

#include "MTSessionKeys.h"
#include "TQuorvane.h"

TQuorvane* MTTreeClient::Get() {
    // The keys are made once: the trees ask for the client many times a refresh.
    static const PMString kLanguageIndex("LanguageIndex"), kUsername("Username"), kURL("URL"),
        kProjectFolder("ProjectFolder"), kServerHost("ServerHost");
    const int language = MTSessionKeys::GetValue(kLanguageIndex).GetAsNumber();
    return TQuorvane::GetInstance(MTSessionKeys::GetValue(kUsername), language, MTSessionKeys::GetValue(kURL),
                                  MTSessionKeys::GetValue(kProjectFolder), MTSessionKeys::GetValue(kServerHost));
}
