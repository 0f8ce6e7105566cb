// A list of plain values (UIDs and the like) that is mostly empty: while
// empty it takes the room of a pointer in the record that holds it and no
// block; otherwise its values are in one block of their own, their count
// and room first. Of std::vector it offers what the records use. Internal
// to the host library.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "RunAccess.h"

namespace docmodel {

template <class T>
class BlockList : public RunAccess<BlockList<T>, T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the values are moved as bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    using RunAccess<BlockList, T>::begin;
    using RunAccess<BlockList, T>::end;

    BlockList() = default;
    BlockList(const BlockList& o) { assign(o.begin(), o.end()); }
    BlockList(BlockList&& o) noexcept : fBlock(o.fBlock) { o.fBlock = nullptr; }
    BlockList& operator=(const BlockList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    BlockList& operator=(BlockList&& o) noexcept {
        if (this != &o) {
            clear();
            fBlock = o.fBlock;
            o.fBlock = nullptr;
        }
        return *this;
    }
    ~BlockList() { clear(); }

    size_t size() const { return fBlock ? fBlock->size : 0; }
    size_t capacity() const { return fBlock ? fBlock->capacity : 0; }

    T* data() { return fBlock ? ValuesOf(fBlock) : nullptr; }
    const T* data() const { return const_cast<BlockList*>(this)->data(); }

    // Gives the block back.
    void clear() {
        ::operator delete(fBlock);
        fBlock = nullptr;
    }
    void push_back(const T& value) {
        const T copy = value;  // the value may be one of the list's own
        Grow(size() + 1);
        data()[fBlock->size++] = copy;
    }
    iterator insert(const_iterator at, const T& value) {
        const T copy = value;  // the value may be one of the list's own
        return insert(at, &copy, &copy + 1);
    }
    // The values of [first, last) before `at` (a range of another list).
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator at, It first, It last) {
        const size_t index = static_cast<size_t>(at - begin());
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (count == 0) return begin() + index;
        Grow(size() + count);
        T* p = data();
        std::memmove(static_cast<void*>(p + index + count), p + index, (fBlock->size - index) * sizeof(T));
        std::copy(first, last, p + index);
        fBlock->size += static_cast<uint32_t>(count);
        return p + index;
    }
    // The block goes once the list is empty.
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* p = data();
        const size_t from = static_cast<size_t>(first - p), to = static_cast<size_t>(last - p);
        if (from == to) return p + from;
        std::memmove(static_cast<void*>(p + from), p + to, (fBlock->size - to) * sizeof(T));
        fBlock->size -= static_cast<uint32_t>(to - from);
        if (fBlock->size == 0) {
            clear();
            return nullptr;
        }
        return p + from;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        clear();
        insert(end(), first, last);
    }

    bool operator==(const BlockList& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
    bool operator!=(const BlockList& o) const { return !(*this == o); }

private:
    struct Block {
        uint32_t size, capacity;
    };
    static constexpr size_t kValuesAt = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
    static T* ValuesOf(Block* b) { return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(b) + kValuesAt)); }
    // Room for at least n values: exactly the first time, then twice the
    // room before at least.
    void Grow(size_t n) {
        if (n <= capacity()) return;
        const size_t room = fBlock ? std::max<size_t>(n, 2 * static_cast<size_t>(fBlock->capacity)) : n;
        Block* block = static_cast<Block*>(::operator new(kValuesAt + room * sizeof(T)));
        block->size = static_cast<uint32_t>(size());
        block->capacity = static_cast<uint32_t>(room);
        if (fBlock) std::memcpy(static_cast<void*>(ValuesOf(block)), ValuesOf(fBlock), fBlock->size * sizeof(T));
        ::operator delete(fBlock);
        fBlock = block;
    }
    Block* fBlock = nullptr;
};

}  // namespace docmodel
