// The browsers' enabling tables: each row names its templates (compared
// ignoring case, the first matching row deciding), where the node must
// stand, and the state of each button column as a text of '1' and '0'.
#pragma once
#include "PMString.h"
#include "UIIDs.h"
#include "ZantrixID.h"

enum class MTNodePlace { kAny, kTopLevel, kNotTopLevel, kInSnapshots, kNotInSnapshots };

struct MTEnablingRow {
    const char* templates[9];  // ends at the first nil; none: the empty template
    MTNodePlace place;
    const char* states;  // one '1' or '0' per column
};

struct MTNodeStanding {
    bool topLevel;
    bool inSnapshots;
};

namespace MTBrowserEnabling {
// The states of the first row that matches; `fallback` when none does.
const char* FindStates(const MTEnablingRow* rows, int32 count, const PMString& templateName,
                       const MTNodeStanding& standing, const char* fallback);
// Sets the buttons of each column (a column may hold several buttons,
// ended by kInvalidWidgetID) from the states.
void SetButtons(WidgetID panel, const WidgetID (*columns)[5], int32 count, const char* states);
}  // namespace MTBrowserEnabling
