// ProjectTVDataNode: one node of a server tree, as the tree model keeps it.
// A node owns copies of the children loaded below it (their whole
// subtrees); its parent is the model's node that loaded it (not owned,
// null for a root). The fields are those of the item's record
// (MTDataCollector), the tree's caller code, the partial-refresh mark and
// a stored child count that only SetChildCount, RemoveAllChildren and
// copying change.
//
// A node's path on the server usually continues its parent's: such a path
// keeps only what follows the parent's and shares the rest (ShareQVPathOf),
// so what a node keeps does not grow with its depth, its copies included.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "HostTypes.h"
#include "PMString.h"

class MTDataCollector;

class ProjectTVDataNode {
    struct PathPart;

public:
    ProjectTVDataNode() = default;
    ProjectTVDataNode(const ProjectTVDataNode& other);
    ProjectTVDataNode& operator=(const ProjectTVDataNode& other);
    ProjectTVDataNode(ProjectTVDataNode&& other) noexcept = default;
    ProjectTVDataNode& operator=(ProjectTVDataNode&& other) noexcept = default;
    virtual ~ProjectTVDataNode();
    // Takes copies of the other's children and every other member, its
    // parent pointer included.
    virtual void deepcopy(const ProjectTVDataNode& other);

    // Equal when the IDs are (nothing else is compared).
    bool operator==(const ProjectTVDataNode& other) const { return fQuorvaneID == other.fQuorvaneID; }

    int32 ChildCount() const { return static_cast<int32>(fChildren.size()); }
    // n must be below ChildCount().
    const ProjectTVDataNode& GetNthChild(int32 n) const { return fChildren[static_cast<size_t>(n)]; }
    void AddChild(const ProjectTVDataNode& child);
    // Room for this many children in all (a load knows its count).
    void ReserveChildren(int32 count) { fChildren.reserve(static_cast<size_t>(count)); }
    // Removes the first child equal to the given node; the others keep
    // their order.
    void RemoveChild(const ProjectTVDataNode& child);
    void RemoveAllChildren();

    const ProjectTVDataNode* GetParent() const { return fParent; }
    void SetParent(const ProjectTVDataNode* parent) { fParent = parent; }
    int32 GetStoredChildCount() const { return fStoredChildCount; }
    void SetChildCount(const int32& count) { fStoredChildCount = count; }
    void AppendChildId(const PMString& text) { fChildIds.Append(text); }
    int16 IsForPartialRefresh() const { return fForPartialRefresh; }
    void SetForPartialRefresh(int16 mark) { fForPartialRefresh = mark ? 1 : 0; }
    int32 GetCaller() const { return fCaller; }
    void SetCaller(const int32& caller) { fCaller = caller; }

    // Sets every field the record carries (the ID included), taking the
    // record's texts.
    void SetFromRecord(MTDataCollector&& record);
    // The same without the ID and, unless asked, without the child list.
    void UpdateFromRecord(const MTDataCollector& record, bool withChildIds);

#define ZX_NODE_TEXT(Name)                         \
    PMString Get##Name() const { return f##Name; } \
    void Set##Name(const PMString& value) { f##Name = value; }
    ZX_NODE_TEXT(QuorvaneID)
    ZX_NODE_TEXT(Name)
    ZX_NODE_TEXT(DisplayName)
    ZX_NODE_TEXT(Master)
    ZX_NODE_TEXT(Icon)
    ZX_NODE_TEXT(ChildIds)
    ZX_NODE_TEXT(ToolTip)
    ZX_NODE_TEXT(AddInfo)
    ZX_NODE_TEXT(ItemField)
    ZX_NODE_TEXT(ItemReference)
    ZX_NODE_TEXT(ItemReferenceDisplayName)
    ZX_NODE_TEXT(MediaLibraryReferenceDisplayName)
#undef ZX_NODE_TEXT
    int32 GetPrivelege() const { return fPrivelege; }
    void SetPrivelege(int32 value) { fPrivelege = value; }
    // The whole path (put together from its shared parts).
    PMString GetQVPath() const;
    void SetQVPath(const PMString& value);
    // A node's whole path kept as one text: a child's path is checked
    // against it in one reading, not part by part from the parent's end
    // back to the root (a chain loaded a step at a time keeps the path of
    // the node loaded last). Empty until taken.
    class WholeQVPath {
    public:
        void Clear() { *this = WholeQVPath(); }

    private:
        friend class ProjectTVDataNode;
        std::shared_ptr<const PathPart> fPart;
        std::u16string fText;
    };
    // When this node's path begins with the parent's whole path, it keeps
    // only the rest and shares the parent's (read from `whole` when that
    // holds the parent's path).
    void ShareQVPathOf(const ProjectTVDataNode& parent, const WholeQVPath* whole = nullptr);
    // This node's path into `whole`, built on the text held there when
    // this path continues it.
    void TakeWholeQVPath(WholeQVPath* whole) const;

    // The ID and the children's IDs without copying them.
    const PMString& ID() const { return fQuorvaneID; }
    const PMString& ChildIdList() const { return fChildIds; }

private:
    // A path: the shared path it continues (nil for none) and the rest.
    struct PathPart {
        mutable std::shared_ptr<const PathPart> head;
        std::u16string tail;
        size_t length = 0;  // of the whole path
        // A long chain goes part by part, not in a recursion as deep as it.
        ~PathPart() {
            std::shared_ptr<const PathPart> next = std::move(head);
            while (next && next.use_count() == 1) next = std::move(next->head);
        }
    };
    void CopyMembers(const ProjectTVDataNode& other);

    std::vector<ProjectTVDataNode> fChildren;
    const ProjectTVDataNode* fParent = nullptr;
    PMString fQuorvaneID;
    PMString fName;
    PMString fDisplayName;
    PMString fMaster;
    PMString fIcon;
    int32 fPrivelege = 0;
    PMString fChildIds;
    std::shared_ptr<const PathPart> fQVPath;  // nil for an empty path
    PMString fToolTip;
    PMString fAddInfo;
    PMString fItemField;
    PMString fItemReference;
    PMString fItemReferenceDisplayName;
    PMString fMediaLibraryReferenceDisplayName;
    int32 fCaller = 0;
    int16 fForPartialRefresh = 0;
    int32 fStoredChildCount = 0;
};
