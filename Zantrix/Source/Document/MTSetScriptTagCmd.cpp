/*
 * Writes script labels onto page items through a host command. ProcessScriptTagCmd puts the pairs
 * and the item list on a new command before processing it, because Do reads both from the command
 * itself. DoNotify then announces the change through the first item's subject.
 */
#include "MTSetScriptTagCmd.h"

#include "DocumentIDs.h"
#include "IDataBase.h"
#include "IMTOptions.h"
#include "ISubject.h"
#include "InterfaceFactory.h"
#include "ScriptLabels.h"
#include "ZantrixID.h"

MTSetScriptTagCmd::MTSetScriptTagCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kRegularUndo); }

void MTSetScriptTagCmd::Do() {
    InterfacePtr<IMTOptions> pairs(this, IID_IMTOPTIONS);
    const UIDList* items = GetItemList();
    if (!pairs || !items || items->IsEmpty()) {
        // Do returns nothing, so failure is reported through the global error code.
        ErrorUtils::PMSetGlobalErrorCode(kFailure);
        return;
    }
    // One transaction around all the writes: key by key, every item.
    DataBaseTransaction transaction(items->GetDataBase());
    for (int32 k = 0; k < pairs->GetKeyValuePairCount(); ++k) {
        PMString key = pairs->GetNthKey(k);
        // The value is fetched by key, not by position, so a key listed twice would ask for the
        // same value on both passes.
        PMString value = pairs->GetValueFromKey(key);
        // With items A, B and C where B takes no labels, A gets each key and C gets none, so the
        // order of the list matters.
        for (int32 i = 0; i < items->Length(); ++i) {
            UIDRef item = items->GetRef(i);
            // an item that cannot take labels ends this key's walk
            if (!item.GetDataBase() || !HostLabels::HasLabels(item)) break;
            HostLabels::SetLabel(item, key, value);
        }
    }
}

void MTSetScriptTagCmd::DoNotify() {
    const UIDList* items = GetItemList();
    if (!items || items->IsEmpty()) return;
    UIDRef first = items->GetRef(0);
    if (!first.GetDataBase()) return;
    // An item without a subject has no one to tell, and the labels already written stay.
    InterfacePtr<ISubject> subject(first, IID_ISUBJECT);
    if (!subject) return;
    ListLazyNotificationData data;
    data.ItemAdded(kMTSetScriptTagCmdBoss);
    subject->ModelChange(kMTSetScriptTagCmdBoss, IID_ISCRIPTLABEL, static_cast<ICommand*>(this), &data);
}

PMString MTSetScriptTagCmd::CreateName() { return PMString(); }

ErrorCode ProcessScriptTagCmd(const UIDList& items, const K2Vector<MTScriptTagPair>& pairs) {
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kMTSetScriptTagCmdBoss));
    if (!command) return kFailure;
    InterfacePtr<IMTOptions> data(command, IID_IMTOPTIONS);
    if (!data) return kFailure;
    for (const MTScriptTagPair& pair : pairs) data->AddKeyValuePair(pair.first, pair.second);
    command->SetItemList(items);
    return CmdUtils::ProcessCommand(command);
}

HOST_REGISTER_IMPL(MTSetScriptTagCmd, kMTSetScriptTagCmdImpl)
