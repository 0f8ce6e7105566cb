// The text model's section of the document file ("modules" -> "text").
#include "TextStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "DocFilePatch.h"
#include "DocumentFile.h"
#include "PageItems.h"
#include "Stories.h"
#include "ThreadKept.h"

namespace textmodel {

using nlohmann::json;
using namespace hostfile;

namespace {

// The word tags a typed value in the file. ValueFromTyped compares against the same words, so a
// tag changed here must change there, and files already written keep the old one.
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

// Runs of formatting sets: [{attrs, length, style}], consecutive equal sets joined.
void WriteSetRuns(const SetRuns& idx, const std::vector<FmtSet>& sets, JSONSink& out) {
    // Takes runs by their formatting, not by their index into `sets`, so neighbours that point at
    // different but equal sets come out as one run. The lengths written add up to the length that
    // ReadSetRuns checks against the story's text.
    out.BeginArray();
    for (size_t r = 0; r < idx.RunCount();) {
        const FmtSet& f = sets[idx.RunAt(r).set];
        size_t q = r + 1;
        while (q < idx.RunCount() && sets[idx.RunAt(q).set] == f) ++q;
        out.BeginObject();
        out.Key("attrs");
        ListToTyped(f.overrides, out);
        out.Key("length");
        // The end of the last joined run less the start of the first: for joined runs of 3 and 4
        // characters at the story's start this is 7 - 0 = 7.
        out.Uint(idx.RunEnd(q - 1) - static_cast<size_t>(idx.RunAt(r).start));
        out.Key("style");
        out.Uint(f.style.Get());
        out.EndObject();
        r = q;
    }
    out.EndArray();
}

// The runs of the story's member `key` over its `length` characters.
bool ReadSetRuns(FieldReader& r, JSONValue story, const char* key, size_t length, SetRuns* idx,
                 std::vector<FmtSet>* sets, const std::function<bool(UID)>& styleOK) {
    // Rebuilds the run index and its set table from nothing. The false returned goes with a reader
    // that has already been failed, so the caller only has to stop.
    idx->clear();
    sets->clear();
    r.Elements(story, key, [&](size_t, JSONValue run) {
        const uint32 n = r.U32(run, "length");
        FmtSet f;
        f.style = UID(r.U32(run, "style"));
        // Numbers read after a failure mean nothing, so the run is left before they are compared
        // or stored.
        if (!r.IsOK()) return;
        // A run must hold at least one character and must not reach past the text. With a text of
        // 10 characters and 7 already covered, a run of 3 fits and one of 4 is refused, as 7 + 4 =
        // 11.
        if (n == 0 || idx->size() + n > length) {
            r.FailMember("length");
            return;
        }
        // What counts as a usable style is the caller's matter: ReadDoc passes a test for
        // paragraph styles with "paragraphs" and one for character styles with "runs".
        if (!styleOK(f.style)) {
            r.FailMember("style");
            return;
        }
        // Opened by hand because ListFromTyped knows nothing of the reader and returns a plain
        // bool. The scope makes the failure below name "attrs" rather than the run as a whole.
        FieldReader::Scope inAttrs(r, "attrs");
        if (!ListFromTyped(r.Here(run, "attrs"), &f.overrides)) {
            r.Fail();
            return;
        }
        idx->Append(n, Intern(*sets, f));
    });
    // The loop refuses runs that go too far; this refuses runs that stop short. Together they
    // guarantee that the runs cover the text exactly, with no character left without a set.
    if (r.IsOK() && idx->size() != length) r.FailMember(key);
    return r.IsOK();
}

}  // namespace

// Writes the pair [tag, value]. The tag is needed to read the value back, since a plain number in
// JSON could be an int16, an int32, a real, a UID or a class.
void ValueToTyped(const AttrValue& v, JSONSink& out) {
    out.BeginArray();
    out.String(KindName(v.GetKind()));
    switch (v.GetKind()) {
        case AttrValue::kBool:
            out.Bool(v.GetBool() != 0);
            break;
        // Both widths are written through the same getter; the tag alone keeps them apart when the
        // file is read.
        case AttrValue::kInt16:
        case AttrValue::kInt32:
            out.Int(v.GetInt());
            break;
        case AttrValue::kReal:
            out.Real(v.GetReal());
            break;
        case AttrValue::kUID:
            out.Uint(v.GetUID().Get());
            break;
        case AttrValue::kString:
            WriteStringUTF16(out, v.GetString().GrabUTF16Buffer());
            break;
        case AttrValue::kClass:
            out.Uint(v.GetClass().Get());
            break;
        // A stroke type needs both of its parts, so its value is itself an array: the class first,
        // then the UID. The reader takes them by position.
        case AttrValue::kStrokeType:
            out.BeginArray();
            out.Uint(v.GetStrokeType().cls.Get());
            out.Uint(v.GetStrokeType().uid.Get());
            out.EndArray();
            break;
        case AttrValue::kTabs:
            out.BeginArray();
            // Four entries per tab stop, without names: position, alignment, alignment character,
            // leader. ValueFromTyped demands exactly four in this order, so an entry added here
            // changes what it must accept.
            for (const TabStop& t : v.GetTabs()) {
                out.BeginArray();
                out.Real(t.position);
                out.Int(t.alignment);
                out.Uint(t.alignToChar);
                WriteStringUTF16(out, t.leader.GrabUTF16Buffer());
                out.EndArray();
            }
            out.EndArray();
            break;
        default:
            out.Null();
            break;
    }
    out.EndArray();
}

// Tag and JSON type must both fit, or the result is false. `*v` is assigned only on the branches
// that succeed, so the caller's value is unchanged after a refusal.
bool ValueFromTyped(JSONValue j, AttrValue* v) {
    if (!j.IsArray() || j.GetSize() != 2 || !j.GetElement(0).IsString()) return false;
    const std::string_view kind = j.GetElement(0).GetString();
    const JSONValue x = j.GetElement(1);
    if (kind == "bool" && x.IsBoolean())
        *v = AttrValue::Bool(x.GetBool());
    else if (kind == "int16" && x.IsInteger())
        *v = AttrValue::Int16(static_cast<int16>(x.GetInt64()));
    else if (kind == "int32" && x.IsInteger())
        *v = AttrValue::Int32(static_cast<int32>(x.GetInt64()));
    else if (kind == "real" && x.IsNumber())
        *v = AttrValue::Real(x.GetDouble());
    else if (kind == "uid" && x.IsUnsigned())
        *v = AttrValue::MakeUID(UID(static_cast<uint32>(x.GetUint64())));
    else if (kind == "string" && x.IsString())
        *v = AttrValue::String(PMString(std::string(x.GetString())));
    else if (kind == "class" && x.IsUnsigned())
        *v = AttrValue::Class(ClassID(static_cast<uint32>(x.GetUint64())));
    else if (kind == "stroke" && x.IsArray() && x.GetSize() == 2 && x.GetElement(0).IsUnsigned() &&
             x.GetElement(1).IsUnsigned())
        *v = AttrValue::Stroke(StrokeTypeID{ClassID(static_cast<uint32>(x.GetElement(0).GetUint64())),
                                            UID(static_cast<uint32>(x.GetElement(1).GetUint64()))});
    else if (kind == "tabs" && x.IsArray()) {
        // Filled on the side, so that a bad stop halfway through the array returns without having
        // touched `*v`.
        TabStopTable tabs;
        for (size_t i = 0; i < x.GetSize(); ++i) {
            const JSONValue t = x.GetElement(i);
            // The whole shape is tested before an entry is converted, since the getters below rely
            // on the types checked here.
            if (!t.IsArray() || t.GetSize() != 4 || !t.GetElement(0).IsNumber() || !t.GetElement(1).IsInteger() ||
                !t.GetElement(2).IsUnsigned() || !t.GetElement(3).IsString())
                return false;
            TabStop stop;
            stop.position = t.GetElement(0).GetDouble();
            stop.alignment = static_cast<int32>(t.GetElement(1).GetInt64());
            stop.alignToChar = static_cast<uint32>(t.GetElement(2).GetUint64());
            stop.leader = PMString(std::string(t.GetElement(3).GetString()));
            tabs.Insert(stop);
        }
        *v = AttrValue::Tabs(tabs);
    } else
        return false;
    return true;
}

void ListToTyped(const AttributeBossList& list, JSONSink& out) {
    // keyed by the classes' texts, in text order ("0x1A401" before "0x1B01")
    using Keys = std::vector<std::pair<std::string, int32>>;
    // An empty type that only serves as a name: it sets the vector kept for this function apart
    // from a vector of the same type kept for some other use.
    struct TypedListKeys;
    Keys own;
    // The vector is kept between calls to reuse its memory. If the thread has none to give, the
    // local one does the same work for this call.
    Keys* kept = ThreadKept<Keys, TypedListKeys>::Get();
    Keys& keys = kept ? *kept : own;
    // The kept vector still holds the keys of the list written before.
    keys.clear();
    // Sorting needs the texts, but looking a value up needs the class, so each text carries the
    // index it came from.
    for (int32 i = 0; i < list.CountBosses(); ++i) keys.emplace_back(Hex(list.GetClassN(i).Get()), i);
    std::sort(keys.begin(), keys.end());
    out.BeginObject();
    // `keys` may be the thread's shared vector, so nothing called in this loop may write another
    // attribute list. ValueToTyped does not; a value kind that itself held such a list would
    // overwrite the keys being walked.
    for (const auto& k : keys) {
        out.Key(k.first);
        ValueToTyped(*list.FindValue(list.GetClassN(k.second)), out);
    }
    out.EndObject();
}

// The list is emptied first and filled entry by entry, so after a false it holds the entries that
// came before the bad one. Callers here fail the reader and drop the record.
bool ListFromTyped(JSONValue j, AttributeBossList* list) {
    if (!j.IsObject()) return false;
    list->ClearAll();
    for (size_t i = 0; i < j.GetSize(); ++i) {
        const std::string key(j.GetKeyAt(i));
        char* end = nil;
        unsigned long cls = std::strtoul(key.c_str(), &end, 16);
        AttrValue v;
        // The key must be "0x" followed by at least one hex digit, be used up entirely by the
        // conversion, and give a class that is not zero and fits 32 bits. "0x1B03" passes; "0x" is
        // too short, "1B03" lacks the prefix and "0x1G" leaves the G unread.
        if (key.size() < 3 || key.compare(0, 2, "0x") != 0 || !end || *end != 0 || cls == 0 || cls > 0xFFFFFFFFul ||
            !ValueFromTyped(j.GetValueAt(i), &v))
            return false;
        list->ApplyAttribute(ClassID(static_cast<uint32>(cls)), v);
    }
    return true;
}

// Declared ahead because WriteMembers calls it and its definition comes further down.
void WriteHyperlinks(TextDoc* t, JSONSink& out);

// ---------------------------------------------------------------- fields

namespace {

void WriteExportTags(const std::map<std::string, PMString>& tags, JSONSink& out) {
    // Tag names are the document's own data, so one of them may be "$value" or "$length". The sink
    // is told beforehand through its patchKeys argument, as the object is opened before its keys
    // are known to it.
    out.BeginObject(tags.count("$value") > 0 || tags.count("$length") > 0);
    for (const auto& e : tags) {
        out.Key(e.first);
        WriteStringUTF16(out, e.second.GrabUTF16Buffer());
    }
    out.EndObject();
}

// Compares what would be written instead of the maps themselves. The map keeps its keys sorted, so
// the order in which tags were added has no effect on the text.
bool IsSameExportTags(const std::map<std::string, PMString>& a, const std::map<std::string, PMString>& b) {
    // Settles the common case without writing: two empty maps are the same, an empty and a filled
    // one are not.
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return TextOf([&](JSONSink& out) { WriteExportTags(a, out); }) ==
           TextOf([&](JSONSink& out) { WriteExportTags(b, out); });
}

// Adds to what `tags` already holds and does not clear it. ReadEach passes a record made afresh,
// so there the map starts empty.
void ReadExportTags(FieldReader& r, JSONValue j, std::map<std::string, PMString>& tags) {
    if (!j.IsObject()) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < j.GetSize() && r.IsOK(); ++i) {
        const std::string_view key = j.GetKeyAt(i);
        // Puts the tag's own name into the path, so that a value that cannot be read is reported
        // under it.
        FieldReader::Scope s(r, key);
        tags[std::string(key)] = r.Str(j.GetValueAt(i));
    }
}

// Attribute lists that differ are written differently; an empty list as {}.
bool IsSameAttributes(const AttributeBossList& a, const AttributeBossList& b) {
    // With at least one side empty, equal counts can only mean that both are; no text has to be
    // made.
    if (a.CountBosses() == 0 || b.CountBosses() == 0) return a.CountBosses() == b.CountBosses();
    // The cheap comparison first. Lists that fail it may still be written alike, and only then are
    // both texts made.
    if (a == b) return true;
    return TextOf([&](JSONSink& out) { ListToTyped(a, out); }) == TextOf([&](JSONSink& out) { ListToTyped(b, out); });
}

// Joins the bool of ListFromTyped to the form a field table expects from a reading function. A
// refusal fails the reader at the field being read.
void ReadAttributes(FieldReader& r, JSONValue j, AttributeBossList& list) {
    if (!ListFromTyped(j, &list)) r.Fail();
}

// A hyperlink's settings: [visible, highlight, borderWidth, borderStyle,
// borderColor, hidden, sharedDestination].
void WriteLinkSettings(const HyperlinkSettings& k, JSONSink& out) {
    // The seven settings have no names in the file, so their order is the format. ReadLinkSettings
    // takes them by the same positions.
    out.BeginArray();
    out.Int(k.visible);
    out.Int(k.highlight);
    out.Int(k.borderWidth);
    out.Int(k.borderStyle);
    out.Uint(k.borderColor.Get());
    out.Int(k.hidden);
    out.Int(k.sharedDestination);
    out.EndArray();
}

void ReadLinkSettings(FieldReader& r, JSONValue k, HyperlinkSettings& s) {
    if (!k.IsArray() || k.GetSize() != 7) {
        r.Fail();
        return;
    }
    // Entries that cannot be read stay 0. `s` is assigned even then, but the reader is failed and
    // ReadEach does not pass the record on.
    int32 v[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 7; ++i) {
        FieldReader::Scope e(r, i);
        if (!k.GetElement(i).IsInteger()) r.Fail();
        if (r.IsOK()) v[i] = static_cast<int32>(k.GetElement(i).GetInt64());
    }
    // Entry 4 is a UID that travelled through a signed 32-bit number. Casting back to unsigned
    // restores it: 4294967295 is held as -1 in `v` and becomes 4294967295 again.
    s = HyperlinkSettings{v[0], v[1], v[2], v[3], UID(static_cast<uint32>(v[4])), v[5], v[6]};
}

// Used for the "settings" object nested in each inline's record. The quoted names are the keys of
// the file, so renaming a member of the struct leaves them alone.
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

// The style's kind is a member of StyleInfo too but has no entry here. The file holds it once,
// through StyleData, and ReadDoc copies it over.
const FieldTable<StyleInfo> kStyleInfoFields = {
    Str("name", &StyleInfo::name).Dumped(),
    Id("basedOn", &StyleInfo::basedOn),
    Id("next", &StyleInfo::nextStyle),
    Id("third", &StyleInfo::thirdStyle),
    Int("creation", &StyleInfo::creationSetting),
};

// The info's fields are put in line, so "name" or "basedOn" stand beside "kind" in the style's
// object; ReadDoc builds its error paths on that. Attributes and export tags bring comparisons of
// their own, which go by the written text.
const FieldTable<StyleData> kStyleFields = {
    Int("kind", &StyleData::kind),
    Inline(&StyleData::info, kStyleInfoFields),
    Value("attrs", &StyleData::attrs, &ListToTyped, &ReadAttributes, std::function<json(const AttributeBossList&)>(),
          std::function<bool(const AttributeBossList&, const AttributeBossList&)>(&IsSameAttributes)),
    Value("exportTags", &StyleData::exportTags, &WriteExportTags, &ReadExportTags,
          std::function<json(const std::map<std::string, PMString>&)>(),
          std::function<bool(const std::map<std::string, PMString>&, const std::map<std::string, PMString>&)>(
              &IsSameExportTags)),
};

const FieldTable<VariableData> kVariableFields = {
    Str("name", &VariableData::name).Dumped(),
    Id("kind", &VariableData::kind),
    Str("text", &VariableData::text).Dumped(),
};

namespace {

// The story named here is tested when the stories are read: a story that owns the inline must be
// the one the inline names.
const FieldTable<InlineData> kInlineFields = {
    Id("story", &InlineData::story),
    Id("item", &InlineData::item),
    Record("settings", &InlineData::settings, kAnchorSettingsFields),
};

const FieldTable<InstanceData> kInstanceFields = {
    Id("story", &InstanceData::story),
    Str("variable", &InstanceData::variable),
};

// Position is the character the object stands at. ReadDoc demands that positions rise strictly
// within a story and lie inside its text.
const FieldTable<OwnedItem> kOwnedFields = {
    Int("position", &OwnedItem::position),
    Id("class", &OwnedItem::kind),
    Id("uid", &OwnedItem::uid),
};

// Whether two texts are written alike, without writing them: the file
// holds each character on its own (code points that are none as U+FFFD).
bool IsSameTextWritten(const StoryText& a, const StoryText& b) {
    // One code point is written for one character held, so texts of different lengths cannot come
    // out alike.
    if (a.size() != b.size()) return false;
    // Surrogates and values beyond 0x10FFFF all map to 0xFFFD. So 0xD800 and 0xDC00 count as the
    // same, and either also matches a real 0xFFFD, while 0x41 and 0x42 stay different.
    const auto written = [](char32_t c) -> char32_t {
        return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
    };
    const std::u32string_view x = a.View(), y = b.View();
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && written(x[i]) != written(y[i])) return false;
    return true;
}

// The formatting runs are missing from this table because they can only be checked once the text's
// length is known. WriteMembers adds them as further members and ReadDoc reads them after the
// fields.
const FieldTable<StoryData> kStoryFields = {
    Value(
        "text", &StoryData::text, [](const StoryText& text, JSONSink& out) { out.StringUTF32(text.View()); },
        [](FieldReader& r, JSONValue j, StoryText& text) {
            // a story ends with its last paragraph's return
            std::u32string read;
            // The order of the tests matters: the last character may be looked at only when
            // decoding worked and gave something. The shortest text accepted is a lone paragraph
            // end.
            if (!HostUnicode::DecodeUTF8(r.Text(j), read) || read.empty() || read.back() != TextChars::kParagraphEnd)
                r.Fail();
            text = StoryText(std::move(read));
        },
        std::function<Json(const StoryText&)>(),
        std::function<bool(const StoryText&, const StoryText&)>(IsSameTextWritten)),
    Bool("insertLock", &StoryData::insertLock),
    List("owned", &StoryData::owned, kOwnedFields),
};

// Where the source lies in its story is not part of the record: the range belongs to the story's
// list of sources. WriteHyperlinks adds "start" and "length" beside these fields.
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

// Source and destination are UIDs of records in the two sibling lists, and ReadHyperlinks refuses
// a link whose ends it has not read.
const FieldTable<HyperlinkData> kHyperlinkFields = {
    Str("name", &HyperlinkData::name),
    Id("source", &HyperlinkData::source),
    Id("destination", &HyperlinkData::destination),
    Value("settings", &HyperlinkData::settings, &WriteLinkSettings, &ReadLinkSettings),
    Bool("defaultAppearance", &HyperlinkData::defaultAppearance),
};

// A record of a list: its fields and its "uid" (and more members).
template <class Rec>
void WriteWithUID(const FieldTable<Rec>& table, const Rec& rec, uint32 uid, JSONSink& out,
                  std::vector<MoreMember> more = {}) {
    // Records do not hold their own UID, which is the key they are stored under, so it is added as
    // one more member. ReadEach takes it out again.
    more.push_back(MoreMember{"uid", [uid](JSONSink& o) { o.Uint(uid); }});
    WriteFieldsWith(table, rec, out, std::move(more));
}

// Must cover whatever of StyleInfo reaches the file. A field left out here would let a style
// changed in that field pass for the base's, and the change would not be written.
bool IsSameInfo(const StyleInfo& a, const StyleInfo& b) {
    return a.name == b.name && a.basedOn == b.basedOn && a.nextStyle == b.nextStyle && a.thirdStyle == b.thirdStyle &&
           a.kind == b.kind && a.creationSetting == b.creationSetting;
}

// Stricter than the comparisons in kStyleFields, as attributes are not compared by their text. A
// needless "no" costs only a rewrite of the styles; a wrong "yes" would lose a change.
bool IsSameStyle(const StyleData& a, const StyleData& b) {
    return a.kind == b.kind && IsSameInfo(a.info, b.info) && a.attrs == b.attrs && a.exportTags == b.exportTags;
}

// The styles as the file lists them: by kind in each kind's order, then
// the object styles.
std::vector<std::pair<uint32, const StyleData*>> StylesInOrder(TextDoc* t) {
    // The pointers lead into the document's own style table, so the result is good only until that
    // table is changed.
    std::vector<std::pair<uint32, const StyleData*>> order;
    for (int k = 0; k < 4; ++k)
        for (UID u : t->lists->styleOrder[k])
            if (const StyleData* s = t->styles.Get(u.Get())) order.emplace_back(u.Get(), s);
    // Object styles have no order list and are found by walking the table. Those whose object is
    // gone from the database are left out, so the result can change without a change to the table.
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
    // Answers for one base node under one setting of DefaultsLeftOut; with another of either, the
    // earlier finding says nothing. Styles must then match one by one, in order, by UID and
    // content.
    bool Holds(const JSONValue& base, const std::vector<std::pair<uint32, const StyleData*>>& order) const {
        if (!base.IsSameNode(fBase) || DefaultsLeftOut::IsOn() != fLeftOut || order.size() != fStyles.size())
            return false;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].first != fStyles[i].first || !IsSameStyle(*order[i].second, fStyles[i].second)) return false;
        return true;
    }
    // To be called only once the written text was found equal to the base's, as Holds later takes
    // that for granted without writing.
    void Keep(const JSONValue& base, const std::vector<std::pair<uint32, const StyleData*>>& order) {
        fBase = base;
        fLeftOut = DefaultsLeftOut::IsOn();
        fStyles.clear();
        // Copies the records instead of the pointers, since what is kept outlives this call and
        // possibly the document.
        for (const auto& e : order) fStyles.emplace_back(e.first, *e.second);
    }

private:
    JSONValue fBase;
    bool fLeftOut = false;
    std::vector<std::pair<uint32, StyleData>> fStyles;
};

// Gives every event to two sinks: a file's writer and a plain writer
// beside it.
class BothSinks : public JSONSink {
public:
    // Holds references, so both sinks must outlive it. A bare SameAsBase() has no text for the
    // plain writer and is not forwarded to both; code that may use it must be given this class
    // itself, which is what `tee` is for.
    BothSinks(JSONSink& a, JSONWriter& b) : fA(a), fB(b) {}
    // The next value is the base's: the file's writer is told so, the
    // plain writer is given the base's text.
    void SameAsBaseWith(std::string_view baseText) { fA.SameAsBase(), fB.Raw(baseText); }
    void Null() override { fA.Null(), fB.Null(); }
    void Bool(bool v) override { fA.Bool(v), fB.Bool(v); }
    void Int(int64_t v) override { fA.Int(v), fB.Int(v); }
    void Uint(uint64_t v) override { fA.Uint(v), fB.Uint(v); }
    void Real(double v) override { fA.Real(v), fB.Real(v); }
    void String(std::string_view v) override { fA.String(v), fB.String(v); }
    void BeginArray() override { fA.BeginArray(), fB.BeginArray(); }
    void EndArray() override { fA.EndArray(), fB.EndArray(); }
    void BeginObject(bool patchKeys) override { fA.BeginObject(patchKeys), fB.BeginObject(patchKeys); }
    void Key(std::string_view key) override { fA.Key(key), fB.Key(key); }
    void EndObject() override { fA.EndObject(), fB.EndObject(); }

private:
    JSONSink& fA;
    JSONWriter& fB;
};

// The "styles" member; SameAsBase() when it is just the base's. `tee`:
// the sinks `out` is, when the section is written beside a plain text.
void WriteStyles(TextDoc* t, JSONSink& out, JSONValue base, BothSinks* tee) {
    // The order is worked out first because both the comparison with the kept styles and the
    // writing itself go by it.
    const std::vector<std::pair<uint32, const StyleData*>> order = StylesInOrder(t);
    StylesAsBase own;
    StylesAsBase* kept = ThreadKept<StylesAsBase>::Get();
    StylesAsBase& asBase = kept ? *kept : own;
    // The short way: nothing is written out, the sink is just pointed at the base.
    if (base.Exists() && asBase.Holds(base, order)) {
        // With a tee, the plain text must still receive the styles in full. Otherwise WriteDoc's
        // text would lack them and could not match the base's section.
        if (tee)
            tee->SameAsBaseWith(base.GetText());
        else
            out.SameAsBase();
        return;
    }
    auto write = [&](JSONSink& sink) {
        sink.BeginArray();
        for (const auto& e : order) WriteWithUID(kStyleFields, *e.second, e.first, sink);
        sink.EndArray();
    };
    // Without a base there is nothing to compare with, so no second text is made.
    if (!base.Exists()) {
        write(out);
        return;
    }
    // the text beside, to tell whether the styles are just the base's
    std::string text;
    // `out` may already be the pair of sinks made by WriteDoc. The styles then go to three places:
    // the file, the section's plain text and this one, which holds the styles alone.
    JSONWriter plain(&text);
    BothSinks both(out, plain);
    write(both);
    // This call has written the styles in full; the benefit comes with the next document of the
    // same styles, for which Holds answers yes.
    if (text == base.GetText()) asBase.Keep(base, order);
}

// Fonts and languages: [{name, uid}].
void WriteNamed(const std::vector<UID>& list, const std::map<uint32, PMString>& names, JSONSink& out) {
    // Goes by the list's order, not the map's. A UID without a name still gets its entry, with an
    // empty string as name, so no object drops out of the file.
    out.BeginArray();
    for (UID u : list) {
        const auto name = names.find(u.Get());
        out.BeginObject();
        out.Key("name");
        if (name == names.end())
            out.String(std::string_view());
        else
            WriteStringUTF16(out, name->second.GrabUTF16Buffer());
        out.Key("uid");
        out.Uint(u.Get());
        out.EndObject();
    }
    out.EndArray();
}

// Whether the document's section holds nothing but its defaults, lists and
// styles: no stories, none of the extras.
bool HoldsListsOnly(const TextDoc* t) {
    // A story whose object is gone does not count, just as WriteMembers does not write it.
    for (const auto& e : t->stories)
        if (t->db->IsValidUID(UID(e.first))) return false;
    const TextExtras& x = t->Extras();
    // These are the extras from which WriteMembers and WriteHyperlinks take their lists. A new
    // kind of record written to the section has to be tested here too, or SectionAsBase would pass
    // over it.
    return x.inlines.empty() && x.instances.empty() && x.variables.empty() && x.sourceOrder.empty() &&
           x.destinationOrder.empty() && x.hyperlinkOrder.empty();
}

// The section last found to be written just as the base's by a document
// that holds its lists only (HoldsListsOnly), as new documents do: kept
// are its defaults, its lists and its styles. New documents share their
// lists and style records, which then compare by address (the object
// styles listed are those whose objects are still there). Per thread.
class SectionAsBase {
public:
    // Looks at defaults, lists and styles alone, so the caller must have asked HoldsListsOnly
    // first. Lists that are equal but not shared count as different, which costs a rewrite and
    // nothing else.
    bool Holds(TextDoc* t, const JSONValue& base) const {
        if (!fHeld || !base.IsSameNode(fBase) || DefaultsLeftOut::IsOn() != fLeftOut || !t->lists.SharesWith(fLists) ||
            !std::equal(std::begin(fDefaults), std::end(fDefaults), std::begin(t->defaults)))
            return false;
        // A table of its own may still hold equal styles, so these are compared one by one. Past
        // this line the records are known to be the same.
        if (!t->styles.SharesWith(fStyleTable)) return fStyles.Holds(base.GetMember("styles"), StylesInOrder(t));
        // Even with a shared table the object styles written depend on each document's database.
        // If 40, 41 and 42 were listed and 42's object is gone here, the walk ends at 2 of 3 and
        // the answer is no.
        size_t listed = 0;
        for (const auto& e : t->styles)
            if (e.second.kind == kObjectStyleKind && t->db->IsValidUID(UID(e.first)))
                if (listed == fObjectStyles.size() || fObjectStyles[listed++] != e.first) return false;
        return listed == fObjectStyles.size();
    }
    // To be called only after the section's text was found equal to the base's, and only for a
    // document that passed HoldsListsOnly.
    void Keep(TextDoc* t, const JSONValue& base) {
        const std::vector<std::pair<uint32, const StyleData*>> order = StylesInOrder(t);
        fHeld = true;
        fBase = base;
        fLeftOut = DefaultsLeftOut::IsOn();
        // Shares the lists instead of copying them. A document that edits its lists afterwards
        // gets its own copy, so the sharing test in Holds then fails as it should.
        fLists = t->lists;
        std::copy(std::begin(t->defaults), std::end(t->defaults), std::begin(fDefaults));
        fStyles.Keep(base.GetMember("styles"), order);
        fStyleTable = t->styles;
        fObjectStyles.clear();
        for (const auto& e : order)
            if (e.second->kind == kObjectStyleKind) fObjectStyles.push_back(e.first);
    }

private:
    bool fHeld = false;
    JSONValue fBase;
    bool fLeftOut = false;
    CopiedOnWrite<TextLists> fLists;
    UID fDefaults[5];
    StylesAsBase fStyles;
    StyleTable fStyleTable;             // the records, shared
    std::vector<uint32> fObjectStyles;  // of them, listed
};

// WriteDoc needs it before its definition. `tee` is nil or the very object passed as `out`, under
// its own type.
void WriteMembers(TextDoc* t, JSONSink& out, JSONValue base, BothSinks* tee);

}  // namespace

// ---------------------------------------------------------------- writing

void WriteDoc(TextDoc* t, JSONSink& out, JSONValue base) {
    // The comparison is worth making only with a base at hand and a document that holds nothing
    // but its lists. In other cases, or when the thread can keep nothing, the members are simply
    // written.
    SectionAsBase* kept = base.Exists() && HoldsListsOnly(t) ? ThreadKept<SectionAsBase>::Get() : nil;
    if (!kept) {
        WriteMembers(t, out, base, nil);
        return;
    }
    // Control ends here for a second new document on the thread that shares its lists and styles
    // with the first.
    if (kept->Holds(t, base)) {
        out.SameAsBase();
        return;
    }
    // the text beside, to tell whether the section is just the base's
    std::string text;
    JSONWriter plain(&text);
    BothSinks both(out, plain);
    // The same object goes in twice: as the sink for the members and as the tee, so that
    // WriteStyles can hand on the base's text for a part it skips.
    WriteMembers(t, both, base, &both);
    // A mismatch leaves what was kept before in place, still true of the base it was kept for.
    if (text == base.GetText()) kept->Keep(t, base);
}

namespace {

// Members go out in alphabetical order of their keys. The result is compared with the base's text
// character by character, so a different order would make equal sections look different.
void WriteMembers(TextDoc* t, JSONSink& out, JSONValue base, BothSinks* tee) {
    out.BeginObject();
    out.Key("defaults");
    out.BeginObject();
    const char* kinds[] = {"cell", "character", "object", "paragraph", "table"};
    // Turns the alphabetical position into the kind's number: "object" is third in the list and
    // takes defaults[4], "paragraph" is fourth and takes defaults[1]. ReadDoc lists the names by
    // kind number and needs no such table.
    const int index[] = {3, 0, 4, 1, 2};
    for (int k = 0; k < 5; ++k) {
        out.Key(kinds[k]);
        out.Uint(t->defaults[index[k]].Get());
    }
    out.EndObject();
    out.Key("fonts");
    WriteNamed(t->lists->families, t->lists->familyNames, out);
    out.Key("hyperlinks");
    WriteHyperlinks(t, out);
    out.Key("inlines");
    out.BeginArray();
    for (const auto& e : t->Extras().inlines) WriteWithUID(kInlineFields, e.second, e.first, out);
    out.EndArray();
    out.Key("instances");
    out.BeginArray();
    for (const auto& e : t->Extras().instances) WriteWithUID(kInstanceFields, e.second, e.first, out);
    out.EndArray();
    out.Key("languages");
    WriteNamed(t->lists->languages, t->lists->languageNames, out);
    out.Key("stories");
    out.BeginArray();
    for (const auto& e : t->stories) {
        // Records of stories may remain after their object has left the database; ReadDoc would
        // refuse such a UID.
        if (!t->db->IsValidUID(UID(e.first))) continue;
        const StoryData& story = e.second;
        // Both run lists are written by callbacks that refer to `story`, which stays in place in
        // the table for the length of the call.
        WriteWithUID(kStoryFields, story, e.first, out,
                     {MoreMember{"paragraphs", [&](JSONSink& o) { WriteSetRuns(story.para, story.paraSets, o); }},
                      MoreMember{"runs", [&](JSONSink& o) { WriteSetRuns(story.chars, story.charSets, o); }}});
    }
    out.EndArray();
    out.Key("styles");
    WriteStyles(t, out, base.GetMember("styles"), tee);
    out.Key("variables");
    out.BeginArray();
    for (UID u : t->Extras().variables)
        WriteWithUID(kVariableFields, t->Extras().variableRecs.Read(u.Get()), u.Get(), out);
    out.EndArray();
    out.Key("version");
    // ReadDoc accepts this number alone, so raising it here shuts out the reader until it is
    // changed as well.
    out.Int(1);
    out.EndObject();
}

}  // namespace

// Hyperlinks: sources (with their story ranges), destinations, hyperlinks.
void WriteHyperlinks(TextDoc* t, JSONSink& out) {
    out.BeginObject();
    out.Key("destinations");
    out.BeginArray();
    for (UID u : t->Extras().destinationOrder)
        WriteWithUID(kDestinationFields, t->Extras().destinations.Read(u.Get()), u.Get(), out);
    out.EndArray();
    out.Key("links");
    out.BeginArray();
    for (UID u : t->Extras().hyperlinkOrder)
        WriteWithUID(kHyperlinkFields, t->Extras().hyperlinks.Read(u.Get()), u.Get(), out);
    out.EndArray();
    out.Key("sources");
    out.BeginArray();
    for (UID u : t->Extras().sourceOrder) {
        // These are the values written when the call below sets no range. They suit a source
        // without a story, for which ReadHyperlinks does not test them.
        int32 start = -1, length = 0;
        HostHyperlinks::GetTextSourceRange(UIDRef(t->db, u), nil, &start, &length);
        WriteWithUID(kSourceFields, t->Extras().sources.Read(u.Get()), u.Get(), out,
                     {MoreMember{"length", [&](JSONSink& o) { o.Int(length); }},
                      MoreMember{"start", [&](JSONSink& o) { o.Int(start); }}});
    }
    out.EndArray();
    out.EndObject();
}

// ---------------------------------------------------------------- reading

// Whether a host module keeps objects of the class (another module's owned
// items, such as tables; that module checks them when it reads its section).
bool OwnedByModule(ClassID cls) {
    // Asks the modules in turn and stops at the first that claims the class.
    for (IDocumentModule* m : HostDocumentFile::GetModules())
        if (m->OwnsObjectClass(cls)) return true;
    return false;
}

// Reads the list's records, each with its "uid" and fields, and calls
// take(uid, record, object) for each in the record's scope; take fails the
// reader for a record that does not fit.
template <class Rec, class F>
void ReadEach(FieldReader& r, JSONValue j, const char* key, const FieldTable<Rec>& table, F take) {
    // The record is new for each element, so nothing carries over from the one before. `take` gets
    // it as a plain reference and may change it or move from it, as the stories do.
    r.Elements(j, key, [&](size_t, JSONValue o) {
        const UID uid(r.U32(o, "uid"));
        Rec rec;
        ReadFields(r, table, o, rec);
        // A record that could not be read whole is not handed on, so `take` may rely on its fields
        // having been read.
        if (r.IsOK()) take(uid, rec, o);
    });
}

// Files written before hyperlinks were kept have no "hyperlinks" entry.
void ReadHyperlinks(TextDoc* t, JSONValue j, FieldReader& r) {
    // A missing entry is no failure: the document simply has no hyperlinks.
    if (!j.IsObject() || !j.HasMember("hyperlinks")) return;
    FieldReader::Scope inHyperlinks(r, "hyperlinks");
    const JSONValue h = r.Here(j, "hyperlinks");
    // The UID must name an object that exists in the database and has the expected class; the
    // file's word alone is not enough.
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    // Sources and destinations are read before the links, which are tested against both.
    ReadEach(r, h, "sources", kSourceFields, [&](UID uid, const SourceData& d, JSONValue o) {
        const int32 start = r.Int(o, "start"), length = r.Int(o, "length");
        if (!r.IsOK()) return;
        // The second test refuses a UID listed twice, which would otherwise replace the first
        // record and stand twice in the order list.
        if (!is(uid, kHyperlinkTextSourceBoss) || t->Extras().sources.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        // A source may go without a style. The count is asked before the lookup by brackets, so an
        // unknown UID is refused without being looked up as if it existed.
        if (d.style.IsValid() &&
            (!t->styles.count(d.style.Get()) || t->styles[d.style.Get()].kind != kCharacterStyleKind)) {
            r.FailMember("style");
            return;
        }
        // A source without a story has no range, so its start and length are read but not used.
        if (d.story.IsValid()) {
            auto s = t->stories.find(d.story.Get());
            if (s == t->stories.end()) {
                r.FailMember("story");
                return;
            }
            // The range may end exactly at the story's end. In a story of length 10, start 7 with
            // length 3 fits and length 4 is refused.
            if (start < 0 || length < 0 || start + length > s->second.Length()) {
                r.FailMember("length");
                return;
            }
            // The range is stored with the story and the rest of the record with the extras, which
            // is why the stories must be in place before hyperlinks are read.
            s->second.sources.push_back(SourceRange{uid, start, length});
        }
        t->EditExtras().sources[uid.Get()] = d;
        t->EditExtras().sourceOrder.push_back(uid);
    });
    ReadEach(r, h, "destinations", kDestinationFields, [&](UID uid, const DestinationData& d, JSONValue) {
        if (!is(uid, kHyperlinkURLDestinationBoss) || t->Extras().destinations.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        t->EditExtras().destinations[uid.Get()] = d;
        t->EditExtras().destinationOrder.push_back(uid);
    });
    ReadEach(r, h, "links", kHyperlinkFields, [&](UID uid, const HyperlinkData& d, JSONValue) {
        if (!is(uid, kHyperlinkBoss) || t->Extras().hyperlinks.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        // Both ends must have been read above, so a stored hyperlink has a known source and
        // destination.
        if (!t->Extras().sources.count(d.source.Get())) {
            r.FailMember("source");
            return;
        }
        if (!t->Extras().destinations.count(d.destination.Get())) {
            r.FailMember("destination");
            return;
        }
        t->EditExtras().hyperlinks[uid.Get()] = d;
        t->EditExtras().hyperlinkOrder.push_back(uid);
    });
}

bool ReadDoc(TextDoc* t, JSONValue j, FieldReader& r) {
    // Fills the document as it goes, so after a false it holds part of the section. Each part is
    // checked against those before it: styles, then defaults, lists and variables, then inlines
    // and instances, then stories, then hyperlinks.
    if (r.Int(j, "version") != 1) return r.FailMember("version");
    auto is = [&](UID uid, ClassID cls) {
        return uid.IsValid() && t->db->IsValidUID(uid) && t->db->GetClass(uid) == cls;
    };
    // styles
    const ClassID styleClasses[] = {kCharStyleBoss, kParaStyleBoss, kTableStyleBoss, kCellStyleBoss, kObjectStyleBoss};
    ReadEach(r, j, "styles", kStyleFields, [&](UID uid, StyleData& d, JSONValue) {
        // Must come first, as the kind is used as an index into styleClasses in the next test.
        if (d.kind < 0 || d.kind > kObjectStyleKind) {
            r.FailMember("kind");
            return;
        }
        if (!is(uid, styleClasses[d.kind]) || t->styles.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        // The file states the kind once, outside the info fields, so the info's own copy is filled
        // in here.
        d.info.kind = d.kind;
        // Stored before the name is added below, since the name index is given a function that
        // asks the document for names by UID.
        t->styles[uid.Get()] = d;
        // Object styles get no order or name entry; StylesInOrder finds them by walking the table.
        if (d.kind < kObjectStyleKind) {
            TextLists& lists = EditLists(t);
            lists.styleOrder[d.kind].push_back(uid);
            lists.styleNames[d.kind].Add(d.info.name, uid, [t](UID s) { return StyleName(t, s); });
        }
    });
    // The pass below takes UIDs straight from the JSON without checking, which is sound only once
    // the list has been read without a failure.
    if (!r.IsOK()) return false;
    // based-on and next styles are of the style's kind
    auto styleOfKind = [&](UID s, int32 kind) { return t->styles.count(s.Get()) && t->styles[s.Get()].kind == kind; };
    // A second pass, because a style may be based on one that stands later in the list; its links
    // can be judged only when the whole list is known.
    const JSONValue styles = j.GetMember("styles");
    for (size_t i = 0; i < styles.GetSize(); ++i) {
        const UID uid(static_cast<uint32>(styles.GetElement(i).GetMember("uid").GetUint64()));
        const StyleData& d = t->styles[uid.Get()];
        // No scope is open for the element in this pass, so its path is put together by hand,
        // ending for instance in ".styles[2].basedOn".
        const std::string at = r.GetPath() + ".styles[" + std::to_string(i) + "].";
        if (d.info.basedOn.IsValid() && !styleOfKind(d.info.basedOn, d.kind)) return r.FailAt(at + "basedOn");
        if (d.info.nextStyle.IsValid() && !styleOfKind(d.info.nextStyle, d.kind)) return r.FailAt(at + "next");
    }
    for (int k = 0; k < 4; ++k)
        if (t->lists->styleOrder[k].empty()) return r.FailMember("styles");
    {
        FieldReader::Scope inDefaults(r, "defaults");
        const JSONValue defaults = r.Here(j, "defaults");
        const char* kinds[] = {"character", "paragraph", "table", "cell", "object"};
        // The names stand in the order of the kind numbers, so `k` serves both as the index of the
        // default and as the kind it must have. The object default is stored without that check.
        for (int k = 0; k < 5; ++k) {
            t->defaults[k] = UID(r.U32(defaults, kinds[k]));
            if (k < 4 && r.IsOK() && !styleOfKind(t->defaults[k], k)) return r.FailMember(kinds[k]);
        }
    }
    // fonts, languages, variables
    auto named = [&](const char* key, ClassID cls, std::vector<UID>& list, std::map<uint32, PMString>& names) {
        r.Elements(j, key, [&](size_t, JSONValue o) {
            UID uid(r.U32(o, "uid"));
            PMString name = r.Str(o, "name");
            if (!r.IsOK()) return;
            // The names map doubles as the record of what was read, so a UID listed twice is
            // caught here.
            if (!is(uid, cls) || names.count(uid.Get())) {
                r.FailMember("uid");
                return;
            }
            list.push_back(uid);
            names[uid.Get()] = name;
        });
    };
    TextLists& lists = EditLists(t);
    named("fonts", kFontFamilyBoss, lists.families, lists.familyNames);
    named("languages", kLanguageBoss, lists.languages, lists.languageNames);
    ReadEach(r, j, "variables", kVariableFields, [&](UID uid, const VariableData& v, JSONValue) {
        if (!is(uid, kTextVariableBoss) || t->Extras().variableRecs.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        t->EditExtras().variables.push_back(uid);
        t->EditExtras().variableRecs[uid.Get()] = v;
        t->EditExtras().variableNames.Add(v.name, uid, [t](UID u) { return VariableName(t, u); });
    });
    // owned objects
    ReadEach(r, j, "inlines", kInlineFields, [&](UID uid, const InlineData& d, JSONValue) {
        // The story the inline names cannot be checked yet, as stories are read later; it is
        // compared when a story claims the inline. Instances are handled the same way.
        if (!is(uid, kInlineBoss)) {
            r.FailMember("uid");
            return;
        }
        t->EditExtras().inlines[uid.Get()] = d;
    });
    ReadEach(r, j, "instances", kInstanceFields, [&](UID uid, const InstanceData& d, JSONValue) {
        if (!is(uid, kTextVariableInstanceBoss)) {
            r.FailMember("uid");
            return;
        }
        t->EditExtras().instances[uid.Get()] = d;
    });
    // stories
    ReadEach(r, j, "stories", kStoryFields, [&](UID uid, StoryData& s, JSONValue o) {
        if (!is(uid, kTextStoryBoss) || t->stories.count(uid.Get())) {
            r.FailMember("uid");
            return;
        }
        // Taken from the text just read; both run lists must add up to it.
        const size_t length = s.text.size();
        auto paragraphStyle = [&](UID style) { return styleOfKind(style, kParagraphStyleKind); };
        auto characterStyle = [&](UID style) { return styleOfKind(style, kCharacterStyleKind); };
        if (!ReadSetRuns(r, o, "paragraphs", length, &s.para, &s.paraSets, paragraphStyle) ||
            !ReadSetRuns(r, o, "runs", length, &s.chars, &s.charSets, characterStyle))
            return;
        s.Normalize();
        // Starting below 0 lets an object stand at the first character. As positions must rise
        // strictly, 0, 5, 9 passes, while 0, 5, 5 fails at the third item.
        int32 last = -1;
        for (size_t i = 0; i < s.owned.size(); ++i) {
            const OwnedItem& item = s.owned[i];
            const std::string at = r.GetPath() + ".owned[" + std::to_string(i) + "].";
            if (item.position <= last || item.position >= s.Length()) {
                r.FailAt(at + "position");
                return;
            }
            // An inline or a variable instance must have been read above and must name this very
            // story. An object of another class must exist in the database and belong to a class
            // that some module claims.
            bool known = (item.kind == kInlineBoss && t->Extras().inlines.count(item.uid.Get()) &&
                          t->Extras().inlines.Read(item.uid.Get()).story == uid) ||
                         (item.kind == kTextVariableInstanceBoss && t->Extras().instances.count(item.uid.Get()) &&
                          t->Extras().instances.Read(item.uid.Get()).story == uid) ||
                         (item.kind != kInlineBoss && item.kind != kTextVariableInstanceBoss &&
                          is(item.uid, item.kind) && OwnedByModule(item.kind));
            if (!known) {
                r.FailAt(at + "uid");
                return;
            }
            last = item.position;
        }
        // The story is moved in last, after its checks, so a refused story does not reach the
        // document.
        t->stories[uid.Get()] = std::move(s);
    });
    // Hyperlinks come last because their sources refer to character styles and to ranges in
    // stories.
    if (r.IsOK()) ReadHyperlinks(t, j, r);
    return r.IsOK();
}

}  // namespace textmodel
