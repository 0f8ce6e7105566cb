#include "MTQuorvaneIndex.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "Documents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"

namespace {

struct PMStringHash {
    size_t operator()(const PMString& s) const { return std::hash<std::string>()(s.GetUTF8String()); }
};

struct Index {
    uint64 changeCount = 0;
    // label -> positions in the list of all items
    std::unordered_map<PMString, std::vector<int32>, PMStringHash> byID;
    UIDList items;
};

std::map<UIDRef, Index>& Indexes() {
    static std::map<UIDRef, Index> indexes;
    return indexes;
}

int64 gBuilds = 0;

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
        PMString id = labels.GetQuorvaneID(index.items.GetRef(i));
        if (!id.IsEmpty()) index.byID[id].push_back(i);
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
    std::vector<int32> places;
    std::unordered_set<PMString, PMStringHash> seen;
    for (const PMString& id : ids) {
        if (!seen.insert(id).second) continue;
        auto hit = index.byID.find(id);
        if (hit != index.byID.end()) places.insert(places.end(), hit->second.begin(), hit->second.end());
    }
    std::sort(places.begin(), places.end());
    MTObject labels;
    for (int32 place : places) {
        out.Append(index.items[place]);
        if (found) found->push_back(labels.GetQuorvaneID(index.items.GetRef(place)));
    }
    return out;
}

int64 CountBuilds() { return gBuilds; }

}  // namespace MTQuorvaneIndex
