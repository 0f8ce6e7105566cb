// The plug-in's factory list: one entry per built implementation, in the
// order of the list of IDs (ZantrixIDList.h). Referencing every factory
// keeps the linker from dropping one.
#pragma once
#include "InterfaceFactory.h"

struct MTFactoryEntry {
    ImplementationID id;
    InterfaceFactory* (*factory)();
};

extern const MTFactoryEntry kMTFactories[];
extern const int32 kMTFactoryCount;
