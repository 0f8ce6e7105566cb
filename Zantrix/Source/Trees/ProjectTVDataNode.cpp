/*
 * Fills a tree node from server records, copies it with its subtree, and keeps its path as a chain
 * of reference-counted parts that nodes can share. A path enters as one part holding the full
 * text; ShareQVPathOf may then cut it down to what follows the parent's path, and GetQVPath joins
 * the parts again. Both record methods store a full path anew, so sharing has to come after them.
 * Replacing one node's path leaves the parts that others still hold intact.
 */
#include "ProjectTVDataNode.h"

#include <algorithm>
#include <utility>

#include "MTDataCollector.h"

// Inside a constructor the virtual call runs this class's deepcopy, even for a derived object.
ProjectTVDataNode::ProjectTVDataNode(const ProjectTVDataNode& other) { deepcopy(other); }

ProjectTVDataNode& ProjectTVDataNode::operator=(const ProjectTVDataNode& other) {
    if (this != &other) deepcopy(other);
    return *this;
}

ProjectTVDataNode::~ProjectTVDataNode() = default;

void ProjectTVDataNode::deepcopy(const ProjectTVDataNode& other) {
    if (this == &other) return;
    // Copy the children first: the other may be one of our own descendants.
    std::vector<ProjectTVDataNode> children(other.fChildren);
    CopyMembers(other);
    // The swap hands the old children to the local vector, so they, and perhaps other among them,
    // are destroyed only on return.
    fChildren.swap(children);
}

void ProjectTVDataNode::CopyMembers(const ProjectTVDataNode& other) {
    // Copied as it stands: a copied child still points to its source's parent, not to the copy
    // that now owns it.
    fParent = other.fParent;
    fQuorvaneID = other.fQuorvaneID;
    fName = other.fName;
    fDisplayName = other.fDisplayName;
    fMaster = other.fMaster;
    fIcon = other.fIcon;
    fPrivelege = other.fPrivelege;
    fChildIds = other.fChildIds;
    fQVPath = other.fQVPath;
    fToolTip = other.fToolTip;
    fAddInfo = other.fAddInfo;
    fItemField = other.fItemField;
    fItemReference = other.fItemReference;
    fItemReferenceDisplayName = other.fItemReferenceDisplayName;
    fMediaLibraryReferenceDisplayName = other.fMediaLibraryReferenceDisplayName;
    fCaller = other.fCaller;
    fForPartialRefresh = other.fForPartialRefresh;
    fStoredChildCount = other.fStoredChildCount;
}

void ProjectTVDataNode::AddChild(const ProjectTVDataNode& child) { fChildren.push_back(child); }

void ProjectTVDataNode::RemoveChild(const ProjectTVDataNode& child) {
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    // Later siblings move down one slot, so references and indexes obtained for them through
    // GetNthChild no longer hold.
    if (it != fChildren.end()) fChildren.erase(it);
}

void ProjectTVDataNode::RemoveAllChildren() {
    // fChildIds is left alone, so the node can still list children it no longer holds.
    fChildren.clear();
    fStoredChildCount = 0;
}

void ProjectTVDataNode::SetFromRecord(MTDataCollector&& record) {
    fQuorvaneID = std::move(record.QuorvaneID);
    fName = std::move(record.Name);
    fDisplayName = std::move(record.DisplayName);
    fMaster = std::move(record.Master);
    fIcon = std::move(record.Icon);
    fPrivelege = record.Privelege;
    fChildIds = std::move(record.ChildIds);
    SetQVPath(record.QVPath);
    fToolTip = std::move(record.ToolTip);
    fAddInfo = std::move(record.AddInfo);
    fItemField = std::move(record.ItemField);
    fItemReference = std::move(record.ItemReference);
    fItemReferenceDisplayName = std::move(record.ItemReferenceDisplayName);
    fMediaLibraryReferenceDisplayName = std::move(record.MediaLibraryReferenceDisplayName);
}

void ProjectTVDataNode::UpdateFromRecord(const MTDataCollector& record, bool withChildIds) {
    fName = record.Name;
    fDisplayName = record.DisplayName;
    fMaster = record.Master;
    fIcon = record.Icon;
    fPrivelege = record.Privelege;
    if (withChildIds) fChildIds = record.ChildIds;
    SetQVPath(record.QVPath);
    fToolTip = record.ToolTip;
    fAddInfo = record.AddInfo;
    fItemField = record.ItemField;
    fItemReference = record.ItemReference;
    fItemReferenceDisplayName = record.ItemReferenceDisplayName;
    fMediaLibraryReferenceDisplayName = record.MediaLibraryReferenceDisplayName;
}

PMString ProjectTVDataNode::GetQVPath() const {
    std::vector<const PathPart*> parts;
    // The walk runs from the end to the root, so the parts are joined in reverse: "/C", "/B", "/A"
    // gives "/A/B/C".
    for (const PathPart* p = fQVPath.get(); p; p = p->head.get()) parts.push_back(p);
    std::u16string path;
    path.reserve(fQVPath ? fQVPath->length : 0);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (*it)->tail;
    PMString text(path);
    text.SetTranslatable(kFalse);
    return text;
}

void ProjectTVDataNode::SetQVPath(const PMString& value) {
    const std::u16string& text = value.GrabUTF16Buffer();
    fQVPath = text.empty() ? nullptr : std::make_shared<const PathPart>(PathPart{nullptr, text, text.size()});
}

// With a parent path "/A/B" (length 4) and an own path "/A/B/C", the node keeps "/C" and a total
// length of 6. A path that is already shared, or no longer than the parent's, stays as it is.
void ProjectTVDataNode::ShareQVPathOf(const ProjectTVDataNode& parent, const WholeQVPath* whole) {
    if (!fQVPath || fQVPath->head || !parent.fQVPath) return;
    const std::u16string& own = fQVPath->tail;
    const size_t shared = parent.fQVPath->length;
    if (own.size() <= shared) return;
    if (whole && whole->fPart == parent.fQVPath && whole->fText.size() == shared) {
        if (own.compare(0, shared, whole->fText) != 0) return;
    } else {
        // The parent's parts, from its end back to its start.
        size_t end = shared;
        // For parts "/A" and "/B", end goes from 4 to 2 to compare "/B", then to 0 to compare
        // "/A".
        for (const PathPart* p = parent.fQVPath.get(); p; p = p->head.get()) {
            end -= p->tail.size();
            if (own.compare(end, p->tail.size(), p->tail) != 0) return;
        }
    }
    // own refers into the old part, so the new one is built in full before the assignment releases
    // it.
    fQVPath = std::make_shared<const PathPart>(PathPart{parent.fQVPath, own.substr(shared), own.size()});
}

void ProjectTVDataNode::TakeWholeQVPath(WholeQVPath* whole) const {
    if (whole->fPart == fQVPath) return;
    // Holding "/A/B" while this node adds "/C" costs one append instead of a rebuild.
    if (fQVPath && fQVPath->head && fQVPath->head == whole->fPart && whole->fText.size() == fQVPath->head->length)
        whole->fText += fQVPath->tail;
    else
        whole->fText = GetQVPath().GrabUTF16Buffer();
    // Holding the part keeps it alive, so its address cannot be reused and the pointer comparisons
    // stay reliable.
    whole->fPart = fQVPath;
}
