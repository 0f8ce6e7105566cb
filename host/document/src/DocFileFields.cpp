// The field tables of the document and book files.
#include "DocFileFields.h"

#include "UTF8Append.h"

using nlohmann::json;
using namespace hostfile;

namespace docmodel {

namespace {
// A paired surrogate counts as much as a lone one, since either can break the match between UTF-16
// order and UTF-8 order. U+10000 is D800 DC00 in UTF-16 and sorts before U+FF5E, but its UTF-8
// text starts with F0 and sorts after that of U+FF5E, which starts with EF. An empty string has no
// surrogates.
bool HasSurrogates(const PMString& s) {
    for (char16_t c : s.GrabUTF16Buffer())
        if (c >= 0xD800 && c <= 0xDFFF) return true;
    return false;
}

// Whether no key has a surrogate: then the keys' UTF-8 texts are all
// different and in the order of the map's (UTF-16) keys.
bool HasPlainKeys(const LabelStore& l) {
    for (const LabelStore::Entry& e : l)
        if (HasSurrogates(e.Key())) return false;
    return true;
}

// The test is exact and looks at the whole key. WriteLabels repeats it on UTF-8 text in its second
// path, and WriteArguments does so for script arguments, so a further key of this sort has to be
// added in all three places.
bool IsPatchKey(const PMString& key) {
    const std::u16string& k = key.GrabUTF16Buffer();
    return k == u"$value" || k == u"$length";
}

// The key's UTF-8 text: made in `small` when short, else in `buffer`.
std::string_view KeyText(const PMString& key, char (&small)[96], std::string& buffer) {
    const std::u16string_view k(key.GrabUTF16Buffer());
    // One UTF-16 unit takes at most three UTF-8 bytes (a surrogate pair takes four for its two
    // units), so 96 / 3 = 32 units fit in `small` whatever they hold. A key of 33 units goes to
    // `buffer`, even when it is plain ASCII.
    if (k.size() <= sizeof small / 3) return std::string_view(small, HostUnicode::PutUTF8(small, k));
    // AppendUTF8 adds to the text already there, so the key before has to go first. The view
    // returned points into `small` or `buffer` and holds only until the next call with the same
    // two.
    buffer.clear();
    HostUnicode::AppendUTF8(buffer, k);
    return buffer;
}
}  // namespace

// Both paths write the same form, with the keys in UTF-8 byte order and each key once. Labels
// without surrogate keys already have that order and can be written straight from the map; others
// are converted and sorted first. IsSameLabels relies on this fixed form when it compares the
// written texts.
void WriteLabels(const LabelStore& l, JSONSink& out) {
    if (HasPlainKeys(l)) {
        // keys written in the map's order, each as it is
        bool patchKeys = false;
        // BeginObject takes the flag before any key is written, so the keys need a pass of their
        // own ahead of the one that writes them.
        for (const LabelStore::Entry& e : l) patchKeys = patchKeys || IsPatchKey(e.Key());
        char small[96];
        std::string key;
        out.BeginObject();
        out.Key("keyed");
        out.BeginObject(patchKeys);
        for (const LabelStore::Entry& e : l) {
            // One small array and one string serve all the keys in turn, so a long key costs no
            // new string each time. The view is used up before the next round overwrites it.
            out.Key(KeyText(e.Key(), small, key));
            WriteStringUTF16(out, e.Value().GrabUTF16Buffer());
        }
        out.EndObject();
        out.Key("plain");
        WriteStringUTF16(out, l.Plain().GrabUTF16Buffer());
        out.EndObject();
        return;
    }
    // keyed by the labels' UTF-8 keys in byte order; of keys written alike, the last
    std::vector<std::pair<std::string, const PMString*>> keyed;
    keyed.reserve(l.KeyCount());
    // The key is converted into a string of its own, but the value is held by pointer, so `l` must
    // stay unchanged until the writing below is done.
    for (const LabelStore::Entry& e : l) keyed.emplace_back(e.Key().GetUTF8String(), &e.Value());
    // The sort has to be stable: keys with the same UTF-8 text then stay in the map's order, which
    // is what makes "the last" of them a fixed choice. An unstable sort could write a different
    // value for the same labels.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool patchKeys = false;
    // The keys are UTF-8 by now, so they are tested here as text and not by IsPatchKey. A label
    // with such a key can reach this path when another key of the store has a surrogate.
    for (const auto& e : keyed) patchKeys = patchKeys || e.first == "$value" || e.first == "$length";
    out.BeginObject();
    out.Key("keyed");
    out.BeginObject(patchKeys);
    for (size_t i = 0; i < keyed.size(); ++i) {
        // Equal keys are neighbours after the sort, so looking one ahead is enough. With the keys
        // a, b, b the second entry is skipped and the third written; the bound on i + 1 lets the
        // last entry through without a look past the end.
        if (i + 1 < keyed.size() && keyed[i].first == keyed[i + 1].first) continue;
        out.Key(keyed[i].first);
        WriteStringUTF16(out, keyed[i].second->GrabUTF16Buffer());
    }
    out.EndObject();
    out.Key("plain");
    WriteStringUTF16(out, l.Plain().GrabUTF16Buffer());
    out.EndObject();
}

// Tries the cheap comparisons first and writes the labels out only when a surrogate key leaves no
// other way. The answer is about the written form: two stores may differ in memory and still count
// as the same here.
bool IsSameLabels(const LabelStore& a, const LabelStore& b) {
    // With no keys on either side only the plain text can differ. When just one side has keys, the
    // code goes on, and the count of keys or the written text tells them apart.
    if (!a.HasKeys() && !b.HasKeys()) return IsSameUTF8(a.Plain(), b.Plain());
    if (HasPlainKeys(a) && HasPlainKeys(b)) {
        // plain keys are written alike only when equal: labels and values compare in turn
        if (a.KeyCount() != b.KeyCount() || !IsSameUTF8(a.Plain(), b.Plain())) return false;
        // Only x is tested against its end: the counts were found equal above, so y ends at the
        // same step. Both maps run in key order, so equal sets of keys meet pair by pair, and the
        // first unequal pair settles it.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x->Key() != y->Key() || !IsSameUTF8(x->Value(), y->Value())) return false;
        return true;
    }
    // Keys with surrogates can have the same UTF-8 text while they differ in UTF-16, and then
    // WriteLabels drops all but the last. Comparing what it writes for both stores takes that into
    // account without repeating its rules here.
    return TextOf([&](JSONSink& out) { WriteLabels(a, out); }) == TextOf([&](JSONSink& out) { WriteLabels(b, out); });
}

// Adds the keys read to those `l` already has and then sets the plain text. A failure does not
// undo anything: labels set before it stay in `l`. Fail may return to its caller, so each call is
// followed by a return of its own.
void ReadLabels(FieldReader& r, JSONValue v, LabelStore& l) {
    {
        // The braces around this part end the "keyed" scope before "plain" is read, as "plain" is
        // a neighbour of "keyed" and not inside it.
        FieldReader::Scope s(r, "keyed");
        const JSONValue keyed = r.Here(v, "keyed");
        if (!keyed.IsObject()) {
            r.Fail();
            return;
        }
        for (size_t i = 0; i < keyed.GetSize(); ++i) {
            const std::string_view name = keyed.GetKeyAt(i);
            FieldReader::Scope e(r, name);
            std::u32string key;
            // A key that is not valid UTF-8 ends the reading of the labels: the keys after it and
            // the plain text are not read.
            if (!HostUnicode::DecodeUTF8(std::string(name), key)) {
                r.Fail();
                return;
            }
            l.Set(PMString(key), r.Str(keyed.GetValueAt(i)));
        }
    }
    l.SetPlain(r.Str(v, "plain"));
}

namespace {
template <class Rec>
Field<Rec> Labels(const char* name, LabelStore Rec::*member) {
    // The empty function fills the place of the dump, so that the comparison can be given after
    // it; the tables here do not mark labels as dumped. The comparison must be IsSameLabels, to
    // agree with how WriteLabels treats keys written alike.
    return Value(name, member, &WriteLabels, &ReadLabels, std::function<json(const LabelStore&)>(),
                 std::function<bool(const LabelStore&, const LabelStore&)>(&IsSameLabels));
}

// A record's name (a RecordName, an ArrowName), written and read as a string.
template <class Rec, class N>
Field<Rec> Name(const char* name, N Rec::*member) {
    // The names are compared by their UTF-8 text and not as UTF-16, so that two names count as
    // different only when the file would show it.
    return Scalar(
        name, member, [](const N& v, JSONSink& out) { WriteStringUTF16(out, v.Get().GrabUTF16Buffer()); },
        [](FieldReader& r, JSONValue j, N& v) { r.Take(j, &FieldReader::Str, v); },
        [](const N& a, const N& b) { return IsSameUTF8(a.Get(), b.Get()); });
}

// A record's short list of UIDs (an InlineList or a BlockList) as an array
// of numbers, as Ids writes and reads a longer one.
template <class Rec, class List>
Field<Rec> ShortIds(const char* name, List Rec::*member) {
    return Scalar(
        name, member,
        [](const List& ids, JSONSink& out) {
            out.BeginArray();
            for (UID u : ids) out.Uint(u.Get());
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, List& ids) {
            std::vector<UID> read;
            ReadIds(r, j, read);
            // The UIDs read are put after those the list has, so a list must be empty beforehand
            // to end up just as the file has it. They go through a vector because ReadIds fills
            // one, and the record's list is of another type.
            ids.insert(ids.end(), read.begin(), read.end());
        },
        [](const List& a, const List& b) { return a == b; });
}

// A document's shared list of UIDs, written and read as Ids does a vector.
template <class Rec>
Field<Rec> SharedIds(const char* name, SharedUIDList Rec::*member) {
    return Scalar(
        name, member, [](const SharedUIDList& ids, JSONSink& out) { WriteIds(ids.Get(), out); },
        [](FieldReader& r, JSONValue j, SharedUIDList& ids) {
            // The vector starts with the UIDs the list has, and the result replaces the list as a
            // whole through AssignUIDList. The shared list itself is not changed in place, as
            // other holders may have the same one.
            std::vector<UID> read(ids.begin(), ids.end());
            ReadIds(r, j, read);
            AssignUIDList(ids, std::move(read));
        },
        [](const SharedUIDList& a, const SharedUIDList& b) { return a == b; });
}
}  // namespace

const FieldTable<PMPathPoint> kPathPointFields = {
    Enum("type", &PMPathPoint::type, kL, kCK),
    Point("anchor", &PMPathPoint::anchor),
    Point("left", &PMPathPoint::left),
    Point("right", &PMPathPoint::right),
};

const FieldTable<CornerData> kCornerFields = {
    Id("shape", &CornerData::shape).Dumped(),
    Real("radius", &CornerData::radius).Dumped(),
};

const FieldTable<TextWrapData> kWrapFields = {
    Int("mode", &TextWrapData::mode).Dumped(),         Bool("invert", &TextWrapData::invert).Dumped(),
    Reals("offsets", &TextWrapData::offsets).Dumped(), Bool("ignore", &TextWrapData::ignoreWrap).Dumped(),
    Int("side", &TextWrapData::side).Dumped(),         Int("contour", &TextWrapData::contourType).Dumped(),
};

const FieldTable<FittingOptions> kFittingFields = {
    Int("referencePoint", &FittingOptions::referencePoint).Dumped("reference"),
    Reals("crop", &FittingOptions::crop).Dumped(),
    Int("type", &FittingOptions::fittingType).Dumped(),
    Bool("autoFit", &FittingOptions::autoFit).Dumped(),
};

// OfLooks looks up its rows here while kItemFields is being built. Tables in one source file are
// initialized from top to bottom, so this one has to stay above kItemFields, just as the three
// tables it uses have to stay above it.
const FieldTable<ItemLooks> kItemLooksFields = {
    Array("corners", &ItemLooks::corners, kCornerFields).Dumped(),
    Record("wrap", &ItemLooks::wrap, kWrapFields).Dumped(),
    Record("fitting", &ItemLooks::fitting, kFittingFields),
};

void ChangeLooks(ItemRec& r, const std::function<void(ItemLooks&)>& change) {
    // A record that already has looks of its own is edited in place, with no copy and no
    // comparison.
    if (r.looks.IsHeld()) {
        change(r.looks.Edit());
        return;
    }
    const ItemLooks& defaults = PartApart<ItemLooks>::Defaults();
    // The change is made on a copy, because the defaults are shared by the records without a part
    // of their own. Edit is called only once the copy is known to differ in some field, so a
    // change that sets a default value again, or nothing, gives the record no part.
    ItemLooks looks = defaults;
    change(looks);
    if (!IsSameFields(kItemLooksFields, looks, defaults)) r.looks.Edit() = std::move(looks);
}

namespace {

// The item's field of the looks' field `key`, written and read as the
// record's own: a record whose looks are at their defaults gets a part of
// its own only when a file gives the field another value.
Field<ItemRec> OfLooks(const char* key) {
    // The key must be the name of a field in kItemLooksFields, as "corners", "wrap" and "fitting"
    // are: the search result is used directly.
    const auto at = std::find_if(kItemLooksFields.begin(), kItemLooksFields.end(),
                                 [&](const Field<ItemLooks>& f) { return std::strcmp(f.name, key) == 0; });
    const Field<ItemLooks>& looksField = *at;
    Field<ItemRec> f;
    f.name = looksField.name;
    f.dumpName = looksField.dumpName;
    // The functions are copied and captured by value, so the new field does not depend on the
    // table entry once it is built. Only what is assigned in this method is carried over: a
    // further setting on a looks field, such as isEmpty, would have to be passed on here too.
    const auto write = looksField.write;
    const auto same = looksField.same;
    const auto read = looksField.read;
    const auto dump = looksField.dumpValue;
    f.write = [write](const ItemRec& rec, JSONSink& out) { write(rec.looks.Get(), out); };
    f.same = [same](const ItemRec& a, const ItemRec& b) { return same(a.looks.Get(), b.looks.Get()); };
    if (looksField.copy) {
        const auto copy = looksField.copy;
        f.copy = [copy](const ItemRec& from, ItemRec& to) {
            // Going through ChangeLooks keeps the copy of a default value from giving `to` a part
            // of its own, which calling Edit directly would do.
            ChangeLooks(to, [&](ItemLooks& looks) { copy(from.looks.Get(), looks); });
        };
    }
    f.read = [read, same](FieldReader& r, JSONValue object, ItemRec& rec) {
        if (rec.looks.IsHeld()) {
            read(r, object, rec.looks.Edit());
            return;
        }
        const ItemLooks& defaults = PartApart<ItemLooks>::Defaults();
        ItemLooks looks = defaults;
        read(r, object, looks);
        // Comparing this one field is enough: the copy began as the defaults and `read` is the
        // reader of this field alone. Each of the item's looks rows is read separately, so once
        // "corners" has made a part, "wrap" and "fitting" are read straight into it.
        if (!same(looks, defaults)) rec.looks.Edit() = std::move(looks);
    };
    f.dumpValue = [dump](const ItemRec& rec) { return dump(rec.looks.Get()); };
    return f;
}

}  // namespace

// The rows made by OfLooks put "corners", "wrap" and "fitting" beside the item's own keys, so the
// file does not show that the record holds them apart. Their keys must therefore differ from all
// the other keys in this table.
const FieldTable<ItemRec> kItemFields = {
    Enum("kind", &ItemRec::kind, kSplineItem, kImageItem),
    Enum("shape", &ItemRec::shape, kNoShape, kPathShape),
    Enum("content", &ItemRec::content, kContentUnassigned, kContentText),
    Id("parent", &ItemRec::parent),
    ShortIds("children", &ItemRec::children),
    Str("name", &ItemRec::name).Dumped(),
    Rect("inner", &ItemRec::inner),
    Matrix("matrix", &ItemRec::matrix),
    List("points", &ItemRec::points, kPathPointFields),
    Bool("closed", &ItemRec::closed),
    Int("sides", &ItemRec::sides),
    Real("starInset", &ItemRec::starInset),
    Real("strokeWeight", &ItemRec::strokeWeight),
    Id("strokeType", &ItemRec::strokeType),
    Id("strokeColor", &ItemRec::strokeColor),
    Id("fillColor", &ItemRec::fillColor),
    Real("strokeTint", &ItemRec::strokeTint),
    Real("fillTint", &ItemRec::fillTint),
    Real("opacity", &ItemRec::opacity).Dumped(),
    Int("blendMode", &ItemRec::blendMode),
    OfLooks("corners"),
    Int("lineCap", &ItemRec::lineCap).Dumped("cap"),
    Int("joinType", &ItemRec::joinType).Dumped("join"),
    Int("strokeAlignment", &ItemRec::strokeAlignment).Dumped("alignment"),
    Real("miterLimit", &ItemRec::miterLimit).Dumped("miter"),
    Name("startArrow", &ItemRec::startArrow),
    Name("endArrow", &ItemRec::endArrow),
    Id("objectStyle", &ItemRec::objectStyle),
    OfLooks("wrap"),
    Bool("locked", &ItemRec::locked),
    OfLooks("fitting"),
    Labels("labels", &ItemRec::labels),
    Id("story", &ItemRec::story),
    Int("columns", &ItemRec::columns),
    Real("gutter", &ItemRec::gutter),
    Bool("balance", &ItemRec::balance),
    Reals("insets", &ItemRec::insets),
    Int("vj", &ItemRec::vj),
    Id("link", &ItemRec::link),
    Id("masterItem", &ItemRec::overriddenMasterItem),
    Id("overridePage", &ItemRec::overridePage),
};

const FieldTable<PageTransition> kTransitionFields = {
    Id("class", &PageTransition::classID).Dumped(),
    U32("direction", &PageTransition::direction).Dumped(),
    U32("speed", &PageTransition::speed).Dumped(),
};

const FieldTable<SpreadRec> kSpreadFields = {
    Flag("master", &SpreadRec::master),
    Name("prefix", &SpreadRec::prefix),
    Name("baseName", &SpreadRec::baseName),
    ShortIds("pages", &SpreadRec::pages),
    ShortIds("spreadLayers", &SpreadRec::spreadLayers),
    Record("transition", &SpreadRec::transition, kTransitionFields),
};

const FieldTable<PageRec> kPageFields = {
    Id("spread", &PageRec::spread),   Real("width", &PageRec::width),
    Real("height", &PageRec::height), Reals("margins", &PageRec::margins).Dumped(),
    Id("master", &PageRec::master),   Labels("labels", &PageRec::labels),
};

const FieldTable<LayerRec> kLayerFields = {
    Name("name", &LayerRec::name).Dumped(),     Bool("visible", &LayerRec::visible).Dumped(),
    Bool("locked", &LayerRec::locked).Dumped(), Bool("printable", &LayerRec::printable).Dumped(),
    Flag("pagesLayer", &LayerRec::pagesLayer),
};

const FieldTable<SpreadLayerRec> kSpreadLayerFields = {
    Id("spread", &SpreadLayerRec::spread),
    Id("layer", &SpreadLayerRec::layer),
    ShortIds("children", &SpreadLayerRec::children),
    ShortIds("guides", &SpreadLayerRec::guides),
};

const FieldTable<GuideData> kGuideDataFields = {
    Bool("horizontal", &GuideData::horizontal),
    Real("position", &GuideData::position),
    Id("page", &GuideData::page),
    Int("value1", &GuideData::value1),
    Real("viewThreshold", &GuideData::viewThreshold),
    Int("value2", &GuideData::value2),
    Int("value3", &GuideData::value3),
};

// Inline takes no key: the guide data's fields stand at the level of "spreadLayer" itself, so a
// key added to kGuideDataFields must not be one used here.
const FieldTable<GuideRec> kGuideFields = {
    Id("spreadLayer", &GuideRec::spreadLayer),
    Inline(&GuideRec::data, kGuideDataFields),
};

namespace {
// A colour's components as an array of numbers (the dump rounds them).
Field<ColorRec> Components(const char* name) {
    return Scalar(
        name, &ColorRec::comps,
        [](const ColorComponents& v, JSONSink& out) {
            out.BeginArray();
            for (PMReal e : v) out.Real(e);
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, ColorComponents& v) {
            if (!j.IsArray()) {
                r.Fail();
                return;
            }
            for (size_t i = 0; i < j.GetSize(); ++i) {
                FieldReader::Scope s(r, i);
                // The count of failures before and after tells whether this element was read,
                // since Real returns a number either way. If failures are let pass, [0.1, "x",
                // 0.3] gives the two components 0.1 and 0.3, with no zero in between.
                const size_t failures = r.CountFailures();
                const PMReal x = r.Real(j.GetElement(i));
                if (r.CountFailures() == failures) v.push_back(x);
            }
        },
        [](const ColorComponents& a, const ColorComponents& b) {
            // The sizes are compared first because this form of std::equal takes no end for `b`
            // and would read past a shorter list.
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), &IsSameReal);
        },
        std::function<json(const ColorComponents&)>([](const ColorComponents& v) {
            // Only the dump is rounded. The file gets each component through Real as it is, so the
            // dump cannot serve to tell whether two colours are exactly the same.
            json a = json::array();
            for (PMReal e : v) a.push_back(Rounded(e));
            return a;
        }));
}
}  // namespace

const FieldTable<ColorRec> kColorFields = {
    Str("name", &ColorRec::name).Dumped(),
    Int("space", &ColorRec::space),
    Components("components").Dumped(),
    Flag("inList", &ColorRec::inList),
};

const FieldTable<StoryRec> kStoryFields = {
    Ids("frames", &StoryRec::frames),
};

const FieldTable<LinkRec> kLinkFields = {
    Value(
        "uri", &LinkRec::uri, [](const URI& u, JSONSink& out) { out.String(u.GetText()); },
        [](FieldReader& r, JSONValue j, URI& u) { u = URI(r.Text(j)); }),
    Enum("state", &LinkRec::state, kLinkNormal, kLinkMissing),
    Id("item", &LinkRec::item),
};

const FieldTable<SectionInfo> kSectionFields = {
    Id("startPage", &SectionInfo::startPage),           Int("startNumber", &SectionInfo::startNumber),
    Bool("continue", &SectionInfo::continueNumbering),  Str("prefix", &SectionInfo::prefix),
    Bool("includePrefix", &SectionInfo::includePrefix), Int("style", &SectionInfo::style),
};

const FieldTable<PageSetupPrefs> kPageSetupFields = {
    Real("width", &PageSetupPrefs::pageWidth), Real("height", &PageSetupPrefs::pageHeight),
    Reals("bleed", &PageSetupPrefs::bleed),    Bool("wide", &PageSetupPrefs::wide),
    Int16("value1", &PageSetupPrefs::value1),  Int16("value2", &PageSetupPrefs::value2),
    Int("value3", &PageSetupPrefs::value3),
};

const FieldTable<TextPrefs> kTextPrefFields = {
    Real("superscriptPosition", &TextPrefs::superscriptPosition),
    Real("superscriptSize", &TextPrefs::superscriptSize),
    Real("subscriptPosition", &TextPrefs::subscriptPosition),
    Real("subscriptSize", &TextPrefs::subscriptSize),
    Int("columns", &TextPrefs::textFrameColumns),
    Real("gutter", &TextPrefs::textFrameGutter),
    Reals("insets", &TextPrefs::textFrameInsets),
};

const FieldTable<WatermarkPrefs> kWatermarkFields = {
    Bool("shown", &WatermarkPrefs::shown).Dumped(),
    Int16("flag2", &WatermarkPrefs::flag2),
    Int16("flag3", &WatermarkPrefs::flag3),
    Str("text", &WatermarkPrefs::text).Dumped(),
    Str("fontFamily", &WatermarkPrefs::fontFamily),
    Str("fontStyle", &WatermarkPrefs::fontStyle),
    Int("pointSize", &WatermarkPrefs::pointSize).Dumped("size"),
    Id("color", &WatermarkPrefs::color),
    Int("opacity", &WatermarkPrefs::opacity),
    Int("rotation", &WatermarkPrefs::rotation),
    Int("placement1", &WatermarkPrefs::placement1),
    Real("offset1", &WatermarkPrefs::offset1),
    Int("placement2", &WatermarkPrefs::placement2),
    Real("offset2", &WatermarkPrefs::offset2),
};

const FieldTable<XMLImportPrefs> kXMLImportFields = {
    Bool("importToSelected", &XMLImportPrefs::importToSelected),
    Bool("importStyle", &XMLImportPrefs::importStyle),
    Bool("createLinkToXML", &XMLImportPrefs::createLinkToXML),
    Bool("repeatTextElements", &XMLImportPrefs::repeatTextElements),
    Bool("importTextOnly", &XMLImportPrefs::importTextOnly),
    Bool("deleteUnmatched", &XMLImportPrefs::deleteUnmatched),
    Bool("ignoreWhitespace", &XMLImportPrefs::ignoreWhitespace),
    Bool("ignoreUnmatchedIncoming", &XMLImportPrefs::ignoreUnmatchedIncoming),
};

const FieldTable<DocPrefs> kPreferenceFields = {
    Record("pageSetup", &DocPrefs::pageSetup, kPageSetupFields),
    Bool("shuffle", &DocPrefs::shuffle),
    Record("text", &DocPrefs::text, kTextPrefFields),
    Record("watermark", &DocPrefs::watermark, kWatermarkFields),
    Record("xmlImport", &DocPrefs::xmlImport, kXMLImportFields),
};

namespace {
// The preferences under their key: read into a copy of the document's,
// then set, so that they are shared with equal ones.
Field<Doc> Preferences(const char* name, const FieldTable<DocPrefs>& table) {
    // The functions below keep this pointer, so the table must live as long as the field does.
    // kPreferenceFields does, being a global, but a temporary table would not.
    const FieldTable<DocPrefs>* t = &table;
    Field<Doc> f = Custom<Doc>(
        name, [t](const Doc& d, JSONSink& out) { WriteFields(*t, d.prefs.Get(), out); },
        [t](FieldReader& r, JSONValue j, Doc& d) { d.prefs.Change([&](DocPrefs& p) { ReadFields(r, *t, j, p); }); });
    // Custom is given only a writer and a reader, so the comparison and the copy are set by hand.
    // The comparison goes field by field through the table, while the copy assigns the preferences
    // as a whole.
    f.same = [t](const Doc& a, const Doc& b) { return IsSameFields(*t, a.prefs.Get(), b.prefs.Get()); };
    f.copy = [](const Doc& from, Doc& to) { to.prefs = from.prefs; };
    return f;
}

// The link list, held with the document's part made on demand (LinkList):
// written and read as ShortIds does a list of the record.
void SetLinkList(Doc& d, const BlockList<UID>& links) {
    if (!links.empty())
        OnDemandOf(&d).links = links;
    else if (d.onDemand)
        d.onDemand->links.clear();
}

Field<Doc> LinkIds(const char* name) {
    Field<Doc> f = Custom<Doc>(
        name,
        [](const Doc& d, JSONSink& out) {
            out.BeginArray();
            for (UID u : LinkList(&d)) out.Uint(u.Get());
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, Doc& d) {
            std::vector<UID> read;
            ReadIds(r, j, read);
            // An empty or failed list adds no links, so the document is left as it was and gets no
            // on-demand part.
            if (read.empty()) return;
            // The links are put together in a copy and then set, so UIDs the document already has
            // stay in front of those read, as with ShortIds.
            BlockList<UID> links = LinkList(&d);
            links.insert(links.end(), read.begin(), read.end());
            SetLinkList(d, links);
        });
    f.same = [](const Doc& a, const Doc& b) { return LinkList(&a) == LinkList(&b); };
    f.copy = [](const Doc& from, Doc& to) { SetLinkList(to, LinkList(&from)); };
    // The list is not a plain member of Doc, so the field has to be told how to find out that it
    // is empty.
    f.isEmpty = [](const Doc& d) { return LinkList(&d).empty(); };
    return f;
}
}  // namespace

// The nested preferences table and the helpers above must come before this one. The links and the
// preferences have rows of their own kind because neither is a plain list or record directly in
// Doc.
const FieldTable<Doc> kDocumentFields = {
    ShortIds("spreads", &Doc::spreads),
    ShortIds("masters", &Doc::masters),
    ShortIds("layers", &Doc::layers),
    ShortIds("sections", &Doc::sections),
    SharedIds("swatches", &Doc::swatches),
    SharedIds("colors", &Doc::colors),
    SharedIds("strokeStyles", &Doc::strokeStyles),
    SharedIds("objectStyles", &Doc::objectStyles),
    ShortIds("stories", &Doc::stories),
    LinkIds("links"),
    Id("activeLayer", &Doc::activeLayer),
    Id("currentPage", &Doc::currentPage),
    Labels("labels", &Doc::labels),
    Preferences("preferences", kPreferenceFields),
};

const FieldTable<BookNumberingOptions> kNumberingFields = {
    Int("pageOrder", &BookNumberingOptions::pageOrder).Dumped(),
    Bool("insertBlankPage", &BookNumberingOptions::insertBlankPage).Dumped(),
    Bool("autoUpdate", &BookNumberingOptions::autoUpdate).Dumped(),
};

const FieldTable<ObjectState> kObjectStateFields = {
    Str("name", &ObjectState::first),
    Ids("items", &ObjectState::second),
};

namespace {
// Key frames: [frame, value] each (a lenient reader leaves out others).
void WriteKeyFrames(const std::vector<AnimationKeyFrame>& frames, JSONSink& out) {
    out.BeginArray();
    for (const AnimationKeyFrame& f : frames) {
        out.BeginArray();
        out.Int(f.frame);
        out.Real(f.value);
        out.EndArray();
    }
    out.EndArray();
}

void ReadKeyFrames(FieldReader& r, JSONValue j, std::vector<AnimationKeyFrame>& frames) {
    ReadValues(r, j, frames, [](FieldReader& rr, JSONValue e, AnimationKeyFrame& f) {
        // Exactly two elements are asked for: a third one is a failure and is not ignored. The
        // check also comes before the elements are fetched, so 0 and 1 are valid indexes below.
        if (!e.IsArray() || e.GetSize() != 2) {
            rr.Fail();
            return;
        }
        {
            // The block closes the scope of element 0 before that of element 1 opens; otherwise
            // the second would be nested inside the first.
            FieldReader::Scope s(rr, size_t(0));
            f.frame = rr.Int(e.GetElement(0));
        }
        FieldReader::Scope s(rr, size_t(1));
        f.value = rr.Real(e.GetElement(1));
    });
}

json DumpKeyFrames(const std::vector<AnimationKeyFrame>& frames) {
    json out = json::array();
    // The pairs have the same shape as in the file, but the value is rounded here, while
    // WriteKeyFrames writes it as it is.
    for (const AnimationKeyFrame& f : frames) out.push_back(json::array({f.frame, Rounded(f.value)}));
    return out;
}

// An animated property's key frames, written only when it has some.
Field<AnimationSettings> KeyFrames(const char* name, std::vector<AnimationKeyFrame> AnimationSettings::*member) {
    return Value(name, member, &WriteKeyFrames, &ReadKeyFrames,
                 std::function<json(const std::vector<AnimationKeyFrame>&)>(&DumpKeyFrames))
        .Dumped()
        .Optional();
}
}  // namespace

const FieldTable<AnimationSettings> kAnimationFields = {
    Id("preset", &AnimationSettings::preset),
    Real("duration", &AnimationSettings::duration).Dumped(),
    Bool("hideAfter", &AnimationSettings::hideAfter),
    Bool("hideBefore", &AnimationSettings::hideBefore),
    Int("plays", &AnimationSettings::plays).Dumped(),
    Bool("loop", &AnimationSettings::loop).Dumped(),
    Int("speed", &AnimationSettings::speed).Dumped(),
    Int("mode", &AnimationSettings::mode).Dumped(),
    List("path", &AnimationSettings::path, kPathPointFields),
    KeyFrames("opacityKeyFrames", &AnimationSettings::opacityKeyFrames),
    KeyFrames("rotationKeyFrames", &AnimationSettings::rotationKeyFrames),
    KeyFrames("scaleXKeyFrames", &AnimationSettings::scaleXKeyFrames),
    KeyFrames("scaleYKeyFrames", &AnimationSettings::scaleYKeyFrames),
    IntList("triggers", &AnimationSettings::triggers).Dumped().Optional(),
};

// The dump shows the source's name under "source", which in the file is the key of the flag. The
// two do not clash, because the flag itself is not marked as dumped.
const FieldTable<PageItemHyperlink> kItemHyperlinkFields = {
    Bool("source", &PageItemHyperlink::source),
    Str("sourceName", &PageItemHyperlink::sourceName).Dumped("source"),
    Bool("linked", &PageItemHyperlink::linked).Dumped(),
    Str("url", &PageItemHyperlink::url).Dumped(),
    Str("name", &PageItemHyperlink::name).Dumped(),
};

namespace {
// Script arguments: an object of texts (a lenient reader leaves out others).
void WriteArguments(const std::map<std::string, std::string>& arguments, JSONSink& out) {
    // The flag follows the rule of WriteLabels for the same two keys. No sorting or check for
    // equal keys is needed here, since a std::map of std::string already holds each key once and
    // in byte order.
    out.BeginObject(arguments.count("$value") > 0 || arguments.count("$length") > 0);
    for (const auto& e : arguments) {
        out.Key(e.first);
        out.String(e.second);
    }
    out.EndObject();
}

void ReadArguments(FieldReader& r, JSONValue j, std::map<std::string, std::string>& arguments) {
    if (!j.IsObject()) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < j.GetSize(); ++i) {
        const std::string_view key = j.GetKeyAt(i);
        FieldReader::Scope s(r, key);
        const size_t failures = r.CountFailures();
        std::string value = r.Text(j.GetValueAt(i));
        // An argument whose value fails to read is left out and not stored as an empty text, so a
        // script can tell the two apart. A key met twice takes its last readable value, and
        // arguments already in the map stay unless they are read again.
        if (r.CountFailures() == failures) arguments[std::string(key)] = std::move(value);
    }
}
}  // namespace

const FieldTable<ScriptRun> kScriptRunFields = {
    Text("file", &ScriptRun::file),
    Value("arguments", &ScriptRun::arguments, &WriteArguments, &ReadArguments),
};

}  // namespace docmodel
