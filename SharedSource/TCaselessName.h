// A name compared, ignoring case, with many ASCII names (a table's rows):
// it is lowered once, where PMString::IsEqual(other, kFalse) copies and
// lowers both strings at every comparison.
#pragma once
#include <string>

#include "PMString.h"

class TCaselessName {
public:
    explicit TCaselessName(const PMString& name) : fLowered(name) { fLowered.ToLower(); }

    // Whether the name equals `ascii` ignoring case, as
    // name.IsEqual(PMString(ascii), kFalse) tells; `ascii` holds ASCII
    // characters only.
    bool Is(const char* ascii) const {
        const std::u16string& text = fLowered.GrabUTF16Buffer();
        size_t i = 0;
        for (; ascii[i]; ++i) {
            char c = ascii[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (i >= text.size() || text[i] != static_cast<char16_t>(static_cast<unsigned char>(c))) return false;
        }
        return i == text.size();
    }

private:
    PMString fLowered;
};
