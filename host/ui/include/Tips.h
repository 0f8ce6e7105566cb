// Tool tips. A widget shows a tip when its boss serves ITip: the host asks
// it for the text of the tip at the mouse location. A tip that is
// translatable is a string key, shown translated; one that is not is shown
// as it is. AbstractTip is the host's base: it stores nothing and answers
// the empty tip; a plug-in derives from it and answers GetTipText.
// HostTips::GetTip is what the host does when the mouse rests on a widget
// (the session's `tip WIDGET` step reports it as a "tip" event).
#pragma once
#include "IControlView.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIEvents.h"

constexpr PMIID IID_ITIP = PMIID(0x7F1420);

class ITip : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1420 };
    virtual PMString GetTipText(const PMPoint& mouseLocation) = 0;
    virtual bool16 UpdateToolTipOnMouseMove() = 0;
    virtual void SetTipText(PMString text) = 0;
};

class AbstractTip : public CPMUnknown<ITip> {
public:
    explicit AbstractTip(IPMUnknown* boss) : CPMUnknown<ITip>(boss) {}
    PMString GetTipText(const PMPoint&) override { return PMString(); }
    bool16 UpdateToolTipOnMouseMove() override { return kFalse; }
    void SetTipText(PMString) override {}
};

namespace HostTips {
// The tip of the widget: its ITip's text at the widget's centre; empty when
// the boss serves no ITip. *translatable tells how it is shown.
PMString GetTip(IControlView* widget, bool16* translatable = nil);
// The "tip" event of a widget: widget, key (the tip as answered), text (as
// shown) and translatable.
UIEvent DumpTip(IControlView* widget);
}  // namespace HostTips
