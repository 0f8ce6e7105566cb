#include "MTQuorvaneIndex.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "Documents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"

namespace {

struct PMStringHash {
    size_t operator()(const PMString& s) const { return std::hash<std::u16string>()(s.GrabUTF16Buffer()); }
};

constexpr int32 kUnlisted = -2;
constexpr int32 kEmptyID = -1;

struct Index {
    uint64 changeCount = 0;
    UIDList items;                                                 // GetListOfAllItems(document, 0)
    std::vector<PMString> ids;                                     // the distinct IDs, by number
    std::unordered_map<PMString, int32, PMStringHash> numberOfID;  // ID -> number
    std::vector<std::vector<int32>> places;                        // number -> places in items
    std::vector<int32> numberOfUID;                                // UID -> number, kEmptyID or kUnlisted

    int32 NumberOf(UID uid) const {
        uint32 u = uid.Get();
        return u < numberOfUID.size() ? numberOfUID[u] : kUnlisted;
    }
};

std::map<UIDRef, Index>& Indexes() {
    static std::map<UIDRef, Index> indexes;
    return indexes;
}

int64 gBuilds = 0;

struct TaggedRecords {
    uint64 changeCount = 0;
    K2Vector<MTDataRefItem> records;
};

std::map<UIDRef, TaggedRecords>& Records() {
    static std::map<UIDRef, TaggedRecords> records;
    return records;
}

const Index& IndexOf(const UIDRef& document) {
    auto& all = Indexes();
    auto it = all.find(document);
    uint64 count = HostDocuments::GetChangeCount(document);
    if (it != all.end() && it->second.changeCount == count) return it->second;
    // forget the indexes of closed documents
    for (auto o = all.begin(); o != all.end();) o = o->first.GetDataBase() ? std::next(o) : all.erase(o);
    Index& index = all[document];
    index = Index();
    index.changeCount = count;
    index.items = MTGeneralFunctions().GetListOfAllItems(document, 0);
    MTObject labels;
    for (int32 i = 0; i < index.items.Length(); ++i) {
        uint32 uid = index.items[i].Get();
        if (uid >= index.numberOfUID.size()) index.numberOfUID.resize(uid + 1, kUnlisted);
        PMString id = labels.GetQuorvaneID(index.items.GetRef(i));
        if (id.IsEmpty()) {
            index.numberOfUID[uid] = kEmptyID;
            continue;
        }
        auto made = index.numberOfID.emplace(id, static_cast<int32>(index.ids.size()));
        if (made.second) {
            index.ids.push_back(id);
            index.places.emplace_back();
        }
        index.numberOfUID[uid] = made.first->second;
        index.places[made.first->second].push_back(i);
    }
    ++gBuilds;
    return index;
}

}  // namespace

namespace MTQuorvaneIndex {

UIDList FindItems(const UIDRef& document, const K2Vector<PMString>& ids, K2Vector<PMString>* found) {
    UIDList out(document.GetDataBase());
    if (!HostDocuments::IsDocument(document)) return out;
    const Index& index = IndexOf(document);
    // Each ID's items once, however often it is asked for; the work follows
    // the IDs asked for, not the document.
    std::vector<int32> numbers;
    numbers.reserve(ids.size());
    for (const PMString& id : ids) {
        auto hit = index.numberOfID.find(id);
        if (hit != index.numberOfID.end()) numbers.push_back(hit->second);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<int32> places;
    for (int32 number : numbers) places.insert(places.end(), index.places[number].begin(), index.places[number].end());
    std::sort(places.begin(), places.end());
    for (int32 place : places) {
        out.Append(index.items[place]);
        if (found) found->push_back(index.ids[index.NumberOf(index.items[place])]);
    }
    return out;
}

struct IDFilter::Data {
    const Index* index = nil;
    bool anyID = true;         // no wanted IDs given: every ID counts
    std::vector<char> wanted;  // by number
};

IDFilter::IDFilter(const UIDRef& document, const K2Vector<PMString>* wanted) : fData(new Data) {
    if (!HostDocuments::IsDocument(document)) return;
    fData->index = &IndexOf(document);
    if (!wanted) return;
    fData->anyID = false;
    fData->wanted.assign(fData->index->ids.size(), 0);
    for (const PMString& id : *wanted) {
        auto hit = fData->index->numberOfID.find(id);
        if (hit != fData->index->numberOfID.end()) fData->wanted[hit->second] = 1;
    }
}

IDFilter::~IDFilter() = default;

IDFilter::Answer IDFilter::Classify(UID item, const PMString** id) const {
    if (!fData->index) return kNotIndexed;
    int32 number = fData->index->NumberOf(item);
    if (number == kUnlisted) return kNotIndexed;
    if (number == kEmptyID) return kNoID;
    if (!fData->anyID && !fData->wanted[number]) return kOtherID;
    if (id) *id = &fData->index->ids[number];
    return kWantedID;
}

const K2Vector<MTDataRefItem>& GetTaggedRecords(const UIDRef& document,
                                                K2Vector<MTDataRefItem> (*collect)(const UIDRef& document)) {
    const uint64 count = HostDocuments::GetChangeCount(document);
    auto made = Records().emplace(document, TaggedRecords());
    TaggedRecords& kept = made.first->second;
    if (made.second || kept.changeCount != count) {
        kept.records = collect(document);
        kept.changeCount = count;
    }
    return kept.records;
}

void Forget(const UIDRef& document) {
    Indexes().erase(document);
    Records().erase(document);
}

int64 CountBuilds() { return gBuilds; }

}  // namespace MTQuorvaneIndex
