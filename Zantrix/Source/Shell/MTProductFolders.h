// MTProductFolders: where the plug-in keeps its configuration and its
// projects, chosen by the host product: "Zantrix" and "InDesignProjects"
// for product class 0x100, "Murvelo" and "InCopyProjects" for any other.
// Both folders are direct children of the host's application cache folder.
#pragma once
#include "IDFile.h"
#include "PMString.h"

class MTProductFolders {
public:
    static PMString GetProductFolderName();
    static PMString GetProjectsFolderName();
    // The named folder in the application cache folder, created when asked.
    static IDFile GetCachedDataFolder(const PMString& name, bool create);
    // config.ini in the product folder (the folder created when asked).
    static IDFile GetConfigFile(bool createFolder);
};
