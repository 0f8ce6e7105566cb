// Commands: every change to a database goes through one. A command is
// processed synchronously: Do, then DoNotify when Do succeeded; the result
// is the global error code that Do left. Every processed command is
// appended to the command journal.
#pragma once
#include <string>
#include <vector>
#include "HostIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

class ICommand : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0002 };
    enum Undoability { kRegularUndo = 0, kAutoUndo = 1, kNoUndo = 2 };

    virtual void SetItemList(const UIDList& items) = 0;
    virtual const UIDList* GetItemList() const = 0;
    virtual void SetCreatorID(int32 creator) = 0;
    virtual int32 GetCreatorID() const = 0;
    virtual void SetUndoability(int32 u) = 0;
    virtual int32 GetUndoability() const = 0;
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() = 0;

    // Run by CmdUtils::ProcessCommand.
    virtual void DoCommand() = 0;
    virtual void DoNotifyCommand() = 0;
};

// The partial implementation that command classes derive from.
class Command : public CPMUnknown<ICommand> {
public:
    explicit Command(IPMUnknown* boss) : CPMUnknown<ICommand>(boss) {}
    void SetItemList(const UIDList& items) override { fItems = items; }
    const UIDList* GetItemList() const override { return &fItems; }
    void SetCreatorID(int32 creator) override { fCreator = creator; }
    int32 GetCreatorID() const override { return fCreator; }
    void SetUndoability(int32 u) override { fUndoability = u; }
    int32 GetUndoability() const override { return fUndoability; }
    void SetName(const PMString& name) override {
        fName = name;
        fHasName = true;
    }
    PMString GetName() override { return fHasName ? fName : CreateName(); }
    void DoCommand() override { Do(); }
    void DoNotifyCommand() override { DoNotify(); }

protected:
    virtual void Do() = 0;
    virtual void DoNotify() {}
    virtual PMString CreateName() { return PMString(); }
    UIDList fItems;

private:
    int32 fCreator = 0;
    int32 fUndoability = kRegularUndo;
    PMString fName;
    bool fHasName = false;
};

namespace ErrorUtils {
ErrorCode PMGetGlobalErrorCode();
void PMSetGlobalErrorCode(ErrorCode code);
}  // namespace ErrorUtils

struct CommandRecord {
    ClassID commandClass;
    PMString name;
    int32 creatorID;
    ErrorCode result;
    UIDList items;
    int32 sequenceDepth;
};

namespace CmdUtils {
// A new command of the class with one reference for the caller; nil when
// the class is unknown or has no command implementation.
ICommand* CreateCommand(ClassID cls);
ErrorCode ProcessCommand(ICommand* cmd);
// Command sequences group commands; the host counts them.
void BeginCommandSequence();
void EndCommandSequence();
int32 GetSequenceDepth();

// Each processed command is reported, after it ran, to the receiver set
// here (the testing module's command journal, CommandJournal.h, keeps
// them); with none, nothing is kept. Returns the receiver it replaces.
typedef void (*CommandReceiver)(const CommandRecord& record);
CommandReceiver SetCommandReceiver(CommandReceiver receiver);
}  // namespace CmdUtils
