// `layout-host store`: prints the session store, one "key = value" line per
// pair in key order. Secrets are not shown.
#include <iostream>

#include "Commands.h"
#include "IMTOptions.h"
#include "ISession.h"

int RunStoreCommand(const std::vector<std::string>&) {
    ISession* session = GetExecutionContextSession();
    // A null session is not dereferenced; a default UIDRef takes its place and the test of store
    // decides.
    InterfacePtr<IMTOptions> store(session ? session->GetWorkspaceRef() : UIDRef(), IID_IMTOPTIONS);
    if (!store) {
        std::cerr << "layout-host: the plug-in's session store is not available\n";
        return 1;
    }
    int32 n = store->GetKeyValuePairCount();
    std::cout << "Session store: " << n << (n == 1 ? " key" : " keys") << "\n";
    for (int32 i = 0; i < n; ++i) {
        PMString key = store->GetNthKey(i);
        PMString value = store->GetValueFromKey(key);
        // Keys are matched by exact name, so a new secret key has to be added here or its value is
        // printed.
        bool secret = key == PMString("Password") || key == PMString("CookiesCollection");
        std::cout << "  " << key << " = ";
        // An empty secret is printed as "", which tells an unset one from a hidden one.
        if (secret && !value.IsEmpty()) std::cout << "(hidden)";
        else std::cout << '"' << value << '"';
        std::cout << "\n";
    }
    return 0;
}
