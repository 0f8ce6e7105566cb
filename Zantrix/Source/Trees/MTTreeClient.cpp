#include "MTTreeClient.h"

#include "MTSessionKeys.h"
#include "TQuorvane.h"

TQuorvane* MTTreeClient::Get() {
    const int language = MTSessionKeys::GetValue("LanguageIndex").GetAsNumber();
    return TQuorvane::GetInstance(MTSessionKeys::GetValue("Username"), language, MTSessionKeys::GetValue("URL"),
                                  MTSessionKeys::GetValue("ProjectFolder"), MTSessionKeys::GetValue("ServerHost"));
}
