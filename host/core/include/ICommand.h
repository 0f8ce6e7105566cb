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

// A command sequence: its name (empty unless set).
class ICommandSequence {
public:
    virtual ~ICommandSequence() = default;
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() const = 0;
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
// Command sequences group commands. The outermost sequence starts with the
// global error code kSuccess and ends with the code left inside it (a
// success gives back the code from before it began): when the outermost sequence ends with a code that is not
// kSuccess, the host undoes it (what its commands changed on the page items
// of their item lists, and every object made inside it: docs/host.md,
// "Command sequences"). BeginCommandSequence gives the new sequence (valid
// until it ends; nil beyond kMaxSequenceDepth nested sequences, when none
// is begun); EndCommandSequence(seq) ends it (and any left open inside it)
// and returns the code it ended with. EndCommandSequence() ends the
// innermost.
constexpr int32 kMaxSequenceDepth = 64;
ICommandSequence* BeginCommandSequence();
ErrorCode EndCommandSequence(ICommandSequence* seq);
ErrorCode EndCommandSequence();
int32 GetSequenceDepth();

// The outermost sequences that ended, oldest first (the most recent 100):
// name, the global error code it ended with, whether it was undone.
struct SequenceRecord {
    PMString name;
    ErrorCode error = kSuccess;
    bool16 undone = kFalse;
};
const std::vector<SequenceRecord>& GetEndedSequences();
void ClearEndedSequences();

// What undoes a failed sequence: told when the outermost sequence begins,
// before each command processed inside a sequence (its item list, as set
// before it runs), and at the end of the outermost one (Undo for a
// failure, else Commit). The document model installs one.
class ISequenceKeeper {
public:
    virtual ~ISequenceKeeper() = default;
    virtual void Begin() = 0;
    virtual void Keep(const UIDList& items) = 0;
    virtual void Undo() = 0;
    virtual void Commit() = 0;
};
ISequenceKeeper* SetSequenceKeeper(ISequenceKeeper* keeper);

// Each processed command is reported, after it ran, to the receiver set
// here (the testing module's command journal, CommandJournal.h, keeps
// them); with none, nothing is kept. Returns the receiver it replaces.
typedef void (*CommandReceiver)(const CommandRecord& record);
CommandReceiver SetCommandReceiver(CommandReceiver receiver);

// A batch with no user to undo or review its commands (a publishing run)
// processes them without reports: while reports are off, the receiver is
// told nothing, so no record of the batch's commands is kept. Commands and
// sequences (and the undo of a failed sequence) run just the same. Reports
// are on by default, as an interactive session needs them. Returns the
// former setting.
bool16 SetReportingCommands(bool16 report);
bool16 IsReportingCommands();
}  // namespace CmdUtils
