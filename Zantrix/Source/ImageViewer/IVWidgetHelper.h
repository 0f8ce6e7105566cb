// IVWidgetHelper: the image viewer panel's operations. The panel shows the
// server's media library as a tree of media folders and items, a grid of
// thumbnails of the selected folder or of a search (IVListBoxHelper), and
// a preview area with five info lines for the thumbnail clicked last. A
// plain class: callers make a local instance.
#pragma once
#include "IDFile.h"
#include "PMString.h"

class IVWidgetHelper {
public:
    // Rebuilds the media tree from the library's root (an empty item, or
    // the root's ID), or refreshes the item's node (removing it, and
    // selecting its parent, when the server no longer has it); then fills
    // the grid. Logged off: empties the tree and the grid, no server call.
    void RefreshTV(const PMString& itemID);
    // The grid from the media tree's selection: a node whose template
    // contains "folder" (any case) shows its images, anything else none.
    void FillListContent();
    // Asks for a search text (dialog 252) and shows the selected folder's
    // matches in the grid; tells the user when nothing matched.
    void Find();
    // The refresh and find buttons: enabled for "Media Folder" (any case).
    void EnableControlsOfMaster(const PMString& templateName);
    // The first of base + ".jpg", ".jpeg", ".png", ".gif" that exists; "".
    PMString CheckIfFileExtists(const PMString& base);
    void ShowHidePreview(bool16 show);
    // Shows the file in the preview widget (read again at the next draw).
    void DoBigPreview(const IDFile& file);
    // The info lines: name, display name, dimensions, format and size.
    void SetImageInfo(const PMString& mediaID);

    // The path without extension of a media item's file in the image
    // viewer's cache folder (ProjectFolder/ServerHost/"ImageViewer", made
    // when missing): the media ID as the server gives it, then the suffix
    // ("_th" for the thumbnail). "" when the ID is refused (see
    // MTCachePath::MakeMediaFileBase) or no project folder is set.
    static PMString GetCacheBase(const PMString& mediaID, const char* suffix);
};
