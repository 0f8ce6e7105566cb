#include "MTTreeviewEventHandler.h"

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTTreeContextCommands.h"
#include "TreeViewIDs.h"
#include "ZantrixID.h"

namespace {

// The host's handling of tree nodes on the same widget.
InterfacePtr<IEventHandler> QueryDefault(IPMUnknown* boss) {
    return InterfacePtr<IEventHandler>(boss, IID_ITREENODEDEFAULTHANDLER);
}

}  // namespace

bool16 MTTreeviewEventHandler::LButtonDn(IEvent* e) {
    InterfacePtr<IEventHandler> host = QueryDefault(this);
    return host ? host->LButtonDn(e) : kFalse;
}

bool16 MTTreeviewEventHandler::LButtonUp(IEvent* e) {
    InterfacePtr<IEventHandler> host = QueryDefault(this);
    return host ? host->LButtonUp(e) : kFalse;
}

bool16 MTTreeviewEventHandler::RButtonDn(IEvent* e) {
    InterfacePtr<IControlView> node(this, UseDefaultIID());
    if (!MTTreeContextCommands::HasContextCommands(node)) {
        // No context commands here: the default handling of the button's release.
        InterfacePtr<IEventHandler> host = QueryDefault(this);
        return host ? host->RButtonUp(e) : kFalse;
    }
    return MTTreeContextCommands::RightClick(node);
}

bool16 MTTreeviewEventHandler::RButtonUp(IEvent*) { return kFalse; }

bool16 MTTreeviewEventHandler::LDoubleClick(IEvent* e) {
    InterfacePtr<IEventHandler> host = QueryDefault(this);
    return host ? host->LDoubleClick(e) : kFalse;
}

bool16 MTTreeviewEventHandler::MouseDrag(IEvent* e) {
    InterfacePtr<IEventHandler> host = QueryDefault(this);
    return host ? host->MouseDrag(e) : kFalse;
}

HOST_REGISTER_IMPL(MTTreeviewEventHandler, kMTTreeviewEventHandlerImpl)
