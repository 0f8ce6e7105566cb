// Mouse events and their dispatch to a widget's event handler.
#include "MouseEvents.h"

#include "HostRegistration.h"

namespace {

void RegisterDefaultEventHandler() { RegisterHostImpl<CEventHandler>(kDefaultEventHandlerImpl); }

// Its constructor receives the registration function during static initialisation, so nothing here
// has to call it.
const HostModuleRegistrar gRegistrar(&RegisterDefaultEventHandler);

}  // namespace

// Only wheel events get deltas here; the position and modifiers go through the constructor.
IEvent IEvent::MakeWheel(const PMPoint& where, PMReal deltaX, PMReal deltaY, bool16 largerStep, uint32 modifiers) {
    IEvent e(kMouseWheel, where, modifiers);
    e.fDeltaX = deltaX;
    e.fDeltaY = deltaY;
    e.fLargerStep = largerStep;
    return e;
}

const char* IEvent::GetTypeName(EventType type) {
    switch (type) {
        case kLButtonDn:
            return "ldown";
        case kLButtonUp:
            return "lup";
        case kRButtonDn:
            return "rdown";
        case kRButtonUp:
            return "rup";
        case kDoubleClick:
            return "doubleclick";
        case kMouseDrag:
            return "drag";
        case kMouseWheel:
            return "wheel";
    }
    // Reached only by a value outside the listed types; callers get an empty string, not null.
    return "";
}

namespace HostMouse {

// The result is the handler's own answer; a null handler or an unlisted event type gives kFalse.
// The handler receives the address of the caller's event, not of a copy.
bool16 CallHandler(IEventHandler* handler, IEvent& event) {
    if (!handler) return kFalse;
    switch (event.GetType()) {
        case IEvent::kLButtonDn:
            return handler->LButtonDn(&event);
        case IEvent::kLButtonUp:
            return handler->LButtonUp(&event);
        case IEvent::kRButtonDn:
            return handler->RButtonDn(&event);
        case IEvent::kRButtonUp:
            return handler->RButtonUp(&event);
        case IEvent::kDoubleClick:
            return handler->LDoubleClick(&event);
        case IEvent::kMouseDrag:
            return handler->MouseDrag(&event);
        case IEvent::kMouseWheel:
            return handler->MouseWheel(&event);
    }
    return kFalse;
}

bool16 SendEvent(IPMUnknown* widget, IEvent& event) {
    if (!widget) return kFalse;
    // The smart pointer keeps the handler referenced until the call returns. A widget without a
    // handler leaves it null, which CallHandler answers with kFalse.
    InterfacePtr<IEventHandler> handler(widget, UseDefaultIID());
    return CallHandler(handler.get(), event);
}

}  // namespace HostMouse
