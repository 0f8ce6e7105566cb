// The session store as the rest of the system reads and writes it; reached
// as a utility interface (UtilsBoss::QueryUtils<IMTFacade>()).
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "ZantrixID.h"

class IMTFacade : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x03 };
    // Writes one pair through MTChangeOptionsCmd; the command's error code,
    // 1 when there is no session workspace or no command.
    virtual ErrorCode SetKeyValuePair(PMString key, PMString value) = 0;
    // "" when the key is absent or there is no store.
    virtual PMString GetValueFromKey(PMString key) = 0;
    // values[i] is GetValueFromKey(keys[i]), the store looked for once.
    virtual void GetValuesFromKeys(const PMString* keys, PMString* values, int32 count) = 0;
    virtual ~IMTFacade() = default;
};
