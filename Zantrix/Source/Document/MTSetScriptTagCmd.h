// MTSetScriptTagCmd: the command that writes key/value script labels onto
// page items as one undoable step. Every pair goes onto every item of the
// command's list (key by key), then one lazy model change on the first
// item's subject (protocol 0x7703, change kMTSetScriptTagCmdBoss) tells
// that item's observers.
//
// A caller creates kMTSetScriptTagCmdBoss, adds the pairs through the
// command's IMTOptions (a value of "" empties that label), sets the item
// list and processes it; ProcessScriptTagCmd does all of that.
#pragma once
#include <utility>
#include "ICommand.h"
#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"

class MTSetScriptTagCmd : public Command {
public:
    explicit MTSetScriptTagCmd(IPMUnknown* boss);

protected:
    void Do() override;
    void DoNotify() override;
    PMString CreateName() override;
};

typedef std::pair<PMString, PMString> MTScriptTagPair;

// Processes one label command with the pairs on the items; the host's
// error code (kFailure for an empty list: nothing is written).
ErrorCode ProcessScriptTagCmd(const UIDList& items, const K2Vector<MTScriptTagPair>& pairs);
