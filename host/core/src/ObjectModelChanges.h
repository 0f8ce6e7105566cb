// How often the object model changed: an implementation registered, a
// class declared or added to, a plug-in unregistered, the model reset.
// What is kept from the model for a class (a service provider's signals, a
// unit made once) stays valid while the count is the same.
#pragma once
#include "HostTypes.h"

uint64 CountObjectModelChanges();
