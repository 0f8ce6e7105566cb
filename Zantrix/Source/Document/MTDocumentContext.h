// What the document objects read on every call: the front document (the
// document of the host's active context), the session store's keys, and
// the client re-targeted at the session's user, language, server, project
// folder and server host, as every handler that talks to the server
// obtains it.
#pragma once
#include "PMString.h"
#include "UIDRef.h"

class TQuorvane;

class MTDocumentContext {
public:
    // UIDRef::gNull when no document is open.
    static UIDRef GetFrontDocument();
    // The session store's value of the key; "" without a store.
    static PMString GetSessionValue(const PMString& key);
    // The client re-targeted at the session's keys.
    static TQuorvane* GetClient();
    // The session key UseHighRes compared with "true", ignoring case.
    static bool16 UseHighRes();
};
