/*
 * Reads a widget's tip and reports it as an event with both the raw and the translated text.
 */
#include "Tips.h"

#include "HostRegistration.h"
#include "StringTables.h"

namespace {

void RegisterTips() { ObjectModel::Get().DefineName("IID_ITIP", IID_ITIP.Get()); }

// Registers when this module's static objects are built, so nothing has to call RegisterTips by
// name.
const HostModuleRegistrar gRegistrar(&RegisterTips);

}  // namespace

namespace HostTips {

PMString GetTip(IControlView* widget, bool16* translatable) {
    // Cleared first, so the early return for a missing widget or tip leaves a defined answer.
    if (translatable) *translatable = kFalse;
    InterfacePtr<ITip> tip(widget, IID_ITIP);
    if (!widget || !tip) return PMString();
    const PMRect frame = widget->GetFrame();
    // Asks at the middle of the frame, as if pointed at there: left 10 and right 50 ask at 30.
    const PMString text =
        tip->GetTipText(PMPoint((frame.Left() + frame.Right()) / 2, (frame.Top() + frame.Bottom()) / 2));
    if (translatable) *translatable = text.IsTranslatable();
    return text;
}

UIEvent DumpTip(IControlView* widget) {
    bool16 translatable = kFalse;
    const PMString tip = GetTip(widget, &translatable);
    PMString shown(tip);
    // Only a translatable text is looked up; otherwise key and text are the same.
    if (translatable) shown.Translate();
    UIEvent event("tip");
    if (widget) event.AddID("widget", widget->GetWidgetID().Get());
    event.AddText("key", tip.GetUTF8String());
    event.AddText("text", shown.GetUTF8String());
    event.AddFlag("translatable", translatable != kFalse);
    return event;
}

}  // namespace HostTips
