// Host product and locale. The product feature-set number is set per host
// instance (layout-host --product). A product class P holds when the
// number is above 0xFEFF or its bits 0xFF00 equal P.
#pragma once
#include <string>
#include "HostTypes.h"

namespace LocaleSetting {
uint32 GetProductFS();
void SetProductFS(uint32 fs);
bool16 IsProductClass(uint32 productClass);
const std::string& GetLocaleName();
void SetLocaleName(const std::string& locale);
}  // namespace LocaleSetting

constexpr uint32 kInDesignProductFS = 0x100;
constexpr uint32 kInCopyProductFS = 0x200;
constexpr uint32 kServerProductFS = 0x400;
