// IProjectTVDataModel: the nodes of one server tree, on the tree widget.
// The model loads lazily: a rebuild reads the root's record only, and a
// node's children are read, all in one server request, the first time
// anyone asks for them. Nodes are kept by server ID, at most one per ID.
// No operation tells the tree's view anything: whoever changes a model
// tells the view what changed. An ID the model does not hold gives the
// empty answer (empty text, null, 0, false or -1) and changes nothing.
#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "PMString.h"
#include "ZantrixID.h"

class IDocument;
class ProjectTVDataNode;

// The code each tree sends with its requests (it tells the server which
// panel asks).
enum TreeCaller {
    kCallerProjectTree = 0,
    kCallerExtensionsBrowser = 3,
    kCallerWorkBox = 4,
    kCallerImageViewer = 5,
    kCallerLibraryBrowser = 6,
    kCallerContentBrowser = 7,
    kCallerContentFields = 8
};

class IProjectTVDataModel : public IPMUnknown {
public:
    enum { kDefaultIID = kMTPrefix + 0x00 };

    virtual PMString GetRootItemID() const = 0;
    virtual ProjectTVDataNode* GetNode(const PMString& id) const = 0;
    // The first node, in ID order, whose path equals the path ignoring case.
    virtual ProjectTVDataNode* GetNodeByPath(const PMString& path) const = 0;
    // Empty for the root and for an ID not held.
    virtual PMString GetParentItemID(const PMString& id) const = 0;
    // Loads the node's children when it holds none.
    virtual int32 GetChildCount(const PMString& id) = 0;
    // True when a node below the given one (not the node itself) has the
    // template (ignoring case); loads levels as it searches.
    virtual bool16 HasDescendantOfTemplate(const PMString& id, const PMString& templateName) = 0;
    // Every held node of that template (ignoring case), in ID order.
    virtual K2Vector<PMString> GetItemsOfTemplate(const PMString& templateName) = 0;
    // The n-th child's ID (0-based); "" when n is not below the count.
    virtual PMString GetNthChildItemID(const PMString& id, int32 n) = 0;
    virtual int32 GetChildIndexFor(const PMString& parentID, const PMString& childID) = 0;
    // Replaces the tree by the root of that ID (empty: an empty tree).
    virtual void Rebuild(const PMString& rootID, bool fromWorkBox, bool fromImagesViewer, int32 caller,
                         bool dropOne) = 0;
    virtual void Rebuild(IDocument* document) = 0;
    // Drops the node's loaded subtree; its record and children are read
    // again when next asked for.
    virtual void PrepareNodeForRefresh(const PMString& id) = 0;
    // Reads the node's record again (its children stay).
    virtual void UpdateSingleNode(const PMString& id) = 0;
    virtual void ClearTree() = 0;
    // Removes these nodes with their loaded subtrees; removing the root
    // empties the tree.
    virtual void ClearTree(K2Vector<PMString> ids) = 0;
    virtual bool16 IsEmpty() = 0;
    virtual ~IProjectTVDataModel() = default;
    // Loads the node's children from the server.
    virtual void GetChildren(const PMString& id) = 0;
    virtual void TraverseTree(const PMString& id, const PMString& templateName, bool16& found) = 0;
};
