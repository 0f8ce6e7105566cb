#include "MTTreeviewEventHandler.h"

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTTreeContextCommands.h"
#include "TreeViewIDs.h"
#include "ZantrixID.h"

namespace {

// The host's handling of tree nodes on the same widget, for the event.
bool16 PassOn(IPMUnknown* boss, bool16 (IEventHandler::*handle)(IEvent*), IEvent* e) {
    InterfacePtr<IEventHandler> host(boss, IID_ITREENODEDEFAULTHANDLER);
    return host ? (host.get()->*handle)(e) : kFalse;
}

}  // namespace

bool16 MTTreeviewEventHandler::LButtonDn(IEvent* e) { return PassOn(this, &IEventHandler::LButtonDn, e); }

bool16 MTTreeviewEventHandler::LButtonUp(IEvent* e) { return PassOn(this, &IEventHandler::LButtonUp, e); }

bool16 MTTreeviewEventHandler::RButtonDn(IEvent* e) {
    InterfacePtr<IControlView> node(this, UseDefaultIID());
    // No context commands here: the default handling of the button's release.
    if (!MTTreeContextCommands::HasContextCommands(node)) return PassOn(this, &IEventHandler::RButtonUp, e);
    return MTTreeContextCommands::RightClick(node);
}

bool16 MTTreeviewEventHandler::RButtonUp(IEvent*) { return kFalse; }

bool16 MTTreeviewEventHandler::LDoubleClick(IEvent* e) { return PassOn(this, &IEventHandler::LDoubleClick, e); }

bool16 MTTreeviewEventHandler::MouseDrag(IEvent* e) { return PassOn(this, &IEventHandler::MouseDrag, e); }

HOST_REGISTER_IMPL(MTTreeviewEventHandler, kMTTreeviewEventHandlerImpl)
