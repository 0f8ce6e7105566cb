#include "CommandJournal.h"

#include "ReceiverInstaller.h"

namespace {

size_t gJournalLimit = 50000;

std::deque<CommandRecord>& Journal() {
    static std::deque<CommandRecord> journal;
    return journal;
}

void KeepCommand(const CommandRecord& record) {
    Journal().push_back(record);
    while (Journal().size() > gJournalLimit) Journal().pop_front();
}

const ReceiverInstaller gJournalInstaller(&CmdUtils::SetCommandReceiver, &KeepCommand);

}  // namespace

namespace CmdUtils {

const std::deque<CommandRecord>& GetJournal() { return Journal(); }

void ClearJournal() { Journal().clear(); }

void SetJournalLimit(size_t limit) {
    gJournalLimit = limit;
    while (Journal().size() > gJournalLimit) Journal().pop_front();
}

size_t GetJournalLimit() { return gJournalLimit; }

}  // namespace CmdUtils
