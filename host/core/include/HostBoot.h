// The boot the process runs in, as the system names it: one reader for
// every part that tells what this boot wrote from what an earlier one did
// (the owners of temporary files, the download records of a cache).
#pragma once
#include <string>

namespace HostBoot {
// This boot's ID as /proc/sys/kernel/random/boot_id gives it, without its
// line's end ("0b6c...-...-..."); "" when it cannot be read or is no one
// word of printable characters. Read once a process (a fork keeps it).
const std::string& GetID();
}  // namespace HostBoot
