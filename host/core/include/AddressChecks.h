// Whether the build checks memory with AddressSanitizer: ZX_ADDRESS_CHECKS
// is defined then, and the sanitizer's interface (poisoning a region the
// host's own allocators hold, telling what is poisoned) is included.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZX_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_ADDRESS_CHECKS 1
#endif
#endif
#ifdef ZX_ADDRESS_CHECKS
#include <sanitizer/asan_interface.h>
#endif
