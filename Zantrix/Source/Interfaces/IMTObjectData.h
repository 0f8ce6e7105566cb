// The name of the content item that an object was made from, kept with it.
#pragma once
#include "IPMUnknown.h"
#include "WideString.h"
#include "ZantrixID.h"

class IPMStream;

class IMTObjectData : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x3A };
    virtual void SetContentItemName(const WideString& name) = 0;
    virtual WideString GetContentItemName() = 0;
    virtual ~IMTObjectData() = default;
    virtual void ReadWrite(IPMStream* stream, ImplementationID id) = 0;
};
