// MTFacade: reads the session store and writes it one command per pair.
#include <utility>

#include "ICommand.h"
#include "IMTFacade.h"
#include "IMTOptions.h"
#include "ISession.h"
#include "InterfaceFactory.h"

class MTFacade : public CPMUnknown<IMTFacade> {
public:
    explicit MTFacade(IPMUnknown* boss) : CPMUnknown<IMTFacade>(boss) {}
    ~MTFacade() override = default;

    // Writes go through a command and not straight to the store, so that the workspace's observers
    // are told through DoNotify.
    ErrorCode SetKeyValuePair(PMString key, PMString value) override {
        ISession* session = GetExecutionContextSession();
        if (!session) return kFailure;
        UIDRef workspace = session->GetWorkspaceRef();
        if (!workspace.ExistsInDB()) return kFailure;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kMTChangeOptionsCmdBoss));
        if (!cmd) return kFailure;
        // Numbers count up per facade object: the first command gets 0, the next 1.
        cmd->SetCreatorID(fCommandCounter++);
        cmd->SetItemList(UIDList(workspace));
        InterfacePtr<IMTOptions> data(cmd, IID_IMTOPTIONS);
        if (!data) return kFailure;
        // The pair must be in the command's store before ProcessCommand, since Do copies from
        // there.
        data->AddKeyValuePair(std::move(key), std::move(value));
        return CmdUtils::ProcessCommand(cmd);
    }

    PMString GetValueFromKey(PMString key) override {
        const InterfacePtr<IMTOptions> store = QueryStore();
        return store ? store->GetValueFromKey(std::move(key)) : PMString();
    }

    // Both arrays must have room for count entries; value i answers key i.
    void GetValuesFromKeys(const PMString* keys, PMString* values, int32 count) override {
        const InterfacePtr<IMTOptions> store = QueryStore();
        if (store) {
            store->GetValuesFromKeys(keys, values, count);
            return;
        }
        // Without a store each slot is still overwritten, so the caller cannot mistake old
        // contents of its array for answers.
        for (int32 i = 0; i < count; ++i) values[i] = PMString();
    }

private:
    // The session workspace's store; nil without a session.
    static InterfacePtr<IMTOptions> QueryStore() {
        ISession* session = GetExecutionContextSession();
        if (!session) return InterfacePtr<IMTOptions>();
        // The store is the IMTOptions on the workspace's boss, the same one the command writes to.
        return InterfacePtr<IMTOptions>(session->GetWorkspaceRef(), IID_IMTOPTIONS);
    }

    int32 fCommandCounter = 0;
};

HOST_REGISTER_IMPL(MTFacade, kMTFacadeImpl)
