// Buttons, multi-state objects, animations, page-item hyperlinks and the
// document's script runs: the "interactive" document module.
#include "Interactive.h"
#include "DocStore.h"

#include <algorithm>
#include <cctype>
#include "DocFileFields.h"
#include "DocumentFile.h"
#include "DocumentSection.h"
#include "HostRegistration.h"
#include "PageItems.h"

using namespace docmodel;
using namespace hostfile;
using nlohmann::json;

namespace {

// The states of one multi-state object in index order, each a name with the items it shows. The
// position in the vector is the index that callers pass to GetState, RenameState and DeleteState,
// so removing a state shifts the later ones down by one.
struct MultiState {
    std::vector<std::pair<PMString, std::vector<UID>>> states;
};

// What one document holds beyond its page items. The maps are keyed by item UID, except
// pageEvents, which is keyed by trigger and lists item UIDs. A UID can therefore occur in several
// members at once, and ObjectDeleting has to clear it from each of them.
struct InteractiveDoc {
    // Used as a set: an item is a button when its key is present, and the code stores only true.
    std::map<uint32, bool> buttons;
    std::map<uint32, MultiState> objects;
    std::map<uint32, AnimationSettings> animations;
    std::map<uint32, PageItemHyperlink> hyperlinks;
    std::vector<ScriptRun> runs;
    std::map<int32, std::vector<uint32>> pageEvents;  // trigger -> targets in playing order
};

PerDocumentData<InteractiveDoc>& Registry() {
    // Built on the first call, so the order in which static objects are initialised does not
    // matter to callers.
    static PerDocumentData<InteractiveDoc> registry;
    return registry;
}

// The data of the reference's live document; nil for none.
InteractiveDoc* DataOf(const UIDRef& ref) {
    Doc* d = FindDoc(ref);
    return d ? &Registry().Get(d->db.get()) : nil;
}

// The item of a live document; nil for anything else.
InteractiveDoc* ItemDataOf(const UIDRef& item, Doc** doc = nil) { return ItemOf(item, doc) ? DataOf(item) : nil; }

// Nil both for a reference that is no live item and for an item without states, so callers need
// one test. The pointer leads into the map and holds until that entry is erased.
MultiState* ObjectOf(const UIDRef& object, Doc** doc = nil) {
    InteractiveDoc* data = ItemDataOf(object, doc);
    if (!data) return nil;
    auto it = data->objects.find(object.GetUID().Get());
    return it == data->objects.end() ? nil : &it->second;
}

// Turns a zero-based index into a one-based name: index 0 gives "State 1".
PMString StateName(size_t index) { return PMString("State " + std::to_string(index + 1)); }

// The application's animation presets; position 0 is the placeholder.
const char* const kPresets[] = {"",
                                "Fade In",
                                "Fade Out",
                                "Fly-in from Left",
                                "Fly-in from Right",
                                "Fly-in from Top",
                                "Fly-in from Bottom",
                                "Grow",
                                "Shrink",
                                "Spin",
                                "Pulse",
                                "Bounce",
                                "Move Right",
                                "Move Left",
                                "Dancing"};
// Counts the placeholder too: 15 entries, so the real presets stand at positions 1 to 14.
constexpr int32 kPresetCount = static_cast<int32>(sizeof kPresets / sizeof kPresets[0]);

// The only triggers that may have a target list; reading, adding and looking up targets all refuse
// other numbers through this test.
bool IsPageEvent(int32 trigger) { return trigger == kTriggerPageLoad || trigger == kTriggerPageClick; }

// ---- the section (the fields of its records: DocFileFields.cpp)

void WriteButtons(const std::map<uint32, bool>& buttons, JSONSink& out) {
    out.BeginArray();
    // Only the keys are written, since presence is the whole information.
    for (const auto& b : buttons) out.Uint(b.first);
    out.EndArray();
}

void ReadButtons(FieldReader& r, JSONValue j, std::map<uint32, bool>& buttons) {
    std::vector<UID> ids;
    ReadIds(r, j, ids);
    // A UID listed twice in the file ends up as one entry.
    for (UID b : ids) buttons[b.Get()] = true;
}

void WriteObjects(const std::map<uint32, MultiState>& objects, JSONSink& out) {
    out.BeginObject();
    for (const auto& o : RecordsInKeyOrder(objects)) {
        out.Key(o.first);
        WriteList(kObjectStateFields, o.second->states, out);
    }
    out.EndObject();
}

void ReadObjects(FieldReader& r, JSONValue j, std::map<uint32, MultiState>& objects) {
    r.RecordsIn(j, [&](uint32 uid, JSONValue states) {
        // Tested before objects[uid] is touched, because that expression would create an empty
        // multi-state object for the malformed entry.
        if (!states.IsArray()) {
            r.Fail();
            return;
        }
        ReadList(r, kObjectStateFields, states, objects[uid].states);
    });
}

// Page events: the targets of each page trigger, keyed by the trigger's number.
void WritePageEvents(const std::map<int32, std::vector<uint32>>& events, JSONSink& out) {
    std::vector<std::pair<std::string, const std::vector<uint32>*>> keyed;
    for (const auto& e : events)
        if (!e.second.empty()) keyed.emplace_back(std::to_string(e.first), &e.second);
    // Orders the triggers by their text, not their number, so "10" would come before "9". The keys
    // come from a map and are distinct, so the comparison is settled before it reaches the
    // pointers.
    std::sort(keyed.begin(), keyed.end());
    out.BeginObject();
    for (const auto& e : keyed) {
        out.Key(e.first);
        out.BeginArray();
        for (uint32 target : *e.second) out.Uint(target);
        out.EndArray();
    }
    out.EndObject();
}

void ReadPageEvents(FieldReader& r, JSONValue j, std::map<int32, std::vector<uint32>>& events) {
    r.RecordsIn(j, [&](uint32 trigger, JSONValue targets) {
        // An unknown trigger is refused here, so no list can enter the map that AddPageEventTarget
        // would not have accepted.
        if (!IsPageEvent(static_cast<int32>(trigger))) {
            r.Fail();
            return;
        }
        std::vector<uint32> read;
        ReadValues(r, targets, read, [](FieldReader& rr, JSONValue e, uint32& uid) { uid = rr.U32(e); });
        // An empty list is dropped, which keeps the rule that a trigger in the map has at least
        // one target.
        if (!read.empty()) events[static_cast<int32>(trigger)] = std::move(read);
    });
}

// The section. Page events are written only when there are some, so a
// document without them saves as before.
const FieldTable<InteractiveDoc> kInteractiveFields = {
    Value("buttons", &InteractiveDoc::buttons, &WriteButtons, &ReadButtons),
    Value("objects", &InteractiveDoc::objects, &WriteObjects, &ReadObjects),
    Records("animations", &InteractiveDoc::animations, kAnimationFields),
    Records("hyperlinks", &InteractiveDoc::hyperlinks, kItemHyperlinkFields),
    List("runs", &InteractiveDoc::runs, kScriptRunFields),
    Value("pageEvents", &InteractiveDoc::pageEvents, &WritePageEvents, &ReadPageEvents).Dumped().Optional(),
};

// Read leniently: entries of the wrong shape are left out and values of the
// wrong kind keep their defaults, so the section only adds to the items.
bool ReadData(JSONValue j, InteractiveDoc* data) {
    // The one case in which the section as a whole is refused; problems inside the object are left
    // to the lenient reader.
    if (!j.IsObject()) return false;
    FieldReader r("modules.interactive", FieldReader::kLenient);
    ReadFields(r, kInteractiveFields, j, *data);
    return true;
}

class InteractiveModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "interactive"; }
    void DocumentClosing(const UIDRef& document) override { Registry().Erase(document.GetDataBase()); }
    size_t CountDocumentsHeld() const override { return Registry().Count(); }
    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        // A document with no interactive data writes no fields at all.
        if (const InteractiveDoc* data = Registry().Find(document.GetDataBase()))
            WriteFields(kInteractiveFields, *data, section.Section());
    }
    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        // Read into a local first, so a refused section leaves the data already held for the
        // document as it was. On success the assignment replaces that data entirely rather than
        // merging with it.
        InteractiveDoc data;
        if (!ReadData(section.value, &data)) return false;
        Registry().Get(document.GetDataBase()) = data;
        return true;
    }
    // Removes each trace of the object: its own records, its place in the page events and its
    // membership in other objects' states. Without this, a saved section would go on naming a UID
    // that is gone.
    void ObjectDeleting(const UIDRef& object) override {
        InteractiveDoc* found = Registry().Find(object.GetDataBase());
        if (!found) return;
        InteractiveDoc& data = *found;
        const uint32 key = object.GetUID().Get();
        data.buttons.erase(key);
        data.objects.erase(key);
        data.animations.erase(key);
        data.hyperlinks.erase(key);
        for (auto e = data.pageEvents.begin(); e != data.pageEvents.end();) {
            e->second.erase(std::remove(e->second.begin(), e->second.end(), key), e->second.end());
            // Erasing inside the loop must continue from the iterator that erase returns. A
            // trigger whose last target went is removed with it, so no empty list stays behind.
            e = e->second.empty() ? data.pageEvents.erase(e) : std::next(e);
        }
        // Only the item leaves the state, not the state itself. If the second of two states loses
        // its only item, the object still counts two states and the indices of the others do not
        // move.
        for (auto& o : data.objects)
            for (auto& s : o.second.states)
                s.second.erase(std::remove(s.second.begin(), s.second.end(), object.GetUID()), s.second.end());
    }
    void ObjectCopied(const UIDRef& original, const UIDRef& copy) override {
        InteractiveDoc* found = Registry().Find(original.GetDataBase());
        // The records are keyed by UID alone, and a UID has meaning only within its database, so a
        // copy into another document takes nothing over.
        if (!found || copy.GetDataBase() != original.GetDataBase()) return;
        InteractiveDoc& data = *found;
        const uint32 from = original.GetUID().Get(), to = copy.GetUID().Get();
        if (data.buttons.count(from)) data.buttons[to] = true;
        // Inserting into a std::map does not move its other elements, so the source entry stays
        // valid while the new one is created.
        if (data.animations.count(from)) data.animations[to] = data.animations[from];
        if (data.hyperlinks.count(from)) data.hyperlinks[to] = data.hyperlinks[from];
    }
};

// Registered by address, so it has static lifetime.
InteractiveModule gInteractiveModule;

void RegisterInteractive() { HostDocumentFile::RegisterModule(&gInteractiveModule); }

HostModuleRegistrar gInteractiveRegistrar(&RegisterInteractive);

}  // namespace

namespace docmodel {

json DumpInteractive(const UIDRef& document) {
    const InteractiveDoc* data = Registry().Find(document.GetDataBase());
    return data ? DumpFields(kInteractiveFields, *data) : json::object();
}

}  // namespace docmodel

namespace HostInteractive {

// Turns an item into a button or a multi-state object and returns the UID that carries the result.
// A button is the first item itself, whatever else the list holds. A multi-state object needs
// exactly one page item: it is duplicated, the pair is grouped, and the group becomes the object.
// Item 10 with a copy 11 in group 12 returns 12, with "State 1" holding 10 and "State 2" holding
// 11.
UID Convert(const UIDList& items, ClassID cls) {
    if (items.Length() < 1) return kInvalidUID;
    const UIDRef first = items.GetRef(0);
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(first, &d);
    if (!data) return kInvalidUID;
    if (cls == kButtonClass) {
        data->buttons[first.GetUID().Get()] = true;
        Touch(d);
        return first.GetUID();
    }
    if (cls != kMultiStateClass || items.Length() != 1 || HostPageItems::GetKind(first) == kNoPageItem)
        return kInvalidUID;
    const UID copy = HostPageItems::Duplicate(first);
    if (!copy.IsValid()) return kInvalidUID;
    UIDList both(first);
    both.Append(copy);
    const UID group = HostPageItems::Group(both);
    if (!group.IsValid()) {
        // Takes the duplicate back when grouping fails, so a failed conversion does not leave an
        // extra item in the document.
        HostPageItems::Delete(UIDList(UIDRef(first.GetDataBase(), copy)));
        return kInvalidUID;
    }
    // Keyed by the group, not by the original item, so ObjectOf finds the states only through the
    // UID returned here.
    MultiState& m = data->objects[group.Get()];
    m.states = {{StateName(0), {first.GetUID()}}, {StateName(1), {copy}}};
    Touch(d);
    return group;
}

bool16 IsButton(const UIDRef& item) {
    InteractiveDoc* data = ItemDataOf(item);
    return data && data->buttons.count(item.GetUID().Get()) ? kTrue : kFalse;
}

bool16 IsMultiState(const UIDRef& item) { return ObjectOf(item) ? kTrue : kFalse; }

// Appends one state per usable item and makes the item a child of the object. Unusable items are
// passed over, and the call still succeeds when none was added; it fails only when the reference
// is no multi-state object.
ErrorCode AddStates(const UIDRef& object, const UIDList& items) {
    Doc* d = nil;
    MultiState* m = ObjectOf(object, &d);
    if (!m) return kFailure;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        ItemRec* r = ItemOf(item);
        // The object itself is skipped because it would otherwise become its own child; an item of
        // another database cannot be a child here at all.
        if (!r || item.GetDataBase() != object.GetDataBase() || item == object) continue;
        // Detached before it is attached, so the old parent does not go on listing an item that
        // now belongs to the object.
        if (r->parent.IsValid()) DetachChild(d, r->parent, item.GetUID());
        AttachChild(d, object.GetUID(), item.GetUID());
        // Named from the count before the append: an object with two states gets "State 3".
        m->states.emplace_back(StateName(m->states.size()), std::vector<UID>{item.GetUID()});
    }
    Touch(d);
    return kSuccess;
}

int32 CountStates(const UIDRef& object) {
    MultiState* m = ObjectOf(object);
    return m ? static_cast<int32>(m->states.size()) : 0;
}

UIDList GetState(const UIDRef& object, int32 index) {
    // Carries the object's database even when it stays empty, as it does for a bad index or an
    // object without states.
    UIDList out(object.GetDataBase());
    MultiState* m = ObjectOf(object);
    if (!m || index < 0 || index >= static_cast<int32>(m->states.size())) return out;
    for (UID u : m->states[index].second) out.Append(u);
    return out;
}

PMString GetStateName(const UIDRef& object, int32 index) {
    MultiState* m = ObjectOf(object);
    if (!m || index < 0 || index >= static_cast<int32>(m->states.size())) return PMString();
    return m->states[index].first;
}

ErrorCode DeleteState(const UIDRef& object, int32 index) {
    Doc* d = nil;
    MultiState* m = ObjectOf(object, &d);
    if (!m || index < 0 || index >= static_cast<int32>(m->states.size())) return kFailure;
    // A copy, because erasing the state on the next line destroys the vector that holds these
    // UIDs, and they are still needed to delete the items.
    const std::vector<UID> items = m->states[index].second;
    m->states.erase(m->states.begin() + index);
    UIDList list(object.GetDataBase());
    for (UID u : items) list.Append(u);
    // A state can be empty once its items were deleted one by one; then only the state goes.
    if (list.Length() > 0) HostPageItems::Delete(list);
    Touch(d);
    return kSuccess;
}

ErrorCode RenameState(const UIDRef& object, int32 index, const PMString& name) {
    Doc* d = nil;
    MultiState* m = ObjectOf(object, &d);
    if (!m || index < 0 || index >= static_cast<int32>(m->states.size())) return kFailure;
    m->states[index].first = name;
    Touch(d);
    return kSuccess;
}

}  // namespace HostInteractive

namespace HostAnimation {

// Includes the placeholder, so a loop over positions from 0 runs through every name that
// GetPresetName can return.
int32 CountPresets() { return kPresetCount; }

PMString GetPresetName(int32 position) {
    return position >= 0 && position < kPresetCount ? PMString(kPresets[position]) : PMString();
}

int32 FindPreset(const PMString& name, bool16 ignoreCase) {
    for (int32 i = 0; i < kPresetCount; ++i)
        if (name.IsEqual(PMString(kPresets[i]), ignoreCase ? kFalse : kTrue)) return i;
    return -1;
}

UID GetPresetUID(int32 position) {
    // A preset's UID is simply its position: 3 gives UID 3. Position 0 is refused because the
    // placeholder cannot be applied.
    return position > 0 && position < kPresetCount ? UID(static_cast<uint32>(position)) : kInvalidUID;
}

ErrorCode ApplyPreset(const UIDRef& item, UID preset) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    // Accepts just the UIDs that GetPresetUID can give, 1 to 14.
    if (!data || !preset.IsValid() || preset.Get() >= static_cast<uint32>(kPresetCount)) return kFailure;
    // Starts from default settings, so applying a preset again discards what SetSettings had
    // changed before.
    AnimationSettings s;
    s.preset = preset;
    data->animations[item.GetUID().Get()] = s;
    Touch(d);
    return kSuccess;
}

AnimationSettings GetSettings(const UIDRef& item) {
    InteractiveDoc* data = ItemDataOf(item);
    if (!data) return AnimationSettings();
    auto it = data->animations.find(item.GetUID().Get());
    return it == data->animations.end() ? AnimationSettings() : it->second;
}

ErrorCode SetSettings(const UIDRef& item, const AnimationSettings& settings) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    if (!data) return kFailure;
    auto it = data->animations.find(item.GetUID().Get());
    // An item must have been given a preset first; settings alone do not create an animation.
    if (it == data->animations.end()) return kFailure;
    // The preset is saved across the assignment, so whatever preset the caller's settings name is
    // ignored. Changing it takes ApplyPreset.
    const UID preset = it->second.preset;
    it->second = settings;
    it->second.preset = preset;
    Touch(d);
    return kSuccess;
}

ErrorCode AddPageEventTarget(const UIDRef& item, int32 trigger) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    // Only an animated item can be a target, so ApplyPreset has to come before this call.
    if (!data || !IsPageEvent(trigger) || !data->animations.count(item.GetUID().Get())) return kFailure;
    // May create the trigger's list. A list created here is empty, so the search below cannot find
    // the item and it is pushed at once, leaving no empty list in the map.
    std::vector<uint32>& targets = data->pageEvents[trigger];
    // Adding a target again succeeds but keeps its earlier place in the playing order and does not
    // touch the document.
    if (std::find(targets.begin(), targets.end(), item.GetUID().Get()) == targets.end()) {
        targets.push_back(item.GetUID().Get());
        Touch(d);
    }
    return kSuccess;
}

// Gives the zero-based place in the playing order, or -1 when the item is no target of the
// trigger. With targets 5, 9 and 7, item 7 is at 2, and it moves to 1 once 9 is deleted.
int32 GetPageEventPosition(const UIDRef& item, int32 trigger) {
    InteractiveDoc* data = ItemDataOf(item);
    if (!data || !IsPageEvent(trigger)) return -1;
    auto it = data->pageEvents.find(trigger);
    if (it == data->pageEvents.end()) return -1;
    auto at = std::find(it->second.begin(), it->second.end(), item.GetUID().Get());
    return at == it->second.end() ? -1 : static_cast<int32>(at - it->second.begin());
}

}  // namespace HostAnimation

namespace HostItemHyperlinks {

ErrorCode MakeSource(const UIDRef& item, const PMString& name) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    if (!data) return kFailure;
    // Creates the record or reuses the existing one. Calling this again on a linked item changes
    // only the source name and keeps its link.
    PageItemHyperlink& h = data->hyperlinks[item.GetUID().Get()];
    h.source = kTrue;
    h.sourceName = name;
    Touch(d);
    return kSuccess;
}

ErrorCode LinkToURL(const UIDRef& item, const PMString& url, const PMString& name) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    if (!data) return kFailure;
    auto it = data->hyperlinks.find(item.GetUID().Get());
    // MakeSource has to come first: an item that is not yet a source cannot be linked.
    if (it == data->hyperlinks.end() || !it->second.source) return kFailure;
    it->second.linked = kTrue;
    it->second.url = url;
    it->second.name = name;
    Touch(d);
    return kSuccess;
}

PageItemHyperlink GetHyperlink(const UIDRef& item) {
    InteractiveDoc* data = ItemDataOf(item);
    if (!data) return PageItemHyperlink();
    auto it = data->hyperlinks.find(item.GetUID().Get());
    return it == data->hyperlinks.end() ? PageItemHyperlink() : it->second;
}

}  // namespace HostItemHyperlinks

namespace HostScripts {

void RecordRun(const UIDRef& document, const ScriptRun& run) {
    Doc* d = FindDoc(document);
    // A run is recorded only against the document itself; a reference to some other object in the
    // same database is ignored.
    if (!d || document.GetUID() != d->root) return;
    Registry().Get(d->db.get()).runs.push_back(run);
    Touch(d);
}

std::vector<ScriptRun> GetDocumentRuns(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d) return {};
    const InteractiveDoc* data = Registry().Find(d->db.get());
    // Returned by value, so the caller's list is unaffected by runs recorded later.
    return data ? data->runs : std::vector<ScriptRun>();
}

}  // namespace HostScripts
