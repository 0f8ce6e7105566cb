// The print journal in place of a printer: one line for each book printed,
// as the print command reports its job. For tests and layout-host.
//
// Each line is a JSON object with "time" (UTC, ISO 8601), "book", "preset",
// "copies", "paper", "documents" and "pages".
#pragma once
#include "IDFile.h"

namespace HostPrint {
// <cache root>/LayoutHost/PrintJournal.jsonl
IDFile GetJournalFile();
}  // namespace HostPrint
