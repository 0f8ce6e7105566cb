// A short list of plain values (UIDs and the like) kept in the object that
// holds it: up to N values in the list itself, more in a block of its own.
// Once in a block the list stays there while it holds more than N values;
// what it does with the block when cleared or given a list that fits
// inline is its Room: a record's list gives the block back (the record
// lives as long as its document), a working list keeps it to be filled
// again (as std::vector keeps its capacity). Of std::vector it offers what
// its users need.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>

#include "RunAccess.h"

enum class InlineRoom {
    kGiveBack,  // cleared or given a list that fits, the list goes back inline
    kKeep,      // cleared or given fewer values, the list keeps its block
};

template <class T, size_t N, InlineRoom Room = InlineRoom::kGiveBack>
class InlineList : public RunAccess<InlineList<T, N, Room>, T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the values are moved as bytes");
    static_assert(N > 0 && N < 0xFFFF, "a few values inline");

public:
    typedef T value_type;
    typedef size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef std::reverse_iterator<iterator> reverse_iterator;
    typedef std::reverse_iterator<const_iterator> const_reverse_iterator;

    using RunAccess<InlineList, T>::begin;
    using RunAccess<InlineList, T>::end;

    static constexpr size_t kInline = N;

    InlineList() = default;
    InlineList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    InlineList(It first, It last) {
        assign(first, last);
    }
    InlineList(const InlineList& o) { assign(o.begin(), o.end()); }
    InlineList(InlineList&& o) noexcept { Take(o); }
    InlineList& operator=(const InlineList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    InlineList& operator=(InlineList&& o) noexcept {
        if (this != &o) {
            Release();
            Take(o);
        }
        return *this;
    }
    ~InlineList() { Release(); }

    size_t size() const { return fSize; }
    size_t capacity() const { return fCapacity; }
    bool IsInline() const { return fCapacity == N; }

    T* data() { return IsInline() ? InlineData() : fHeap; }
    const T* data() const { return const_cast<InlineList*>(this)->data(); }

    void reserve(size_t n) {
        if (n > fCapacity) Grow(n);
    }
    void clear() {
        if constexpr (Room == InlineRoom::kGiveBack) Release();
        fSize = 0;
    }
    void push_back(const T& value) {
        if (fSize == fCapacity) {
            const T copy = value;  // the value may be one of the list's own
            Grow(fSize + 1);
            data()[fSize++] = copy;
            return;
        }
        data()[fSize++] = value;
    }
    void pop_back() { --fSize; }

    iterator insert(const_iterator at, const T& value) {
        const T copy = value;
        const size_t index = static_cast<size_t>(at - begin());
        if (fSize == fCapacity) Grow(fSize + 1);
        T* p = data();
        std::memmove(static_cast<void*>(p + index + 1), p + index, (fSize - index) * sizeof(T));
        p[index] = copy;
        ++fSize;
        return p + index;
    }
    // The values of [first, last) before `at` (a range of another list: as
    // with std::vector, not of this one).
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator at, It first, It last) {
        const size_t index = static_cast<size_t>(at - begin());
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (fSize + count > fCapacity) Grow(fSize + count);
        T* p = data();
        std::memmove(static_cast<void*>(p + index + count), p + index, (fSize - index) * sizeof(T));
        std::copy(first, last, p + index);
        fSize += static_cast<uint32_t>(count);
        return p + index;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* p = data();
        const size_t from = static_cast<size_t>(first - p), to = static_cast<size_t>(last - p);
        std::memmove(static_cast<void*>(p + from), p + to, (fSize - to) * sizeof(T));
        fSize -= static_cast<uint32_t>(to - from);
        return p + from;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        AssignFrom(first, static_cast<size_t>(std::distance(first, last)));
    }

    bool operator==(const InlineList& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
    bool operator!=(const InlineList& o) const { return !(*this == o); }

private:
    T* InlineData() { return std::launder(reinterpret_cast<T*>(fInline)); }

    template <class It>
    void AssignFrom(It first, size_t count) {
        const bool backInline = Room == InlineRoom::kGiveBack && count <= N && !IsInline();
        if (count > fCapacity || backInline) {
            InlineList made;
            made.reserve(count);
            std::copy_n(first, count, made.data());
            made.fSize = static_cast<uint32_t>(count);
            *this = std::move(made);
            return;
        }
        std::copy_n(first, count, data());
        fSize = static_cast<uint32_t>(count);
    }
    // Room for at least n values in a block of its own (twice the room
    // before, at least).
    void Grow(size_t n) {
        const size_t room = std::max<size_t>(n, 2 * static_cast<size_t>(fCapacity));
        T* block = static_cast<T*>(::operator new(room * sizeof(T)));
        std::memcpy(static_cast<void*>(block), data(), fSize * sizeof(T));
        Release();
        fHeap = block;
        fCapacity = static_cast<uint32_t>(room);
    }
    void Release() {
        if (!IsInline()) ::operator delete(fHeap);
        fCapacity = N;
    }
    // Moves the values of o here (this holds no block); o is left empty.
    void Take(InlineList& o) {
        if (o.IsInline()) {
            std::memcpy(static_cast<void*>(fInline), o.fInline, o.fSize * sizeof(T));
        } else {
            fHeap = o.fHeap;
            fCapacity = o.fCapacity;
            o.fCapacity = N;
        }
        fSize = o.fSize;
        o.fSize = 0;
    }

    union {
        alignas(T) unsigned char fInline[N * sizeof(T)];
        T* fHeap;
    };
    uint32_t fSize = 0;
    uint32_t fCapacity = N;  // N: the values are inline
};

