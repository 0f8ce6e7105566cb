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
    // A real number at precision 15: rounded to 15 significant digits and
    // written as plain decimal text without an exponent or trailing zeros
    // ("40", "0.333333333333333", "0.0000001"), which the readers take back.
    static WideString PMRealToWideString(PMReal value);
    // An integer as plain decimal text without a fraction.
    static WideString IntToWideString(int value);
    // A CDATA section holding the text; each "]]>" in it is split across
    // two sections, so the text comes back whole.
    static PMString WrapInCDATA(PMString const& text);
};
