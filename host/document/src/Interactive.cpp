// Buttons, multi-state objects, animations, page-item hyperlinks and the
// document's script runs: the "interactive" document module.
#include "Interactive.h"
#include "DocStore.h"

#include <algorithm>
#include <cctype>
#include "DocumentFile.h"
#include "DocumentSection.h"
#include "HostRegistration.h"
#include "PageItems.h"

using namespace docmodel;
using nlohmann::json;

namespace {

struct MultiState {
    std::vector<std::pair<PMString, std::vector<UID>>> states;
};

struct InteractiveDoc {
    std::map<uint32, bool> buttons;
    std::map<uint32, MultiState> objects;
    std::map<uint32, AnimationSettings> animations;
    std::map<uint32, PageItemHyperlink> hyperlinks;
    std::vector<ScriptRun> runs;
    std::map<int32, std::vector<uint32>> pageEvents;  // trigger -> targets in playing order
};

std::map<IDataBase*, InteractiveDoc>& Registry() {
    static std::map<IDataBase*, InteractiveDoc> registry;
    return registry;
}

// The data of the reference's live document; nil for none.
InteractiveDoc* DataOf(const UIDRef& ref) {
    Doc* d = FindDoc(ref);
    return d ? &Registry()[ref.GetDataBase()] : nil;
}

// The item of a live document; nil for anything else.
InteractiveDoc* ItemDataOf(const UIDRef& item, Doc** doc = nil) { return ItemOf(item, doc) ? DataOf(item) : nil; }

MultiState* ObjectOf(const UIDRef& object, Doc** doc = nil) {
    InteractiveDoc* data = ItemDataOf(object, doc);
    if (!data) return nil;
    auto it = data->objects.find(object.GetUID().Get());
    return it == data->objects.end() ? nil : &it->second;
}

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
constexpr int32 kPresetCount = static_cast<int32>(sizeof kPresets / sizeof kPresets[0]);

// ---- the section

json Point(const PMPoint& p) { return json::array({p.X(), p.Y()}); }

PMPoint ReadPoint(const json& j) {
    return j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()
               ? PMPoint(j[0].get<double>(), j[1].get<double>())
               : PMPoint();
}

json Uids(const std::vector<UID>& uids) {
    json out = json::array();
    for (UID u : uids) out.push_back(u.Get());
    return out;
}

// Key-frame lists and triggers are written only when the item has some.
const struct {
    const char* key;
    std::vector<AnimationKeyFrame> AnimationSettings::*frames;
} kKeyFrameLists[] = {
    {"opacityKeyFrames", &AnimationSettings::opacityKeyFrames},
    {"rotationKeyFrames", &AnimationSettings::rotationKeyFrames},
    {"scaleXKeyFrames", &AnimationSettings::scaleXKeyFrames},
    {"scaleYKeyFrames", &AnimationSettings::scaleYKeyFrames},
};

bool IsPageEvent(int32 trigger) { return trigger == kTriggerPageLoad || trigger == kTriggerPageClick; }

json WriteData(const InteractiveDoc& data) {
    json buttons = json::array();
    for (const auto& b : data.buttons) buttons.push_back(b.first);
    json objects = json::object();
    for (const auto& o : data.objects) {
        json states = json::array();
        for (const auto& s : o.second.states)
            states.push_back(json{{"name", s.first.GetUTF8String()}, {"items", Uids(s.second)}});
        objects[std::to_string(o.first)] = states;
    }
    json animations = json::object();
    for (const auto& a : data.animations) {
        const AnimationSettings& s = a.second;
        json path = json::array();
        for (const PMPathPoint& p : s.path)
            path.push_back(json{{"type", static_cast<int>(p.type)},
                                {"anchor", Point(p.anchor)},
                                {"left", Point(p.left)},
                                {"right", Point(p.right)}});
        json animation = json{{"preset", s.preset.Get()},
                              {"duration", s.duration},
                              {"hideAfter", s.hideAfter != 0},
                              {"hideBefore", s.hideBefore != 0},
                              {"plays", s.plays},
                              {"loop", s.loop != 0},
                              {"speed", s.speed},
                              {"mode", s.mode},
                              {"path", path}};
        for (const auto& list : kKeyFrameLists) {
            if ((s.*list.frames).empty()) continue;
            json frames = json::array();
            for (const AnimationKeyFrame& f : s.*list.frames) frames.push_back(json::array({f.frame, f.value}));
            animation[list.key] = frames;
        }
        if (!s.triggers.empty()) animation["triggers"] = s.triggers;
        animations[std::to_string(a.first)] = animation;
    }
    json hyperlinks = json::object();
    for (const auto& h : data.hyperlinks)
        hyperlinks[std::to_string(h.first)] = json{{"source", h.second.source != 0},
                                                   {"sourceName", h.second.sourceName.GetUTF8String()},
                                                   {"linked", h.second.linked != 0},
                                                   {"url", h.second.url.GetUTF8String()},
                                                   {"name", h.second.name.GetUTF8String()}};
    json runs = json::array();
    for (const ScriptRun& r : data.runs) runs.push_back(json{{"file", r.file}, {"arguments", r.arguments}});
    json out = json{{"buttons", buttons},
                    {"objects", objects},
                    {"animations", animations},
                    {"hyperlinks", hyperlinks},
                    {"runs", runs}};
    json pageEvents = json::object();
    for (const auto& e : data.pageEvents)
        if (!e.second.empty()) pageEvents[std::to_string(e.first)] = e.second;
    if (!pageEvents.empty()) out["pageEvents"] = pageEvents;
    return out;
}

uint32 Key(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    return static_cast<uint32>(std::stoul(text));
}

std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

double Number(const json& j, const char* key, double fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Entries of the wrong shape are skipped: the section only adds to the items.
bool ReadData(const json& j, InteractiveDoc* data) {
    if (!j.is_object()) return false;
    const json empty = json::object();
    auto get = [&](const char* key) -> const json& {
        auto it = j.find(key);
        return it == j.end() ? empty : *it;
    };
    for (const json& b : get("buttons"))
        if (b.is_number_unsigned()) data->buttons[b.get<uint32>()] = true;
    for (const auto& o : get("objects").items()) {
        if (!Key(o.key()) || !o.value().is_array()) continue;
        MultiState& m = data->objects[Key(o.key())];
        for (const json& s : o.value()) {
            if (!s.is_object()) continue;
            std::vector<UID> items;
            auto it = s.find("items");
            if (it != s.end() && it->is_array())
                for (const json& u : *it)
                    if (u.is_number_unsigned()) items.push_back(UID(u.get<uint32>()));
            m.states.emplace_back(PMString(Text(s, "name")), items);
        }
    }
    for (const auto& a : get("animations").items()) {
        if (!Key(a.key()) || !a.value().is_object()) continue;
        const json& v = a.value();
        AnimationSettings s;
        s.preset = UID(static_cast<uint32>(Number(v, "preset", 0)));
        s.duration = Number(v, "duration", 1);
        s.hideAfter = Flag(v, "hideAfter");
        s.hideBefore = Flag(v, "hideBefore");
        s.plays = static_cast<int32>(Number(v, "plays", 1));
        s.loop = Flag(v, "loop");
        s.speed = static_cast<int32>(Number(v, "speed", 0));
        s.mode = static_cast<int32>(Number(v, "mode", 0));
        auto path = v.find("path");
        if (path != v.end() && path->is_array())
            for (const json& p : *path) {
                if (!p.is_object()) continue;
                PMPathPoint point;
                const int type = static_cast<int>(Number(p, "type", 0));
                point.type = type == kCS ? kCS : type == kCK ? kCK : kL;
                point.anchor = ReadPoint(p.value("anchor", json()));
                point.left = ReadPoint(p.value("left", json()));
                point.right = ReadPoint(p.value("right", json()));
                s.path.push_back(point);
            }
        for (const auto& list : kKeyFrameLists) {
            auto frames = v.find(list.key);
            if (frames == v.end() || !frames->is_array()) continue;
            for (const json& f : *frames)
                if (f.is_array() && f.size() == 2 && f[0].is_number_integer() && f[1].is_number())
                    (s.*list.frames).push_back(AnimationKeyFrame{f[0].get<int32>(), f[1].get<double>()});
        }
        auto triggers = v.find("triggers");
        if (triggers != v.end() && triggers->is_array())
            for (const json& t : *triggers)
                if (t.is_number_integer()) s.triggers.push_back(t.get<int32>());
        data->animations[Key(a.key())] = s;
    }
    for (const auto& h : get("hyperlinks").items()) {
        if (!Key(h.key()) || !h.value().is_object()) continue;
        PageItemHyperlink link;
        link.source = Flag(h.value(), "source");
        link.sourceName = PMString(Text(h.value(), "sourceName"));
        link.linked = Flag(h.value(), "linked");
        link.url = PMString(Text(h.value(), "url"));
        link.name = PMString(Text(h.value(), "name"));
        data->hyperlinks[Key(h.key())] = link;
    }
    for (const json& r : get("runs")) {
        if (!r.is_object()) continue;
        ScriptRun run;
        run.file = Text(r, "file");
        auto args = r.find("arguments");
        if (args != r.end() && args->is_object())
            for (const auto& a : args->items())
                if (a.value().is_string()) run.arguments[a.key()] = a.value().get<std::string>();
        data->runs.push_back(run);
    }
    for (const auto& e : get("pageEvents").items()) {
        const int32 trigger = static_cast<int32>(Key(e.key()));
        if (!IsPageEvent(trigger) || !e.value().is_array()) continue;
        for (const json& u : e.value())
            if (u.is_number_unsigned()) data->pageEvents[trigger].push_back(u.get<uint32>());
    }
    return true;
}

class InteractiveModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "interactive"; }
    void DocumentClosing(const UIDRef& document) override { Registry().erase(document.GetDataBase()); }
    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        auto it = Registry().find(document.GetDataBase());
        if (it != Registry().end()) section.value = WriteData(it->second);
    }
    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        InteractiveDoc data;
        if (!ReadData(section.value, &data)) return false;
        Registry()[document.GetDataBase()] = data;
        return true;
    }
    void ObjectDeleting(const UIDRef& object) override {
        auto it = Registry().find(object.GetDataBase());
        if (it == Registry().end()) return;
        InteractiveDoc& data = it->second;
        const uint32 key = object.GetUID().Get();
        data.buttons.erase(key);
        data.objects.erase(key);
        data.animations.erase(key);
        data.hyperlinks.erase(key);
        for (auto& e : data.pageEvents)
            e.second.erase(std::remove(e.second.begin(), e.second.end(), key), e.second.end());
        for (auto& o : data.objects)
            for (auto& s : o.second.states)
                s.second.erase(std::remove(s.second.begin(), s.second.end(), object.GetUID()), s.second.end());
    }
    void ObjectCopied(const UIDRef& original, const UIDRef& copy) override {
        auto it = Registry().find(original.GetDataBase());
        if (it == Registry().end() || copy.GetDataBase() != original.GetDataBase()) return;
        InteractiveDoc& data = it->second;
        const uint32 from = original.GetUID().Get(), to = copy.GetUID().Get();
        if (data.buttons.count(from)) data.buttons[to] = true;
        if (data.animations.count(from)) data.animations[to] = data.animations[from];
        if (data.hyperlinks.count(from)) data.hyperlinks[to] = data.hyperlinks[from];
    }
};

InteractiveModule gInteractiveModule;

void RegisterInteractive() { HostDocumentFile::RegisterModule(&gInteractiveModule); }

HostModuleRegistrar gInteractiveRegistrar(&RegisterInteractive);

}  // namespace

namespace HostInteractive {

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
        HostPageItems::Delete(UIDList(UIDRef(first.GetDataBase(), copy)));
        return kInvalidUID;
    }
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

ErrorCode AddStates(const UIDRef& object, const UIDList& items) {
    Doc* d = nil;
    MultiState* m = ObjectOf(object, &d);
    if (!m) return kFailure;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        ItemRec* r = ItemOf(item);
        if (!r || item.GetDataBase() != object.GetDataBase() || item == object) continue;
        if (r->parent.IsValid()) DetachChild(d, r->parent, item.GetUID());
        AttachChild(d, object.GetUID(), item.GetUID());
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
    const std::vector<UID> items = m->states[index].second;
    m->states.erase(m->states.begin() + index);
    UIDList list(object.GetDataBase());
    for (UID u : items) list.Append(u);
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
    return position > 0 && position < kPresetCount ? UID(static_cast<uint32>(position)) : kInvalidUID;
}

ErrorCode ApplyPreset(const UIDRef& item, UID preset) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    if (!data || !preset.IsValid() || preset.Get() >= static_cast<uint32>(kPresetCount)) return kFailure;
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
    if (it == data->animations.end()) return kFailure;
    const UID preset = it->second.preset;
    it->second = settings;
    it->second.preset = preset;
    Touch(d);
    return kSuccess;
}

ErrorCode AddPageEventTarget(const UIDRef& item, int32 trigger) {
    Doc* d = nil;
    InteractiveDoc* data = ItemDataOf(item, &d);
    if (!data || !IsPageEvent(trigger) || !data->animations.count(item.GetUID().Get())) return kFailure;
    std::vector<uint32>& targets = data->pageEvents[trigger];
    if (std::find(targets.begin(), targets.end(), item.GetUID().Get()) == targets.end()) {
        targets.push_back(item.GetUID().Get());
        Touch(d);
    }
    return kSuccess;
}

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
    if (!d || document.GetUID() != d->root) return;
    Registry()[document.GetDataBase()].runs.push_back(run);
    Touch(d);
}

std::vector<ScriptRun> GetDocumentRuns(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d) return {};
    auto it = Registry().find(document.GetDataBase());
    return it == Registry().end() ? std::vector<ScriptRun>() : it->second.runs;
}

}  // namespace HostScripts
