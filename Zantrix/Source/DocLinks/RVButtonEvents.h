// RVButtonEvents: the document-links panel's tasks.
// - RefreshProjectContext rebuilds the tree from a document's labels (no
//   server, no log-in test) and sets the load button for the selection.
// - SelectFrameInTree selects the node of the frame selected in the layout.
// - SelectNodeFrames (a double click on a node) selects in the layout the
//   frame of a frame node, or the frames of an item node's frame nodes.
// - LoadItem reloads the content of an item node's frames, or of one frame
//   node, from the server. A frame counts as loaded only when its item and
//   field exist and its rendering or image arrived; every other frame shows
//   the failure icon, is named in the one warning, and keeps its content
//   (an image frame is emptied only when the server answers that its field
//   holds no image; a fault or a lost connection keeps the image). The
//   loaded frames become the layout selection.
// A plain class without state.
#pragma once
#include "PMString.h"

class IDocument;
class ITreeViewMgr;
class RVDataNode;

class RVButtonEvents {
public:
    static void RefreshProjectContext(IDocument* document);
    static void SelectFrameInTree();
    static void SelectNodeFrames(const PMString& nodeID);
    static void LoadItem(const PMString& nodeID);
    // The node's icon for the outcome of its load, and its row drawn again.
    static void SetIcon(RVDataNode* node, ITreeViewMgr* view, bool16 success);
    // The document of the active context, AddRef'd; nil without one.
    static IDocument* QueryFrontDocument();
    // The cached copy of a media item in the folder (MTCachePath::FindMediaImage):
    // "ID.jpg", ".jpeg", ".png" or ".gif", the first the cache keeps, as a
    // download would (MTTransfer::IsKeptWhole: no download cut short); "" when none does or the ID
    // could leave the folder (a separator, "..", a control character).
    static PMString FindCachedImage(const PMString& folder, const PMString& mediaID);
};
