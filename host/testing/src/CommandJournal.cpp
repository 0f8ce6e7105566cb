#include "CommandJournal.h"

#include <algorithm>
#include <memory>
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
// so a long build runs through the same room; they are made a block at a
// time, so that none moves while the ring grows.
class PendingCommands {
public:
    void Keep(const CommandRecord& record) {
        if (gJournalLimit == 0) return;
        KeptCommand* slot = nil;
        if (fCount < fSlots) {
            slot = &Slot((fFirst + fCount) % fSlots);
            ++fCount;
        } else if (fSlots < gJournalLimit) {
            PutInOrder();
            if (fSlots == fBlocks.size() * kBlock) fBlocks.push_back(std::make_unique<KeptCommand[]>(kBlock));
            slot = &Slot(fSlots++);
            ++fCount;
        } else {
            slot = &Slot(fFirst);
            fFirst = (fFirst + 1) % fSlots;
        }
        slot->Take(record);
    }

    // Moves the kept commands to the end of the journal, which keeps the
    // most recent of all up to its limit.
    void MoveToJournal() {
        std::deque<CommandRecord>& journal = Journal();
        if (fCount >= gJournalLimit) journal.clear();
        for (size_t i = 0; i < fCount; ++i) journal.push_back(Slot((fFirst + i) % fSlots).Record());
        while (journal.size() > gJournalLimit) journal.pop_front();
        Forget();
    }

    void Forget() {
        fFirst = 0;
        fCount = 0;
    }

    // No more slots than the limit lets be kept; called with none kept.
    void FitLimit() {
        fSlots = std::min(fSlots, gJournalLimit);
        fBlocks.resize((fSlots + kBlock - 1) / kBlock);
    }

private:
    static constexpr size_t kBlock = 1024;

    KeptCommand& Slot(size_t i) { return fBlocks[i / kBlock][i % kBlock]; }

    // Puts a full ring about to grow in order from its first slot. A ring
    // wraps only at the limit and a new limit empties it first, so it is
    // mostly in order already.
    void PutInOrder() {
        if (fFirst == 0) return;
        std::vector<KeptCommand> ordered;
        ordered.reserve(fCount);
        for (size_t i = 0; i < fCount; ++i) ordered.push_back(std::move(Slot((fFirst + i) % fSlots)));
        for (size_t i = 0; i < fCount; ++i) Slot(i) = std::move(ordered[i]);
        fFirst = 0;
    }

    std::vector<std::unique_ptr<KeptCommand[]>> fBlocks;
    size_t fSlots = 0;  // the slots of the ring, made in fBlocks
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
