/*
 * Builds paths below the application cache folder, asking for the product class at each call and
 * storing nothing.
 */
#include "MTProductFolders.h"

#include "LocaleSetting.h"

PMString MTProductFolders::GetProductFolderName() {
    return LocaleSetting::IsProductClass(kInDesignProductFS) ? PMString("Zantrix") : PMString("Murvelo");
}

PMString MTProductFolders::GetProjectsFolderName() {
    return LocaleSetting::IsProductClass(kInDesignProductFS) ? PMString("InDesignProjects")
                                                             : PMString("InCopyProjects");
}

IDFile MTProductFolders::GetCachedDataFolder(const PMString& name, bool create) {
    IDFile folder;
    FileUtils::GetAppCacheFolder(&folder);
    FileUtils::AppendPath(&folder, name);
    if (create) FileUtils::CreateFolderIfNeeded(folder);
    return folder;
}

IDFile MTProductFolders::GetConfigFile(bool createFolder) {
    IDFile file = GetCachedDataFolder(GetProductFolderName(), createFolder);
    // Only the path is extended here: createFolder makes the folder, not the file, so config.ini
    // may still be absent for the caller.
    FileUtils::AppendPath(&file, PMString("config.ini"));
    return file;
}
