// IDs of the host's tables: the class of a table object in a document's
// database and the command classes that change tables. Where the system
// names a host class by number, that number is used; the others are the
// tables module's own, from 0x7F0700 up.
#pragma once
#include "HostTypes.h"

constexpr ClassID kTableBoss = ClassID(0x7F0700);

constexpr ClassID kInsertTableCmdBoss = ClassID(0x7F0710);
constexpr ClassID kMergeCellsCmdBoss = ClassID(0x7F0711);
constexpr ClassID kResizeColumnsCmdBoss = ClassID(0x7F0712);
constexpr ClassID kApplyCellStyleCmdBoss = ClassID(0x7F0713);
constexpr ClassID kSetTableStyleCmdBoss = ClassID(0x7F0714);
constexpr ClassID kApplyTableAttrCmdBoss = ClassID(0xB61C);
constexpr ClassID kApplyRowAttrCmdBoss = ClassID(0xB6A0);
