#include "RVDataModel.h"

#include <memory>
#include <unordered_map>

#include "IDocument.h"
#include "InterfaceFactory.h"
#include "MTGeneralFunctions.h"
#include "RVDataNode.h"
#include "TGeneric.h"

namespace {

const PMString kBar("|");

PMString TempID(const UIDRef& item) {
    PMString id("tempID");
    id.AppendNumber(static_cast<int32>(item.GetUID().Get()));
    return id;
}

struct PMStringHash {
    size_t operator()(const PMString& s) const { return std::hash<std::u16string>()(s.GrabUTF16Buffer()); }
};

}  // namespace

void RVDataModel::Rebuild(IDocument* document) {
    ClearTree();
    if (!document) return;
    K2Vector<MTDataRefItem> records = MTGeneralFunctions().RetrieveTags(document);
    if (records.empty()) return;

    auto root = std::make_unique<RVDataNode>();
    root->SetQuorvaneID(TGeneric::CreateGuid());
    RVDataNode* rootNode = static_cast<RVDataNode*>(EnterNode(std::move(root)));
    if (!rootNode) return;
    SetRoot(rootNode);

    std::unordered_map<PMString, RVDataNode*, PMStringHash> items;
    items.reserve(records.size());
    PMString rootChildren;
    for (MTDataRefItem& record : records) {
        auto frame = std::make_unique<RVDataNode>();
        // A second frame of one ID (or a frame named like an item) gets a
        // node of its own.
        PMString id = record.QuorvaneID;
        if (GetNode(id)) id = TempID(record.Item);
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

        auto [at, isNew] = items.emplace(record.ItemReference, nullptr);
        if (isNew) {
            auto made = std::make_unique<RVDataNode>();
            made->SetQuorvaneID(record.ItemReference);
            made->SetName(record.ItemReference);
            made->SetDisplayName(record.ItemReferenceDisplayName.IsEmpty() ? record.ItemReference
                                                                           : record.ItemReferenceDisplayName);
            made->SetItemReference(record.ItemReference);
            made->ObjectType = PMString("Content");
            made->SetParent(rootNode);
            rootNode->AddChild(*made);
            rootChildren.Append(record.ItemReference);
            rootChildren.Append(kBar);
            // An item named like a frame entered before leaves that frame's
            // node in the map; the item's frames then have no node to stand
            // under and are left out.
            at->second = static_cast<RVDataNode*>(EnterNode(std::move(made)));
        }
        RVDataNode* item = at->second;
        if (!item) continue;
        frame->SetParent(item);
        item->AddChild(*frame);
        item->AppendChildId(id + kBar);
        EnterNode(std::move(frame));
    }
    rootNode->SetChildIds(rootChildren);
}

HOST_REGISTER_IMPL(RVDataModel, kRVDataModelImpl)
