// The undo of a failed command sequence (ICommand.h, docs/host.md "Command
// sequences"): while a sequence is open, the model notes every object it
// makes and keeps the record of every page item a command names before the
// command runs; a failed outermost sequence deletes what was made and puts
// the kept records back. Internal to the document module.
#pragma once
#include "DocStore.h"

namespace docmodel {
// An object made in the document (told by NewObject).
void NoteNewObject(Doc* d, UID uid);
}  // namespace docmodel
