#include "ICommand.h"
#include "ObjectModel.h"

namespace {
ErrorCode gGlobalError = kSuccess;
int32 gSequenceDepth = 0;
CmdUtils::CommandReceiver gCommandReceiver = nil;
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
    if (gCommandReceiver) {
        const UIDList* items = cmd->GetItemList();
        gCommandReceiver(CommandRecord{GetClass(cmd), cmd->GetName(), cmd->GetCreatorID(), result,
                                       items ? *items : UIDList(), gSequenceDepth});
    }
    gGlobalError = result != kSuccess ? result : saved;
    return result;
}

void BeginCommandSequence() { ++gSequenceDepth; }
void EndCommandSequence() {
    if (gSequenceDepth > 0) --gSequenceDepth;
}
int32 GetSequenceDepth() { return gSequenceDepth; }

CommandReceiver SetCommandReceiver(CommandReceiver receiver) {
    const CommandReceiver former = gCommandReceiver;
    gCommandReceiver = receiver;
    return former;
}
}  // namespace CmdUtils
