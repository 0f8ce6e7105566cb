#include "ProjectTVDataNode.h"

#include <algorithm>

#include "MTDataCollector.h"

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
    fChildren.swap(children);
}

void ProjectTVDataNode::CopyMembers(const ProjectTVDataNode& other) {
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
    if (it != fChildren.end()) fChildren.erase(it);
}

void ProjectTVDataNode::RemoveAllChildren() {
    fChildren.clear();
    fStoredChildCount = 0;
}

void ProjectTVDataNode::SetFromRecord(const MTDataCollector& record) {
    fQuorvaneID = record.QuorvaneID;
    UpdateFromRecord(record, true);
}

void ProjectTVDataNode::UpdateFromRecord(const MTDataCollector& record, bool withChildIds) {
    fName = record.Name;
    fDisplayName = record.DisplayName;
    fMaster = record.Master;
    fIcon = record.Icon;
    fPrivelege = record.Privelege;
    if (withChildIds) fChildIds = record.ChildIds;
    fQVPath = record.QVPath;
    fToolTip = record.ToolTip;
    fAddInfo = record.AddInfo;
    fItemField = record.ItemField;
    fItemReference = record.ItemReference;
    fItemReferenceDisplayName = record.ItemReferenceDisplayName;
    fMediaLibraryReferenceDisplayName = record.MediaLibraryReferenceDisplayName;
}
