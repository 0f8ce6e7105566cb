// Value forms shared by every printer of the export: numbers as text, and
// the escaping of text written into XML.
#pragma once
#include "PMString.h"
#include "WPAttributeList.h"
#include "WideString.h"

class WPGeneralFunctions {
public:
    WPGeneralFunctions() = delete;

    // The text with "<", ">", "&", "'" and '"' replaced by their entities,
    // and each character that XML 1.0 does not allow by U+FFFD; every
    // other character (surrogate pairs included) is kept.
    static PMString ReplaceSpecialChars(PMString const& text);
    // The character, or U+FFFD for one that XML 1.0 does not allow (control
    // characters other than tab, line feed and return, surrogates, U+FFFE,
    // U+FFFF, beyond U+10FFFF).
    static UTF32TextChar ToXMLCharacter(UTF32TextChar c);
    // A real number as the shortest plain decimal text (no exponent) that
    // reads back to the value rounded to 12 significant digits, the
    // precision that geometry holds: the noise that unit conversions leave
    // in the last digits is dropped ("40" for the 40 mm that a conversion
    // from points leaves a little above 40, "33.3", "0.333333333333");
    // large values are rounded, never cut ("1" and 70 zeros for 1e70).
    static PMString RealToText(PMReal value);
    // RealToText as a wide string: the form of every real in the lists.
    static WideString PMRealToWideString(PMReal value);
    // RealToText as an attribute value, made from the digits themselves.
    static WPAttributeValue RealToAttributeValue(PMReal value);
    // An integer as plain decimal text without a fraction.
    static WideString IntToWideString(int value);
    // IntToWideString as an attribute value, made from the digits themselves.
    static WPAttributeValue IntToAttributeValue(int value);
    // A CDATA section holding the text; each "]]>" in it is split across
    // two sections, so the text comes back whole; characters that XML does
    // not allow are written as U+FFFD.
    static PMString WrapInCDATA(PMString const& text);
};
