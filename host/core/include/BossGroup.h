// Bosses made together and likely to go together (the widgets of one
// layout) can share one block: a group's block is made for the bytes
// given, the bosses made through it take their places in it one after the
// other while they fit (others get a block of their own), and the block
// goes when the group and the last of its bosses have gone. A boss keeps
// its own references and is released alone; only its memory waits for
// the others'.
#pragma once
#include <cstddef>

#include "IPMUnknown.h"

class BossGroup {
public:
    // A block for about this many bytes of bosses; none for 0.
    explicit BossGroup(size_t bytes);
    ~BossGroup();
    BossGroup(const BossGroup&) = delete;
    BossGroup& operator=(const BossGroup&) = delete;

    // As ObjectModel::CreateInstance, the boss (and any boss its
    // implementations make as they are made) in the group's block while
    // it fits.
    IPMUnknown* CreateInstance(ClassID cls, PMIID iid);

    // The bytes a boss of the class takes in a group's block, as its
    // latest layout has it; 0 before one is made.
    static size_t GetKnownSize(ClassID cls);

    struct Block;

private:
    Block* fBlock = nil;
};
