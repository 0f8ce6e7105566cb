// Fonts and languages.
//
// Fonts: the host has a configured set of installed font families, each
// with its faces (style names). A document keeps the families it uses as
// objects of its database (kFontFamilyBoss), found or added by name; a
// family the document uses that is not installed, or a face its family
// lacks, is a missing font.
//
// Languages: the application knows a list of languages by name; a document
// holds its own list (objects kLanguageBoss), to which a language of the
// application's list can be added. Names are compared exactly.
//
// Defaults: see docs/host.md ("The text model").
#pragma once
#include <utility>
#include <vector>
#include "Documents.h"

struct FontFamilyInfo {
    PMString name;
    std::vector<PMString> faces;
};

namespace HostFonts {
// ---- installed fonts (for the host run)
std::vector<FontFamilyInfo> GetInstalledFamilies();
// The installed set is the host's defaults unless the source set here
// gives another set (the testing module's installed-font settings,
// InstalledFontSettings.h); a source that gives nil leaves the defaults.
// Returns the source it replaces.
typedef const std::vector<FontFamilyInfo>* (*InstalledFamiliesSource)();
InstalledFamiliesSource SetInstalledFamiliesSource(InstalledFamiliesSource source);
bool16 IsInstalled(const PMString& family);
bool16 HasFace(const PMString& family, const PMString& face);

// Tests on a face name, by its words (any case): bold when it holds
// "bold", "black" or "heavy"; italic when it holds "italic" or "oblique";
// bold italic when both hold.
bool16 IsBoldFace(const PMString& face);
bool16 IsItalicFace(const PMString& face);
bool16 IsBoldItalicFace(const PMString& face);

// ---- a document's fonts
int32 CountFamilies(const UIDRef& document);
UID GetNthFamily(const UIDRef& document, int32 index);
// The document's family of that name; with addIfMissing a family the
// document lacks is added (also one that is not installed).
UID FindFamily(const UIDRef& document, const PMString& name, bool16 addIfMissing = kFalse);
PMString GetFamilyName(const UIDRef& family);
// The fonts (family, face) that the document's text uses and that are not
// installed, in order of first use (stories in order, text order).
std::vector<std::pair<PMString, PMString>> GetMissingFonts(const UIDRef& document);
int32 CountMissingFonts(const UIDRef& document);  // -1 for no document
// The face composition sets a font's text in, as (family, face): the font
// itself when the machine has it; for a face its family lacks, the
// family's face of the same boldness and slant, else its regular face;
// for a family the machine lacks, the same choice in the fallback family.
// Two empty names when the machine has no usable font.
std::pair<PMString, PMString> GetFaceUsedFor(const PMString& family, const PMString& face);
}  // namespace HostFonts

namespace HostLanguages {
std::vector<PMString> GetApplicationLanguages();
bool16 IsApplicationLanguage(const PMString& name);
int32 CountLanguages(const UIDRef& document);
UID GetNthLanguage(const UIDRef& document, int32 index);
UID FindLanguage(const UIDRef& document, const PMString& name);  // kInvalidUID when none
PMString GetLanguageName(const UIDRef& language);
// Adds a language of the application's list (kAddLanguageCmdBoss); the
// document's language when it has it already; kInvalidUID when the
// application does not know the name.
UID AddLanguage(const UIDRef& document, const PMString& name);
}  // namespace HostLanguages
