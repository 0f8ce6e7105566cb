// The records of the server's list answer that fills the image viewer's
// grid: "ID|name" (further "|" fields are ignored) one after the other,
// each ended by ";" (the last one may lack it). A record's ID and name
// stand in the answer's text at places counted in UTF-16 units, so that
// a large folder's records cost no string of their own until shown, and
// are read one at a time as the grid asks for them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "HostTypes.h"

namespace IVAnswerRecords {

struct Record {
    int32 idAt, idLength, nameAt, nameLength;
};

// The first record holding a "|" from the unit `*at` on (0 for the
// answer's first record), records without one passed over; `*at` then
// stands at the record after it. False, `*at` past the text's end, when
// no further record holds a "|".
bool ReadNext(const std::u16string& text, size_t* at, Record* record);
// The 1-based position among all records of the last one holding a "|";
// 0 when none does.
int32 FindLastPosition(const std::u16string& text);
// Appends the records of the text that hold a "|", in order; a record
// without one is left out. The 1-based position among all records of the
// last one taken; 0 when none was.
int32 Split(const std::u16string& text, std::vector<Record>* records);

}  // namespace IVAnswerRecords
