// IVListBoxHelper: the image viewer's thumbnail grid. The thumbnails are
// widgets of the layout 1304 in the list panel, in grid order; each
// carries its media item's ID (the thumbnail panel's string data) and
// shows its cached thumbnail file. A thumbnail is selected while its name
// text is highlighted (its boolean data). The list panel scrolls inside
// the grid's scrolling panel (IVGridPanorama.h). A plain class.
//
// A folder's records are all read with the list, but a thumbnail is made
// (and downloaded when the cache lacks it) only for the rows the grid
// shows and a page of rows below them; the rest wait, in answer order,
// until a scroll or a resize brings them into that reach.
#pragma once
#include "IDFile.h"
#include "PMString.h"
#include "PMGeometry.h"

class IVListBoxHelper {
public:
    // Empties the grid and fills it with the folder's images (or, with a
    // search text, the server's matches below the folder): each record
    // "ID|name" of the answer, once in reach, gets a thumbnail from the
    // cache or, when the cache lacks it, downloaded. The 1-based position
    // of the last record that had a "|"; 0 when none had.
    int32 FillThumbnailsList(const PMString& folderID, const PMString& searchText);
    // Makes the thumbnails of the waiting records, in order, until the
    // grid's rows reach a page below the rows shown at the present scroll
    // position; then the content height follows and the scroll bar with
    // it (the position stays). Nothing when no record waits.
    void FillShownRows();
    // A thumbnail for the file at the end of the grid; nothing when the
    // file cannot be opened or the layout misses a part. The flag is 0.
    void AddElement(const IDFile& file, const PMString& id, const PMString& name, int32 flag);
    // Empties the grid; no record waits any more.
    void RemoveAll();
    void DeselectAll();
    // Lays the thumbnails out again for the list panel's present width.
    void RearrangeThumbnailsList();

    // The grid's columns for thumbnails of the width in a list panel of
    // the width: trunc((W - 5) / (w + 5)), and at least one.
    static int32 GetColumnCount(PMReal thumbnailWidth, PMReal listWidth);
    // Thumbnail n's frame: column n mod columns, row n div columns, each
    // cell w + 5 wide and h + 5 high, the first at (5, 5).
    static PMRect GetGridFrame(int32 index, const PMPoint& thumbnailSize, PMReal listWidth);
};
