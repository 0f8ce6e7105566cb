// Service providers: the class that carries a responder may also carry a
// service provider, which names the signals (its services) the responder
// serves. The host tells a responder a signal only when its class has no
// service provider or the provider lists the signal among its service IDs.
#pragma once
#include "HostIDs.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "ObjectModel.h"
#include "PMString.h"

typedef int32 ServiceID;

class IK2ServiceProvider : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0004 };  // IID_IK2SERVICEPROVIDER
    // The provider's name, as a string key.
    virtual void GetName(PMString* name) = 0;
    // The first service ID of the provider's list.
    virtual ServiceID GetServiceID() = 0;
    virtual bool16 IsDefaultServiceProvider() = 0;
    virtual int32 GetInstantiationPolicy() = 0;
    virtual bool16 HasMultipleIDs() const = 0;
    // Appends every service ID of the provider, in its order.
    virtual void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) = 0;
};

// The host's base of service providers.
class CServiceProvider : public CPMUnknown<IK2ServiceProvider> {
public:
    explicit CServiceProvider(IPMUnknown* boss) : CPMUnknown<IK2ServiceProvider>(boss) {}
};

namespace HostServices {
// Whether a class serves the signal: true for a class without a service
// provider, else whether its provider lists the signal.
bool16 ServesSignal(ClassID cls, ServiceID signal);
}  // namespace HostServices
