// Mouse events on widgets: the left and right button down and up, the
// double click, the drag and the wheel, each with the position (in the
// widget's coordinates) and the modifier keys held. A widget's event
// handler (IEventHandler on its boss) answers each event kind with a
// method; an answer of kTrue means the event was handled. CEventHandler
// (the host's default, kDefaultEventHandlerImpl) handles nothing; a
// plug-in's handler derives from it and overrides what it handles, and may
// pass an event on to a default handler it keeps on its boss.
#pragma once
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "UIExtrasIDs.h"

// The modifier keys held during an event, as bits of one value.
enum ModifierKey : uint32 {
    kNoModifierKeys = 0,
    kShiftKey = 1u << 0,
    kOptionKey = 1u << 1,   // Alt
    kCommandKey = 1u << 2,  // Ctrl on the desktop
    kControlKey = 1u << 3,
};

class IEvent {
public:
    enum EventType : int32 {
        kLButtonDn = 0,
        kLButtonUp,
        kRButtonDn,
        kRButtonUp,
        kDoubleClick,  // a second left button down
        kMouseDrag,    // moving with the left button down
        kMouseWheel,
    };

    IEvent(EventType type, const PMPoint& where, uint32 modifiers = kNoModifierKeys)
        : fType(type), fWhere(where), fModifiers(modifiers) {}
    // A wheel event: the wheel's steps (positive: away from the user, up)
    // and whether the larger step was asked for (the page step).
    static IEvent MakeWheel(const PMPoint& where, PMReal deltaX, PMReal deltaY, bool16 largerStep,
                            uint32 modifiers = kNoModifierKeys);

    EventType GetType() const { return fType; }
    PMPoint GetLocation() const { return fWhere; }
    uint32 GetModifiers() const { return fModifiers; }
    bool16 ShiftKeyDown() const { return (fModifiers & kShiftKey) != 0; }
    bool16 OptionAltKeyDown() const { return (fModifiers & kOptionKey) != 0; }
    bool16 CmdKeyDown() const { return (fModifiers & kCommandKey) != 0; }
    bool16 ControlKeyDown() const { return (fModifiers & kControlKey) != 0; }
    int32 GetClickCount() const { return fType == kDoubleClick ? 2 : 1; }
    PMReal GetWheelDeltaX() const { return fDeltaX; }
    PMReal GetWheelDeltaY() const { return fDeltaY; }
    bool16 IsLargerStep() const { return fLargerStep; }

    // "ldown", "lup", "rdown", "rup", "doubleclick", "drag", "wheel".
    static const char* GetTypeName(EventType type);

private:
    EventType fType;
    PMPoint fWhere;
    uint32 fModifiers;
    PMReal fDeltaX = 0;
    PMReal fDeltaY = 0;
    bool16 fLargerStep = kFalse;
};

class IEventHandler : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1401 };
    virtual bool16 LButtonDn(IEvent* e) = 0;
    virtual bool16 LButtonUp(IEvent* e) = 0;
    virtual bool16 RButtonDn(IEvent* e) = 0;
    virtual bool16 RButtonUp(IEvent* e) = 0;
    virtual bool16 LDoubleClick(IEvent* e) = 0;
    virtual bool16 MouseDrag(IEvent* e) = 0;
    virtual bool16 MouseWheel(IEvent* e) = 0;
};

// The host's event handler: every event unhandled (kFalse).
class CEventHandler : public CPMUnknown<IEventHandler> {
public:
    explicit CEventHandler(IPMUnknown* boss) : CPMUnknown<IEventHandler>(boss) {}
    bool16 LButtonDn(IEvent*) override { return kFalse; }
    bool16 LButtonUp(IEvent*) override { return kFalse; }
    bool16 RButtonDn(IEvent*) override { return kFalse; }
    bool16 RButtonUp(IEvent*) override { return kFalse; }
    bool16 LDoubleClick(IEvent*) override { return kFalse; }
    bool16 MouseDrag(IEvent*) override { return kFalse; }
    bool16 MouseWheel(IEvent*) override { return kFalse; }
};

// The names the plug-in's design gives the host's handler bases.
typedef CEventHandler DVHostedWidgetEH;

namespace HostMouse {
// Calls the method of the event's kind on the handler; kFalse for nil.
bool16 CallHandler(IEventHandler* handler, IEvent& event);
// Sends the event to the widget's event handler (IID_IEVENTHANDLER on the
// widget's boss); kFalse when it has none or leaves the event unhandled.
bool16 SendEvent(IPMUnknown* widget, IEvent& event);
}  // namespace HostMouse
