// What a list of plain values held in one run offers on top of its data()
// and size(): iterators, indexing, the first and last values. The host's
// short lists (InlineList, and the document records' BlockList) take it as
// a base.
#pragma once
#include <cstddef>
#include <iterator>

template <class List, class T>
class RunAccess {
public:
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef std::reverse_iterator<iterator> reverse_iterator;
    typedef std::reverse_iterator<const_iterator> const_reverse_iterator;

    bool empty() const { return Self().size() == 0; }
    iterator begin() { return Self().data(); }
    iterator end() { return Self().data() + Self().size(); }
    const_iterator begin() const { return Self().data(); }
    const_iterator end() const { return Self().data() + Self().size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    T& operator[](size_t i) { return Self().data()[i]; }
    const T& operator[](size_t i) const { return Self().data()[i]; }
    T& front() { return Self().data()[0]; }
    const T& front() const { return Self().data()[0]; }
    T& back() { return Self().data()[Self().size() - 1]; }
    const T& back() const { return Self().data()[Self().size() - 1]; }

private:
    List& Self() { return static_cast<List&>(*this); }
    const List& Self() const { return static_cast<const List&>(*this); }
};
