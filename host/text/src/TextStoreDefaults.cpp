// What a new document holds of the text model: root and default styles of
// each kind, its font families and languages; the host's installed fonts
// and application languages. docs/host.md ("The text model") lists the same values.
#include "TextStore.h"

#include "Appearance.h"
#include "Swatches.h"
#include "TextFaces.h"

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

UID AddNamed(TextDoc* t, ClassID cls, std::vector<UID>& list, std::map<uint32, PMString>& names, const PMString& name) {
    UID uid = NewObject(t, cls);
    if (!uid.IsValid()) return kInvalidUID;
    list.push_back(uid);
    names[uid.Get()] = name;
    return uid;
}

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

// The root paragraph defaults of the document, made once for each set of
// objects they name (new documents name the same ones) and shared after;
// kept per thread, as a run may build on a thread of its own.
AttributeBossList RootParagraphAttributes(TextDoc* t, UID font, UID language) {
    UIDRef doc = DocRef(t);
    UID solid = HostStyles::FindStrokeStyle(doc, "Solid");
    const RootDefaultsKey key{font, language, HostSwatches::FindSwatch(doc, "Black"),
                              HostSwatches::FindSwatch(doc, "None"),
                              StrokeTypeID{solid.IsValid() ? t->db->GetClass(solid) : kInvalidClass, solid}};
    thread_local std::vector<std::pair<RootDefaultsKey, AttributeBossList>> made;
    for (const auto& m : made)
        if (m.first == key) return m.second;
    AttributeBossList a = MakeRootParagraphAttributes(key);
    if (made.size() < 8) made.emplace_back(key, a);
    return a;
}

AttributeBossList BasicTableAttributes(TextDoc* t) {
    UIDRef doc = DocRef(t);
    UID black = HostSwatches::FindSwatch(doc, "Black");
    UID solid = HostStyles::FindStrokeStyle(doc, "Solid");
    StrokeTypeID solidType{solid.IsValid() ? t->db->GetClass(solid) : kInvalidClass, solid};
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

StyleInfo Info(const char* name, UID basedOn, int32 kind) {
    StyleInfo i;
    i.name = name;
    i.basedOn = basedOn;
    i.kind = kind;
    return i;
}

}  // namespace

void CreateDefaults(TextDoc* t) {
    UID font = AddNamed(t, kFontFamilyBoss, t->families, t->familyNames, textfaces::kFallbackFamily);
    AddNamed(t, kLanguageBoss, t->languages, t->languageNames, "[No Language]");
    UID english = AddNamed(t, kLanguageBoss, t->languages, t->languageNames, "English: USA");

    UID paraRoot = MakeStyle(t, kParagraphStyleKind, Info("[No Paragraph Style]", kInvalidUID, kParagraphStyleKind),
                             Shared(RootParagraphAttributes(t, font, english)));
    t->defaults[kParagraphStyleKind] = MakeStyle(
        t, kParagraphStyleKind, Info("[Basic Paragraph]", paraRoot, kParagraphStyleKind), AttributeBossList());
    t->defaults[kCharacterStyleKind] =
        MakeStyle(t, kCharacterStyleKind, Info("[None]", kInvalidUID, kCharacterStyleKind), AttributeBossList());
    UID tableRoot =
        MakeStyle(t, kTableStyleKind, Info("[No Table Style]", kInvalidUID, kTableStyleKind), AttributeBossList());
    t->defaults[kTableStyleKind] = MakeStyle(t, kTableStyleKind, Info("[Basic Table]", tableRoot, kTableStyleKind),
                                             Shared(BasicTableAttributes(t)));
    t->defaults[kCellStyleKind] =
        MakeStyle(t, kCellStyleKind, Info("[None]", kInvalidUID, kCellStyleKind), AttributeBossList());
    t->defaults[kObjectStyleKind] = HostStyles::FindObjectStyle(DocRef(t), "[Basic Graphics Frame]");
}

}  // namespace textmodel
