// Texts made from constants (literals, tables' entries) that the engine
// asks for again and again: each is made once a thread and kept by the
// constant's address, with its bytes to tell a reused address apart.
#pragma once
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
    // a node each, so each text stays where it was made
    thread_local std::unordered_map<const char*, Made> made;
    auto it = made.find(constant);
    if (it == made.end())
        it = made.emplace(constant, Made{constant, Text(constant)}).first;
    else if (std::strcmp(it->second.bytes.c_str(), constant) != 0)
        it->second = Made{constant, Text(constant)};
    return it->second.text;
}
