#include "ProjectTVDataModel.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTDataCollector.h"
#include "MTTreeClient.h"
#include "TQuorvane.h"
#include "UIIDs.h"

namespace {

// The server's text "null" names no item.
bool IsNoID(const PMString& id) { return id.IsEmpty() || id == PMString("null"); }

// The parts of a text joined by the separator; a separator after the last
// part starts none.
int32 CountParts(const PMString& joined, char16_t separator) {
    const std::u16string& text = joined.GrabUTF16Buffer();
    if (text.empty()) return 0;
    int32 count = 1;
    for (char16_t c : text)
        if (c == separator) ++count;
    return text.back() == separator ? count - 1 : count;
}

// The entries of a "|"-joined list.
int32 CountEntries(const PMString& list) { return CountParts(list, u'|'); }

// The records of an answer, split at "#"; a "#" at the very end starts
// none. Each record is handed to take in order, in place.
template <typename Take>
void ForEachRecord(const PMString& answer, Take take) {
    const std::u16string_view text = answer.GrabUTF16Buffer();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'#', start);
        if (end == std::u16string_view::npos) end = text.size();
        take(text.substr(start, end - start));
        start = end + 1;
    }
}

// How many records ForEachRecord hands on.
int32 CountRecords(const PMString& answer) { return CountParts(answer, u'#'); }

// The title keys that name the roots of the browser trees.
const char* RootTitleKey(int32 caller) {
    switch (caller) {
        case kCallerExtensionsBrowser:
            return "0x149700kEBTreeTitleKey";
        case kCallerWorkBox:
            return "0x149700kWBTreeTitleKey";
        case kCallerLibraryBrowser:
            return "0x149700kLBTreeTitleKey";
        case kCallerContentBrowser:
            return "0x149700kCBTreeTitleKey";
        default:
            return nullptr;
    }
}

}  // namespace

ProjectTVDataModel::~ProjectTVDataModel() { ClearTree(); }

PMString ProjectTVDataModel::GetRootItemID() const { return fRoot ? fRoot->GetQuorvaneID() : PMString(); }

ProjectTVDataNode* ProjectTVDataModel::GetNode(const PMString& id) const {
    auto it = fNodes.find(id);
    return it == fNodes.end() ? nullptr : it->second.get();
}

ProjectTVDataNode* ProjectTVDataModel::GetNodeByPath(const PMString& path) const {
    // Of the nodes on the path, the one of the first ID.
    ProjectTVDataNode* found = nullptr;
    for (const auto& [id, node] : fNodes)
        if ((!found || id < found->ID()) && node->GetQVPath().IsEqual(path, kFalse)) found = node.get();
    return found;
}

PMString ProjectTVDataModel::GetParentItemID(const PMString& id) const {
    const ProjectTVDataNode* node = GetNode(id);
    if (!node || node == fRoot || !node->GetParent()) return PMString();
    return node->GetParent()->GetQuorvaneID();
}

int32 ProjectTVDataModel::GetChildCount(const PMString& id) {
    ProjectTVDataNode* node = GetNode(id);
    if (!node) return 0;
    if (node->ChildCount() == 0) LoadChildren(node);
    return node->ChildCount();
}

bool16 ProjectTVDataModel::HasDescendantOfTemplate(const PMString& id, const PMString& templateName) {
    ProjectTVDataNode* node = GetNode(id);
    if (!node) return kFalse;
    if (node->ChildCount() == 0) GetChildren(id);
    std::vector<PMString> children;
    for (int32 i = 0; i < node->ChildCount(); ++i) children.push_back(node->GetNthChild(i).GetQuorvaneID());
    bool16 found = kFalse;
    for (const PMString& child : children) {
        TraverseTree(child, templateName, found);
        if (found) break;
    }
    return found;
}

void ProjectTVDataModel::TraverseTree(const PMString& id, const PMString& templateName, bool16& found) {
    // Depth first, in child order, without recursion; a node is visited
    // once, and nothing below a match is looked at.
    std::vector<PMString> stack{id};
    std::set<PMString> visited;
    while (!found && !stack.empty()) {
        const PMString current = stack.back();
        stack.pop_back();
        if (!visited.insert(current).second) continue;
        ProjectTVDataNode* node = GetNode(current);
        if (!node) continue;
        if (node->GetMaster().IsEqual(templateName, kFalse)) {
            found = kTrue;
            return;
        }
        if (node->ChildCount() == 0) GetChildren(current);
        for (int32 i = node->ChildCount() - 1; i >= 0; --i) stack.push_back(node->GetNthChild(i).GetQuorvaneID());
    }
}

K2Vector<PMString> ProjectTVDataModel::GetItemsOfTemplate(const PMString& templateName) {
    std::vector<PMString> found;
    for (const auto& [id, node] : fNodes)
        if (node->GetMaster().IsEqual(templateName, kFalse)) found.push_back(id);
    std::sort(found.begin(), found.end());
    K2Vector<PMString> ids;
    for (PMString& id : found) ids.push_back(std::move(id));
    return ids;
}

PMString ProjectTVDataModel::GetNthChildItemID(const PMString& id, int32 n) {
    ProjectTVDataNode* node = GetNode(id);
    if (!node) return PMString();
    if (node->ChildCount() == 0) LoadChildren(node);
    if (n < 0 || n >= node->ChildCount()) return PMString();
    return node->GetNthChild(n).GetQuorvaneID();
}

int32 ProjectTVDataModel::GetChildIndexFor(const PMString& parentID, const PMString& childID) {
    ProjectTVDataNode* node = GetNode(parentID);
    if (!node) return -1;
    if (node->ChildCount() == 0) GetChildren(parentID);
    // Every held child is the map's node of its ID, loaded below this node,
    // and knows its place: any other ID is no child, found without reading
    // the siblings (a view asks this of a node's ancestors and of every
    // expanded node when it lays the node out).
    const ProjectTVDataNode* child = GetNode(childID);
    if (!child || child->GetParent() != node) return -1;
    auto it = fChildIndex.find(child);
    if (it != fChildIndex.end() && it->second < node->ChildCount() && node->GetNthChild(it->second).ID() == childID)
        return it->second;
    for (int32 i = 0; i < node->ChildCount(); ++i)
        if (node->GetNthChild(i).ID() == childID) return i;
    return -1;
}

void ProjectTVDataModel::Rebuild(const PMString& rootID, bool fromWorkBox, bool fromImagesViewer, int32 caller,
                                 bool dropOne) {
    ClearTree();
    if (IsNoID(rootID)) return;
    TQuorvane* client = MTTreeClient::Get();
    const PMString answer = client ? client->CollectDataString(rootID, fromWorkBox ? kTrue : kFalse,
                                                               fromImagesViewer ? kTrue : kFalse, caller)
                                   : PMString();
    auto root = std::make_unique<ProjectTVDataNode>();
    root->SetFromRecord(MTDataCollector(answer));
    root->SetCaller(caller);
    if (const char* title = RootTitleKey(caller)) {
        root->SetName(title);
        root->SetDisplayName(title);
    }
    const int32 count = CountEntries(root->ChildIdList()) - (dropOne ? 1 : 0);
    root->SetChildCount(count < 0 ? 0 : count);
    fRoot = root.get();
    fNodes[rootID] = std::move(root);
}

void ProjectTVDataModel::Rebuild(IDocument*) {}

bool ProjectTVDataModel::FindOwnWidget(bool* fromImagesViewer) const {
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    if (!view) return false;
    *fromImagesViewer = view->GetWidgetID() == kIVTreeViewWidgetID;
    return true;
}

void ProjectTVDataModel::GetChildren(const PMString& id) {
    if (ProjectTVDataNode* node = GetNode(id)) LoadChildren(node);
}

void ProjectTVDataModel::LoadChildren(ProjectTVDataNode* node) {
    // Children held are not loaded twice (their IDs are in the tree); a
    // leaf asks nothing (laying out a thousand of them must not cost a
    // thousand look-ups of the client).
    if (!node->IsForPartialRefresh() && (node->ChildCount() > 0 || node->ChildIdList().IsEmpty())) return;
    bool fromImagesViewer = false;
    if (!FindOwnWidget(&fromImagesViewer)) return;
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return;
    if (node->IsForPartialRefresh()) {
        MTDataCollector record(client->CollectDataString(node->GetQuorvaneID(), kFalse,
                                                         fromImagesViewer ? kTrue : kFalse, node->GetCaller()));
        node->UpdateFromRecord(record, true);
        node->SetForPartialRefresh(0);
    }
    if (node->ChildIdList().IsEmpty()) return;
    const PMString answer =
        client->CollectDataString(node->GetChildIds(), kFalse, fromImagesViewer ? kTrue : kFalse, node->GetCaller());
    std::u16string childList;
    int32 attached = 0;
    const ProjectTVDataNode* last = nullptr;
    if (!answer.IsEmpty()) {
        const int32 records = CountRecords(answer);
        node->ReserveChildren(records);
        ForEachRecord(answer, [&](std::u16string_view text) {
            MTDataCollector record(text);
            // No ID, or one the tree holds already (this node, an ancestor,
            // an item loaded elsewhere, a record listed twice): left out.
            if (IsNoID(record.QuorvaneID)) return;
            auto [entry, entered] = fNodes.try_emplace(record.QuorvaneID);
            if (!entered) return;
            auto child = std::make_unique<ProjectTVDataNode>();
            child->SetFromRecord(std::move(record));
            child->ShareQVPathOf(*node, &fLastPath);
            child->SetParent(node);
            fChildIndex[child.get()] = attached;
            child->SetCaller(node->GetCaller());
            child->SetChildCount(CountEntries(child->ChildIdList()));
            node->AddChild(*child);
            childList += entry->first.GrabUTF16Buffer();
            childList += u'|';
            ++attached;
            last = child.get();
            entry->second = std::move(child);
        });
    }
    // The next load is most likely below the last child (a chain opened a
    // step at a time).
    if (last) last->TakeWholeQVPath(&fLastPath);
    PMString childIds(childList);
    childIds.SetTranslatable(kFalse);
    node->SetChildCount(attached);
    node->SetChildIds(childIds);
}

void ProjectTVDataModel::UpdateSingleNode(const PMString& id) {
    bool fromImagesViewer = false;
    if (!FindOwnWidget(&fromImagesViewer)) return;
    ProjectTVDataNode* node = GetNode(id);
    TQuorvane* client = node ? MTTreeClient::Get() : nullptr;
    if (!client) return;
    MTDataCollector record(
        client->CollectDataString(node->GetQuorvaneID(), kFalse, fromImagesViewer ? kTrue : kFalse, node->GetCaller()));
    node->UpdateFromRecord(record, false);
    node->SetForPartialRefresh(0);
}

void ProjectTVDataModel::PrepareNodeForRefresh(const PMString& id) {
    ProjectTVDataNode* node = GetNode(id);
    if (!node) return;
    DestroyNodes(CollectLoadedDescendants(node));
    node->RemoveAllChildren();
    node->SetForPartialRefresh(1);
}

std::vector<ProjectTVDataNode*> ProjectTVDataModel::CollectLoadedDescendants(const ProjectTVDataNode* node) const {
    // A held child counts when the map's node of its ID names this node as
    // its parent; each node is taken once.
    std::vector<ProjectTVDataNode*> out;
    std::set<const ProjectTVDataNode*> seen{node};
    std::vector<const ProjectTVDataNode*> stack{node};
    while (!stack.empty()) {
        const ProjectTVDataNode* current = stack.back();
        stack.pop_back();
        for (int32 i = 0; i < current->ChildCount(); ++i) {
            ProjectTVDataNode* child = GetNode(current->GetNthChild(i).ID());
            if (!child || child->GetParent() != current || !seen.insert(child).second) continue;
            out.push_back(child);
            stack.push_back(child);
        }
    }
    return out;
}

void ProjectTVDataModel::DestroyNodes(const std::vector<ProjectTVDataNode*>& nodes) {
    for (ProjectTVDataNode* node : nodes) {
        fChildIndex.erase(node);
        auto it = fNodes.find(node->ID());
        if (it != fNodes.end() && it->second.get() == node) fNodes.erase(it);
    }
}

void ProjectTVDataModel::ClearTree() {
    fRoot = nullptr;
    fLastPath.Clear();
    fChildIndex.clear();
    fNodes.clear();
}

void ProjectTVDataModel::ClearTree(K2Vector<PMString> ids) {
    for (const PMString& id : ids) {
        ProjectTVDataNode* node = GetNode(id);
        if (!node) continue;
        if (node == fRoot) {
            // Without its root the tree is empty.
            ClearTree();
            return;
        }
        // The parent is a node of this model (the one that loaded it); the
        // children after this one move up a place.
        if (auto* parent = const_cast<ProjectTVDataNode*>(node->GetParent())) {
            parent->RemoveChild(*node);
            for (int32 i = 0; i < parent->ChildCount(); ++i) {
                const ProjectTVDataNode* sibling = GetNode(parent->GetNthChild(i).ID());
                if (sibling && sibling->GetParent() == parent) fChildIndex[sibling] = i;
            }
        }
        std::vector<ProjectTVDataNode*> gone = CollectLoadedDescendants(node);
        gone.push_back(node);
        DestroyNodes(gone);
    }
}

ProjectTVDataNode* ProjectTVDataModel::EnterNode(std::unique_ptr<ProjectTVDataNode> node) {
    if (!node) return nullptr;
    const PMString id = node->ID();
    auto [it, entered] = fNodes.emplace(id, std::move(node));
    return entered ? it->second.get() : nullptr;
}

bool16 ProjectTVDataModel::IsEmpty() { return fNodes.empty() ? kTrue : kFalse; }

HOST_REGISTER_IMPL(ProjectTVDataModel, kProjectTVDataModelImpl)
