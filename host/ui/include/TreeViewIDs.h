// Numeric IDs of the tree views of the user-interface host. Where the
// system's code names a host interface or widget by number, that number
// is used here (the selection controller 0x66A and the view manager 0x66B
// are in UIIDs.h); the rest are the host's own, at 0x7F1600 and up.
#pragma once
#include "HostTypes.h"
#include "UIIDs.h"

// Interfaces.
constexpr PMIID IID_ITREEVIEWHIERARCHYADAPTER = PMIID(0x7F1601);
constexpr PMIID IID_ITREEVIEWWIDGETMGR = PMIID(0x7F1602);
constexpr PMIID IID_ITREENODEIDDATA = PMIID(0x7F1603);
// The second event handler of a node widget: the host's default handling
// of clicks (a plug-in's handler passes events on to it).
constexpr PMIID IID_ITREENODEDEFAULTHANDLER = PMIID(0x7F1604);

// A node widget: a panel that knows its node (ITreeNodeIDData) and takes
// mouse events (IEventHandler, the host's default handling). Node widget
// layouts are of this class or of one derived from it.
constexpr ClassID kTreeNodeWidgetBoss = ClassID(0x7F1601);

// The message of a selection change, sent on the tree widget's subject
// with the protocol IID_ITREEVIEWCONTROLLER.
constexpr ClassID kTreeSelectionChangedMessage = ClassID(0x7F1602);

// Implementations (registered under kHostPluginID).
constexpr ImplementationID kTreeViewMgrImpl = ImplementationID(0x7F1601);
constexpr ImplementationID kTreeViewControllerImpl = ImplementationID(0x7F1602);
constexpr ImplementationID kEmptyTreeAdapterImpl = ImplementationID(0x7F1603);
constexpr ImplementationID kDefaultTreeViewWidgetMgrImpl = ImplementationID(0x7F1604);
constexpr ImplementationID kTreeNodeIDDataImpl = ImplementationID(0x7F1605);
constexpr ImplementationID kTreeNodeEventHandlerImpl = ImplementationID(0x7F1606);
// A tree widget's event handler: the wheel scrolls its rows.
constexpr ImplementationID kTreeWheelEventHandlerImpl = ImplementationID(0x7F1607);

// The expander of a node widget (the host's standard tree-node expander).
constexpr WidgetID kTreeNodeExpanderWidgetID = WidgetID(0x61E);
// The host's own node widget layout and its parts.
constexpr WidgetID kTreeNodeWidgetID = WidgetID(0x7F1601);
constexpr WidgetID kTreeNodeIconWidgetID = WidgetID(0x7F1602);
constexpr WidgetID kTreeNodeNameWidgetID = WidgetID(0x7F1603);
constexpr int32 kDefaultTreeNodeView = 0x7F02;

// The row style that the trees use (the node widget layout registered for
// it makes the rows).
constexpr int32 kTreeRowStyle = 2;
