// TXMLCheck: whether a text is well-formed XML, read in one pass over its
// bytes without building a tree. The run checks its project file with it
// before it writes anything, so that a file cut short or broken is refused
// with the reason and the place, not read in part.
//
// What is checked: one root element; start and end tags that match; names;
// attributes quoted, given once per tag and free of "<"; entity and
// character references (the five predefined entities, any entity once the
// file has a document type declaration); comments, CDATA sections,
// processing instructions and the document type declaration closed; no
// control character, no text outside the root element and no "]]>" in
// text; the XML declaration only at the start. Bytes are not checked as an
// encoding: a byte from 0x80 up may stand in names and text (the run reads
// bytes that are not UTF-8 as Latin-1).
#pragma once
#include <string>
#include <string_view>

#include "HostTypes.h"

struct TXMLCheckResult {
    bool wellFormed = true;
    std::string reason;  // why not, in words ("" when well-formed)
    int32 line = 0;      // where, from 1 (0 when well-formed)
    int32 column = 0;    // in characters (UTF-8 sequences), from 1
};

class TXMLCheck {
public:
    static TXMLCheckResult CheckWellFormed(std::string_view text);
};
