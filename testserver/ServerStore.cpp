/*
 * Keeps a tree of items, with users, settings and workflow states, in memory, and reads and writes
 * it as one JSON fixture. Items lie in a flat map by ID, and the tree is made of IDs held both
 * ways: an item's parent and the parent's ordered children. Code that changes one side must change
 * the other, keep fOrder in step, and then take a new fShape, since ParentOf trusts a remembered
 * parent pointer only while the shape number is the same. The changing methods touch memory alone;
 * the caller calls Changed afterwards, which writes the fixture when saving is on. Load must run
 * first on an empty store.
 */
#include "ServerStore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ReplacingFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// byte above 0x7F would be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool SameTemplate(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// A tree record holds no ";", "#" or "|" inside its tokens.
std::string Token(const std::string& s) {
    // Each separator becomes one "_", so "A;B" gives "A_B" and the length stays the same. The
    // change cannot be undone from the record.
    std::string out = s;
    for (char& c : out)
        if (c == ';' || c == '#' || c == '|') c = '_';
    return out;
}

// A member of another type counts as missing: with {"name": 5} the result is "", the same as with
// no name at all.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only JSON integers are taken: 7 is read as 7, while 7.0 and "7" give the fallback.
int Int(const json& j, const char* key, int otherwise) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : otherwise;
}

bool Bool(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// A member of an object, or an empty value of the same kind; the reference
// stays valid for a range loop.
const json& Member(const json& j, const char* key, bool array) {
    // Static, so that the empty values outlive the call and a reference to them can be returned.
    static const json kEmptyArray = json::array(), kEmptyObject = json::object();
    auto it = j.find(key);
    // A member of the wrong kind reads as empty, so "users": {} means no users and not an error.
    if (it != j.end() && (array ? it->is_array() : it->is_object())) return *it;
    return array ? kEmptyArray : kEmptyObject;
}
const json& List(const json& j, const char* key) { return Member(j, key, true); }
const json& Object(const json& j, const char* key) { return Member(j, key, false); }

// The member names of an item in the fixture, with the field each fills.
struct ItemText {
    const char* key;
    // Pointer to a member of StoreItem: it names the field without an item, and item.*t.member
    // applies it to one.
    std::string StoreItem::*member;
};
// Load and Save both run through this table, so one new row makes a text field both read and
// written. The ID, parent, privilege, content flag and data fields are not plain texts of this
// kind and are handled by hand in both methods. Changing a key here stops existing fixtures from
// filling that field.
const ItemText kItemTexts[] = {
    {"name", &StoreItem::name},
    {"displayName", &StoreItem::displayName},
    {"template", &StoreItem::templateName},
    {"toolTip", &StoreItem::toolTip},
    {"icon", &StoreItem::icon},
    {"addInfo", &StoreItem::addInfo},
    {"itemField", &StoreItem::itemField},
    {"itemReference", &StoreItem::itemReference},
    {"publishXml", &StoreItem::publishXml},
    {"renderXml", &StoreItem::renderXml},
    {"textPattern", &StoreItem::textPattern},
    {"master", &StoreItem::masterFile},
    {"media", &StoreItem::mediaFile},
    {"thumbnail", &StoreItem::thumbnailFile},
    {"workflow", &StoreItem::workflowState},
    {"checkedOutBy", &StoreItem::checkedOutBy},
    {"owner", &StoreItem::owner},
    {"attributesXml", &StoreItem::attributesXml},
    {"itemXml", &StoreItem::itemXml},
    {"contentXml", &StoreItem::contentXml},
};

}  // namespace

// Works in passes: read the flat lists, link children to parents, then check that each chain of
// parents ends. Lists are appended to and an ID already held counts as repeated, hence the need
// for an empty store. After a false result the store may hold part of the fixture.
bool ServerStore::Load(const std::string& folder, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    fFolder = folder;
    std::ifstream in(fs::path(folder) / "fixture.json");
    if (!in) return fail("cannot read " + (fs::path(folder) / "fixture.json").string());
    // With exceptions turned off by the last argument, bad JSON comes back as a discarded value,
    // tested on the next line.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("fixture.json is not a JSON object");

    // Users and items of the wrong type end the load with a message; languages, settings and
    // workflow entries of the wrong type are skipped.
    for (const json& u : List(j, "users")) {
        if (!u.is_object()) return fail("a user is not an object");
        StoreUser user{Str(u, "name"), Str(u, "password"), Int(u, "defaultLanguage", 0)};
        if (user.name.empty()) return fail("a user has no name");
        fUsers.push_back(user);
    }
    for (const json& l : List(j, "languages"))
        if (l.is_object()) fLanguages.push_back({Str(l, "name"), Str(l, "flag")});
    for (auto& [k, v] : Object(j, "settings").items())
        if (v.is_string()) fSettings[k] = v.get<std::string>();
    for (auto& [group, values] : Object(j, "settingGroups").items())
        if (values.is_object())
            for (auto& [k, v] : values.items())
                if (v.is_string()) fSettingGroups[group][k] = v.get<std::string>();
    for (const json& s : List(j, "workflow")) {
        if (!s.is_object()) continue;
        WorkflowState state{Str(s, "id"), Str(s, "name"), {}};
        for (const json& c : List(s, "commands"))
            if (c.is_object()) state.commands.push_back({Str(c, "id"), Str(c, "name"), Str(c, "to")});
        // States are keyed by ID, so a later state with the same ID replaces the earlier one.
        fStates[state.id] = state;
    }
    for (const json& i : List(j, "items")) {
        if (!i.is_object()) return fail("an item is not an object");
        StoreItem item;
        item.id = Str(i, "id");
        // An empty ID has to be refused because an empty parent means "root": the walks up the
        // tree end when Find("") gives nothing.
        if (item.id.empty() || fItems.count(item.id)) return fail("an item has no ID or a repeated ID: " + item.id);
        item.parent = Str(i, "parent");
        for (const ItemText& t : kItemTexts) item.*t.member = Str(i, t.key);
        // 63 sets the six lowest bits, which include create (1), write (2), delete (4) and rename
        // (8), so an item without a privilege allows all four.
        item.privilege = Int(i, "privilege", 63);
        item.contentItem = Bool(i, "content");
        for (auto& [k, v] : Object(i, "fields").items())
            if (v.is_string()) item.fields[k] = v.get<std::string>();
        fOrder.push_back(item.id);
        fItems[item.id] = item;
    }
    // Linking waits until all items are read, so a child may stand before its parent in the
    // fixture. The fixture has no list of children: their order is the order of the items array,
    // so B listed before A under one parent gives the children B, A.
    for (const std::string& id : fOrder) {
        StoreItem& item = fItems[id];
        if (item.parent.empty()) continue;
        auto parent = fItems.find(item.parent);
        if (parent == fItems.end()) return fail("item " + id + " names an unknown parent " + item.parent);
        parent->second.children.push_back(id);
    }
    // Every item must lead up to a root: a parent chain that loops would
    // make the tree endless. Each item is walked up once: a walk stops at
    // an item already known to lead to a root (linear in the items, however
    // deep the tree).
    std::set<std::string> rooted;
    for (const std::string& id : fOrder) {
        std::vector<const StoreItem*> path;
        std::set<const StoreItem*> onPath;
        // If A names B as parent and B names A, the walk from A collects A and B, meets A again
        // and fails. If S lies below the root R and comes first, its walk marks both as rooted,
        // and the later walk from R ends at once.
        for (const StoreItem* p = Find(id); p && !rooted.count(p->id); p = Find(p->parent)) {
            if (!onPath.insert(p).second) return fail("item " + id + " is its own ancestor");
            path.push_back(p);
            if (p->parent.empty()) break;
        }
        for (const StoreItem* p : path) rooted.insert(p->id);
    }
    // Only a starting point: NewId steps over numbers that fixture IDs already use.
    fNextId = fItems.size() + 1;
    fShape = NewShape();
    return true;
}

const StoreUser* ServerStore::FindUser(const std::string& name) const {
    for (const StoreUser& u : fUsers)
        if (u.name == name) return &u;
    return nullptr;
}

// A user whose password is empty in the fixture cannot pass, not even with an empty password.
bool ServerStore::CheckPassword(const std::string& user, const std::string& password) const {
    const StoreUser* u = FindUser(user);
    return u && !u->password.empty() && u->password == password;
}

// The pointer stays good while other items are added or removed, as std::map does not move its
// nodes; it ends when this item is erased. The changing methods and the remembered parents both
// depend on that.
const StoreItem* ServerStore::Find(const std::string& id) const {
    auto it = fItems.find(id);
    return it != fItems.end() ? &it->second : nullptr;
}

StoreItem* ServerStore::Find(const std::string& id) {
    auto it = fItems.find(id);
    return it != fItems.end() ? &it->second : nullptr;
}

// The first number given is 1, so the 0 in a fresh StoreItem never equals a store's shape and its
// parent is looked up on first use. The counter is atomic because stores may be made on different
// threads.
uint64_t ServerStore::NewShape() {
    // Unique among all stores, so no item can take another store's parent.
    static std::atomic<uint64_t> shapes{0};
    return ++shapes;
}

// Looks the parent up by ID once per shape and then answers from the item; the null of a root is
// remembered too. The item must belong to this store. It writes to mutable fields, so even reading
// through const methods needs the serialised access the header asks for.
const StoreItem* ServerStore::ParentOf(const StoreItem& item) const {
    if (item.parentShape != fShape) {
        item.parentItem = item.parent.empty() ? nullptr : Find(item.parent);
        item.parentShape = fShape;
    }
    return item.parentItem;
}

std::string ServerStore::PathOf(const StoreItem& item) const {
    // The names from the item up, then joined from the root down.
    std::vector<const std::string*> names{&item.name};
    size_t length = 1 + item.name.size();
    // The count of names is bounded by the count of items, so the walk ends even if the parents
    // formed a loop.
    for (const StoreItem* p = ParentOf(item); p && names.size() <= fItems.size(); p = ParentOf(*p)) {
        names.push_back(&p->name);
        length += 1 + p->name.size();
    }
    std::string path;
    // The length was summed on the way up, so the text is allocated once. For Catalogue below
    // Projects that is 1 + 9 and 1 + 8, together 19, the length of "/Projects/Catalogue".
    path.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) path.append("/").append(**it);
    return path;
}

// An ID wins over a path. Otherwise each item is tried in ID order, so of two items with the same
// path the one with the lower ID is found. The cost grows with the number of items.
const StoreItem* ServerStore::FindByPath(const std::string& path) const {
    if (const StoreItem* item = Find(path)) return item;
    // The item whose names, read up to its root, end the path one by one.
    for (const auto& [id, item] : fItems) {
        // The end of the part of the path not matched yet. For "/Projects/Catalogue" it starts at
        // 19; Catalogue matches at 10 with "/" at 9, leaving 9; Projects matches at 1 with "/" at
        // 0, leaving 0.
        size_t end = path.size();
        const StoreItem* p = &item;
        size_t depth = 0;
        for (; p && depth <= fItems.size(); p = ParentOf(*p), ++depth) {
            const std::string& name = p->name;
            // The length test must come first: both subtractions after it are unsigned and would
            // wrap round if the name and its slash were longer than what is left.
            if (end < name.size() + 1 || path.compare(end - name.size(), name.size(), name) != 0 ||
                path[end - name.size() - 1] != '/')
                break;
            end -= name.size() + 1;
        }
        // Both must hold: the walk went past a root, and no text is left in front. Otherwise
        // "/X/Projects" would match the root Projects.
        if (!p && end == 0) return &item;
    }
    return nullptr;
}

// Follows fOrder rather than the map, so roots keep the fixture's order, with later ones at the
// end, and not the order of their IDs.
std::vector<std::string> ServerStore::Roots() const {
    std::vector<std::string> roots;
    for (const std::string& id : fOrder) {
        const StoreItem* item = Find(id);
        if (item && item->parent.empty()) roots.push_back(id);
    }
    return roots;
}

// An unknown key and a key with an empty value give the same result.
std::string ServerStore::Setting(const std::string& key) const {
    auto it = fSettings.find(key);
    return it != fSettings.end() ? it->second : std::string();
}

std::string ServerStore::Setting(const std::string& group, const std::string& key) const {
    auto g = fSettingGroups.find(group);
    if (g == fSettingGroups.end()) return {};
    auto it = g->second.find(key);
    return it != g->second.end() ? it->second : std::string();
}

const WorkflowState* ServerStore::FindState(const std::string& id) const {
    auto it = fStates.find(id);
    return it != fStates.end() ? &it->second : nullptr;
}

// A folder of the system's temporary folder for the uploads of a store
// that is not saved; removed with the store.
struct ServerStore::UploadSpool {
    // Stays empty when the folder could not be made; StoreUpload then refuses the upload, and the
    // destructor has nothing to remove.
    fs::path folder;
    UploadSpool() {
        std::error_code ec;
        // mkdtemp replaces the six X characters in this string with a unique ending and creates
        // the folder, so the pattern must be writable and holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path(ec) / "zantrix-uploads-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data())) folder = pattern;
    }
    ~UploadSpool() {
        // The error code picks the overload that reports failure without throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    // A second object with the same path would remove the folder while the first still uses it.
    UploadSpool(const UploadSpool&) = delete;
    UploadSpool& operator=(const UploadSpool&) = delete;
};

std::string ServerStore::UploadPath(const std::string& file) const {
    auto it = fUploads.find(file);
    return it != fUploads.end() ? it->second : std::string();
}

// Tokens are told apart by position alone, so an empty one still gets its ";". Children A and B
// become "A|B|": each ID is cleaned by itself, and the joined list is not, as that would turn its
// own "|" into "_". The last two tokens show the referenced item and the media item by display
// name, or by name when that is empty; they are empty when the ID finds no item.
std::string ServerStore::Record(const StoreItem& item) const {
    std::string childIds;
    for (const std::string& c : item.children) childIds += Token(c) + "|";
    const StoreItem* reference = Find(item.itemReference);
    const StoreItem* media = nullptr;
    auto mediaField = item.fields.find("Media");
    if (mediaField != item.fields.end()) media = Find(mediaField->second);
    const std::string tokens[] = {
        Token(item.id),
        Token(item.name),
        Token(item.displayName),
        Token(item.templateName),
        Token(item.toolTip),
        Token(PathOf(item)),
        "",
        childIds,
        std::to_string(item.privilege),
        Token(item.icon),
        Token(item.addInfo),
        Token(item.itemField),
        Token(item.itemReference),
        reference ? Token(reference->displayName.empty() ? reference->name : reference->displayName) : "",
        media ? Token(media->displayName.empty() ? media->name : media->displayName) : "",
    };
    std::string record;
    for (const std::string& t : tokens) record += t + ";";
    return record;
}

// The item itself is tested first, so one that already has the template is its own answer.
const StoreItem* ServerStore::Ancestor(const std::string& id, const std::string& templateName) const {
    size_t depth = 0;
    for (const StoreItem* p = Find(id); p && depth <= fItems.size(); p = Find(p->parent), ++depth)
        if (SameTemplate(p->templateName, templateName)) return p;
    return nullptr;
}

// Lists each item before its children and leaves out the starting item; an unknown ID gives an
// empty list. The pointers last until the items are deleted.
std::vector<const StoreItem*> ServerStore::Descendants(const std::string& id) const {
    // Tree order without recursion: a chain of any depth needs no stack.
    std::vector<const StoreItem*> out;
    std::vector<const StoreItem*> pending;
    auto pushChildren = [&](const StoreItem* p) {
        // Pushed in reverse, as the last one pushed is taken first. With children A and B, and A1
        // below A, the stack holds B, A; A is taken, A1 is pushed and taken, then B: the result is
        // A, A1, B.
        for (auto c = p->children.rbegin(); c != p->children.rend(); ++c)
            if (const StoreItem* child = Find(*c)) pending.push_back(child);
    };
    if (const StoreItem* p = Find(id)) pushChildren(p);
    while (!pending.empty()) {
        const StoreItem* item = pending.back();
        pending.pop_back();
        out.push_back(item);
        pushChildren(item);
    }
    return out;
}

// Goes through all items on each call, as no index of references is kept.
int ServerStore::LinksTo(const std::string& id) const {
    int n = 0;
    for (const auto& [key, item] : fItems)
        if (item.itemReference == id) ++n;
    return n;
}

// The counter is written as at least 12 hexadecimal digits: 26 gives
// "{00000000-0000-4000-8000-00000000001a}". It moves on with every try, so an ID that is taken is
// skipped and the ID of an item deleted in this run is not handed out again. Even 16 digits need
// only 43 bytes with the closing zero.
std::string ServerStore::NewId() {
    for (;;) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "{00000000-0000-4000-8000-%012llx}", static_cast<unsigned long long>(fNextId++));
        if (!fItems.count(buf)) return buf;
    }
}

std::string ServerStore::Create(const std::string& parentId, const std::string& templateName, const std::string& name,
                                const std::string& displayName) {
    StoreItem* parent = Find(parentId);
    if (!parent || !HasPrivilege(*parent, kMayCreate) || !IsValidName(name) || templateName.empty()) return {};
    StoreItem item;
    item.id = NewId();
    item.parent = parentId;
    item.name = name;
    item.displayName = displayName;
    item.templateName = templateName;
    // The new item takes over its parent's bits, so items can be created below it as well.
    item.privilege = parent->privilege;
    parent->children.push_back(item.id);
    fOrder.push_back(item.id);
    // Copied before the move, which may leave item.id empty.
    const std::string id = item.id;
    fItems[id] = std::move(item);
    fShape = NewShape();
    return id;
}

// Only the item's own delete bit counts; everything below it goes too, whatever its bits. Items
// elsewhere that refer to a deleted one keep the ID, and Record then finds no name for it.
bool ServerStore::Delete(const std::string& id) {
    StoreItem* item = Find(id);
    if (!item || !HasPrivilege(*item, kMayDelete)) return false;
    if (StoreItem* parent = Find(item->parent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
    }
    // The IDs are copied before anything is erased, because Descendants needs the whole subtree
    // and its pointers end with their items.
    std::vector<std::string> gone{id};
    for (const StoreItem* d : Descendants(id)) gone.push_back(d->id);
    for (const std::string& g : gone) {
        fItems.erase(g);
        fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), g), fOrder.end());
    }
    fShape = NewShape();
    return true;
}

// Needs the write bit on the item and the create bit on the new parent. The old parent's bits are
// not asked.
bool ServerStore::Move(const std::string& id, const std::string& newParent) {
    StoreItem* item = Find(id);
    StoreItem* target = Find(newParent);
    if (!item || !target || id == newParent || !HasPrivilege(*item, kMayWrite) || !HasPrivilege(*target, kMayCreate))
        return false;
    // Never below itself.
    for (const StoreItem* d : Descendants(id))
        if (d->id == newParent) return false;
    // Taken out before it is added, so a move to the same parent puts the item last: A, B, C
    // becomes B, C, A when A moves. A root has no parent here and simply becomes a child.
    if (StoreItem* parent = Find(item->parent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
    }
    item->parent = newParent;
    target->children.push_back(id);
    fShape = NewShape();
    return true;
}

// Returns the ID of the topmost copy, or "" when refused. The position counts only for that copy
// and is limited to the number of siblings: 99 among three puts it at index 3. Copies further down
// are appended, which keeps the original order.
std::string ServerStore::Copy(const std::string& id, const std::string& newParent, bool withChildren, size_t position) {
    const StoreItem* source = Find(id);
    StoreItem* target = Find(newParent);
    if (!source || !target || !HasPrivilege(*target, kMayCreate)) return {};
    // A copy with its children never goes below itself: it would copy
    // itself again without end.
    if (withChildren) {
        if (id == newParent) return {};
        for (const StoreItem* d : Descendants(id))
            if (d->id == newParent) return {};
    }
    // Parents before children, without recursion: (the item to copy, the
    // copy's parent). A child is copied below its parent's copy when that
    // copy lets items be created in it.
    std::string first;
    std::vector<std::pair<std::string, std::string>> pending{{id, newParent}};
    while (!pending.empty()) {
        // Copied out of the vector, not referred to, since pop_back destroys the element.
        const auto [from, to] = pending.back();
        pending.pop_back();
        const StoreItem* original = Find(from);
        StoreItem* parent = Find(to);
        // The topmost copy was checked above. A copy has its original's bits, so where an original
        // lacks the create bit its children are left out, and with them everything below, as their
        // own children are never pushed.
        if (!original || !parent || (!first.empty() && !HasPrivilege(*parent, kMayCreate))) continue;
        StoreItem copy = *original;
        copy.id = NewId();
        copy.parent = to;
        copy.children.clear();
        // Being checked out belongs to the original alone; the copy starts free.
        copy.checkedOutBy.clear();
        const std::vector<std::string> children = withChildren ? original->children : std::vector<std::string>{};
        auto& siblings = parent->children;
        const size_t at = first.empty() ? std::min(position, siblings.size()) : siblings.size();
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), copy.id);
        const std::string made = copy.id;
        fOrder.push_back(made);
        fItems[made] = std::move(copy);
        if (first.empty()) first = made;
        for (auto c = children.rbegin(); c != children.rend(); ++c) pending.emplace_back(*c, made);
    }
    // Each copy also took over its original's remembered parent and shape number. The new number
    // makes those stale, so ParentOf finds the copy's own parent.
    fShape = NewShape();
    return first;
}

// Roots are refused, having no parent whose children could be reordered. A step at the edge
// changes nothing and still counts as done. No item changes its parent, so fShape stays.
bool ServerStore::Reorder(const std::string& id, int moveType) {
    StoreItem* item = Find(id);
    StoreItem* parent = item ? Find(item->parent) : nullptr;
    if (!parent || !HasPrivilege(*item, kMayWrite)) return false;
    auto& c = parent->children;
    auto at = std::find(c.begin(), c.end(), id);
    if (at == c.end()) return false;
    const size_t i = static_cast<size_t>(at - c.begin());
    // With A, B, C, D and the item B: 1 gives B, A, C, D; 2 gives A, C, B, D; 3 also gives B, A,
    // C, D; 4 gives A, C, D, B. The rotations keep the order of the other items.
    switch (moveType) {
        case 1:
            if (i > 0) std::swap(c[i], c[i - 1]);
            return true;
        case 2:
            if (i + 1 < c.size()) std::swap(c[i], c[i + 1]);
            return true;
        case 3:
            std::rotate(c.begin(), at, at + 1);
            return true;
        case 4:
            std::rotate(at, at + 1, c.end());
            return true;
        default:
            return false;
    }
}

// Writes to the data fields only: a field called "name" does not rename the item. An empty value
// is stored, not removed.
bool ServerStore::SetField(const std::string& id, const std::string& field, const std::string& value) {
    StoreItem* item = Find(id);
    if (!item || field.empty() || !HasPrivilege(*item, kMayWrite)) return false;
    item->fields[field] = value;
    return true;
}

std::string ServerStore::StoreUpload(const std::string& item, const std::string& fileName, const std::string& bytes,
                                     Keeping keeping) {
    // Only the last component of the client's name, made harmless.
    std::string name =
        fileName.substr(fileName.find_last_of("/\\") == std::string::npos ? 0 : fileName.find_last_of("/\\") + 1);
    // A client's "C:\tmp\my photo.png" has become "my photo.png" by now and ends as
    // "my_photo.png".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    // "." and ".." pass the character test but name folders, so they are replaced like an empty
    // name.
    if (name.empty() || name == "." || name == "..") name = "upload";
    // The item's ID without braces or other signs, so equal file names of different items stay
    // apart. A second upload of the same name for the same item replaces the first.
    std::string folder;
    for (char c : item)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') folder += c;
    const std::string file = "uploads/" + (folder.empty() ? std::string("item") : folder) + "/" + name;
    // Made on first need, so a store without uploads leaves no temporary folder. The shared
    // pointer can hold a type that the header only declares.
    if (!fSave && !fSpool) fSpool = std::make_shared<UploadSpool>();
    const fs::path root = fSave ? fs::path(fFolder) / "files" : fSpool->folder;
    if (root.empty()) return {};
    const fs::path target = root / file;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // Written beside the file and put in its place whole: a client reading
    // the earlier upload meanwhile reads all of it.
    FileUtils::ReplacingFile out(target.string());
    // Commit is reached only when all bytes were written, so a failed write does not replace the
    // earlier file.
    if (!out.Write(bytes.data(), bytes.size()) ||
        !(keeping == Keeping::kDurable ? out.Commit() : out.CommitUnsynced())) {
        if (fReport) fReport("cannot keep the upload " + target.string() + ": " + out.GetFailure());
        return {};
    }
    // Entered only once the file is in place, so UploadPath does not name an upload that failed.
    fUploads[file] = target.string();
    return file;
}

// The changing methods do not call this themselves, so a caller can make several changes and save
// once.
void ServerStore::Changed() {
    if (fSave) Save();
}

// The limit is 255 bytes, not characters. "/" would split a path in FindByPath, and ";", "#" and
// "|" would be altered in Record.
bool ServerStore::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    // Read as unsigned, so the bytes of UTF-8 letters lie above 0x20 and are accepted.
    for (unsigned char c : name)
        if (c < 0x20 || std::string(";#|/\\<>:\"*?").find(static_cast<char>(c)) != std::string::npos) return false;
    return true;
}

// Writes the whole store each time, in the form Load reads. Uploads are not listed in the fixture.
void ServerStore::Save() const {
    json j;
    json users = json::array();
    for (const StoreUser& u : fUsers)
        users.push_back({{"name", u.name}, {"password", u.password}, {"defaultLanguage", u.defaultLanguage}});
    j["users"] = users;
    json languages = json::array();
    for (const StoreLanguage& l : fLanguages) languages.push_back({{"name", l.name}, {"flag", l.flagFile}});
    j["languages"] = languages;
    j["settings"] = fSettings;
    j["settingGroups"] = fSettingGroups;
    json states = json::array();
    for (const auto& [id, s] : fStates) {
        json commands = json::array();
        for (const WorkflowCommand& c : s.commands) commands.push_back({{"id", c.id}, {"name", c.name}, {"to", c.to}});
        states.push_back({{"id", s.id}, {"name", s.name}, {"commands", commands}});
    }
    j["workflow"] = states;
    // Parents before children, so that a reload finds every parent; tree
    // order without recursion.
    json items = json::array();
    std::vector<std::string> pending;
    const std::vector<std::string> roots = Roots();
    // Reversed for the same reason as in Descendants. Siblings come out in the order of their
    // parent's children, which is how a new order survives: Load rebuilds the children from the
    // order of the items.
    pending.assign(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        const StoreItem* item = Find(pending.back());
        pending.pop_back();
        if (!item) continue;
        json i = {{"id", item->id}};
        if (!item->parent.empty()) i["parent"] = item->parent;
        // Empty texts are left out, as Load reads a missing one as empty.
        for (const ItemText& t : kItemTexts)
            if (!(item->*t.member).empty()) i[t.key] = item->*t.member;
        // Written even when 0, because a missing privilege would be read back as 63.
        i["privilege"] = item->privilege;
        if (item->contentItem) i["content"] = true;
        if (!item->fields.empty()) i["fields"] = item->fields;
        items.push_back(std::move(i));
        pending.insert(pending.end(), item->children.rbegin(), item->children.rend());
    }
    j["items"] = items;
    // Texts come in valid (the connections replace what is not); a stray
    // invalid byte is written as U+FFFD rather than ending the server.
    const std::string text = j.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
    // put in place whole: a save cut short leaves the earlier fixture
    const std::string file = (fs::path(fFolder) / "fixture.json").string();
    FileUtils::ReplacingFile out(file);
    // A failure is only told to the reporter, if one is set; the caller gets no result and the
    // changes stay in memory.
    if ((!out.Write(text.data(), text.size()) || !out.Commit()) && fReport)
        fReport("cannot save the fixture " + file + ": " + out.GetFailure());
}
