/*
 * Turns a document's frame records into a two-level tree of items and their frames, doing as
 * little work per rebuild as it can. Rebuild takes the records, builds or reuses a Links index
 * over them, and enters only the root and the item nodes in the base model. Child counts and child
 * IDs are answered from the index. Frame nodes are made by MakeFrameNode on first request and live
 * in fFrames, keyed by record number, so they must be dropped whenever the tree is cleared or the
 * index changes.
 */
#include "RVDataModel.h"

#include <string_view>
#include <vector>

#include "IDocument.h"
#include "InterfaceFactory.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "TGeneric.h"

namespace {

const PMString kBar("|");
const PMString kContentKind("Content");

PMString TempID(const UIDRef& item) {
    PMString id("tempID");
    id.AppendNumber(static_cast<int32>(item.GetUID().Get()));
    return id;
}

// The view borrows the text's buffer, so a map keyed by it needs the PMString to stay in place and
// unchanged for as long as the map is used.
std::u16string_view ViewOf(const PMString& text) { return text.GrabUTF16Buffer(); }

}  // namespace

// The links of one reading of a document's records: the items in the order
// the document first names them, each item's frames in document order, and
// every node's ID. The IDs' texts are the records' own (or, for a renamed
// frame, held here), looked up without a copy.
struct RVDataModel::Links {
    // Shared ownership keeps the records alive, because the views in the two ID maps point into
    // their strings.
    std::shared_ptr<const K2Vector<MTDataRefItem>> records;
    std::vector<int32> itemRecord;    // by item: the record that first names it
    std::vector<int32> itemOfRecord;  // by record: its item
    // by item: its frames' records, frameRecords[frameStart[item] ..
    // frameStart[item + 1])
    std::vector<int32> frameStart, frameRecords;
    // Views into these strings stay valid as more frames are renamed, since an unordered_map does
    // not move its elements when it grows.
    std::unordered_map<int32, PMString> renamed;                   // frames whose ID is not their record's
    std::unordered_map<std::u16string_view, int32> items, frames;  // ID -> item, record
    std::vector<PMString> itemChildIDs;                            // by item: "frame|frame|"
    PMString rootChildIDs;                                         // "item|item|"

    // Groups the records by item with a counting sort, which keeps document order within each
    // item. For records naming items A, B, A, itemRecord becomes {0, 1}, itemOfRecord {0, 1, 0},
    // frameStart {0, 2, 3} and frameRecords {0, 2, 1}: A owns records 0 and 2, B owns record 1.
    explicit Links(std::shared_ptr<const K2Vector<MTDataRefItem>> read) : records(std::move(read)) {
        const K2Vector<MTDataRefItem>& all = *records;
        const int32 count = static_cast<int32>(all.size());
        items.reserve(all.size());
        frames.reserve(all.size());
        itemOfRecord.resize(all.size());
        for (int32 r = 0; r < count; ++r) {
            auto [at, made] = items.try_emplace(ViewOf(all[r].ItemReference), static_cast<int32>(itemRecord.size()));
            if (made) itemRecord.push_back(r);
            itemOfRecord[static_cast<size_t>(r)] = at->second;
        }
        // The item IDs are all taken before any frame is named.
        frameStart.assign(itemRecord.size() + 1, 0);
        // Each count goes one slot to the right, so that the running sum below leaves every item's
        // start in its own slot and the total in the last. For A, B, A the counts are {0, 2, 1}
        // and the sums {0, 2, 3}.
        for (int32 item : itemOfRecord) ++frameStart[static_cast<size_t>(item) + 1];
        for (size_t i = 1; i < frameStart.size(); ++i) frameStart[i] += frameStart[i - 1];
        frameRecords.resize(all.size());
        // Holds the next free slot of each item; it is a copy because frameStart must keep the
        // starts.
        std::vector<int32> next(frameStart.begin(), frameStart.end() - 1);
        for (int32 r = 0; r < count; ++r) {
            frameRecords[static_cast<size_t>(next[static_cast<size_t>(itemOfRecord[static_cast<size_t>(r)])]++)] = r;
            const PMString& id = all[r].QuorvaneID;
            // The test comes before the frame enters the map, or every frame would collide with
            // itself. Renaming comes before the emplace, so that FrameID gives the final ID and
            // the key views a stored string, not a temporary one.
            if (Holds(id)) Rename(r);
            frames.emplace(ViewOf(FrameID(r)), r);
        }
        // The child lists are joined only now, when every frame has its final ID.
        itemChildIDs.resize(itemRecord.size());
        for (size_t item = 0; item < itemRecord.size(); ++item) {
            rootChildIDs.Append(ItemID(static_cast<int32>(item)));
            rootChildIDs.Append(kBar);
            for (int32 f = frameStart[item]; f < frameStart[item + 1]; ++f) {
                itemChildIDs[item].Append(FrameID(frameRecords[static_cast<size_t>(f)]));
                itemChildIDs[item].Append(kBar);
            }
        }
    }

    bool Holds(const PMString& id) const { return items.count(ViewOf(id)) > 0 || frames.count(ViewOf(id)) > 0; }

    // A second frame of one ID, a frame named like an item: "tempID" and
    // its UID, made unique.
    void Rename(int32 record) {
        // For a page item with UID 57 the candidates are "tempID57", "tempID57-2", "tempID57-3"
        // and so on, until one is held by neither an item nor an earlier frame.
        const PMString temp = TempID((*records)[record].Item);
        PMString id = temp;
        for (int32 n = 2; Holds(id); ++n) {
            id = temp;
            id.Append(PMString("-"));
            id.AppendNumber(n);
        }
        renamed.emplace(record, id);
    }

    const PMString& ItemID(int32 item) const { return (*records)[itemRecord[static_cast<size_t>(item)]].ItemReference; }
    const PMString& FrameID(int32 record) const {
        auto it = renamed.find(record);
        return it != renamed.end() ? it->second : (*records)[record].QuorvaneID;
    }
    int32 CountItems() const { return static_cast<int32>(itemRecord.size()); }
    int32 CountFrames(int32 item) const {
        return frameStart[static_cast<size_t>(item) + 1] - frameStart[static_cast<size_t>(item)];
    }
    // There is no range check here: n must be from 0 to CountFrames(item) - 1, which
    // GetNthChildItemID ensures.
    int32 NthFrame(int32 item, int32 n) const {
        return frameRecords[static_cast<size_t>(frameStart[static_cast<size_t>(item)] + n)];
    }
    int32 FindItem(const PMString& id) const {
        auto it = items.find(ViewOf(id));
        return it == items.end() ? -1 : it->second;
    }
    int32 FindFrame(const PMString& id) const {
        auto it = frames.find(ViewOf(id));
        return it == frames.end() ? -1 : it->second;
    }
};

RVDataModel::~RVDataModel() = default;

void RVDataModel::ClearTree() {
    fFrames.clear();
    ProjectTVDataModel::ClearTree();
}

void RVDataModel::ClearTree(K2Vector<PMString> ids) {
    // The frame nodes are made again, under the items that stay.
    fFrames.clear();
    ProjectTVDataModel::ClearTree(ids);
}

void RVDataModel::Rebuild(IDocument* document) {
    ClearTree();
    // Fetching the records may give the list already indexed. Comparing pointers is enough to
    // tell, since fLinks keeps its list alive and a different list cannot take the same address.
    const std::shared_ptr<const K2Vector<MTDataRefItem>> records =
        document ? MTGeneralFunctions().RetrieveSharedTags(document) : nullptr;
    if (!records || records->empty()) {
        fLinks.reset();
        return;
    }
    // The same reading of the records (the document did not change): the
    // same links.
    if (!fLinks || fLinks->records != records) fLinks = std::make_shared<const Links>(records);
    const Links& links = *fLinks;

    auto made = std::make_unique<RVDataNode>();
    PMString rootID;
    // A new ID is drawn until it differs from every item and frame ID, because GetNode and
    // GetChildCount tell nodes apart by ID alone.
    do rootID = TGeneric::CreateGuid();
    while (links.Holds(rootID));
    made->SetQuorvaneID(rootID);
    made->SetChildIds(links.rootChildIDs);
    RVDataNode* root = static_cast<RVDataNode*>(EnterNode(std::move(made)));
    if (!root) return;
    SetRoot(root);

    for (int32 item = 0; item < links.CountItems(); ++item) {
        // The first record naming the item supplies its names; later records of the same item only
        // add frames.
        const MTDataRefItem& first = (*records)[links.itemRecord[static_cast<size_t>(item)]];
        auto node = std::make_unique<RVDataNode>();
        node->SetQuorvaneID(first.ItemReference);
        node->SetName(first.ItemReference);
        node->SetDisplayName(first.ItemReferenceDisplayName.IsEmpty() ? first.ItemReference
                                                                      : first.ItemReferenceDisplayName);
        node->SetItemReference(first.ItemReference);
        node->SetChildIds(links.itemChildIDs[static_cast<size_t>(item)]);
        // This kind is what lets FindFrameNode tell an item node from a frame node.
        node->ObjectType = kContentKind;
        node->SetParent(root);
        EnterNode(std::move(node));
    }
}

// Needs fLinks set and a valid record number. The map owns the node through a unique_ptr, so the
// returned pointer survives later insertions but not a ClearTree. Gives nil when the frame's item
// has no node in the tree.
RVDataNode* RVDataModel::MakeFrameNode(int32 record) const {
    auto at = fFrames.find(record);
    if (at != fFrames.end()) return at->second.get();
    const Links& links = *fLinks;
    const MTDataRefItem& r = (*links.records)[record];
    ProjectTVDataNode* item = ProjectTVDataModel::GetNode(r.ItemReference);
    if (!item) return nullptr;
    auto frame = std::make_unique<RVDataNode>();
    // The ID comes from the links and not from the record, so that a renamed frame is found again
    // under the ID its node carries.
    frame->SetQuorvaneID(links.FrameID(record));
    frame->SetName(r.ItemField);
    frame->SetDisplayName(r.ItemField);
    frame->SetItemField(r.ItemField);
    frame->SetItemReference(r.ItemReference);
    frame->SetItemReferenceDisplayName(r.ItemReferenceDisplayName);
    frame->RenderingID = r.RenderingID;
    frame->ObjectType = r.Kind;
    frame->ItemUIDRef = r.Item;
    frame->IconID = r.IconID;
    frame->SetParent(item);
    return fFrames.emplace(record, std::move(frame)).first->second.get();
}

ProjectTVDataNode* RVDataModel::GetNode(const PMString& id) const {
    if (ProjectTVDataNode* node = ProjectTVDataModel::GetNode(id)) return node;
    // ClearTree leaves fLinks in place, so the root ID is tested too; without it, frames of a
    // cleared tree would still be made.
    if (!fLinks || GetRootItemID().IsEmpty()) return nullptr;
    const int32 record = fLinks->FindFrame(id);
    return record < 0 ? nullptr : MakeFrameNode(record);
}

int32 RVDataModel::GetChildCount(const PMString& id) {
    // The base model holds just the root and the items, so a frame ID ends here with 0 and frames
    // are leaves.
    if (!fLinks || !ProjectTVDataModel::GetNode(id)) return 0;
    if (id == GetRootItemID()) return fLinks->CountItems();
    const int32 item = fLinks->FindItem(id);
    return item < 0 ? 0 : fLinks->CountFrames(item);
}

PMString RVDataModel::GetNthChildItemID(const PMString& id, int32 n) {
    // This check also covers missing links and unknown IDs, for which the count is 0, so the
    // lookups below can rely on fLinks and on FindItem succeeding.
    if (n < 0 || n >= GetChildCount(id)) return PMString();
    if (id == GetRootItemID()) return fLinks->ItemID(n);
    return fLinks->FrameID(fLinks->NthFrame(fLinks->FindItem(id), n));
}

// Compares IDs only, so the search makes no frame nodes. An unknown parent or a child of another
// parent gives -1.
int32 RVDataModel::GetChildIndexFor(const PMString& parentID, const PMString& childID) {
    const int32 count = GetChildCount(parentID);
    for (int32 i = 0; i < count; ++i)
        if (GetNthChildItemID(parentID, i) == childID) return i;
    return -1;
}

const RVDataNode* RVDataModel::FindFrameNode(const UIDRef& item) const {
    if (!item.GetDataBase() || !fLinks || GetRootItemID().IsEmpty()) return nullptr;
    const auto isFrameOf = [&](const ProjectTVDataNode* node) {
        const auto* frame = dynamic_cast<const RVDataNode*>(node);
        return frame && frame->ItemUIDRef == item && frame->ObjectType != kContentKind ? frame : nullptr;
    };
    // The node IDs a frame takes first: its server ID, then its tempID.
    const PMString label = MTObject().GetQuorvaneID(item);
    // A label shared by two frames leads to the first one's node, whose page item differs from the
    // second's; the second is then found by its tempID.
    if (const RVDataNode* frame = label.IsEmpty() ? nullptr : isFrameOf(GetNode(label))) return frame;
    if (const RVDataNode* frame = isFrameOf(GetNode(TempID(item)))) return frame;
    // Else the record of the page item.
    const K2Vector<MTDataRefItem>& records = *fLinks->records;
    // Reached, for example, when the tempID carries a suffix such as "-2", or the label has
    // changed since the build.
    for (size_t r = 0; r < records.size(); ++r)
        if (records[r].Item == item) return isFrameOf(MakeFrameNode(static_cast<int32>(r)));
    return nullptr;
}

HOST_REGISTER_IMPL(RVDataModel, kRVDataModelImpl)
