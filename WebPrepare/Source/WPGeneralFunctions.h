// Value forms shared by every printer of the export: numbers as text, and
// the escaping of text written into XML.
#pragma once
#include "PMString.h"
#include "WideString.h"

class WPGeneralFunctions {
public:
    WPGeneralFunctions() = delete;

    // The text with "<", ">", "&", "'" and '"' replaced by their entities;
    // every other character (surrogate pairs included) is kept.
    static PMString ReplaceSpecialChars(PMString const& text);
    // A real number at precision 15: 15 digits after the decimal point,
    // trailing zeros dropped, plain decimal text that the readers take back
    // ("12.5", "0.333333333333333", "40.000000000000007" for the 40 mm that a
    // conversion from points leaves a little above 40).
    static WideString PMRealToWideString(PMReal value);
    // An integer as plain decimal text without a fraction.
    static WideString IntToWideString(int value);
    // A CDATA section holding the text; each "]]>" in it is split across
    // two sections, so the text comes back whole.
    static PMString WrapInCDATA(PMString const& text);
};
