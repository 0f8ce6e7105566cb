// The host's object model: the registered implementations (by
// ImplementationID) and the declared boss classes (ClassID -> interface ID
// -> ImplementationID), fed by the host itself and by every plug-in's
// factories and resource file.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>
#include "HostTypes.h"
#include "PMString.h"

class IPMUnknown;
class IPMStream;
class IDataBase;

struct ImplementationRecord {
    ImplementationID id;
    PluginID owner;
    // Constructs the implementation in memory that the host provides; nil
    // for nil memory.
    IPMUnknown* (*create)(void* memory, IPMUnknown* boss) = nil;
    // Runs the destructor; the host frees the memory.
    void (*destroy)(IPMUnknown* obj) = nil;
    size_t (*sizeOf)() = nil;
    // Set for persistent implementations only.
    void (*readWrite)(IPMUnknown* obj, IPMStream* stream, ImplementationID id) = nil;
};

struct BossClassDecl {
    ClassID id;
    ClassID parent;  // kInvalidClass for none
    PMString name;
    PluginID owner;
    std::vector<std::pair<PMIID, ImplementationID>> interfaces;
};

class ObjectModel {
public:
    static ObjectModel& Get();

    // Each ImplementationID can be registered once; a second registration is
    // refused with kFailure and the first one stays.
    ErrorCode RegisterImplementation(const ImplementationRecord& record);
    const ImplementationRecord* FindImplementation(ImplementationID id) const;
    int32 CountImplementations(PluginID owner) const;
    std::vector<ImplementationID> GetImplementations(PluginID owner) const;
    void UnregisterPlugin(PluginID owner);

    // A class can be declared once; add-ins extend a declared class (or one
    // declared later) with further interfaces.
    ErrorCode DeclareClass(const BossClassDecl& decl);
    void AddIn(ClassID cls, PluginID owner, const std::vector<std::pair<PMIID, ImplementationID>>& interfaces);
    bool16 IsClassDeclared(ClassID cls) const;
    // Objects of the class in a database are made when first asked for (an
    // interface instantiated, or data read into them): until then an object
    // costs its class alone. For classes whose implementations do nothing
    // on being made (a document's default styles and colours). A class a
    // plug-in adds interfaces to is made at once all the same.
    void SetMadeWhenAsked(ClassID cls);
    bool16 IsMadeWhenAsked(ClassID cls) const;
    // Every interface of the class, its parents' included (the class's own
    // entry wins over an inherited one for the same interface ID).
    std::vector<std::pair<PMIID, ImplementationID>> GetInterfaces(ClassID cls) const;
    typedef std::vector<std::pair<PMIID, ImplementationID>> InterfaceList;
    // The same, made once per class and shared: valid until a class is
    // declared, added to or dropped.
    const InterfaceList& InterfacesOf(ClassID cls) const;
    bool16 ClassHasInterface(ClassID cls, PMIID iid) const;
    std::vector<ClassID> GetClassesWithInterface(PMIID iid) const;

    // Creates a boss outside any database (commands, utilities, services),
    // with one reference for the caller; nil for an unknown class.
    IPMUnknown* CreateInstance(ClassID cls, PMIID iid = PMIID(0x1));

    // Names that resource files may use in place of numbers.
    void DefineName(const std::string& name, uint32 value);
    bool16 LookUpName(const std::string& name, uint32& value) const;

    void Reset();

private:
    // Drops the interface lists made for classes and the classes found by
    // interface, when the classes or add-ins change.
    void DropCaches();
    std::map<uint32, ImplementationRecord> fImpls;
    std::map<uint32, BossClassDecl> fClasses;
    std::map<uint32, std::vector<std::pair<PluginID, std::vector<std::pair<PMIID, ImplementationID>>>>> fAddIns;
    std::map<std::string, uint32> fNames;
    std::set<uint32> fMadeWhenAsked;
    mutable std::map<uint32, InterfaceList> fInterfaceCache;           // class -> interfaces
    mutable std::map<uint32, std::vector<ClassID>> fClassesWithCache;  // interface -> classes
};
