#include "ServiceProviders.h"

#include <algorithm>

#include "HostIDs.h"
#include "ObjectModelChanges.h"

namespace {
// What a class serves: every signal (no provider), or the signals its
// provider lists (none when the provider cannot be made).
struct ServedSignals {
    bool every = false;
    K2Vector<ServiceID> ids;
};

// A provider is asked once per class for its list, and the lists are kept
// while the object model stays as it was: a plug-in loaded or unloaded, a
// class declared or added to, or an implementation registered asks again.
const ServedSignals& ServedSignalsOf(ClassID cls) {
    // kept to the end of the process: a document may close while statics go
    static auto& kept = *new KeptWhileModelUnchanged<ServedSignals>();
    if (const ServedSignals* served = kept.Find(cls.Get())) return *served;
    ServedSignals served;
    ObjectModel& om = ObjectModel::Get();
    if (!om.ClassHasInterface(cls, IID_IK2SERVICEPROVIDER)) {
        served.every = true;
    } else {
        InterfacePtr<IK2ServiceProvider> provider(
            static_cast<IK2ServiceProvider*>(om.CreateInstance(cls, IID_IK2SERVICEPROVIDER)));
        if (provider) provider->GetServiceIDs(served.ids);
    }
    // making the provider may have changed the model: what it serves holds
    // for the model as it is now
    return kept.Keep(cls.Get(), std::move(served));
}
}  // namespace

bool16 HostServices::ServesSignal(ClassID cls, ServiceID signal) {
    const ServedSignals& served = ServedSignalsOf(cls);
    if (served.every) return kTrue;
    return std::find(served.ids.begin(), served.ids.end(), signal) != served.ids.end() ? kTrue : kFalse;
}
