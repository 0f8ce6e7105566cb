#include "ServiceProviders.h"

#include <algorithm>

#include "HostIDs.h"

bool16 HostServices::ServesSignal(ClassID cls, ServiceID signal) {
    ObjectModel& om = ObjectModel::Get();
    if (!om.ClassHasInterface(cls, IID_IK2SERVICEPROVIDER)) return kTrue;
    InterfacePtr<IK2ServiceProvider> provider(
        static_cast<IK2ServiceProvider*>(om.CreateInstance(cls, IID_IK2SERVICEPROVIDER)));
    if (!provider) return kFalse;
    K2Vector<ServiceID> ids;
    provider->GetServiceIDs(ids);
    return std::find(ids.begin(), ids.end(), signal) != ids.end() ? kTrue : kFalse;
}
