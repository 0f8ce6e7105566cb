// ServerStore: what the stand-in content server holds, loaded from a
// fixture folder (fixture.json and the folder files/), and every change
// that clients make to it. Not thread-safe: the server serialises access.
//
// Items form one tree (projects, books, documents, pages, frames, media,
// masters, renderings, snippets, libraries, settings items). Each item
// has an ID, a name, a display name, a template name, children in order,
// privileges, an icon, data fields and optional files: its publishing XML,
// rendering XML, text pattern, master document, media file and thumbnail.
// Files are names relative to files/; uploads are kept in memory and, when
// the store saves to disk, under files/uploads/.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct StoreItem {
    std::string id;
    std::string name;
    std::string displayName;
    std::string templateName;
    std::string toolTip;
    std::string icon;
    std::string addInfo;
    std::string itemField;
    std::string itemReference;
    std::string parent;
    std::vector<std::string> children;
    int privilege = 63;
    bool contentItem = false;
    std::map<std::string, std::string> fields;
    // Files below files/ (or uploads).
    std::string publishXml, renderXml, textPattern, masterFile, mediaFile, thumbnailFile;
    std::string workflowState;
    std::string checkedOutBy;
    std::string owner;
    std::string attributesXml, itemXml, contentXml;  // last saved by a client
    // The parent item as last found, while the tree keeps its shape (the
    // store's count of changes to it); a path walks up by it.
    mutable const StoreItem* parentItem = nullptr;
    mutable uint64_t parentShape = 0;
};

struct StoreUser {
    std::string name;
    std::string password;
    int defaultLanguage = 0;
};

struct StoreLanguage {
    std::string name;
    std::string flagFile;
};

struct WorkflowCommand {
    std::string id, name, to;
};
struct WorkflowState {
    std::string id, name;
    std::vector<WorkflowCommand> commands;
};

// The privilege bits that CheckRequestedPrivelege names.
enum StorePrivilege : int { kMayCreate = 1, kMayWrite = 2, kMayDelete = 4, kMayRename = 8 };

class ServerStore {
public:
    ServerStore() = default;
    // Items keep pointers to their parents in this store: a copy would
    // share them; a move takes the items along.
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;
    ServerStore(ServerStore&&) = default;
    ServerStore& operator=(ServerStore&&) = default;
    // Reads <folder>/fixture.json; false with a message on a bad fixture.
    bool Load(const std::string& folder, std::string* error);
    // Writes the store back to <folder>/fixture.json and the uploads to
    // <folder>/files/uploads/ after every change (off by default).
    void SetSaveToDisk(bool save) { fSave = save; }
    // Told what could not be written (a save of the fixture, an upload),
    // with the file and the cause.
    void SetFailureReporter(std::function<void(const std::string&)> report) { fReport = std::move(report); }

    const std::string& Folder() const { return fFolder; }

    // ---- users and sessions
    const StoreUser* FindUser(const std::string& name) const;
    bool CheckPassword(const std::string& user, const std::string& password) const;

    // ---- reading
    const StoreItem* Find(const std::string& id) const;
    StoreItem* Find(const std::string& id);
    // An item by its ID, or by its path of names ("/Projects/Catalogue").
    const StoreItem* FindByPath(const std::string& path) const;
    // "/" and the names from the root down to the item, joined by "/";
    // linear in the path's length.
    std::string PathOf(const StoreItem& item) const;
    // The item's parent; nil for a root.
    const StoreItem* ParentOf(const StoreItem& item) const;
    std::vector<std::string> Roots() const;
    size_t ItemCount() const { return fItems.size(); }
    std::string Setting(const std::string& key) const;
    std::string Setting(const std::string& group, const std::string& key) const;
    const std::vector<StoreLanguage>& Languages() const { return fLanguages; }
    const WorkflowState* FindState(const std::string& id) const;
    // The file on disk that holds an upload, by the upload's name below
    // files/; "" for none. Uploads are kept on disk, never in memory: in the
    // fixture's files/uploads/ when saving, else in a folder of the
    // system's temporary folder that goes with the store.
    std::string UploadPath(const std::string& file) const;

    // The tree record of one item (15 tokens, each ended by ";").
    std::string Record(const StoreItem& item) const;
    // The ancestor (or the item) with that template, ignoring case.
    const StoreItem* Ancestor(const std::string& id, const std::string& templateName) const;
    std::vector<const StoreItem*> Descendants(const std::string& id) const;
    int LinksTo(const std::string& id) const;

    // ---- changes (false or "" when refused)
    std::string Create(const std::string& parent, const std::string& templateName, const std::string& name,
                       const std::string& displayName);
    bool Delete(const std::string& id);
    bool Move(const std::string& id, const std::string& newParent);
    std::string Copy(const std::string& id, const std::string& newParent, bool withChildren, size_t position);
    bool Reorder(const std::string& id, int moveType);
    bool SetField(const std::string& id, const std::string& field, const std::string& value);
    // Keeps the bytes as an upload of the item, by the name's last part made
    // harmless; the upload's name below files/, or "" when it cannot be
    // kept. A file is put in place whole, through a temporary file and a
    // rename; what a client sent is also made durable first (synced), while
    // what the server makes anew on each request (a rendering, the
    // publishing XML) is not, as the next request makes it again.
    enum class Keeping { kDurable, kMadeAnew };
    std::string StoreUpload(const std::string& item, const std::string& fileName, const std::string& bytes,
                            Keeping keeping = Keeping::kDurable);
    // Records a change: saves to disk when asked to (a save that fails is
    // told to the failure reporter, the change kept in memory).
    void Changed();

    static bool IsValidName(const std::string& name);
    static bool HasPrivilege(const StoreItem& item, int bits) { return (item.privilege & bits) == bits; }

private:
    std::string NewId();
    void Save() const;

    std::string fFolder;
    bool fSave = false;
    std::function<void(const std::string&)> fReport;
    // Changes with every change of which item is whose parent (items are
    // changed only through the store): the parents found before are then
    // found again.
    static uint64_t NewShape();
    uint64_t fShape = NewShape();
    std::map<std::string, StoreItem> fItems;
    std::vector<std::string> fOrder;  // fixture order, for Roots and saving
    std::vector<StoreUser> fUsers;
    std::vector<StoreLanguage> fLanguages;
    std::map<std::string, std::string> fSettings;
    std::map<std::string, std::map<std::string, std::string>> fSettingGroups;
    std::map<std::string, WorkflowState> fStates;
    std::map<std::string, std::string> fUploads;  // upload name to its file on disk
    struct UploadSpool;
    std::shared_ptr<UploadSpool> fSpool;  // made on the first upload when not saving
    uint64_t fNextId = 1;
};
