/*
 * Gives callers the front document and the session's settings. Each call asks the host or the
 * session store again, so a changed logon or server takes effect at the next call without any
 * reset here.
 */
#include "MTDocumentContext.h"

#include "IMTFacade.h"
#include "ISession.h"
#include "LayoutContext.h"
#include "TQuorvane.h"

UIDRef MTDocumentContext::GetFrontDocument() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextDocument() : UIDRef::gNull;
}

PMString MTDocumentContext::GetSessionValue(const PMString& key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey(key) : PMString();
}

TQuorvane* MTDocumentContext::GetClient() {
    int32 error = 0;
    int32 language = GetSessionValue(PMString("LanguageIndex")).GetAsNumber(&error);
    // A language index that does not parse as a number falls back to 0 instead of stopping the
    // client from being obtained.
    if (error != 0) language = 0;
    return TQuorvane::GetInstance(GetSessionValue(PMString("Username")), language, GetSessionValue(PMString("URL")),
                                  GetSessionValue(PMString("ProjectFolder")), GetSessionValue(PMString("ServerHost")));
}

bool16 MTDocumentContext::UseHighRes() {
    return GetSessionValue(PMString("UseHighRes")).IsEqual(PMString("true"), kFalse);
}
