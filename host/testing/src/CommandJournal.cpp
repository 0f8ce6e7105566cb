#include "CommandJournal.h"

#include <algorithm>
#include <vector>

#include "ReceiverInstaller.h"

namespace {

size_t gJournalLimit = 50000;

// The journal as it was last asked for.
std::deque<CommandRecord>& Journal() {
    static std::deque<CommandRecord> journal;
    return journal;
}

// A command kept until the journal is next asked for: its items in the
// slot itself while they are a few, so that keeping one asks the heap for
// nothing and writes one slot after the last.
struct KeptCommand {
    static constexpr int32 kInlineItems = 4;
    UIDRef database;  // the items' database, as it was when the command ran
    PMString name;
    std::vector<UID> moreItems;  // all the items, when there are more than kInlineItems
    ClassID commandClass;
    int32 creatorID = 0;
    ErrorCode result = kSuccess;
    int32 sequenceDepth = 0;
    int32 itemCount = 0;
    UID items[kInlineItems];

    void Take(const CommandRecord& record) {
        database = UIDRef(record.items.GetDataBase(), kInvalidUID);
        name = record.name;
        commandClass = record.commandClass;
        creatorID = record.creatorID;
        result = record.result;
        sequenceDepth = record.sequenceDepth;
        itemCount = record.items.Length();
        moreItems.clear();
        if (itemCount <= kInlineItems) {
            for (int32 i = 0; i < itemCount; ++i) items[i] = record.items[i];
        } else {
            for (int32 i = 0; i < itemCount; ++i) moreItems.push_back(record.items[i]);
        }
    }

    CommandRecord Record() const {
        UIDList list(database);
        const UID* first = itemCount <= kInlineItems ? items : moreItems.data();
        for (int32 i = 0; i < itemCount; ++i) list.Append(first[i]);
        return CommandRecord{commandClass, name, creatorID, result, list, sequenceDepth};
    }
};

// The commands kept since the journal was last asked for, oldest first: a
// ring of at most the journal's limit, whose oldest slot takes the newest
// when it is full. Its slots stay for the commands after the next asking,
// so a long build runs through the same room.
class PendingCommands {
public:
    void Keep(const CommandRecord& record) {
        if (gJournalLimit == 0) return;
        KeptCommand* slot = nil;
        if (fCount < fSlots.size()) {
            slot = &fSlots[(fFirst + fCount) % fSlots.size()];
            ++fCount;
        } else if (fSlots.size() < gJournalLimit) {
            // more room: the ring is full, so it is put in order before it grows
            std::rotate(fSlots.begin(), fSlots.begin() + static_cast<std::ptrdiff_t>(fFirst), fSlots.end());
            fFirst = 0;
            slot = &fSlots.emplace_back();
            ++fCount;
        } else {
            slot = &fSlots[fFirst];
            fFirst = (fFirst + 1) % fSlots.size();
        }
        slot->Take(record);
    }

    // Moves the kept commands to the end of the journal, which keeps the
    // most recent of all up to its limit.
    void MoveToJournal() {
        std::deque<CommandRecord>& journal = Journal();
        if (fCount >= gJournalLimit) journal.clear();
        for (size_t i = 0; i < fCount; ++i) journal.push_back(fSlots[(fFirst + i) % fSlots.size()].Record());
        while (journal.size() > gJournalLimit) journal.pop_front();
        Forget();
    }

    void Forget() {
        fFirst = 0;
        fCount = 0;
    }

    // No more slots than the limit lets be kept; called with none kept.
    void FitLimit() {
        if (fSlots.size() > gJournalLimit) fSlots.resize(gJournalLimit);
    }

private:
    std::vector<KeptCommand> fSlots;
    size_t fFirst = 0, fCount = 0;
};

PendingCommands& Pending() {
    static PendingCommands pending;
    return pending;
}

void KeepCommand(const CommandRecord& record) { Pending().Keep(record); }

const ReceiverInstaller gJournalInstaller(&CmdUtils::SetCommandReceiver, &KeepCommand);

}  // namespace

namespace CmdUtils {

const std::deque<CommandRecord>& GetJournal() {
    Pending().MoveToJournal();
    return Journal();
}

void ClearJournal() {
    Pending().Forget();
    Journal().clear();
}

void SetJournalLimit(size_t limit) {
    Pending().MoveToJournal();
    gJournalLimit = limit;
    Pending().FitLimit();
    while (Journal().size() > gJournalLimit) Journal().pop_front();
}

size_t GetJournalLimit() { return gJournalLimit; }

}  // namespace CmdUtils
