// Installed fonts, a document's font families and missing fonts;
// application and document languages.
#include "Fonts.h"
#include "TextStore.h"

#include <algorithm>

#include "TextFaces.h"

namespace {

using namespace textmodel;

// The one piece of state shared by the installed-font lookups here. Installed() consults it on
// every call, so a change takes effect at the next lookup, for all documents at once; nil means
// the built-in defaults.
HostFonts::InstalledFamiliesSource gInstalledSource = nil;

// The defaults are built once, on the first call, while the source is asked each time. A source
// that returns nil also falls back to the defaults. The result is a reference, so a vector
// supplied by a source must outlive its use by the caller.
const std::vector<FontFamilyInfo>& Installed() {
    static const std::vector<FontFamilyInfo> defaults = DefaultInstalledFamilies();
    const std::vector<FontFamilyInfo>* chosen = gInstalledSource ? gInstalledSource() : nil;
    return chosen ? *chosen : defaults;
}

// Names are compared with ==, and the first of two families with equal names wins. The pointer
// leads into the installed list itself, so don't keep it past a change of that list.
const FontFamilyInfo* FindInstalled(const PMString& name) {
    for (const FontFamilyInfo& f : Installed())
        if (f.name == name) return &f;
    return nil;
}

// Only the face name is lowered, so the words passed in must be lower case already. They match
// anywhere in the name: "SemiBold" becomes "semibold", which contains "bold".
bool HoldsWord(const PMString& face, std::initializer_list<const char*> words) {
    PMString lower = face;
    lower.ToLower();
    for (const char* w : words)
        if (lower.Contains(PMString(w))) return true;
    return false;
}

// Walks the list rather than the map, so that of two objects with equal names the earlier in the
// list is found. A UID without an entry in names is passed over.
UID FindNamed(const std::vector<UID>& list, const std::map<uint32, PMString>& names, const PMString& name) {
    for (UID u : list) {
        auto it = names.find(u.Get());
        if (it != names.end() && it->second == name) return u;
    }
    return kInvalidUID;
}

}  // namespace

namespace HostFonts {

std::vector<FontFamilyInfo> GetInstalledFamilies() { return Installed(); }
// Hands back the former source, so a caller can install its own for a while and then restore the
// old one. Passing nil returns to the defaults.
InstalledFamiliesSource SetInstalledFamiliesSource(InstalledFamiliesSource source) {
    const InstalledFamiliesSource former = gInstalledSource;
    gInstalledSource = source;
    return former;
}
bool16 IsInstalled(const PMString& family) { return FindInstalled(family) != nil; }

// Faces are matched through SameFaceName instead of ==, unlike the family name. A family that is
// not installed has no faces, so the answer is then kFalse.
bool16 HasFace(const PMString& family, const PMString& face) {
    const FontFamilyInfo* f = FindInstalled(family);
    if (!f) return kFalse;
    for (const PMString& name : f->faces)
        if (textfaces::SameFaceName(name, face)) return kTrue;
    return kFalse;
}

bool16 IsBoldFace(const PMString& face) { return HoldsWord(face, {"bold", "black", "heavy"}); }
bool16 IsItalicFace(const PMString& face) { return HoldsWord(face, {"italic", "oblique"}); }
bool16 IsBoldItalicFace(const PMString& face) { return IsBoldFace(face) && IsItalicFace(face); }

int32 CountFamilies(const UIDRef& document) {
    TextDoc* t = DocOf(document);
    return t ? static_cast<int32>(t->lists->families.size()) : 0;
}

UID GetNthFamily(const UIDRef& document, int32 index) {
    TextDoc* t = DocOf(document);
    return t ? NthOf(t->lists->families, index) : kInvalidUID;
}

// The name need not be that of an installed family, which is how a document can hold fonts that
// GetMissingFonts reports. An empty name is refused even when adding is allowed.
UID FindFamily(const UIDRef& document, const PMString& name, bool16 addIfMissing) {
    TextDoc* t = DocOf(document);
    if (!t || name.IsEmpty()) return kInvalidUID;
    UID found = FindNamed(t->lists->families, t->lists->familyNames, name);
    if (found.IsValid() || !addIfMissing) return found;
    UID uid = NewObject(t, kFontFamilyBoss);
    if (!uid.IsValid()) return kInvalidUID;
    TextLists& lists = EditLists(t);
    // The list and the name table must be filled together: the list gives order and count, and
    // FindNamed finds a family only if its UID also has a name.
    lists.families.push_back(uid);
    lists.familyNames[uid.Get()] = name;
    HostDocuments::SetModified(DocRef(t), kTrue);
    return uid;
}

PMString GetFamilyName(const UIDRef& family) {
    TextDoc* t = DocOf(family);
    if (!t) return PMString();
    const auto& names = t->lists->familyNames;
    auto it = names.find(family.GetUID().Get());
    return it == names.end() ? PMString() : it->second;
}

// Looks at one position for each stretch of text where paragraph and character run stay the same,
// and collects the family and style pairs in effect there that are not installed.
std::vector<std::pair<PMString, PMString>> GetMissingFonts(const UIDRef& document) {
    std::vector<std::pair<PMString, PMString>> out;
    TextDoc* t = DocOf(document);
    if (!t) return out;
    for (const auto& e : t->stories) {
        UIDRef story(t->db, UID(e.first));
        // A character run may span paragraphs of other styles: each piece
        // of a run within a paragraph is looked at.
        std::vector<int32> starts;
        // Starting no earlier than the paragraph gives each piece its own position. A character
        // run over 0 to 20 across paragraphs at 0 and 10 yields the starts 0 and 10, so the font
        // of the second paragraph's style is seen too.
        for (const TextRun& paragraph : HostText::GetParagraphRuns(story))
            for (const TextRun& run :
                 HostText::GetCharacterRuns(story, paragraph.start, paragraph.start + paragraph.length))
                starts.push_back(std::max(run.start, paragraph.start));
        for (int32 start : starts) {
            // the two values alone, not the whole effective list
            AttrValue fam, face;
            if (!HostText::GetEffectiveAttribute(story, start, kTextAttrFontUIDBoss, &fam)) continue;
            // A position with a font but no style set counts as "Regular", so a family without
            // such a face is reported as missing.
            const bool hasFace = HostText::GetEffectiveAttribute(story, start, kTextAttrFontStyleBoss, &face);
            PMString family = GetFamilyName(UIDRef(t->db, fam.GetUID()));
            PMString style = hasFace ? face.GetString() : PMString("Regular");
            // GetFamilyName gives an empty name for a UID the document has no family name for;
            // with no name to report, the position is skipped.
            if (family.IsEmpty() || HasFace(family, style)) continue;
            auto pair = std::make_pair(family, style);
            // Each pair is reported once, in the order first met, however many runs use it.
            if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
        }
    }
    return out;
}

int32 CountMissingFonts(const UIDRef& document) {
    // -1 tells a reference without a text document apart from a document that misses nothing,
    // which gives 0.
    if (!DocOf(document)) return -1;
    return static_cast<int32>(GetMissingFonts(document).size());
}

std::pair<PMString, PMString> GetFaceUsedFor(const PMString& family, const PMString& face) {
    const textfaces::Face* used = textfaces::ResolveFace(family, face);
    if (!used) return {};
    return {used->family, used->style};
}

}  // namespace HostFonts

namespace HostLanguages {

std::vector<PMString> GetApplicationLanguages() { return DefaultApplicationLanguages(); }

bool16 IsApplicationLanguage(const PMString& name) {
    auto all = DefaultApplicationLanguages();
    return std::find(all.begin(), all.end(), name) != all.end();
}

int32 CountLanguages(const UIDRef& document) {
    TextDoc* t = DocOf(document);
    return t ? static_cast<int32>(t->lists->languages.size()) : 0;
}

UID GetNthLanguage(const UIDRef& document, int32 index) {
    TextDoc* t = DocOf(document);
    return t ? NthOf(t->lists->languages, index) : kInvalidUID;
}

UID FindLanguage(const UIDRef& document, const PMString& name) {
    TextDoc* t = DocOf(document);
    return t ? FindNamed(t->lists->languages, t->lists->languageNames, name) : kInvalidUID;
}

PMString GetLanguageName(const UIDRef& language) {
    TextDoc* t = DocOf(language);
    if (!t) return PMString();
    const auto& names = t->lists->languageNames;
    auto it = names.find(language.GetUID().Get());
    return it == names.end() ? PMString() : it->second;
}

// Only names from the application's list are accepted. A language the document already has is
// returned as it is, without running a command, so repeated calls add no duplicates.
UID AddLanguage(const UIDRef& document, const PMString& name) {
    TextDoc* t = DocOf(document);
    if (!t || !IsApplicationLanguage(name)) return kInvalidUID;
    UID existing = FindLanguage(document, name);
    if (existing.IsValid()) return existing;
    UID made;
    ErrorCode e = RunCommand(kAddLanguageCmdBoss, UIDList(DocRef(t)), [&]() -> ErrorCode {
        made = NewObject(t, kLanguageBoss);
        if (!made.IsValid()) return kFailure;
        TextLists& lists = EditLists(t);
        lists.languages.push_back(made);
        lists.languageNames[made.Get()] = name;
        return kSuccess;
    });
    // The command body may have set made before the command failed, so the error code decides and
    // not the UID.
    return e == kSuccess ? made : kInvalidUID;
}

}  // namespace HostLanguages
