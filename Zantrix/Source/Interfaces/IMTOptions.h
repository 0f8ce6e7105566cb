// The session store's key/value map: keys unique, in ascending key order.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "ZantrixID.h"

class IPMStream;

class IMTOptions : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x02 };
    virtual void AddKeyValuePair(PMString key, PMString value) = 0;
    virtual PMString GetValueFromKey(PMString key) = 0;
    // values[i] is GetValueFromKey(keys[i]).
    virtual void GetValuesFromKeys(const PMString* keys, PMString* values, int32 count) = 0;
    virtual PMString GetNthKey(int32 index) = 0;
    virtual int32 GetKeyValuePairCount() = 0;
    virtual ~IMTOptions() = default;
    virtual void ReadWrite(IPMStream* stream, ImplementationID id) = 0;
};
