/*
 * Runs the host from start to quit. Start sets the locale and the cache folder, registers the
 * host's own object model, loads the plug-ins, and only then makes the session, restores its
 * workspace and runs the services the plug-ins named. Quit goes the other way: it saves the
 * workspace while the session still lives and closes the libraries once the session is deleted.
 * Both work on the one HostApplication, whose fPlugins and fServices fill as LoadPlugin succeeds.
 * SaveWorkspace and LoadWorkspace move the same fields in the same order, so they must change
 * together.
 */
#include "HostApplication.h"
#include "HostUI.h"
#include "UIResources.h"
#include "HostRegistration.h"
#include "HostSession.h"
#include "IDFile.h"
#include "IDataBase.h"
#include "IPMStream.h"
#include "LocaleSetting.h"
#include "ReplacingFile.h"
#include "StringTables.h"

#include <dlfcn.h>
#include <cstdio>

void HostSetCacheRoot(const std::string& root);

HostApplication& HostApplication::Get() {
    static HostApplication app;
    return app;
}

namespace {

const char kWorkspaceMagic[4] = {'L', 'H', 'W', 'S'};
// LoadWorkspace ignores a file with another number, so a new layout of the file needs a new number
// here.
const int32 kWorkspaceVersion = 1;

// The session workspace file: magic, version, then every object of the
// session database with the bytes of its persistent implementations,
// replaced whole (FileUtils::ReplacingFile). "" when it is saved, else why
// not, in the system's words.
std::string SaveWorkspace(IDataBase* db, const std::string& path) {
    MemoryWriteStream s;
    for (char c : kWorkspaceMagic) {
        // The Xfer calls take a variable by reference, since a reading stream fills it through the
        // same call, so each value is copied to a local before it is written.
        uint8 b = static_cast<uint8>(c);
        s.XferByte(b);
    }
    int32 version = kWorkspaceVersion;
    s.XferInt32(version);
    IDataBase::ObjectImages images;
    db->WriteImages(&images);
    int32 count = static_cast<int32>(images.size());
    s.XferInt32(count);
    for (size_t i = 0; i < images.size(); ++i) {
        const IDataBase::ObjectImages::Object& img = images[i];
        int32 uid = static_cast<int32>(img.uid.Get()), cls = static_cast<int32>(img.cls.Get());
        int32 n = static_cast<int32>(img.partCount);
        s.XferInt32(uid);
        s.XferInt32(cls);
        s.XferInt32(n);
        for (const auto* d = images.PartsOf(img); d != images.PartsOf(img) + img.partCount; ++d) {
            int32 impl = static_cast<int32>(d->impl.Get()), size = static_cast<int32>(d->size);
            s.XferInt32(impl);
            s.XferInt32(size);
            for (const uint8* at = images.BytesOf(*d); at != images.BytesOf(*d) + d->size; ++at) {
                uint8 byte = *at;
                s.XferByte(byte);
            }
        }
    }
    IDFile file(path);
    FileUtils::CreateFolderIfNeeded(FileUtils::GetPathOnly(file));
    FileUtils::ReplacingFile out(file);
    out.Write(s.Bytes().data(), s.Bytes().size());
    return out.Commit() ? std::string() : out.GetFailure();
}

// A file that is missing, foreign or cut short changes nothing it cannot
// read whole: the images are read first and applied afterwards. Only a
// regular file is read (a FIFO or a device there would hold the start).
void LoadWorkspace(IDataBase* db, const std::string& path) {
    FILE* file = FileUtils::OpenRegularFile(IDFile(path));
    if (!file) return;
    std::vector<uint8> bytes;
    uint8 buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool readWhole = !std::ferror(file);
    std::fclose(file);
    if (!readWhole) return;
    MemoryReadStream s(bytes);
    for (char c : kWorkspaceMagic) {
        uint8 b = 0;
        s.XferByte(b);
        if (b != static_cast<uint8>(c)) return;
    }
    int32 version = 0, count = 0;
    s.XferInt32(version);
    s.XferInt32(count);
    if (version != kWorkspaceVersion || count < 0) return;
    std::vector<IDataBase::ObjectImage> images;
    // A damaged count cannot keep this loop running, because it ends at the first read that fails.
    for (int32 i = 0; i < count && !s.Failed(); ++i) {
        int32 uid = 0, cls = 0, n = 0;
        s.XferInt32(uid);
        s.XferInt32(cls);
        s.XferInt32(n);
        IDataBase::ObjectImage img{UID(static_cast<uint32>(uid)), ClassID(static_cast<uint32>(cls)), {}};
        for (int32 k = 0; k < n && !s.Failed(); ++k) {
            int32 impl = 0, size = 0;
            s.XferInt32(impl);
            s.XferInt32(size);
            // No part can be longer than the whole file, so a damaged length stops the load before
            // it is used to read; nothing has been applied by then.
            if (size < 0 || static_cast<size_t>(size) > bytes.size()) return;
            std::vector<uint8> data;
            s.XferBytes(data, size);
            img.data.emplace_back(ImplementationID(static_cast<uint32>(impl)), data);
        }
        images.push_back(img);
    }
    if (s.Failed()) return;
    for (const auto& img : images) db->ReadImage(img);
}

}  // namespace

// Only a dot after the last slash counts as an extension: "/p/libA.so" gives
// "/p/libA.resources.json", while "/v1.2/libA" keeps its whole path and gives
// "/v1.2/libA.resources.json".
std::string GetResourceFilePath(const std::string& libraryPath) {
    std::string base = libraryPath;
    size_t slash = base.rfind('/');
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + ".resources.json";
}

bool HostApplication::LoadPlugin(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved symbol fail here and not at some later call, RTLD_LOCAL keeps
    // the GetPlugIn of one library from being seen by the others, and RTLD_NODELETE leaves the
    // code mapped even after dlclose.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        if (error) *error = "cannot load the plug-in " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    GetPlugInProc getPlugIn = reinterpret_cast<GetPlugInProc>(dlsym(handle, "GetPlugIn"));
    IPlugIn* plugIn = getPlugIn ? getPlugIn() : nil;
    if (!plugIn) {
        if (error) *error = "the library " + path + " exports no GetPlugIn";
        dlclose(handle);
        return false;
    }
    // Until the record is in fPlugins this method owns the handle, so each failure up to there
    // closes it.
    LoadedPlugin lp;
    lp.handle = handle;
    lp.plugIn = plugIn;
    lp.bundle.libraryPath = path;
    lp.bundle.resourcePath = GetResourceFilePath(path);

    // The resource file names the plug-in's ID; the host hands it over.
    std::vector<ClassID> services;
    std::string name;
    // Only looked for here: LoadResourceFile reads a regular file only,
    // and says why another is refused.
    if (!FileUtils::DoesFileExist(IDFile(lp.bundle.resourcePath))) {
        if (error) *error = "the plug-in " + path + " has no resource file " + lp.bundle.resourcePath;
        dlclose(handle);
        return false;
    }
    PluginID pid;
    if (!LoadResourceFile(lp.bundle.resourcePath, &pid, &services, &name, &lp.commands, error)) {
        dlclose(handle);
        return false;
    }
    lp.name = name;
    lp.id = pid;
    plugIn->SetPluginID(lp.id);
    plugIn->SetBundleRef(&fPlugins.emplace_back(lp).bundle);
    // From here on fPlugins holds the handle, so a failure closes nothing; the Quit that Start
    // then calls unloads and closes this plug-in with the others.
    if (plugIn->LoadFactories(lp.id, GetExecutionContextSession()) != kSuccess) {
        if (error) *error = "the plug-in " + path + " registers an implementation ID twice";
        return false;
    }
    plugIn->Load(GetExecutionContextSession());
    fServices.insert(fServices.end(), services.begin(), services.end());
    return true;
}

bool HostApplication::Start(const HostOptions& options, std::string* error) {
    if (fRunning) return true;
    fOptions = options;
    fWorkspaceFailure.clear();
    LocaleSetting::SetProductFS(options.productFS);
    LocaleSetting::SetLocaleName(options.locale);
    StringTables::SetLocale(options.locale);
    HostSetCacheRoot(options.cacheRoot);
    IDFile cache;
    FileUtils::GetAppCacheFolder(&cache);
    fWorkspaceFile = options.workspaceFile;
    if (fWorkspaceFile.empty()) {
        IDFile ws = cache;
        FileUtils::AppendPath(&ws, PMString("LayoutHost/SessionWorkspace.bin"));
        fWorkspaceFile = ws.GetPath();
    }

    // Must come before the plug-ins, whose resource files may use names that are looked up in the
    // object model.
    RegisterHostObjectModel();
    // With no current session, a Quit after a failed plug-in skips the saving and leaves the
    // earlier workspace file alone.
    HostSession::SetCurrent(nil);
    for (const std::string& p : options.plugins)
        if (!LoadPlugin(p, error)) {
            fRunning = true;  // let Quit undo what was loaded
            Quit();
            return false;
        }
    // The session is made after the factories are installed, so its
    // workspace aggregates every plug-in's add-ins.
    HostSession* session = new HostSession();
    HostSession::SetCurrent(session);
    LoadWorkspace(session->GetSessionDataBase(), fWorkspaceFile);
    session->GetSessionDataBase()->SetModified(kFalse);
    // Set before the user interface and the services start, so IsRunning is already true for code
    // they call.
    fRunning = true;
    HostUI::Start();
    RunServices(true);
    return true;
}

IHostCommand* HostApplication::FindCommand(const std::string& name, const HostCommandDecl** decl) const {
    for (const LoadedPlugin& p : fPlugins)
        for (const HostCommandDecl& d : p.commands)
            if (d.name == name) {
                // Set even when the plug-in turns out not to implement the command, so a caller
                // can tell that case from an undeclared name, which gives a nil declaration. The
                // first plug-in loaded wins for a name declared twice.
                if (decl) *decl = &d;
                return p.plugIn->FindCommand(d.implementation);
            }
    if (decl) *decl = nil;
    return nil;
}

// Start-up and shut-down both go through the services in the order the plug-ins were loaded; a
// class without the service interface is skipped.
void HostApplication::RunServices(bool startup) {
    for (ClassID cls : fServices) {
        InterfacePtr<IStartupShutdownService> svc(
            static_cast<IStartupShutdownService*>(ObjectModel::Get().CreateInstance(cls, IID_ISTARTUPSHUTDOWN)));
        if (!svc) continue;
        if (startup)
            svc->Startup();
        else
            svc->Shutdown();
    }
}

bool HostApplication::Quit() {
    // A second Quit repeats the outcome of the last one.
    if (!fRunning) return fWorkspaceFailure.empty();
    HostSession* session = HostSession::GetCurrent();
    if (session) {
        RunServices(false);
        HostUI::Quit();
        HostModuleRegistrar::RunQuitHooks();
        // Saved after the services and the hooks, so what they change in the session is still
        // stored, and before the session is deleted.
        fWorkspaceFailure = SaveWorkspace(session->GetSessionDataBase(), fWorkspaceFile);
        HostSession::SetCurrent(nil);
        delete session;
    }
    // Last loaded, first unloaded. Every plug-in is unloaded before the first library is closed.
    for (auto it = fPlugins.rbegin(); it != fPlugins.rend(); ++it) {
        it->plugIn->Unload();
        ObjectModel::Get().UnregisterPlugin(it->id);
    }
    // Objects of the plug-ins are gone with the session; the libraries can go.
    for (auto it = fPlugins.rbegin(); it != fPlugins.rend(); ++it) dlclose(it->handle);
    fPlugins.clear();
    fServices.clear();
    // Empties what Start fills, so a later Start in the same process registers everything anew.
    ObjectModel::Get().Reset();
    StringTables::Clear();
    HostUIResources::Clear();
    fRunning = false;
    return fWorkspaceFailure.empty();
}
