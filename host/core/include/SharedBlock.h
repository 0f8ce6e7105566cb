// A value held once by all that share it (the document model's and the
// text model's records that lie under every open document).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "HostTypes.h"

// A value held once by all that share it, never changed while shared: a
// pointer to a block of the value and the count of its holders, the last
// of which frees it. A shared_ptr would take two pointers in each holder
// (a document holds several); the count is atomic as a shared_ptr's is.
template <class T>
class SharedBlock {
public:
    SharedBlock() = default;
    SharedBlock(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): none, as for a shared_ptr
    SharedBlock(const SharedBlock& o) : fBlock(o.fBlock) {
        if (fBlock) fBlock->holders.fetch_add(1, std::memory_order_relaxed);
    }
    SharedBlock(SharedBlock&& o) noexcept : fBlock(o.fBlock) { o.fBlock = nil; }
    SharedBlock& operator=(const SharedBlock& o) {
        SharedBlock(o).Swap(*this);
        return *this;
    }
    SharedBlock& operator=(SharedBlock&& o) noexcept {
        SharedBlock(std::move(o)).Swap(*this);
        return *this;
    }
    ~SharedBlock() { reset(); }

    // A block of its own holding the value.
    static SharedBlock Made(T value) {
        SharedBlock made;
        made.fBlock = new Block{std::move(value)};
        return made;
    }
    explicit operator bool() const { return fBlock != nil; }
    const T& operator*() const { return fBlock->value; }
    const T* operator->() const { return &fBlock->value; }
    bool operator==(const SharedBlock& o) const { return fBlock == o.fBlock; }
    bool operator!=(const SharedBlock& o) const { return fBlock != o.fBlock; }
    friend bool operator==(std::nullptr_t, const SharedBlock& b) { return !b; }
    friend bool operator!=(std::nullptr_t, const SharedBlock& b) { return bool(b); }
    // Held here alone: the value may change.
    bool IsAlone() const { return fBlock && fBlock->holders.load(std::memory_order_acquire) == 1; }
    // The value to change: only while IsAlone.
    T& Edit() { return fBlock->value; }
    void reset() {
        if (fBlock && fBlock->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete fBlock;
        fBlock = nil;
    }

private:
    struct Block {
        T value;
        std::atomic<uint32_t> holders{1};
    };
    void Swap(SharedBlock& o) noexcept { std::swap(fBlock, o.fBlock); }
    Block* fBlock = nil;
};
