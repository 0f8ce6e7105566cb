#include "CommandJournal.h"

#include "ReceiverInstaller.h"

namespace {

size_t gJournalLimit = 50000;

std::deque<CommandRecord>& Journal() {
    static std::deque<CommandRecord> journal;
    return journal;
}

void KeepCommand(const CommandRecord& record) {
    std::deque<CommandRecord>& journal = Journal();
    if (!journal.empty() && journal.size() >= gJournalLimit) {
        // A full journal: the oldest record takes the new one in, its name's
        // and items' room kept, instead of giving its room back to the heap
        // while the new one asks for more (a long build runs through the
        // journal many times over).
        CommandRecord reused = std::move(journal.front());
        journal.pop_front();
        reused = record;
        journal.push_back(std::move(reused));
    } else {
        journal.push_back(record);
    }
    while (journal.size() > gJournalLimit) journal.pop_front();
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
