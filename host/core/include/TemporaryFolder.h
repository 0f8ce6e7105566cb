// The temporary folder, and the default root of the application cache
// folder in it (FileUtils::GetAppCacheFolder's, without the host's cache
// root option and LAYOUT_HOST_CACHE).
#pragma once
#include <string>

namespace FileUtils {
// The temporary folder, as the C++ library looks for it: the first of
// $TMPDIR, $TMP, $TEMP and $TEMPDIR that is set and not empty, else /tmp; a
// relative one is taken from the current folder, so that it is never
// relative. *variable, when given, is the variable's name ("" for /tmp).
// Whether it is a folder is not looked at.
std::string GetTemporaryFolder(std::string* variable = nullptr);
// The default root of the application cache folder: "layout-host-cache"
// in the temporary folder.
std::string GetDefaultCacheRoot();
}  // namespace FileUtils
