// Puts one of this module's receivers on a service's hook when the host
// library loads, so the module receives the reports before any host starts.
#pragma once

template <typename Hook>
struct ReceiverInstaller {
    ReceiverInstaller(Hook (*set)(Hook), Hook receiver) { set(receiver); }
};
