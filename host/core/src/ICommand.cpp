#include "ICommand.h"
#include "ObjectModel.h"

namespace {
ErrorCode gGlobalError = kSuccess;
int32 gSequenceDepth = 0;
size_t gJournalLimit = 50000;
std::deque<CommandRecord>& Journal() {
    static std::deque<CommandRecord> j;
    return j;
}
}  // namespace

namespace ErrorUtils {
ErrorCode PMGetGlobalErrorCode() { return gGlobalError; }
void PMSetGlobalErrorCode(ErrorCode code) { gGlobalError = code; }
}  // namespace ErrorUtils

namespace CmdUtils {
ICommand* CreateCommand(ClassID cls) {
    return static_cast<ICommand*>(ObjectModel::Get().CreateInstance(cls, IID_ICOMMAND));
}

ErrorCode ProcessCommand(ICommand* cmd) {
    if (!cmd) return kFailure;
    InterfacePtr<ICommand> hold(cmd, IID_ICOMMAND);  // keeps the command alive while it runs
    ErrorCode saved = gGlobalError;
    gGlobalError = kSuccess;
    cmd->DoCommand();
    ErrorCode result = gGlobalError;
    if (result == kSuccess) cmd->DoNotifyCommand();
    const UIDList* items = cmd->GetItemList();
    Journal().push_back(CommandRecord{GetClass(cmd), cmd->GetName(), cmd->GetCreatorID(), result,
                                      items ? *items : UIDList(), gSequenceDepth});
    while (Journal().size() > gJournalLimit) Journal().pop_front();
    gGlobalError = result != kSuccess ? result : saved;
    return result;
}

void BeginCommandSequence() { ++gSequenceDepth; }
void EndCommandSequence() {
    if (gSequenceDepth > 0) --gSequenceDepth;
}
int32 GetSequenceDepth() { return gSequenceDepth; }

const std::deque<CommandRecord>& GetJournal() { return Journal(); }
void ClearJournal() { Journal().clear(); }
void SetJournalLimit(size_t limit) {
    gJournalLimit = limit;
    while (Journal().size() > gJournalLimit) Journal().pop_front();
}
size_t GetJournalLimit() { return gJournalLimit; }
}  // namespace CmdUtils
