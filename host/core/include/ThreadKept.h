// A value each thread keeps for reuse from call to call: a buffer, a list
// of spare objects, a small cache. Get() gives the calling thread's value,
// made on first use, and nil once the thread's kept values have been
// destroyed, while the thread ends: the destructors of its other values
// may still make objects and save documents. A caller given nil works with
// a value of its own.
//
// Tag tells apart values of one type kept for different uses.
#pragma once

template <class T, class Tag = T>
class ThreadKept {
public:
    static T* Get() {
        if (sGone) return nullptr;
        thread_local Holder held;
        return &held.value;
    }

private:
    struct Holder {
        T value{};
        // Marked before the value goes: what its destruction does (objects
        // given back to it) is done without it.
        ~Holder() { sGone = true; }
    };
    static inline thread_local bool sGone = false;
};
