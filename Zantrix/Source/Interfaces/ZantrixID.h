// The plug-in's fixed identifiers. Class, interface, implementation,
// action and widget IDs are separate spaces that all start at the plug-in
// prefix, so one number means different things in different spaces.
#pragma once
#include "HostTypes.h"
#include "ZantrixIDList.h"

constexpr uint32 kMTPrefix = 0x149700;
constexpr PluginID kMTPluginID = PluginID(kMTPrefix);

// Interfaces, classes, implementations, actions and widgets, from the one
// list of IDs.
#define ZX_DECLARE_INTERFACE_ID(name, offset) constexpr PMIID name = PMIID(kMTPrefix + (offset));
#define ZX_DECLARE_CLASS_ID(name, offset) constexpr ClassID name = ClassID(kMTPrefix + (offset));
#define ZX_DECLARE_IMPLEMENTATION_ID(name, offset, state) \
    constexpr ImplementationID name = ImplementationID(kMTPrefix + (offset));
#define ZX_DECLARE_ACTION_ID(name, offset) constexpr ActionID name = ActionID(kMTPrefix + (offset));
#define ZX_DECLARE_WIDGET_ID(name, offset) constexpr WidgetID name = WidgetID(kMTPrefix + (offset));
ZX_INTERFACE_IDS(ZX_DECLARE_INTERFACE_ID)
ZX_CLASS_IDS(ZX_DECLARE_CLASS_ID)
ZX_IMPLEMENTATION_IDS(ZX_DECLARE_IMPLEMENTATION_ID)
ZX_ACTION_IDS(ZX_DECLARE_ACTION_ID)
ZX_WIDGET_IDS(ZX_DECLARE_WIDGET_ID)
#undef ZX_DECLARE_INTERFACE_ID
#undef ZX_DECLARE_CLASS_ID
#undef ZX_DECLARE_IMPLEMENTATION_ID
#undef ZX_DECLARE_ACTION_ID
#undef ZX_DECLARE_WIDGET_ID

// Session-store notifications: change class (the command's class) and
// protocol (the store's interface).
constexpr ClassID kMTChangeOptionsCmdChange = kMTChangeOptionsCmdBoss;
constexpr PMIID kMTOptionsProtocol = IID_IMTOPTIONS;
