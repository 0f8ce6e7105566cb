#include "MTQuorvaneIndex.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Documents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"

namespace {

constexpr int32 kUnlisted = -2;
constexpr int32 kEmptyID = -1;

// The distinct IDs by number, found through an open-addressed table of
// small slots: a look-up reads one slot or a few neighbours, and an ID's
// text only when its hash matches, so that it stays cheap in a document
// of many thousand IDs. The texts a look-up compares lie one after another
// in one block (in the order of their numbers), not in a heap block each.
class IDTable {
public:
    // The ID's number; a new ID gets the next number (made says so).
    int32 Add(const PMString& id, bool* made) {
        const uint64 hash = HashOf(id);
        const int32 found = Find(id, hash);
        *made = found < 0;
        if (found >= 0) return found;
        if ((fIDs.size() + 1) * 2 > fSlots.size()) Grow();
        const int32 number = static_cast<int32>(fIDs.size());
        fIDs.push_back(id);
        fHashes.push_back(hash);
        fTexts.append(id.GrabUTF16Buffer());
        fTextEnds.push_back(fTexts.size());
        Place(hash, number);
        return number;
    }
    // The ID's number; -1 for an ID not held.
    int32 Find(const PMString& id) const { return Find(id, HashOf(id)); }
    // The numbers of many IDs (-1 for one not held), each given to found
    // with its place among the IDs. The reads of the IDs' texts and of the
    // slots are started a few IDs ahead, so that they overlap instead of
    // waiting one after another when the IDs or the table are not in the
    // cache.
    template <class Found>
    void FindAll(const K2Vector<PMString>& ids, Found found) const {
        constexpr size_t kAhead = 8;
        const size_t count = ids.size();
        if (count <= kAhead || fSlots.empty()) {
            for (size_t i = 0; i < count; ++i) found(i, Find(ids[i]));
            return;
        }
        std::vector<uint64> hashes(count);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) __builtin_prefetch(ids[i + kAhead].GrabUTF16Buffer().data());
            hashes[i] = HashOf(ids[i]);
        }
        const size_t mask = fSlots.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) __builtin_prefetch(&fSlots[hashes[i + kAhead] & mask]);
            found(i, Find(ids[i], hashes[i]));
        }
    }
    size_t Count() const { return fIDs.size(); }
    const PMString& ID(int32 number) const { return fIDs[static_cast<size_t>(number)]; }

private:
    struct Slot {
        uint32 tag = 0;     // the hash's high half
        int32 number = -1;  // -1: empty
    };

    static uint64 HashOf(const PMString& id) {
        uint64 hash = 14695981039346656037ull;  // FNV-1a over the UTF-16 units
        for (char16_t unit : id.GrabUTF16Buffer()) hash = (hash ^ unit) * 1099511628211ull;
        return hash ^ (hash >> 29);
    }
    int32 Find(const PMString& id, uint64 hash) const {
        if (fSlots.empty()) return -1;
        const size_t mask = fSlots.size() - 1;
        const uint32 tag = static_cast<uint32>(hash >> 32);
        const std::u16string& text = id.GrabUTF16Buffer();
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = fSlots[at];
            if (slot.number < 0) return -1;
            if (slot.tag == tag && TextOf(slot.number) == text) return slot.number;
        }
    }
    std::u16string_view TextOf(int32 number) const {
        const size_t end = fTextEnds[static_cast<size_t>(number)];
        const size_t begin = number > 0 ? fTextEnds[static_cast<size_t>(number) - 1] : 0;
        return std::u16string_view(fTexts).substr(begin, end - begin);
    }
    void Place(uint64 hash, int32 number) {
        const size_t mask = fSlots.size() - 1;
        size_t at = hash & mask;
        while (fSlots[at].number >= 0) at = (at + 1) & mask;
        fSlots[at] = Slot{static_cast<uint32>(hash >> 32), number};
    }
    void Grow() {
        fSlots.assign(std::max<size_t>(16, fSlots.size() * 2), Slot());
        for (size_t n = 0; n < fHashes.size(); ++n) Place(fHashes[n], static_cast<int32>(n));
    }

    std::vector<PMString> fIDs;     // by number, as handed out
    std::vector<uint64> fHashes;    // by number
    std::u16string fTexts;          // every ID's text, by number
    std::vector<size_t> fTextEnds;  // by number: where its text ends in fTexts
    std::vector<Slot> fSlots;       // a power of two, at most half full
};

struct Index {
    uint64 changeCount = 0;
    UIDList items;  // GetListOfAllItems(document, 0)
    IDTable ids;    // the distinct IDs, by number
    // number -> its places in items, in order: placeList[placeStart[number]
    // .. placeStart[number + 1]) (all in two flat lists, read in one go)
    std::vector<int32> placeStart, placeList;
    std::vector<int32> numberOfUID;  // UID -> number, kEmptyID or kUnlisted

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
    std::shared_ptr<const K2Vector<MTDataRefItem>> records;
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
    std::vector<int32> numberAt(static_cast<size_t>(index.items.Length()), -1);
    for (int32 i = 0; i < index.items.Length(); ++i) {
        uint32 uid = index.items[i].Get();
        if (uid >= index.numberOfUID.size()) index.numberOfUID.resize(uid + 1, kUnlisted);
        PMString id = labels.GetQuorvaneID(index.items.GetRef(i));
        if (id.IsEmpty()) {
            index.numberOfUID[uid] = kEmptyID;
            continue;
        }
        bool made = false;
        const int32 number = index.ids.Add(id, &made);
        index.numberOfUID[uid] = number;
        numberAt[static_cast<size_t>(i)] = number;
    }
    index.placeStart.assign(index.ids.Count() + 1, 0);
    for (int32 number : numberAt)
        if (number >= 0) ++index.placeStart[static_cast<size_t>(number) + 1];
    for (size_t n = 1; n < index.placeStart.size(); ++n) index.placeStart[n] += index.placeStart[n - 1];
    index.placeList.resize(static_cast<size_t>(index.placeStart.back()));
    std::vector<int32> next(index.placeStart.begin(), index.placeStart.end() - 1);
    for (size_t i = 0; i < numberAt.size(); ++i)
        if (numberAt[i] >= 0)
            index.placeList[static_cast<size_t>(next[static_cast<size_t>(numberAt[i])]++)] = static_cast<int32>(i);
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
    index.ids.FindAll(ids, [&](size_t, int32 number) {
        if (number >= 0) numbers.push_back(number);
    });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<int32> places;
    for (int32 number : numbers)
        places.insert(places.end(), index.placeList.begin() + index.placeStart[static_cast<size_t>(number)],
                      index.placeList.begin() + index.placeStart[static_cast<size_t>(number) + 1]);
    std::sort(places.begin(), places.end());
    for (int32 place : places) {
        out.Append(index.items[place]);
        if (found) found->push_back(index.ids.ID(index.NumberOf(index.items[place])));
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
    fData->wanted.assign(fData->index->ids.Count(), 0);
    fData->index->ids.FindAll(*wanted, [&](size_t, int32 number) {
        if (number >= 0) fData->wanted[static_cast<size_t>(number)] = 1;
    });
}

IDFilter::~IDFilter() = default;

IDFilter::Answer IDFilter::Classify(UID item, const PMString** id) const {
    if (!fData->index) return kNotIndexed;
    int32 number = fData->index->NumberOf(item);
    if (number == kUnlisted) return kNotIndexed;
    if (number == kEmptyID) return kNoID;
    if (!fData->anyID && !fData->wanted[number]) return kOtherID;
    if (id) *id = &fData->index->ids.ID(number);
    return kWantedID;
}

std::shared_ptr<const K2Vector<MTDataRefItem>> GetTaggedRecords(
    const UIDRef& document, K2Vector<MTDataRefItem> (*collect)(const UIDRef& document)) {
    const uint64 count = HostDocuments::GetChangeCount(document);
    auto made = Records().emplace(document, TaggedRecords());
    TaggedRecords& kept = made.first->second;
    if (made.second || kept.changeCount != count || !kept.records) {
        kept.records = std::make_shared<const K2Vector<MTDataRefItem>>(collect(document));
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
