// What a new document holds of the text model: root and default styles of
// each kind, its font families and languages; the host's installed fonts
// and application languages. docs/host.md ("The text model") lists the same values.
#include "TextStore.h"

#include <algorithm>
#include <iterator>

#include "Appearance.h"
#include "Swatches.h"
#include "TextFaces.h"
#include "ThreadKept.h"

namespace textmodel {

// The families fontconfig lists on this machine.
std::vector<FontFamilyInfo> DefaultInstalledFamilies() { return textfaces::ListFamilies(); }

std::vector<PMString> DefaultApplicationLanguages() {
    return {"[No Language]",
            "English: USA",
            "English: UK",
            "English: Canadian",
            "German: 2006 Reform",
            "German: Swiss 2006 Reform",
            "French",
            "French: Canadian",
            "Dutch: 2005 Reform",
            "Italian",
            "Spanish",
            "Portuguese",
            "Portuguese: Brazilian",
            "Danish",
            "Swedish",
            "Norwegian: Bokmal",
            "Finnish",
            "Polish",
            "Czech",
            "Hungarian",
            "Greek",
            "Russian",
            "Turkish"};
}

namespace {

// What the root paragraph defaults are made of: the document's objects
// they name.
struct RootDefaultsKey {
    UID font, language, black, none;
    StrokeTypeID solid;
    bool operator==(const RootDefaultsKey& o) const {
        return font == o.font && language == o.language && black == o.black && none == o.none && solid == o.solid;
    }
};

// The defaults every paragraph style inherits from the root.
AttributeBossList MakeRootParagraphAttributes(const RootDefaultsKey& k) {
    const UID font = k.font, language = k.language, black = k.black, none = k.none;
    const StrokeTypeID solidType = k.solid;
    AttributeBossList a;
    auto real = [&](uint32 cls, PMReal v) { a.ApplyAttribute(ClassID(cls), AttrValue::Real(v)); };
    auto flag = [&](uint32 cls, bool16 v) { a.ApplyAttribute(ClassID(cls), AttrValue::Bool(v)); };
    auto num = [&](uint32 cls, int32 v) { a.ApplyAttribute(ClassID(cls), AttrValue::Int32(v)); };
    auto uid = [&](uint32 cls, UID v) { a.ApplyAttribute(ClassID(cls), AttrValue::MakeUID(v)); };
    // characters
    uid(0x1B2B, font);
    a.ApplyAttribute(kTextAttrFontStyleBoss, AttrValue::String("Regular"));
    real(0x1B03, 12);
    uid(0x1B01, black);
    uid(0x1B1D, language);
    num(0x1B11, 0);
    num(0x1B3C, 0);
    num(0x1B2A, 0);
    flag(0x1B3D, kFalse);
    real(0x1B06, 100);
    real(0x1B15, 100);
    real(0x1B10, 0);
    real(0x1B4B, 0);
    real(0x1B0B, 0);
    flag(0x1B08, kTrue);
    flag(0x1B24, kFalse);
    real(0x1B42, 100);
    flag(0x1B44, kFalse);
    uid(0x1B12, none);
    real(0x1B41, 100);
    flag(0x1B43, kFalse);
    real(0x1B0A, 1);
    // paragraphs
    num(0x1B7E, 0);
    real(0x1B16, 0);
    real(0x1B17, 0);
    real(0x1B18, 0);
    real(0x1B65, 0);
    a.ApplyAttribute(kTextAttrTabsBoss, AttrValue::Tabs(TabStopTable()));
    flag(0x1B73, kFalse);
    num(0x1A401, 0);
    // hyphenation
    num(0x1B1F, 3);
    flag(0x1B22, kTrue);
    num(0x1B14, 3);
    flag(0x1B68, kTrue);
    real(0x1B25, 36);
    flag(0x1B85, kTrue);
    num(0x1B21, 2);
    num(0x1B20, 2);
    num(0x1B23, 5);
    // justification
    real(0x1B2F, 80);
    real(0x1B2E, 133);
    real(0x1B2D, 100);
    real(0x1B35, 100);
    real(0x1B34, 100);
    real(0x1B33, 100);
    real(0x1B32, 0);
    real(0x1B31, 0);
    real(0x1B30, 0);
    real(0x1B1A, 120);
    num(0x1B6B, 3);
    // rules above (first value) and below (second)
    const uint32 rules[][13] = {
        // on, weight, type, colour, tint, overprint, gap colour, gap tint, gap overprint, width, offset, left, right
        {0x1B5C, 0x1B4D, 0x1B71, 0x1B4C, 0x1B4E, 0x1B5A, 0x1B77, 0x1B78, 0x1B79, 0x1B52, 0x1B4F, 0x1B50, 0x1B51},
        {0x1B5D, 0x1B54, 0x1B72, 0x1B53, 0x1B55, 0x1B5B, 0x1B7B, 0x1B7C, 0x1B7D, 0x1B59, 0x1B56, 0x1B57, 0x1B58},
    };
    for (const auto& r : rules) {
        flag(r[0], kFalse);
        real(r[1], 1);
        a.ApplyAttribute(ClassID(r[2]), AttrValue::Stroke(solidType));
        uid(r[3], black);
        real(r[4], 100);
        flag(r[5], kFalse);
        uid(r[6], none);
        real(r[7], 100);
        flag(r[8], kFalse);
        num(r[9], 1);
        real(r[10], 0);
        real(r[11], 0);
        real(r[12], 0);
    }
    flag(0x1B86, kFalse);
    // keep options
    num(0x1B3A, 2);
    num(0x1B3B, 2);
    flag(0x1B40, kFalse);
    flag(0x1B38, kFalse);
    num(0x1B39, 0);
    num(0x1B37, 0);
    return a;
}

// The names the defaults look up, made once.
struct LookedUpNames {
    PMString solid{"Solid"}, black{"Black"}, none{"None"};
};

const LookedUpNames& LookedUp() {
    static const LookedUpNames names;
    return names;
}

// What the document's root paragraph defaults name.
RootDefaultsKey RootDefaultsKeyOf(TextDoc* t, UID font, UID language) {
    UIDRef doc = DocRef(t);
    const LookedUpNames& names = LookedUp();
    UID solid = HostStyles::FindStrokeStyle(doc, names.solid);
    return RootDefaultsKey{font, language, HostSwatches::FindSwatch(doc, names.black),
                           HostSwatches::FindSwatch(doc, names.none),
                           StrokeTypeID{solid.IsValid() ? t->db->GetClass(solid) : kInvalidClass, solid}};
}

// The root paragraph defaults, made once for each set of objects they name
// (new documents name the same ones) and shared after; kept per thread, as
// a run may build on a thread of its own.
AttributeBossList RootParagraphAttributes(const RootDefaultsKey& key) {
    using Made = std::vector<std::pair<RootDefaultsKey, AttributeBossList>>;
    Made* made = ThreadKept<Made>::Get();
    if (!made) return MakeRootParagraphAttributes(key);
    for (const auto& m : *made)
        if (m.first == key) return m.second;
    AttributeBossList a = MakeRootParagraphAttributes(key);
    if (made->size() < 8) made->emplace_back(key, a);
    return a;
}

// What the basic table style's defaults are made of.
struct TableDefaultsKey {
    UID black;
    StrokeTypeID solid;
    bool operator==(const TableDefaultsKey& o) const { return black == o.black && solid == o.solid; }
};

TableDefaultsKey TableDefaultsKeyOf(TextDoc* t) {
    UIDRef doc = DocRef(t);
    UID black = HostSwatches::FindSwatch(doc, LookedUp().black);
    UID solid = HostStyles::FindStrokeStyle(doc, LookedUp().solid);
    return TableDefaultsKey{black, StrokeTypeID{solid.IsValid() ? t->db->GetClass(solid) : kInvalidClass, solid}};
}

AttributeBossList BasicTableAttributes(const TableDefaultsKey& k) {
    const UID black = k.black;
    const StrokeTypeID solidType = k.solid;
    AttributeBossList a;
    const uint32 weights[] = {0xB653, 0xB659, 0xB656, 0xB65C};
    const uint32 colours[] = {0xB654, 0xB65A, 0xB657, 0xB65D};
    const uint32 types[] = {0xB655, 0xB65B, 0xB658, 0xB65E};
    const uint32 tints[] = {0xB6AC, 0xB6AE, 0xB6AD, 0xB6AF};
    const uint32 overprints[] = {0xB6BE, 0xB6C0, 0xB6BF, 0xB6C1};
    for (int i = 0; i < 4; ++i) {
        a.ApplyAttribute(ClassID(weights[i]), AttrValue::Real(1));
        a.ApplyAttribute(ClassID(colours[i]), AttrValue::MakeUID(black));
        a.ApplyAttribute(ClassID(types[i]), AttrValue::Stroke(solidType));
        a.ApplyAttribute(ClassID(tints[i]), AttrValue::Real(100));
        a.ApplyAttribute(ClassID(overprints[i]), AttrValue::Bool(kFalse));
    }
    a.ApplyAttribute(ClassID(0xB662), AttrValue::Real(4));
    a.ApplyAttribute(ClassID(0xB663), AttrValue::Real(-4));
    return a;
}

// The list as one the host made before when they are equal, so that the
// styles of every new document share their values instead of each holding
// a copy (the lists copy their values on the first change).
AttributeBossList Shared(AttributeBossList list) {
    static std::vector<AttributeBossList> made;
    for (const AttributeBossList& m : made)
        if (m == list) return m;
    if (made.size() < 8) made.push_back(list);
    return list;
}

// What a new document's text defaults are made of: the objects made for
// them, in order (font family, languages, then the styles in the order of
// kStyleDefaults), and the document's objects they name.
struct DefaultsKey {
    static constexpr size_t kMade = 9;
    UID made[kMade];
    RootDefaultsKey root;
    TableDefaultsKey table;
    UID objectStyle;
    bool operator==(const DefaultsKey& o) const {
        return std::equal(made, made + kMade, o.made) && root == o.root && table == o.table &&
               objectStyle == o.objectStyle;
    }
};

// The style records a new document starts with, after its font and its two
// languages: class, kind, name and the made style (index into the key's
// objects) it is based on, and whether it is its kind's default.
struct StyleDefault {
    ClassID cls;
    int32 kind;
    const char* name;
    int basedOn;  // -1 for none
    bool isDefault;
};
const StyleDefault kStyleDefaults[] = {
    {kParaStyleBoss, kParagraphStyleKind, "[No Paragraph Style]", -1, false},
    {kParaStyleBoss, kParagraphStyleKind, "[Basic Paragraph]", 3, true},
    {kCharStyleBoss, kCharacterStyleKind, "[None]", -1, true},
    {kTableStyleBoss, kTableStyleKind, "[No Table Style]", -1, false},
    {kTableStyleBoss, kTableStyleKind, "[Basic Table]", 6, true},
    {kCellStyleBoss, kCellStyleKind, "[None]", -1, true},
};

// Makes the objects of a new document's defaults, and looks up the objects
// they name, in the order the host always has.
DefaultsKey MakeDefaultObjects(TextDoc* t) {
    DefaultsKey k;
    k.made[0] = NewObject(t, kFontFamilyBoss);
    k.made[1] = NewObject(t, kLanguageBoss);
    k.made[2] = NewObject(t, kLanguageBoss);
    k.root = RootDefaultsKeyOf(t, k.made[0], k.made[2]);
    for (size_t i = 0; i < 4; ++i) k.made[3 + i] = NewObject(t, kStyleDefaults[i].cls);
    k.table = TableDefaultsKeyOf(t);
    for (size_t i = 4; i < 6; ++i) k.made[3 + i] = NewObject(t, kStyleDefaults[i].cls);
    static const PMString kBasicGraphicsFrame("[Basic Graphics Frame]");
    k.objectStyle = HostStyles::FindObjectStyle(DocRef(t), kBasicGraphicsFrame);
    return k;
}

// Gives the document the records of its default objects.
void RecordDefaults(TextDoc* t, const DefaultsKey& k) {
    const PMString names[] = {textfaces::kFallbackFamily, "[No Language]", "English: USA"};
    for (size_t i = 0; i < 3; ++i) {
        if (!k.made[i].IsValid()) continue;
        TextLists& lists = EditLists(t);
        std::vector<UID>& list = i == 0 ? lists.families : lists.languages;
        list.push_back(k.made[i]);
        (i == 0 ? lists.familyNames : lists.languageNames)[k.made[i].Get()] = names[i];
    }
    for (size_t i = 0; i < std::size(kStyleDefaults); ++i) {
        const StyleDefault& d = kStyleDefaults[i];
        const UID uid = k.made[3 + i];
        if (d.isDefault) t->defaults[d.kind] = uid;
        if (!uid.IsValid()) continue;
        StyleInfo info;
        info.name = d.name;
        info.basedOn = d.basedOn < 0 ? kInvalidUID : k.made[d.basedOn];
        info.kind = d.kind;
        AttributeBossList attrs;
        if (i == 0) attrs = Shared(RootParagraphAttributes(k.root));
        if (i == 4) attrs = Shared(BasicTableAttributes(k.table));
        RecordStyle(t, uid, d.kind, info, attrs);
    }
    t->defaults[kObjectStyleKind] = k.objectStyle;
}

// The defaults of the first new document of the thread whose objects
// were all made: later ones of the same key share its records.
struct KeptDefaults {
    bool kept = false;
    DefaultsKey key;
    StyleTable styles;
    CopiedOnWrite<TextLists> lists;
    UID defaults[5];
};

}  // namespace

void CreateDefaults(TextDoc* t) {
    const DefaultsKey key = MakeDefaultObjects(t);
    KeptDefaults* kept = ThreadKept<KeptDefaults>::Get();
    if (kept && kept->kept && kept->key == key) {
        t->styles = kept->styles;
        t->lists = kept->lists;
        std::copy(std::begin(kept->defaults), std::end(kept->defaults), t->defaults);
        return;
    }
    RecordDefaults(t, key);
    if (!kept || kept->kept ||
        !std::all_of(key.made, key.made + DefaultsKey::kMade, [](UID u) { return u.IsValid(); }))
        return;
    kept->kept = true;
    kept->key = key;
    kept->styles = t->styles;
    kept->lists = t->lists;
    std::copy(std::begin(t->defaults), std::end(t->defaults), kept->defaults);
}

}  // namespace textmodel
