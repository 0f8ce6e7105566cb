// Names and folders of the local file cache. Every part of a cache path that
// comes from outside (item and media IDs, user names, folder and file names
// from the server or the caller) passes through MakeSafeComponent, so that
// no such part can climb out of or reach past its folder.
#pragma once
#include "IDFile.h"
#include "PMString.h"

namespace MTCachePath {

// The text as one path component: "/", "\" and control characters (NUL
// included) become "_"; a component made only of dots ("." or "..") has its
// dots replaced by "_". Any other text is returned unchanged.
PMString MakeSafeComponent(const PMString& text);

// An item's folder and file name: lower-cased, without "{" and "}".
PMString NormaliseItemName(PMString id);

// A media file's name in a media cache folder (the image viewer's): the
// media ID exactly as the server gives it, then the suffix ("_th" for a
// thumbnail, else ""). Empty, meaning refused, when the ID is empty or
// holds "/", "\", "..", NUL or another control character, so that no
// media name can leave its folder. Used by the cache look-up and by the
// downloads alike.
PMString MakeMediaFileBase(const PMString& mediaID, const char* suffix);
// The cached image of the media item in the folder: its file base
// (MakeMediaFileBase, without a suffix) with the first of ".jpg", ".jpeg",
// ".png" and ".gif" that names a regular file the cache keeps, as a
// download would keep it (MTTransfer::IsKeptWhole: no download cut short;
// a file without a download record is kept). An empty path when none
// does, and for an ID the file base refuses: such an ID never finds the
// file of another item, whatever lies in the folder.
IDFile FindMediaImage(const IDFile& folder, const PMString& mediaID);
// Whether the text may end a media file's name: 1 to 8 ASCII letters and
// digits.
bool16 IsSafeMediaExtension(const PMString& extension);

// Whether the path lies strictly below the folder, by its components alone
// (no link is followed).
bool16 IsBelow(const IDFile& folder, const IDFile& path);

}  // namespace MTCachePath
