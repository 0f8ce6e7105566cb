// `layout-host store`: prints the session store, one "key = value" line per
// pair in key order. Secrets are not shown.
#include "MTStoreCommand.h"

#include <ostream>
#include <string>

#include "HostCommandList.h"
#include "HostCommandWords.h"
#include "IMTOptions.h"
#include "ISession.h"

HOST_REGISTER_COMMAND(MTStoreCommand)

int32 MTStoreCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << "usage: layout-host store\n"
               "Prints the session store, one \"key = value\" line a key (secrets hidden).\n"
               "Exit status: 0 printed, 1 the session store is not available or the output could not\n"
               "be written whole, 2 wrong use; 130, 143 or 129 stopped by SIGINT, SIGTERM or SIGHUP.\n";
        return 0;
    }
    // Help is taken only as the sole argument; with a second word beside it, "--help" is checked
    // here like other words.
    if (!HostCommandWords::CheckPlainWords("store", "", args, 0, err)) return 2;
    ISession* session = GetExecutionContextSession();
    // Without a session the query runs on an empty UIDRef, so a missing session and a missing
    // options interface end in the same message.
    InterfacePtr<IMTOptions> store(session ? session->GetWorkspaceRef() : UIDRef(), IID_IMTOPTIONS);
    if (!store) {
        err << "layout-host: the plug-in's session store is not available\n";
        return 1;
    }
    int32 n = store->GetKeyValuePairCount();
    out << "Session store: " << n << (n == 1 ? " key" : " keys") << "\n";
    for (int32 i = 0; i < n; ++i) {
        PMString key = store->GetNthKey(i);
        PMString value = store->GetValueFromKey(key);
        // These two names decide what is hidden: another secret key would print its value until it
        // is added here. An empty secret is printed as "" and not as (hidden), so that a user can
        // tell that none is stored.
        bool secret = key == PMString("Password") || key == PMString("CookiesCollection");
        out << "  " << key << " = ";
        if (secret && !value.IsEmpty())
            out << "(hidden)";
        else
            out << '"' << value << '"';
        out << "\n";
    }
    return 0;
}
