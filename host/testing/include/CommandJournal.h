// The command journal: the commands the host processed, as command
// processing reports them (CmdUtils::SetCommandReceiver). For tests and
// layout-host; the journal keeps itself from the host library's start.
#pragma once
#include <cstddef>
#include <deque>
#include "ICommand.h"

namespace CmdUtils {
// The processed commands since the last ClearJournal, oldest first; the
// journal keeps the most recent GetJournalLimit() of them (default 50,000),
// so a long session does not grow without bound. The journal answers as it
// stands at the call: commands processed later show in it when it is asked
// for again.
const std::deque<CommandRecord>& GetJournal();
void SetJournalLimit(size_t limit);
size_t GetJournalLimit();
void ClearJournal();
}  // namespace CmdUtils
