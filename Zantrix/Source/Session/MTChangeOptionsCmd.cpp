// MTChangeOptionsCmd: copies its own pairs into the store of the first item
// of its item list (the session workspace) and tells the workspace's
// observers.
#include "ICommand.h"
#include "IMTOptions.h"
#include "ISubject.h"
#include "InterfaceFactory.h"

// The pairs to write live on the command's own boss, so a caller fills that store before
// processing the command. Do merges them into the target: a key already there gets the new value,
// and keys the command does not name stay.
class MTChangeOptionsCmd : public Command {
public:
    explicit MTChangeOptionsCmd(IPMUnknown* boss) : Command(boss) {}
    ~MTChangeOptionsCmd() override = default;

protected:
    void Do() override {
        InterfacePtr<IMTOptions> data(this, IID_IMTOPTIONS);
        const UIDList* items = GetItemList();
        // Do returns nothing, so the global error code is how a caller learns that nothing was
        // written.
        if (!data || !items || items->IsEmpty()) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        InterfacePtr<IMTOptions> target(items->GetRef(0), IID_IMTOPTIONS);
        if (!target) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        for (int32 i = 0; i < data->GetKeyValuePairCount(); ++i) {
            PMString key = data->GetNthKey(i);
            target->AddKeyValuePair(key, data->GetValueFromKey(key));
        }
    }

    void DoNotify() override {
        const UIDList* items = GetItemList();
        if (!items || items->IsEmpty()) return;
        InterfacePtr<ISubject> subject(items->GetRef(0), IID_ISUBJECT);
        // The command goes along as the changed-by argument, so an observer can read the new pairs
        // from its store.
        if (subject) subject->ModelChange(kMTChangeOptionsCmdChange, kMTOptionsProtocol, static_cast<ICommand*>(this));
    }

    PMString CreateName() override { return PMString(); }
};

HOST_REGISTER_IMPL(MTChangeOptionsCmd, kMTChangeOptionsCmdImpl)
