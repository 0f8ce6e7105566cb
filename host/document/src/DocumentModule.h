// How other host modules (the text model, ...) keep their own data with a
// document: a section under "modules" of the document file, and calls on
// the changes of the document's objects. Internal to the host: the file
// format's JSON stays inside the host library.
#pragma once
#include <nlohmann/json.hpp>
#include <vector>
#include "UIDRef.h"

// A host module that keeps data per document. Register it once (at host
// start, from a HostModuleRegistrar function); the model calls it for every
// document. Calls arrive on the host thread while the document is open.
class IDocumentModule {
public:
    virtual ~IDocumentModule() = default;
    // The key of the module's section under "modules".
    virtual const char* GetSectionName() const = 0;
    virtual void DocumentCreated(const UIDRef&) {}
    // Before the document's database goes away.
    virtual void DocumentClosing(const UIDRef&) {}
    // Writes the module's section (an object); nothing written: no section.
    virtual void WriteSection(const UIDRef& document, nlohmann::json& section) = 0;
    // Reads the section back after every object of the document exists.
    // false refuses the whole file.
    virtual bool ReadSection(const UIDRef& document, const nlohmann::json& section) = 0;
    // An object is being deleted (its UID is still valid).
    virtual void ObjectDeleting(const UIDRef&) {}
    // An object was copied (duplicate, master override) to `copy`.
    virtual void ObjectCopied(const UIDRef& /*original*/, const UIDRef& /*copy*/) {}
    // The text of `removed` was joined to the end of `kept` (LinkFrames);
    // `removed` is deleted afterwards.
    virtual void StoriesJoined(const UIDRef& /*kept*/, const UIDRef& /*removed*/) {}
    // The frames from `firstFrameIndex` on of `original`'s thread now show
    // the new story `split` (UnlinkAfter).
    virtual void StorySplit(const UIDRef& /*original*/, const UIDRef& /*split*/, int32 /*firstFrameIndex*/) {}
    // Whether objects of the class are the module's own (kept in its
    // section, not in the model's records); the file reader counts them apart.
    virtual bool OwnsObjectClass(ClassID /*cls*/) const { return false; }
};

namespace HostDocumentFile {
// Modules are kept for the life of the process; the model does not own them.
void RegisterModule(IDocumentModule* module);
const std::vector<IDocumentModule*>& GetModules();
}  // namespace HostDocumentFile
