// Registration of the host's own implementations (the plug-ins use the
// factory list instead).
#pragma once
#include <new>
#include "ObjectModel.h"
#include "HostIDs.h"

template <class ImplClass>
ErrorCode RegisterHostImpl(ImplementationID id) {
    ImplementationRecord rec;
    rec.id = id;
    rec.owner = kHostPluginID;
    rec.create = [](void* mem, IPMUnknown* boss) -> IPMUnknown* {
        return mem ? static_cast<IPMUnknown*>(new (mem) ImplClass(boss)) : nil;
    };
    rec.destroy = [](IPMUnknown* obj) { static_cast<ImplClass*>(obj)->~ImplClass(); };
    rec.sizeOf = []() -> size_t { return sizeof(ImplClass); };
    return ObjectModel::Get().RegisterImplementation(rec);
}

// Declares the host's classes and registers its implementations; called
// once when the host starts.
void RegisterHostObjectModel();

// Host modules (documents, text, output, ...) each register their classes
// and implementations through one of these, defined at namespace scope in
// the module's source file; the host runs them in RegisterHostObjectModel.
class HostModuleRegistrar {
public:
    explicit HostModuleRegistrar(void (*registerFn)());
    static void RunAll();
    // Functions run when the host quits, after the shut-down services and
    // while the plug-ins are still loaded (documents close there).
    static void AddQuitHook(void (*quitFn)());
    static void RunQuitHooks();
};
