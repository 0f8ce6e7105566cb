// Pointers by UID, found in one read however many there are: a UID's
// pointer sits in an array at the UID's place. A UID far beyond the number
// of pointers held (a document file may name any UID) goes to a hash map
// instead, so that a few stray large UIDs cost no memory. The map is made
// only for the first such UID: most tables never hold one, and an empty map
// held in the table would cost each table (each open document) its size.
// The array is a pointer and a count, not a vector: its room is always its
// size, and a table lies under every open document.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "HostTypes.h"

template <class T>
class UIDSlots {
public:
    // nil for a UID not held
    T* Get(uint32 uid) const {
        if (uid < fDenseSize && fDense[uid]) return fDense[uid];
        if (!fSparse) return nil;
        auto it = fSparse->find(uid);
        return it == fSparse->end() ? nil : it->second;
    }
    // Holds p (not nil) for the UID, in place of what it held.
    void Set(uint32 uid, T* p) {
        Erase(uid);
        ++fCount;
        if (uid >= fDenseSize) {
            // (the last UID too: a count of slots past it would not fit)
            if (uid >= 4 * size_t(fCount) + 1024 || uid == UINT32_MAX) {
                if (!fSparse) fSparse = std::make_unique<std::unordered_map<uint32, T*>>();
                (*fSparse)[uid] = p;
                return;
            }
            GrowDense(std::min<size_t>(std::max<size_t>(size_t(uid) + 1, size_t(fDenseSize) * 2), UINT32_MAX));
        }
        fDense[uid] = p;
    }
    void Erase(uint32 uid) {
        if (uid < fDenseSize && fDense[uid]) {
            fDense[uid] = nil;
            --fCount;
        } else if (fSparse && fSparse->erase(uid)) {
            --fCount;
        }
    }
    void Clear() {
        fDense.reset();
        fDenseSize = 0;
        fSparse.reset();
        fCount = 0;
    }
    size_t Count() const { return fCount; }
    // Calls fn(uid, p) for every pointer held, in UID order.
    template <class Fn>
    void ForEachInOrder(Fn&& fn) const {
        std::vector<uint32> sparse;
        if (fSparse) {
            sparse.reserve(fSparse->size());
            for (const auto& e : *fSparse) sparse.push_back(e.first);
        }
        std::sort(sparse.begin(), sparse.end());
        auto next = sparse.begin();
        for (uint32 uid = 0; uid < fDenseSize; ++uid) {
            // a UID held apart before the array grew past it
            for (; next != sparse.end() && *next < uid; ++next) fn(*next, fSparse->at(*next));
            if (fDense[uid]) fn(uid, fDense[uid]);
        }
        for (; next != sparse.end(); ++next) fn(*next, fSparse->at(*next));
    }

private:
    // Room for `size` slots (more than it has), the new ones empty: grown
    // as a vector of the slots would be resized.
    void GrowDense(size_t size) {
        std::unique_ptr<T*[]> grown(new T*[size]());
        std::copy(fDense.get(), fDense.get() + fDenseSize, grown.get());
        fDense = std::move(grown);
        fDenseSize = static_cast<uint32>(size);
    }
    std::unique_ptr<T*[]> fDense;  // fDenseSize slots
    uint32 fDenseSize = 0;
    uint32 fCount = 0;
    std::unique_ptr<std::unordered_map<uint32, T*>> fSparse;  // nil until a UID goes there
};
