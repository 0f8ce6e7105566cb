// The text model's section of the document file ("modules" -> "text").
#include "TextStore.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "DocFilePatch.h"
#include "DocumentFile.h"
#include "PageItems.h"
#include "Stories.h"

namespace textmodel {

using nlohmann::json;
using namespace hostfile;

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

// The runs of the story's member `key` over its `length` characters.
bool ReadSetRuns(FieldReader& r, const json& story, const char* key, size_t length, std::vector<uint32>* idx,
                 std::vector<FmtSet>* sets, const std::function<bool(UID)>& styleOK) {
    idx->clear();
    sets->clear();
    r.Elements(story, key, [&](size_t, const json& run) {
        const uint32 n = r.U32(run, "length");
        FmtSet f;
        f.style = UID(r.U32(run, "style"));
        if (!r.IsOK()) return;
        if (n == 0 || idx->size() + n > length) {
            r.FailMember("length");
            return;
        }
        if (!styleOK(f.style)) {
            r.FailMember("style");
            return;
        }
        FieldReader::Scope inAttrs(r, "attrs");
        if (!ListFromTyped(r.Here(run, "attrs"), &f.overrides)) {
            r.Fail();
            return;
        }
        idx->insert(idx->end(), n, Intern(*sets, f));
    });
    if (r.IsOK() && idx->size() != length) r.FailMember(key);
    return r.IsOK();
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

namespace {

json MakeTyped(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        ClassID cls = list.GetClassN(i);
        out[Hex(cls.Get())] = ValueToTyped(*list.FindValue(cls));
    }
    return out;
}

// The typed form of the lists written last. Copies of a list share its
// values until one of them changes, and the one that changes copies them
// first; each entry keeps a copy of its list, so the values it was made of
// stay as they are while it lives. An entry is found by the address of its
// first value: only a list that shares those very values has it. (The
// styles of new documents share their lists, and every document file
// writes them.) Per thread; emptied when full.
class TypedLists {
public:
    json Of(const AttributeBossList& list) {
        if (list.CountBosses() == 0) return json::object();
        const void* first = list.FindValue(list.GetClassN(0));
        auto it = fKept.find(first);
        if (it != fKept.end()) return it->second.typed;
        if (fKept.size() >= kMost) fKept.clear();
        return fKept.emplace(first, Kept{list, MakeTyped(list)}).first->second.typed;
    }

private:
    static constexpr size_t kMost = 512;
    struct Kept {
        AttributeBossList list;  // holds the values
        json typed;
    };
    std::unordered_map<const void*, Kept> fKept;
};

}  // namespace

json ListToTyped(const AttributeBossList& list) {
    thread_local TypedLists kept;
    return kept.Of(list);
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

// ---------------------------------------------------------------- fields

namespace {

json WriteExportTags(const std::map<std::string, PMString>& tags) {
    json out = json::object();
    for (const auto& e : tags) out[e.first] = S(e.second);
    return out;
}

void ReadExportTags(FieldReader& r, const json& j, std::map<std::string, PMString>& tags) {
    if (!j.is_object()) {
        r.Fail();
        return;
    }
    for (auto it = j.begin(); it != j.end() && r.IsOK(); ++it) {
        FieldReader::Scope s(r, it.key());
        tags[it.key()] = r.Str(it.value());
    }
}

void ReadAttributes(FieldReader& r, const json& j, AttributeBossList& list) {
    if (!ListFromTyped(j, &list)) r.Fail();
}

// A hyperlink's settings: [visible, highlight, borderWidth, borderStyle,
// borderColor, hidden, sharedDestination].
json WriteLinkSettings(const HyperlinkSettings& k) {
    return json::array(
        {k.visible, k.highlight, k.borderWidth, k.borderStyle, k.borderColor.Get(), k.hidden, k.sharedDestination});
}

void ReadLinkSettings(FieldReader& r, const json& k, HyperlinkSettings& s) {
    if (!k.is_array() || k.size() != 7) {
        r.Fail();
        return;
    }
    int32 v[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 7; ++i) {
        FieldReader::Scope e(r, i);
        if (!k[i].is_number_integer()) r.Fail();
        if (r.IsOK()) v[i] = k[i].get<int32>();
    }
    s = HyperlinkSettings{v[0], v[1], v[2], v[3], UID(static_cast<uint32>(v[4])), v[5], v[6]};
}

const FieldTable<AnchoredObjectSettings> kAnchorSettingsFields = {
    Int("position", &AnchoredObjectSettings::position),
    Real("xOffset", &AnchoredObjectSettings::xOffset),
    Real("yOffset", &AnchoredObjectSettings::yOffset),
    Real("spaceBefore", &AnchoredObjectSettings::spaceBefore),
    Bool("lockPosition", &AnchoredObjectSettings::lockPosition),
    Bool("spineRelative", &AnchoredObjectSettings::spineRelative),
    Int("objectHorizontal", &AnchoredObjectSettings::objectHorizontal),
    Int("objectVertical", &AnchoredObjectSettings::objectVertical),
    Int("anchorHorizontal", &AnchoredObjectSettings::anchorHorizontal),
    Int("anchorVertical", &AnchoredObjectSettings::anchorVertical),
    Int("anchorTypeHorizontal", &AnchoredObjectSettings::anchorTypeHorizontal),
    Int("anchorTypeVertical", &AnchoredObjectSettings::anchorTypeVertical),
    Bool("pinPosition", &AnchoredObjectSettings::pinPosition),
};

}  // namespace

const FieldTable<StyleInfo> kStyleInfoFields = {
    Str("name", &StyleInfo::name).Dumped(),
    Id("basedOn", &StyleInfo::basedOn),
    Id("next", &StyleInfo::nextStyle),
    Id("third", &StyleInfo::thirdStyle),
    Int("creation", &StyleInfo::creationSetting),
};

const FieldTable<StyleData> kStyleFields = {
    Int("kind", &StyleData::kind),
    Inline(&StyleData::info, kStyleInfoFields),
    Value("attrs", &StyleData::attrs, &ListToTyped, &ReadAttributes),
    Value("exportTags", &StyleData::exportTags, &WriteExportTags, &ReadExportTags),
};

const FieldTable<VariableData> kVariableFields = {
    Str("name", &VariableData::name).Dumped(),
    Id("kind", &VariableData::kind),
    Str("text", &VariableData::text).Dumped(),
};

namespace {

const FieldTable<InlineData> kInlineFields = {
    Id("story", &InlineData::story),
    Id("item", &InlineData::item),
    Record("settings", &InlineData::settings, kAnchorSettingsFields),
};

const FieldTable<InstanceData> kInstanceFields = {
    Id("story", &InstanceData::story),
    Str("variable", &InstanceData::variable),
};

const FieldTable<OwnedItem> kOwnedFields = {
    Int("position", &OwnedItem::position),
    Id("class", &OwnedItem::kind),
    Id("uid", &OwnedItem::uid),
};

const FieldTable<StoryData> kStoryFields = {
    Value(
        "text", &StoryData::text, [](const std::u32string& text) { return json(HostUnicode::EncodeUTF8(text)); },
        [](FieldReader& r, const json& j, std::u32string& text) {
            // a story ends with its last paragraph's return
            if (!HostUnicode::DecodeUTF8(r.Text(j), text) || text.empty() || text.back() != TextChars::kParagraphEnd)
                r.Fail();
        }),
    Bool("insertLock", &StoryData::insertLock),
    List("owned", &StoryData::owned, kOwnedFields),
};

const FieldTable<SourceData> kSourceFields = {
    Id("story", &SourceData::story),
    Str("name", &SourceData::name),
    Id("style", &SourceData::style),
    Bool("visible", &SourceData::visible),
};

const FieldTable<DestinationData> kDestinationFields = {
    Str("name", &DestinationData::name),
    Str("url", &DestinationData::url),
    Bool("shared", &DestinationData::shared),
    Bool("hidden", &DestinationData::hidden),
};

const FieldTable<HyperlinkData> kHyperlinkFields = {
    Str("name", &HyperlinkData::name),
    Id("source", &HyperlinkData::source),
    Id("destination", &HyperlinkData::destination),
    Value("settings", &HyperlinkData::settings, &WriteLinkSettings, &ReadLinkSettings),
    Bool("defaultAppearance", &HyperlinkData::defaultAppearance),
};

// A record of a list: its fields and its "uid".
template <class Rec>
json WithUID(const FieldTable<Rec>& table, const Rec& rec, uint32 uid) {
    json o = WriteFields(table, rec);
    o["uid"] = uid;
    return o;
}

bool IsSameInfo(const StyleInfo& a, const StyleInfo& b) {
    return a.name == b.name && a.basedOn == b.basedOn && a.nextStyle == b.nextStyle && a.thirdStyle == b.thirdStyle &&
           a.kind == b.kind && a.creationSetting == b.creationSetting;
}

bool IsSameStyle(const StyleData& a, const StyleData& b) {
    return a.kind == b.kind && IsSameInfo(a.info, b.info) && a.attrs == b.attrs && a.exportTags == b.exportTags;
}

// The styles as the file lists them: by kind in each kind's order, then
// the object styles.
std::vector<std::pair<uint32, const StyleData*>> StylesInOrder(TextDoc* t) {
    std::vector<std::pair<uint32, const StyleData*>> order;
    for (int k = 0; k < 4; ++k)
        for (UID u : t->styleOrder[k]) order.emplace_back(u.Get(), &t->styles[u.Get()]);
    for (const auto& e : t->styles)
        if (e.second.kind == kObjectStyleKind && t->db->IsValidUID(UID(e.first)))
            order.emplace_back(e.first, &e.second);
    return order;
}

// The styles last found to be written just as a base's (new documents
// share theirs, and the copies kept here share their attribute lists, so
// the comparison mostly compares addresses). Per thread.
class StylesAsBase {
public:
    bool Holds(const json* base, const std::vector<std::pair<uint32, const StyleData*>>& order) const {
        if (base != fBase || DefaultsLeftOut::IsOn() != fLeftOut || order.size() != fStyles.size()) return false;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].first != fStyles[i].first || !IsSameStyle(*order[i].second, fStyles[i].second)) return false;
        return true;
    }
    void Keep(const json* base, const std::vector<std::pair<uint32, const StyleData*>>& order) {
        fBase = base;
        fLeftOut = DefaultsLeftOut::IsOn();
        fStyles.clear();
        for (const auto& e : order) fStyles.emplace_back(e.first, *e.second);
    }

private:
    const json* fBase = nullptr;
    bool fLeftOut = false;
    std::vector<std::pair<uint32, StyleData>> fStyles;
};

// The "styles" member; SameAsBase() when it is just the base's.
json WriteStyles(TextDoc* t, const json* base) {
    const std::vector<std::pair<uint32, const StyleData*>> order = StylesInOrder(t);
    thread_local StylesAsBase asBase;
    if (base && asBase.Holds(base, order)) return docmodel::SameAsBase();
    json styles = json::array();
    for (const auto& e : order) styles.push_back(WithUID(kStyleFields, *e.second, e.first));
    json patch;
    if (base && !docmodel::MakePatch(*base, styles, &patch)) asBase.Keep(base, order);
    return styles;
}

}  // namespace

// ---------------------------------------------------------------- writing

json WriteDoc(TextDoc* t, const json* base) {
    json j;
    j["version"] = 1;
    const char* kinds[] = {"character", "paragraph", "table", "cell", "object"};
    json defaults = json::object();
    for (int k = 0; k < 5; ++k) defaults[kinds[k]] = t->defaults[k].Get();
    j["defaults"] = std::move(defaults);
    const json* baseStyles = nullptr;
    if (base && base->is_object()) {
        auto in = base->find("styles");
        if (in != base->end()) baseStyles = &*in;
    }
    j["styles"] = WriteStyles(t, baseStyles);
    auto named = [](const std::vector<UID>& list, std::map<uint32, PMString>& names) {
        json out = json::array();
        for (UID u : list) out.push_back(json{{"uid", u.Get()}, {"name", S(names[u.Get()])}});
        return out;
    };
    j["fonts"] = named(t->families, t->familyNames);
    j["languages"] = named(t->languages, t->languageNames);
    json vars = json::array();
    for (UID u : t->variables) vars.push_back(WithUID(kVariableFields, t->variableRecs[u.Get()], u.Get()));
    j["variables"] = std::move(vars);
    json stories = json::array();
    for (const auto& e : t->stories) {
        if (!t->db->IsValidUID(UID(e.first))) continue;
        json story = WithUID(kStoryFields, e.second, e.first);
        story["paragraphs"] = SetRuns(e.second.para, e.second.paraSets);
        story["runs"] = SetRuns(e.second.chars, e.second.charSets);
        stories.push_back(std::move(story));
    }
    j["stories"] = std::move(stories);
    json inlines = json::array();
    for (const auto& e : t->inlines) inlines.push_back(WithUID(kInlineFields, e.second, e.first));
    j["inlines"] = std::move(inlines);
    json instances = json::array();
    for (const auto& e : t->instances) instances.push_back(WithUID(kInstanceFields, e.second, e.first));
    j["instances"] = std::move(instances);
    j["hyperlinks"] = WriteHyperlinks(t);
    return j;
}

// Hyperlinks: sources (with their story ranges), destinations, hyperlinks.
json WriteHyperlinks(TextDoc* t) {
    json sources = json::array();
    for (UID u : t->sourceOrder) {
        int32 start = -1, length = 0;
        HostHyperlinks::GetTextSourceRange(UIDRef(t->db, u), nil, &start, &length);
        json source = WithUID(kSourceFields, t->sources[u.Get()], u.Get());
        source["start"] = start;
        source["length"] = length;
        sources.push_back(std::move(source));
    }
    json destinations = json::array();
    for (UID u : t->destinationOrder)
        destinations.push_back(WithUID(kDestinationFields, t->destinations[u.Get()], u.Get()));
    json links = json::array();
    for (UID u : t->hyperlinkOrder) links.push_back(WithUID(kHyperlinkFields, t->hyperlinks[u.Get()], u.Get()));
    json out = json::object();
    out["sources"] = std::move(sources);
    out["destinations"] = std::move(destinations);
    out["links"] = std::move(links);
    return out;
}

// ---------------------------------------------------------------- reading

// Whether a host module keeps objects of the class (another module's owned
// items, such as tables; that module checks them when it reads its section).
bool OwnedByModule(ClassID cls) {
    for (IDocumentModule* m : HostDocumentFile::GetModules())
        if (m->OwnsObjectClass(cls)) return true;
    return false;
}

// Reads the list's records, each with its "uid" and fields, and calls
// take(uid, record, object) for each in the record's scope; take fails the
// reader for a record that does not fit.
template <class Rec, class F>
void ReadEach(FieldReader& r, const json& j, const char* key, const FieldTable<Rec>& table, F take) {
    r.Elements(j, key, [&](size_t, const json& o) {
        const UID uid(r.U32(o, "uid"));
        Rec rec;
        ReadFields(r, table, o, rec);
        if (r.IsOK()) take(uid, rec, o);
    });
}

// Files written before hyperlinks were kept have no "hyperlinks" entry.
void ReadHyperlinks(TextDoc* t, const json& j, FieldReader& r) {
    if (!j.is_object() || !j.contains("hyperlinks")) return;
    FieldReader::Scope inHyperlinks(r, "hyperlinks");
    const json& h = r.Here(j, "hyperlinks");
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    ReadEach(r, h, "sources", kSourceFields, [&](UID uid, const SourceData& d, const json& o) {
        const int32 start = r.Int(o, "start"), length = r.Int(o, "length");
        if (!r.IsOK()) return;
        if (!is(uid, kHyperlinkTextSourceBoss) || t->sources.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        if (d.style.IsValid() &&
            (!t->styles.count(d.style.Get()) || t->styles[d.style.Get()].kind != kCharacterStyleKind)) {
            r.FailMember("style");
            return;
        }
        if (d.story.IsValid()) {
            auto s = t->stories.find(d.story.Get());
            if (s == t->stories.end()) {
                r.FailMember("story");
                return;
            }
            if (start < 0 || length < 0 || start + length > s->second.Length()) {
                r.FailMember("length");
                return;
            }
            s->second.sources.push_back(SourceRange{uid, start, length});
        }
        t->sources[uid.Get()] = d;
        t->sourceOrder.push_back(uid);
    });
    ReadEach(r, h, "destinations", kDestinationFields, [&](UID uid, const DestinationData& d, const json&) {
        if (!is(uid, kHyperlinkURLDestinationBoss) || t->destinations.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        t->destinations[uid.Get()] = d;
        t->destinationOrder.push_back(uid);
    });
    ReadEach(r, h, "links", kHyperlinkFields, [&](UID uid, const HyperlinkData& d, const json&) {
        if (!is(uid, kHyperlinkBoss) || t->hyperlinks.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        if (!t->sources.count(d.source.Get())) {
            r.FailMember("source");
            return;
        }
        if (!t->destinations.count(d.destination.Get())) {
            r.FailMember("destination");
            return;
        }
        t->hyperlinks[uid.Get()] = d;
        t->hyperlinkOrder.push_back(uid);
    });
}

bool ReadDoc(TextDoc* t, const json& j, FieldReader& r) {
    if (r.Int(j, "version") != 1) return r.FailMember("version");
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    // styles
    const ClassID styleClasses[] = {kCharStyleBoss, kParaStyleBoss, kTableStyleBoss, kCellStyleBoss, kObjectStyleBoss};
    ReadEach(r, j, "styles", kStyleFields, [&](UID uid, StyleData& d, const json&) {
        if (d.kind < 0 || d.kind > kObjectStyleKind) {
            r.FailMember("kind");
            return;
        }
        if (!is(uid, styleClasses[d.kind]) || t->styles.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        d.info.kind = d.kind;
        t->styles[uid.Get()] = d;
        if (d.kind < kObjectStyleKind) {
            t->styleOrder[d.kind].push_back(uid);
            t->styleNames[d.kind].Add(d.info.name, uid);
        }
    });
    if (!r.IsOK()) return false;
    // based-on and next styles are of the style's kind
    auto styleOfKind = [&](UID s, int32 kind) { return t->styles.count(s.Get()) && t->styles[s.Get()].kind == kind; };
    const json& styles = j.at("styles");
    for (size_t i = 0; i < styles.size(); ++i) {
        const UID uid(styles[i].at("uid").get<uint32>());
        const StyleData& d = t->styles[uid.Get()];
        const std::string at = r.GetPath() + ".styles[" + std::to_string(i) + "].";
        if (d.info.basedOn.IsValid() && !styleOfKind(d.info.basedOn, d.kind)) return r.FailAt(at + "basedOn");
        if (d.info.nextStyle.IsValid() && !styleOfKind(d.info.nextStyle, d.kind)) return r.FailAt(at + "next");
    }
    for (int k = 0; k < 4; ++k)
        if (t->styleOrder[k].empty()) return r.FailMember("styles");
    {
        FieldReader::Scope inDefaults(r, "defaults");
        const json& defaults = r.Here(j, "defaults");
        const char* kinds[] = {"character", "paragraph", "table", "cell", "object"};
        for (int k = 0; k < 5; ++k) {
            t->defaults[k] = UID(r.U32(defaults, kinds[k]));
            if (k < 4 && r.IsOK() && !styleOfKind(t->defaults[k], k)) return r.FailMember(kinds[k]);
        }
    }
    // fonts, languages, variables
    auto named = [&](const char* key, ClassID cls, std::vector<UID>& list, std::map<uint32, PMString>& names) {
        r.Elements(j, key, [&](size_t, const json& o) {
            UID uid(r.U32(o, "uid"));
            PMString name = r.Str(o, "name");
            if (!r.IsOK()) return;
            if (!is(uid, cls) || names.count(uid.Get())) {
                r.FailMember("uid");
                return;
            }
            list.push_back(uid);
            names[uid.Get()] = name;
        });
    };
    named("fonts", kFontFamilyBoss, t->families, t->familyNames);
    named("languages", kLanguageBoss, t->languages, t->languageNames);
    ReadEach(r, j, "variables", kVariableFields, [&](UID uid, const VariableData& v, const json&) {
        if (!is(uid, kTextVariableBoss) || t->variableRecs.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        t->variables.push_back(uid);
        t->variableRecs[uid.Get()] = v;
        t->variableNames.Add(v.name, uid);
    });
    // owned objects
    ReadEach(r, j, "inlines", kInlineFields, [&](UID uid, const InlineData& d, const json&) {
        if (!is(uid, kInlineBoss)) {
            r.FailMember("uid");
            return;
        }
        t->inlines[uid.Get()] = d;
    });
    ReadEach(r, j, "instances", kInstanceFields, [&](UID uid, const InstanceData& d, const json&) {
        if (!is(uid, kTextVariableInstanceBoss)) {
            r.FailMember("uid");
            return;
        }
        t->instances[uid.Get()] = d;
    });
    // stories
    ReadEach(r, j, "stories", kStoryFields, [&](UID uid, StoryData& s, const json& o) {
        if (!is(uid, kTextStoryBoss) || t->stories.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        const size_t length = s.text.size();
        auto paragraphStyle = [&](UID style) { return styleOfKind(style, kParagraphStyleKind); };
        auto characterStyle = [&](UID style) { return styleOfKind(style, kCharacterStyleKind); };
        if (!ReadSetRuns(r, o, "paragraphs", length, &s.para, &s.paraSets, paragraphStyle) ||
            !ReadSetRuns(r, o, "runs", length, &s.chars, &s.charSets, characterStyle))
            return;
        s.Normalize();
        int32 last = -1;
        for (size_t i = 0; i < s.owned.size(); ++i) {
            const OwnedItem& item = s.owned[i];
            const std::string at = r.GetPath() + ".owned[" + std::to_string(i) + "].";
            if (item.position <= last || item.position >= s.Length()) {
                r.FailAt(at + "position");
                return;
            }
            bool known = (item.kind == kInlineBoss && t->inlines.count(item.uid.Get()) &&
                          t->inlines[item.uid.Get()].story == uid) ||
                         (item.kind == kTextVariableInstanceBoss && t->instances.count(item.uid.Get()) &&
                          t->instances[item.uid.Get()].story == uid) ||
                         (item.kind != kInlineBoss && item.kind != kTextVariableInstanceBoss &&
                          is(item.uid, item.kind) && OwnedByModule(item.kind));
            if (!known) {
                r.FailAt(at + "uid");
                return;
            }
            last = item.position;
        }
        t->stories[uid.Get()] = std::move(s);
    });
    if (r.IsOK()) ReadHyperlinks(t, j, r);
    return r.IsOK();
}

}  // namespace textmodel
