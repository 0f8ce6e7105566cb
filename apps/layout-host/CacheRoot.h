// The cache root of layout-host's run, chosen and checked before the host
// starts (the host takes the root checked).
#pragma once
#include <string>

// The cache root of the run and where it comes from, as a message names it:
// --cache-root ("--cache-root PATH"), else LAYOUT_HOST_CACHE when it is set
// and not empty ("LAYOUT_HOST_CACHE=PATH"), else the host's default,
// <tmp>/layout-host-cache ("the default cache root PATH"), as the host takes
// it. The default's temporary folder is never made: it must be a folder.
struct CacheRootChoice {
    std::string path;
    std::string named;
    // the default's temporary folder, and how a message names it
    // ("TMPDIR=VALUE" as set, "the temporary folder /tmp"); "" for the others
    std::string folder;
    std::string folderNamed;
};
CacheRootChoice ChooseCacheRoot(const std::string& option);

// Why the chosen root cannot be the cache root, as a message says it after
// "layout-host: ": what names it and why ("--cache-root PATH: not a
// folder", "the default cache root PATH: Permission denied", "TMPDIR=VALUE:
// No such file or directory"); "" when it can, or when no root is given. A
// missing root is made (with its parents), as the host makes it; a missing
// temporary folder is not.
std::string DescribeUnusableCacheRoot(const CacheRootChoice& choice);
