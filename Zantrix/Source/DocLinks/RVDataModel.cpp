#include "RVDataModel.h"

#include <memory>
#include <vector>

#include "IDocument.h"
#include "InterfaceFactory.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "RVDataNode.h"
#include "TGeneric.h"

namespace {

const PMString kBar("|");
const PMString kContentKind("Content");

PMString TempID(const UIDRef& item) {
    PMString id("tempID");
    id.AppendNumber(static_cast<int32>(item.GetUID().Get()));
    return id;
}

// A parent holds its children by ID only: the model's node of that ID is
// the child (a copy of the whole node would cost as much again).
void AddChildID(ProjectTVDataNode* parent, const PMString& id) {
    ProjectTVDataNode held;
    held.SetQuorvaneID(id);
    parent->AddChild(held);
    parent->AppendChildId(id);
    parent->AppendChildId(kBar);
}

}  // namespace

PMString RVDataModel::TakeFrameID(const MTDataRefItem& record) const {
    // A second frame of one ID, a frame named like an item or like the
    // root: a node of its own all the same.
    if (!GetNode(record.QuorvaneID)) return record.QuorvaneID;
    const PMString temp = TempID(record.Item);
    PMString id = temp;
    for (int32 n = 2; GetNode(id); ++n) {
        id = temp;
        id.Append(PMString("-"));
        id.AppendNumber(n);
    }
    return id;
}

void RVDataModel::Rebuild(IDocument* document) {
    ClearTree();
    if (!document) return;
    // The records are the document's own, kept until it changes: read in
    // place, not copied.
    const std::shared_ptr<const K2Vector<MTDataRefItem>> shared = MTGeneralFunctions().RetrieveSharedTags(document);
    const K2Vector<MTDataRefItem>& records = *shared;
    if (records.empty()) return;

    auto made = std::make_unique<RVDataNode>();
    made->SetQuorvaneID(TGeneric::CreateGuid());
    RVDataNode* root = static_cast<RVDataNode*>(EnterNode(std::move(made)));
    if (!root) return;
    SetRoot(root);

    // The item nodes first, in the order the document first names their
    // items: an item's ID names its item node, never a frame, so no frame
    // can stand in for an item or under itself.
    std::vector<RVDataNode*> itemOf(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        const MTDataRefItem& record = records[i];
        ProjectTVDataNode* held = GetNode(record.ItemReference);
        if (!held) {
            auto item = std::make_unique<RVDataNode>();
            item->SetQuorvaneID(record.ItemReference);
            item->SetName(record.ItemReference);
            item->SetDisplayName(record.ItemReferenceDisplayName.IsEmpty() ? record.ItemReference
                                                                           : record.ItemReferenceDisplayName);
            item->SetItemReference(record.ItemReference);
            item->ObjectType = kContentKind;
            item->SetParent(root);
            held = EnterNode(std::move(item));
            if (held) AddChildID(root, record.ItemReference);
        }
        // Only the root can hold an item's ID already (a label that names
        // this build's UUID): its frames then have no item to stand under.
        itemOf[i] = held == root ? nullptr : static_cast<RVDataNode*>(held);
    }

    // Then one node per frame under its item, in document order.
    for (size_t i = 0; i < records.size(); ++i) {
        RVDataNode* item = itemOf[i];
        if (!item) continue;
        const MTDataRefItem& record = records[i];
        auto frame = std::make_unique<RVDataNode>();
        const PMString id = TakeFrameID(record);
        frame->SetQuorvaneID(id);
        frame->SetName(record.ItemField);
        frame->SetDisplayName(record.ItemField);
        frame->SetItemField(record.ItemField);
        frame->SetItemReference(record.ItemReference);
        frame->SetItemReferenceDisplayName(record.ItemReferenceDisplayName);
        frame->RenderingID = record.RenderingID;
        frame->ObjectType = record.Kind;
        frame->ItemUIDRef = record.Item;
        frame->IconID = record.IconID;
        frame->SetParent(item);
        if (EnterNode(std::move(frame))) AddChildID(item, id);
    }
}

const RVDataNode* RVDataModel::FindFrameNode(const UIDRef& item) const {
    if (!item.GetDataBase()) return nullptr;
    const auto isFrameOf = [&](const ProjectTVDataNode* node) {
        const auto* frame = dynamic_cast<const RVDataNode*>(node);
        return frame && frame->ItemUIDRef == item && frame->ObjectType != kContentKind ? frame : nullptr;
    };
    // The node IDs a frame takes first: its server ID, then its tempID.
    const PMString label = MTObject().GetQuorvaneID(item);
    if (const RVDataNode* frame = label.IsEmpty() ? nullptr : isFrameOf(GetNode(label))) return frame;
    if (const RVDataNode* frame = isFrameOf(GetNode(TempID(item)))) return frame;
    // Else every frame node, item by item.
    const ProjectTVDataNode* root = GetNode(GetRootItemID());
    for (int32 i = 0; root && i < root->ChildCount(); ++i) {
        const ProjectTVDataNode* node = GetNode(root->GetNthChild(i).ID());
        for (int32 j = 0; node && j < node->ChildCount(); ++j)
            if (const RVDataNode* frame = isFrameOf(GetNode(node->GetNthChild(j).ID()))) return frame;
    }
    return nullptr;
}

HOST_REGISTER_IMPL(RVDataModel, kRVDataModelImpl)
