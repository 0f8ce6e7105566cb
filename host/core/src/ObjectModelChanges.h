// How often the object model changed: an implementation registered, a
// class declared or added to, a plug-in unregistered, the model reset.
// What is kept from the model for a class (a service provider's signals, a
// unit made once) stays valid while the count is the same.
#pragma once
#include <memory>
#include <vector>

#include "HostTypes.h"

uint64 CountObjectModelChanges();

// The classes with the interface (as ObjectModel::GetClassesWithInterface
// gives them), made once while the model stays the same. Shared: a list
// being walked stays whole when the model changes meanwhile.
std::shared_ptr<const std::vector<ClassID>> GetKeptClassesWithInterface(PMIID iid);
