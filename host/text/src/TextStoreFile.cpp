// The text model's section of the document file ("modules" -> "text").
#include "TextStore.h"

#include <cstdint>
#include <cstdlib>

#include "DocumentFile.h"
#include "PageItems.h"
#include "Stories.h"

namespace textmodel {

using nlohmann::json;

namespace {

std::string S(const PMString& s) { return s.GetUTF8String(); }

const char* KindName(AttrValue::Kind k) {
    switch (k) {
        case AttrValue::kBool:
            return "bool";
        case AttrValue::kInt16:
            return "int16";
        case AttrValue::kInt32:
            return "int32";
        case AttrValue::kReal:
            return "real";
        case AttrValue::kUID:
            return "uid";
        case AttrValue::kString:
            return "string";
        case AttrValue::kTabs:
            return "tabs";
        case AttrValue::kStrokeType:
            return "stroke";
        case AttrValue::kClass:
            return "class";
        default:
            return "none";
    }
}

// Reads with type checks; any failure clears ok.
struct In {
    bool ok = true;
    const json& Get(const json& o, const char* k) {
        static const json kNull;
        if (!o.is_object() || !o.contains(k)) {
            ok = false;
            return kNull;
        }
        return o.at(k);
    }
    uint32 U32(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFFFFFFull) {
            ok = false;
            return 0;
        }
        return v.get<uint32>();
    }
    int32 I32(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
            ok = false;
            return 0;
        }
        return v.get<int32>();
    }
    PMReal Real(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_number()) {
            ok = false;
            return 0;
        }
        return v.get<double>();
    }
    bool Bool(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_boolean()) {
            ok = false;
            return false;
        }
        return v.get<bool>();
    }
    PMString Str(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_string()) {
            ok = false;
            return PMString();
        }
        return PMString(v.get<std::string>());
    }
    const json& Array(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_array()) ok = false;
        return v;
    }
};

json Settings(const AnchoredObjectSettings& s) {
    return json{{"position", s.position},
                {"xOffset", s.xOffset},
                {"yOffset", s.yOffset},
                {"spaceBefore", s.spaceBefore},
                {"lockPosition", s.lockPosition != 0},
                {"spineRelative", s.spineRelative != 0},
                {"objectHorizontal", s.objectHorizontal},
                {"objectVertical", s.objectVertical},
                {"anchorHorizontal", s.anchorHorizontal},
                {"anchorVertical", s.anchorVertical},
                {"anchorTypeHorizontal", s.anchorTypeHorizontal},
                {"anchorTypeVertical", s.anchorTypeVertical},
                {"pinPosition", s.pinPosition != 0}};
}

AnchoredObjectSettings ReadSettings(In& in, const json& o) {
    AnchoredObjectSettings s;
    s.position = in.I32(o, "position");
    s.xOffset = in.Real(o, "xOffset");
    s.yOffset = in.Real(o, "yOffset");
    s.spaceBefore = in.Real(o, "spaceBefore");
    s.lockPosition = in.Bool(o, "lockPosition");
    s.spineRelative = in.Bool(o, "spineRelative");
    s.objectHorizontal = in.I32(o, "objectHorizontal");
    s.objectVertical = in.I32(o, "objectVertical");
    s.anchorHorizontal = in.I32(o, "anchorHorizontal");
    s.anchorVertical = in.I32(o, "anchorVertical");
    s.anchorTypeHorizontal = in.I32(o, "anchorTypeHorizontal");
    s.anchorTypeVertical = in.I32(o, "anchorTypeVertical");
    s.pinPosition = in.Bool(o, "pinPosition");
    return s;
}

// Runs of formatting sets: [{length, style, attrs}], consecutive equal sets joined.
json SetRuns(const std::vector<uint32>& idx, const std::vector<FmtSet>& sets) {
    json out = json::array();
    for (size_t i = 0; i < idx.size();) {
        size_t j = i;
        while (j < idx.size() && sets[idx[j]] == sets[idx[i]]) ++j;
        const FmtSet& f = sets[idx[i]];
        out.push_back(json{{"length", j - i}, {"style", f.style.Get()}, {"attrs", ListToTyped(f.overrides)}});
        i = j;
    }
    return out;
}

bool ReadSetRuns(In& in, const json& runs, size_t length, std::vector<uint32>* idx, std::vector<FmtSet>* sets,
                 const std::function<bool(UID)>& styleOK) {
    if (!runs.is_array()) return false;
    idx->clear();
    sets->clear();
    for (const json& r : runs) {
        uint32 n = in.U32(r, "length");
        FmtSet f;
        f.style = UID(in.U32(r, "style"));
        if (!in.ok || n == 0 || !styleOK(f.style) || !ListFromTyped(in.Get(r, "attrs"), &f.overrides)) return false;
        uint32 set = Intern(*sets, f);
        idx->insert(idx->end(), n, set);
        if (idx->size() > length) return false;
    }
    return idx->size() == length;
}

}  // namespace

json ValueToTyped(const AttrValue& v) {
    json value;
    switch (v.GetKind()) {
        case AttrValue::kBool:
            value = v.GetBool() != 0;
            break;
        case AttrValue::kInt16:
        case AttrValue::kInt32:
            value = v.GetInt();
            break;
        case AttrValue::kReal:
            value = v.GetReal();
            break;
        case AttrValue::kUID:
            value = v.GetUID().Get();
            break;
        case AttrValue::kString:
            value = S(v.GetString());
            break;
        case AttrValue::kClass:
            value = v.GetClass().Get();
            break;
        case AttrValue::kStrokeType:
            value = json::array({v.GetStrokeType().cls.Get(), v.GetStrokeType().uid.Get()});
            break;
        case AttrValue::kTabs:
            value = json::array();
            for (const TabStop& t : v.GetTabs())
                value.push_back(json::array({t.position, t.alignment, t.alignToChar, S(t.leader)}));
            break;
        default:
            break;
    }
    return json::array({KindName(v.GetKind()), value});
}

bool ValueFromTyped(const json& j, AttrValue* v) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_string()) return false;
    std::string kind = j[0].get<std::string>();
    const json& x = j[1];
    if (kind == "bool" && x.is_boolean())
        *v = AttrValue::Bool(x.get<bool>());
    else if (kind == "int16" && x.is_number_integer())
        *v = AttrValue::Int16(static_cast<int16>(x.get<int64_t>()));
    else if (kind == "int32" && x.is_number_integer())
        *v = AttrValue::Int32(static_cast<int32>(x.get<int64_t>()));
    else if (kind == "real" && x.is_number())
        *v = AttrValue::Real(x.get<double>());
    else if (kind == "uid" && x.is_number_unsigned())
        *v = AttrValue::MakeUID(UID(x.get<uint32>()));
    else if (kind == "string" && x.is_string())
        *v = AttrValue::String(PMString(x.get<std::string>()));
    else if (kind == "class" && x.is_number_unsigned())
        *v = AttrValue::Class(ClassID(x.get<uint32>()));
    else if (kind == "stroke" && x.is_array() && x.size() == 2 && x[0].is_number_unsigned() &&
             x[1].is_number_unsigned())
        *v = AttrValue::Stroke(StrokeTypeID{ClassID(x[0].get<uint32>()), UID(x[1].get<uint32>())});
    else if (kind == "tabs" && x.is_array()) {
        TabStopTable tabs;
        for (const json& t : x) {
            if (!t.is_array() || t.size() != 4 || !t[0].is_number() || !t[1].is_number_integer() ||
                !t[2].is_number_unsigned() || !t[3].is_string())
                return false;
            TabStop stop;
            stop.position = t[0].get<double>();
            stop.alignment = t[1].get<int32>();
            stop.alignToChar = t[2].get<uint32>();
            stop.leader = PMString(t[3].get<std::string>());
            tabs.Insert(stop);
        }
        *v = AttrValue::Tabs(tabs);
    } else
        return false;
    return true;
}

json ListToTyped(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        ClassID cls = list.GetClassN(i);
        out[Hex(cls.Get())] = ValueToTyped(*list.FindValue(cls));
    }
    return out;
}

bool ListFromTyped(const json& j, AttributeBossList* list) {
    if (!j.is_object()) return false;
    list->ClearAll();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        char* end = nil;
        unsigned long cls = std::strtoul(key.c_str(), &end, 16);
        AttrValue v;
        if (key.size() < 3 || key.compare(0, 2, "0x") != 0 || !end || *end != 0 || cls == 0 || cls > 0xFFFFFFFFul ||
            !ValueFromTyped(it.value(), &v))
            return false;
        list->ApplyAttribute(ClassID(static_cast<uint32>(cls)), v);
    }
    return true;
}

json WriteHyperlinks(TextDoc* t);

json WriteDoc(TextDoc* t) {
    json j;
    j["version"] = 1;
    const char* kinds[] = {"character", "paragraph", "table", "cell", "object"};
    json defaults = json::object();
    for (int k = 0; k < 5; ++k) defaults[kinds[k]] = t->defaults[k].Get();
    j["defaults"] = defaults;
    json styles = json::array();
    auto style = [&](UID uid, const StyleData& s) {
        json tags = json::object();
        for (const auto& e : s.exportTags) tags[e.first] = S(e.second);
        styles.push_back(json{{"uid", uid.Get()},
                              {"kind", s.kind},
                              {"name", S(s.info.name)},
                              {"basedOn", s.info.basedOn.Get()},
                              {"next", s.info.nextStyle.Get()},
                              {"third", s.info.thirdStyle.Get()},
                              {"creation", s.info.creationSetting},
                              {"attrs", ListToTyped(s.attrs)},
                              {"exportTags", tags}});
    };
    for (int k = 0; k < 4; ++k)
        for (UID u : t->styleOrder[k]) style(u, t->styles[u.Get()]);
    for (const auto& e : t->styles)
        if (e.second.kind == kObjectStyleKind && t->db->IsValidUID(UID(e.first))) style(UID(e.first), e.second);
    j["styles"] = styles;
    auto named = [](const std::vector<UID>& list, std::map<uint32, PMString>& names) {
        json out = json::array();
        for (UID u : list) out.push_back(json{{"uid", u.Get()}, {"name", S(names[u.Get()])}});
        return out;
    };
    j["fonts"] = named(t->families, t->familyNames);
    j["languages"] = named(t->languages, t->languageNames);
    json vars = json::array();
    for (UID u : t->variables) {
        const VariableData& v = t->variableRecs[u.Get()];
        vars.push_back(json{{"uid", u.Get()}, {"name", S(v.name)}, {"kind", v.kind.Get()}, {"text", S(v.text)}});
    }
    j["variables"] = vars;
    json stories = json::array();
    for (const auto& e : t->stories) {
        if (!t->db->IsValidUID(UID(e.first))) continue;
        const StoryData& s = e.second;
        json owned = json::array();
        for (const OwnedItem& o : s.owned)
            owned.push_back(json{{"position", o.position}, {"class", o.kind.Get()}, {"uid", o.uid.Get()}});
        stories.push_back(json{{"uid", e.first},
                               {"text", HostUnicode::EncodeUTF8(s.text)},
                               {"insertLock", s.insertLock != 0},
                               {"paragraphs", SetRuns(s.para, s.paraSets)},
                               {"runs", SetRuns(s.chars, s.charSets)},
                               {"owned", owned}});
    }
    j["stories"] = stories;
    json inlines = json::array();
    for (const auto& e : t->inlines)
        inlines.push_back(json{{"uid", e.first},
                               {"story", e.second.story.Get()},
                               {"item", e.second.item.Get()},
                               {"settings", Settings(e.second.settings)}});
    j["inlines"] = inlines;
    json instances = json::array();
    for (const auto& e : t->instances)
        instances.push_back(
            json{{"uid", e.first}, {"story", e.second.story.Get()}, {"variable", S(e.second.variable)}});
    j["instances"] = instances;
    j["hyperlinks"] = WriteHyperlinks(t);
    return j;
}

// Hyperlinks: sources (with their story ranges), destinations, hyperlinks.
json WriteHyperlinks(TextDoc* t) {
    json sources = json::array();
    for (UID u : t->sourceOrder) {
        const SourceData& s = t->sources[u.Get()];
        int32 start = -1, length = 0;
        UID story;
        HostHyperlinks::GetTextSourceRange(UIDRef(t->db, u), &story, &start, &length);
        sources.push_back(json{{"uid", u.Get()},
                               {"story", story.Get()},
                               {"start", start},
                               {"length", length},
                               {"name", S(s.name)},
                               {"style", s.style.Get()},
                               {"visible", s.visible != 0}});
    }
    json destinations = json::array();
    for (UID u : t->destinationOrder) {
        const DestinationData& d = t->destinations[u.Get()];
        destinations.push_back(json{{"uid", u.Get()},
                                    {"name", S(d.name)},
                                    {"url", S(d.url)},
                                    {"shared", d.shared != 0},
                                    {"hidden", d.hidden != 0}});
    }
    json links = json::array();
    for (UID u : t->hyperlinkOrder) {
        const HyperlinkData& h = t->hyperlinks[u.Get()];
        const HyperlinkSettings& k = h.settings;
        links.push_back(json{{"uid", u.Get()},
                             {"name", S(h.name)},
                             {"source", h.source.Get()},
                             {"destination", h.destination.Get()},
                             {"settings", json::array({k.visible, k.highlight, k.borderWidth, k.borderStyle,
                                                       k.borderColor.Get(), k.hidden, k.sharedDestination})},
                             {"defaultAppearance", h.defaultAppearance != 0}});
    }
    return json{{"sources", sources}, {"destinations", destinations}, {"links", links}};
}

// Whether a host module keeps objects of the class (another module's owned
// items, such as tables; that module checks them when it reads its section).
bool OwnedByModule(ClassID cls) {
    for (IDocumentModule* m : HostDocumentFile::GetModules())
        if (m->OwnsObjectClass(cls)) return true;
    return false;
}

// Files written before hyperlinks were kept have no "hyperlinks" entry.
bool ReadHyperlinks(TextDoc* t, const json& j, In& in) {
    if (!j.is_object() || !j.contains("hyperlinks")) return true;
    const json& h = in.Get(j, "hyperlinks");
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    for (const json& o : in.Array(h, "sources")) {
        UID uid(in.U32(o, "uid")), story(in.U32(o, "story")), style(in.U32(o, "style"));
        int32 start = in.I32(o, "start"), length = in.I32(o, "length");
        SourceData d{story, in.Str(o, "name"), style, in.Bool(o, "visible")};
        if (!in.ok || !is(uid, kHyperlinkTextSourceBoss) || t->sources.count(uid.Get())) return false;
        if (style.IsValid() && (!t->styles.count(style.Get()) || t->styles[style.Get()].kind != kCharacterStyleKind))
            return false;
        if (story.IsValid()) {
            auto s = t->stories.find(story.Get());
            if (s == t->stories.end() || start < 0 || length < 0 || start + length > s->second.Length()) return false;
            s->second.sources.push_back(SourceRange{uid, start, length});
        }
        t->sources[uid.Get()] = d;
        t->sourceOrder.push_back(uid);
    }
    for (const json& o : in.Array(h, "destinations")) {
        UID uid(in.U32(o, "uid"));
        DestinationData d{in.Str(o, "name"), in.Str(o, "url"), in.Bool(o, "shared"), in.Bool(o, "hidden")};
        if (!in.ok || !is(uid, kHyperlinkURLDestinationBoss) || t->destinations.count(uid.Get())) return false;
        t->destinations[uid.Get()] = d;
        t->destinationOrder.push_back(uid);
    }
    for (const json& o : in.Array(h, "links")) {
        UID uid(in.U32(o, "uid"));
        HyperlinkData d;
        d.name = in.Str(o, "name");
        d.source = UID(in.U32(o, "source"));
        d.destination = UID(in.U32(o, "destination"));
        d.defaultAppearance = in.Bool(o, "defaultAppearance");
        const json& k = in.Get(o, "settings");
        if (!in.ok || !k.is_array() || k.size() != 7) return false;
        for (const json& v : k)
            if (!v.is_number_integer()) return false;
        d.settings = HyperlinkSettings{k[0].get<int32>(),       k[1].get<int32>(), k[2].get<int32>(), k[3].get<int32>(),
                                       UID(k[4].get<uint32>()), k[5].get<int32>(), k[6].get<int32>()};
        if (!is(uid, kHyperlinkBoss) || t->hyperlinks.count(uid.Get()) || !t->sources.count(d.source.Get()) ||
            !t->destinations.count(d.destination.Get()))
            return false;
        t->hyperlinks[uid.Get()] = d;
        t->hyperlinkOrder.push_back(uid);
    }
    return in.ok;
}

bool ReadDoc(TextDoc* t, const json& j) {
    In in;
    if (in.I32(j, "version") != 1 || !in.ok) return false;
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    // styles
    const ClassID styleClasses[] = {kCharStyleBoss, kParaStyleBoss, kTableStyleBoss, kCellStyleBoss, kObjectStyleBoss};
    for (const json& s : in.Array(j, "styles")) {
        UID uid(in.U32(s, "uid"));
        int32 kind = in.I32(s, "kind");
        if (!in.ok || kind < 0 || kind > kObjectStyleKind || !is(uid, styleClasses[kind]) || t->styles.count(uid.Get()))
            return false;
        StyleData d;
        d.kind = kind;
        d.info.kind = kind;
        d.info.name = in.Str(s, "name");
        d.info.basedOn = UID(in.U32(s, "basedOn"));
        d.info.nextStyle = UID(in.U32(s, "next"));
        d.info.thirdStyle = UID(in.U32(s, "third"));
        d.info.creationSetting = in.I32(s, "creation");
        if (!ListFromTyped(in.Get(s, "attrs"), &d.attrs)) return false;
        const json& tags = in.Get(s, "exportTags");
        if (!tags.is_object()) return false;
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            if (!it.value().is_string()) return false;
            d.exportTags[it.key()] = PMString(it.value().get<std::string>());
        }
        if (!in.ok) return false;
        t->styles[uid.Get()] = d;
        if (kind < kObjectStyleKind) {
            t->styleOrder[kind].push_back(uid);
            t->styleNames[kind].Add(d.info.name, uid);
        }
    }
    for (const auto& e : t->styles) {
        const StyleInfo& i = e.second.info;
        for (UID ref : {i.basedOn, i.nextStyle})
            if (ref.IsValid() && (!t->styles.count(ref.Get()) || t->styles[ref.Get()].kind != e.second.kind))
                return false;
    }
    for (int k = 0; k < 4; ++k)
        if (t->styleOrder[k].empty()) return false;
    const json& defaults = in.Get(j, "defaults");
    const char* kinds[] = {"character", "paragraph", "table", "cell", "object"};
    for (int k = 0; k < 5; ++k) {
        t->defaults[k] = UID(in.U32(defaults, kinds[k]));
        if (k < 4 && (!t->styles.count(t->defaults[k].Get()) || t->styles[t->defaults[k].Get()].kind != k))
            return false;
    }
    // fonts, languages, variables
    auto named = [&](const char* key, ClassID cls, std::vector<UID>& list, std::map<uint32, PMString>& names) {
        for (const json& o : in.Array(j, key)) {
            UID uid(in.U32(o, "uid"));
            PMString name = in.Str(o, "name");
            if (!in.ok || !is(uid, cls) || names.count(uid.Get())) return false;
            list.push_back(uid);
            names[uid.Get()] = name;
        }
        return in.ok;
    };
    if (!named("fonts", kFontFamilyBoss, t->families, t->familyNames) ||
        !named("languages", kLanguageBoss, t->languages, t->languageNames))
        return false;
    for (const json& o : in.Array(j, "variables")) {
        UID uid(in.U32(o, "uid"));
        VariableData v{in.Str(o, "name"), ClassID(in.U32(o, "kind")), in.Str(o, "text")};
        if (!in.ok || !is(uid, kTextVariableBoss) || t->variableRecs.count(uid.Get())) return false;
        t->variables.push_back(uid);
        t->variableRecs[uid.Get()] = v;
        t->variableNames.Add(v.name, uid);
    }
    // owned objects
    for (const json& o : in.Array(j, "inlines")) {
        UID uid(in.U32(o, "uid"));
        InlineData d{UID(in.U32(o, "story")), UID(in.U32(o, "item")), ReadSettings(in, in.Get(o, "settings"))};
        if (!in.ok || !is(uid, kInlineBoss)) return false;
        t->inlines[uid.Get()] = d;
    }
    for (const json& o : in.Array(j, "instances")) {
        UID uid(in.U32(o, "uid"));
        InstanceData d{UID(in.U32(o, "story")), in.Str(o, "variable")};
        if (!in.ok || !is(uid, kTextVariableInstanceBoss)) return false;
        t->instances[uid.Get()] = d;
    }
    // stories
    auto styleOfKind = [&](int32 kind) {
        return [&, kind](UID s) { return t->styles.count(s.Get()) && t->styles[s.Get()].kind == kind; };
    };
    for (const json& o : in.Array(j, "stories")) {
        UID uid(in.U32(o, "uid"));
        std::string utf8 = in.Str(o, "text").GetUTF8String();
        if (!in.ok || !is(uid, kTextStoryBoss) || t->stories.count(uid.Get())) return false;
        StoryData s;
        if (!HostUnicode::DecodeUTF8(utf8, s.text) || s.text.empty() || s.text.back() != TextChars::kParagraphEnd)
            return false;
        s.insertLock = in.Bool(o, "insertLock");
        if (!ReadSetRuns(in, in.Get(o, "paragraphs"), s.text.size(), &s.para, &s.paraSets,
                         styleOfKind(kParagraphStyleKind)) ||
            !ReadSetRuns(in, in.Get(o, "runs"), s.text.size(), &s.chars, &s.charSets, styleOfKind(kCharacterStyleKind)))
            return false;
        s.Normalize();
        int32 last = -1;
        for (const json& e : in.Array(o, "owned")) {
            OwnedItem item{in.I32(e, "position"), ClassID(in.U32(e, "class")), UID(in.U32(e, "uid"))};
            if (!in.ok || item.position <= last || item.position >= s.Length()) return false;
            bool known = (item.kind == kInlineBoss && t->inlines.count(item.uid.Get()) &&
                          t->inlines[item.uid.Get()].story == uid) ||
                         (item.kind == kTextVariableInstanceBoss && t->instances.count(item.uid.Get()) &&
                          t->instances[item.uid.Get()].story == uid) ||
                         (item.kind != kInlineBoss && item.kind != kTextVariableInstanceBoss &&
                          is(item.uid, item.kind) && OwnedByModule(item.kind));
            if (!known) return false;
            last = item.position;
            s.owned.push_back(item);
        }
        t->stories[uid.Get()] = std::move(s);
    }
    return in.ok && ReadHyperlinks(t, j, in);
}

}  // namespace textmodel
