// Texts made from constants (literals, tables' entries) that the engine
// asks for again and again: each is made once a thread and kept by the
// constant's address, with its bytes to tell a reused address apart.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

// The Text (PMString, WideString) made from the constant; it stays where it
// is while the thread lasts (until a reused address with other bytes asks
// for it again).
template <class Text>
const Text& GetKeptText(const char* constant) {
    struct Made {
        std::string bytes;
        Text text;
    };
    // The text last found for an address, in a slot of a small table that
    // needs no set-up before the map.
    struct Recent {
        const char* constant;
        const Made* made;
    };
    // Literals lie packed, a few to eight bytes: every bit of the address
    // picks the slot (the top bits of the product).
    constexpr int kSlotBits = 8;
    thread_local Recent recent[1 << kSlotBits];
    const uint64_t address = reinterpret_cast<uintptr_t>(constant);
    Recent& slot = recent[(address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (slot.constant == constant && std::strcmp(slot.made->bytes.c_str(), constant) == 0) return slot.made->text;
    // a node each, so each text stays where it was made
    thread_local std::unordered_map<const char*, Made> made;
    auto it = made.find(constant);
    if (it == made.end())
        it = made.emplace(constant, Made{constant, Text(constant)}).first;
    else if (std::strcmp(it->second.bytes.c_str(), constant) != 0)
        it->second = Made{constant, Text(constant)};
    slot = Recent{constant, &it->second};
    return it->second.text;
}
