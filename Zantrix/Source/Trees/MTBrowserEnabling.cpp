/*
 * Turns a template and its node's place into button states and puts them on a panel. FindStates
 * walks the caller's rows in order, asking Matches about each, and SetButtons applies the text
 * found, one character to a column. Nothing is kept between calls.
 */
#include "MTBrowserEnabling.h"

#include "IPanelControlData.h"
#include "MTWidgetHelper.h"
#include "TCaselessName.h"
#include "TGeneric.h"

namespace {

bool Matches(const MTEnablingRow& row, const TCaselessName& templateName, const MTNodeStanding& standing) {
    // The empty template matches just a row without names. In other rows the loop ends at the
    // first nil or after nine names, so a full row needs no nil.
    bool named = !row.templates[0] && templateName.Is("");
    for (int32 i = 0; i < 9 && row.templates[i] && !named; ++i) named = templateName.Is(row.templates[i]);
    if (!named) return false;
    switch (row.place) {
        case MTNodePlace::kTopLevel:
            return standing.topLevel;
        case MTNodePlace::kNotTopLevel:
            return !standing.topLevel;
        case MTNodePlace::kInSnapshots:
            return standing.inSnapshots;
        case MTNodePlace::kNotInSnapshots:
            return !standing.inSnapshots;
        case MTNodePlace::kAny:
            break;
    }
    return true;
}

}  // namespace

const char* MTBrowserEnabling::FindStates(const MTEnablingRow* rows, int32 count, const PMString& templateName,
                                          const MTNodeStanding& standing, const char* fallback) {
    const TCaselessName name(templateName);
    for (int32 i = 0; i < count; ++i)
        if (Matches(rows[i], name, standing)) return rows[i].states;
    return fallback;
}

void MTBrowserEnabling::SetButtons(WidgetID panel, const WidgetID (*columns)[5], int32 count, const char* states) {
    // The panel is found once for all its buttons.
    const InterfacePtr<IPanelControlData> data = MTWidgetHelper::QueryPanelData(panel);
    if (!data) return;
    // Columns beyond the end of the states text keep their present state.
    for (int32 c = 0; c < count && states[c]; ++c)
        for (int32 b = 0; b < 5 && columns[c][b].IsValid(); ++b)
            TGeneric::EnableControl(columns[c][b], states[c] == '1' ? 1 : 0, data);
}
