// One record per registered implementation. Each record links itself into
// the plug-in's list when it is constructed (static initialisation), and
// PlugIn::LoadFactories hands the whole list to the host.
#pragma once
#include <new>
#include "IPMUnknown.h"
#include "IPMStream.h"

// Describes an implementation class to the host as an ID and plain function pointers, so that
// objects can be sized, built, streamed and destroyed without knowing the class. The macros below
// generate those functions and a static record for them. The constructor puts the record at the
// head of the list, which therefore runs from the last one constructed to the first. Nothing here
// unlinks a record, so each has to live as long as the list is used.
class InterfaceFactory {
public:
    typedef IPMUnknown* (*CreateProc)(void* memory, IPMUnknown* boss);
    // The generated function runs the destructor alone; the memory stays with whoever supplied it
    // to CreateProc.
    typedef void (*DestroyProc)(IPMUnknown* obj);
    typedef size_t (*SizeOfProc)();
    typedef void (*ReadWriteProc)(IPMUnknown* obj, IPMStream* stream, ImplementationID id);
    typedef void (*HookProc)();

    InterfaceFactory(ImplementationID id, CreateProc create, DestroyProc destroy, SizeOfProc sizeOf,
                     ReadWriteProc readWrite)
        : fID(id), fCreate(create), fDestroy(destroy), fSizeOf(sizeOf), fReadWrite(readWrite), fNext(gFirstInterface) {
        gFirstInterface = this;
    }

    ImplementationID fID;
    CreateProc fCreate;
    DestroyProc fDestroy;
    SizeOfProc fSizeOf;
    // Nil for an implementation registered without streaming, so test it before calling.
    ReadWriteProc fReadWrite;
    HookProc fHook1 = nil;
    HookProc fHook2 = nil;
    InterfaceFactory* fNext;

    // Needs constant initialisation: a record in another translation unit may read it before
    // dynamic initialisation has run in the unit that defines it.
    static InterfaceFactory* gFirstInterface;
};

// Registration of an implementation class under its ImplementationID
// constant. The generated functions are named after the constant, for
// example CreatekMTOptionsImpl_ and GetkMTOptionsImpl_InterfaceFactory().
#define HOST_FACTORY_FUNCTIONS(ImplClass, ImplName)                    \
    IPMUnknown* Create##ImplName##_(void* memory, IPMUnknown* boss) {  \
        if (!memory) return nil;                                       \
        return static_cast<IPMUnknown*>(new (memory) ImplClass(boss)); \
    }                                                                  \
    void Destroy##ImplName##_(IPMUnknown* obj) {                       \
        if (obj) static_cast<ImplClass*>(obj)->~ImplClass();           \
    }                                                                  \
    size_t SizeOf##ImplName##_() { return sizeof(ImplClass); }

// ImplName is both pasted into the function names and passed as the ID, so it has to be the bare
// name of a constant. The functions have external linkage, so registering the same name twice in
// one namespace clashes.
#define HOST_REGISTER_IMPL(ImplClass, ImplName)                                                        \
    HOST_FACTORY_FUNCTIONS(ImplClass, ImplName)                                                        \
    static InterfaceFactory g##ImplName##_Factory(ImplName, Create##ImplName##_, Destroy##ImplName##_, \
                                                  SizeOf##ImplName##_, nil);                           \
    InterfaceFactory* Get##ImplName##_InterfaceFactory() { return &g##ImplName##_Factory; }

// Persistent implementations also stream: ImplClass::ReadWrite(IPMStream*, ImplementationID).
#define HOST_REGISTER_PERSISTENT_IMPL(ImplClass, ImplName)                                             \
    HOST_FACTORY_FUNCTIONS(ImplClass, ImplName)                                                        \
    void ReadWrite##ImplName##_(IPMUnknown* obj, IPMStream* stream, ImplementationID id) {             \
        if (obj) static_cast<ImplClass*>(obj)->ReadWrite(stream, id);                                  \
    }                                                                                                  \
    static InterfaceFactory g##ImplName##_Factory(ImplName, Create##ImplName##_, Destroy##ImplName##_, \
                                                  SizeOf##ImplName##_, ReadWrite##ImplName##_);        \
    InterfaceFactory* Get##ImplName##_InterfaceFactory() { return &g##ImplName##_Factory; }

// Makes the accessor callable from another source file, where the static record itself cannot be
// named.
#define HOST_DECLARE_FACTORY_ACCESSOR(ImplName) InterfaceFactory* Get##ImplName##_InterfaceFactory();
