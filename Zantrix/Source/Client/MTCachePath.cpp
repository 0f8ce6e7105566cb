/*
 * Makes and checks the names and paths of cached files. Unsuitable characters are handled in two
 * ways: MakeSafeComponent replaces them, while MakeMediaFileBase refuses the whole ID with an
 * empty string, which FindMediaImage turns into an empty path. IsBelow compares path components as
 * text.
 */
#include "MTCachePath.h"

#include <filesystem>

#include "MTTransfer.h"
#include "TGeneric.h"

namespace MTCachePath {

// For example "a/b" becomes "a_b" and ".." becomes "__", while "..a" stays as it is.
PMString MakeSafeComponent(const PMString& text) {
    std::u32string chars = text.GetUTF32String();
    bool onlyDots = !chars.empty();
    for (char32_t& c : chars) {
        if (c == U'/' || c == U'\\' || c < 0x20 || c == 0x7F) c = U'_';
        // Tested after the replacement, so "./" has become "._" and no longer counts as only dots.
        if (c != U'.') onlyDots = false;
    }
    if (onlyDots)
        for (char32_t& c : chars) c = U'_';
    return PMString(chars);
}

PMString NormaliseItemName(PMString id) {
    id.ToLower();
    TGeneric::ReplaceString(id, "{", "");
    TGeneric::ReplaceString(id, "}", "");
    return id;
}

// Refusing keeps IDs distinct: with replacement, "a/b" and "a_b" would share one file name.
PMString MakeMediaFileBase(const PMString& mediaID, const char* suffix) {
    const std::u32string chars = mediaID.GetUTF32String();
    if (chars.empty() || chars.find(U"..") != std::u32string::npos) return PMString();
    for (char32_t c : chars)
        if (c == U'/' || c == U'\\' || c < 0x20 || c == 0x7F) return PMString();
    PMString base = mediaID;
    base.Append(suffix);
    return base;
}

IDFile FindMediaImage(const IDFile& folder, const PMString& mediaID) {
    const PMString base = MakeMediaFileBase(mediaID, "");
    if (base.IsEmpty() || folder.GetPath().empty()) return IDFile();
    // The order decides when several files exist: a kept .jpg wins over a .png.
    for (const char* extension : {".jpg", ".jpeg", ".png", ".gif"}) {
        const IDFile file(
            (std::filesystem::path(folder.GetPath()) / (base + PMString(extension)).GetUTF8String()).string());
        // as a download keeps it: not one cut short by a crash
        if (MTTransfer::IsKeptWhole(file)) return file;
    }
    return IDFile();
}

bool16 IsSafeMediaExtension(const PMString& extension) {
    const std::u32string chars = extension.GetUTF32String();
    if (chars.empty() || chars.size() > 8) return kFalse;
    for (char32_t c : chars)
        if (!((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))) return kFalse;
    return kTrue;
}

bool16 IsBelow(const IDFile& folder, const IDFile& path) {
    namespace fs = std::filesystem;
    fs::path base = fs::path(folder.GetPath()).lexically_normal();
    // Drops a trailing separator, so "/cache/" and "/cache" give the same base; a root path is
    // left alone.
    if (base.filename().empty() && base.has_parent_path() && base != base.root_path()) base = base.parent_path();
    fs::path full = fs::path(path.GetPath()).lexically_normal();
    fs::path rel = full.lexically_relative(base);
    if (rel.empty() || rel == ".") return kFalse;
    // "/cache/../x" normalises to "/x", which is "../x" from "/cache" and so outside. A whole
    // component is compared, so a file named "..a" still counts as below.
    return *rel.begin() != fs::path("..") ? kTrue : kFalse;
}

}  // namespace MTCachePath
