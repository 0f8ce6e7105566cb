#include "MTBrowserEnabling.h"

#include "TGeneric.h"

namespace {

bool Matches(const MTEnablingRow& row, const PMString& templateName, const MTNodeStanding& standing) {
    bool named = !row.templates[0] && templateName.IsEmpty();
    for (int32 i = 0; i < 9 && row.templates[i] && !named; ++i)
        named = templateName.IsEqual(PMString(row.templates[i]), kFalse);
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
    for (int32 i = 0; i < count; ++i)
        if (Matches(rows[i], templateName, standing)) return rows[i].states;
    return fallback;
}

void MTBrowserEnabling::SetButtons(WidgetID panel, const WidgetID (*columns)[5], int32 count, const char* states) {
    for (int32 c = 0; c < count && states[c]; ++c)
        for (int32 b = 0; b < 5 && columns[c][b].IsValid(); ++b)
            TGeneric::EnableControl(columns[c][b], states[c] == '1' ? 1 : 0, panel);
}
