// The host's vector.
#pragma once
#include <vector>

template <class T>
using K2Vector = std::vector<T>;
