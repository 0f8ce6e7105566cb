/*
 * Defines the heads of two linked lists, one of interface factories and one of commands, and walks
 * them. LoadFactories turns each factory into a record for the object model, and FindCommand
 * returns the first command whose implementation string matches, or nil.
 */
#include "PlugIn.h"
#include "HostCommandList.h"
#include "InterfaceFactory.h"
#include "ObjectModel.h"

InterfaceFactory* InterfaceFactory::gFirstInterface = nil;
HostCommandRecord* HostCommandRecord::gFirstCommand = nil;

void PlugIn::SetBundleRef(CFBundleRef bundle) { fResourceFile = bundle ? bundle->resourcePath : std::string(); }

ErrorCode PlugIn::LoadFactories(PluginID id, ISession*) {
    ErrorCode result = kSuccess;
    for (InterfaceFactory* f = InterfaceFactory::gFirstInterface; f; f = f->fNext) {
        ImplementationRecord rec;
        rec.id = f->fID;
        rec.owner = id;
        rec.create = f->fCreate;
        rec.destroy = f->fDestroy;
        rec.sizeOf = f->fSizeOf;
        rec.readWrite = f->fReadWrite;
        // A failed registration does not stop the loop: the remaining factories are still
        // registered, and the caller gets kFailure.
        if (ObjectModel::Get().RegisterImplementation(rec) != kSuccess) result = kFailure;
    }
    return result;
}

IHostCommand* PlugIn::FindCommand(const std::string& implementation) const {
    for (HostCommandRecord* r = HostCommandRecord::gFirstCommand; r; r = r->fNext)
        if (implementation == r->fImplementation) return r->fCommand;
    return nil;
}
