// The records of the server's list answer that fills the image viewer's
// grid: "ID|name" (further "|" fields are ignored) one after the other,
// each ended by ";" (the last one may lack it). A record's ID and name
// stand in the answer's text at places counted in UTF-16 units, so that
// a large folder's records cost no string of their own until shown.
#pragma once
#include <string>
#include <vector>

#include "HostTypes.h"

namespace IVAnswerRecords {

struct Record {
    int32 idAt, idLength, nameAt, nameLength;
};

// Appends the records of the text that hold a "|", in order; a record
// without one is left out. The 1-based position among all records of the
// last one taken; 0 when none was.
int32 Split(const std::u16string& text, std::vector<Record>* records);

}  // namespace IVAnswerRecords
