// What memory the machine can give a new allocation: /proc/meminfo and the control group's limit.
#pragma once

#include <cstdint>

// MemAvailable plus free swap, no more than the control group's limit leaves (memory.max less
// memory.current under cgroup v2, memory.limit_in_bytes less memory.usage_in_bytes under v1, at
// the group and each of its parents). The files are read under raiz: "" for the machine itself,
// a directory standing for its root otherwise. -1 when /proc/meminfo cannot be read.
std::int64_t memoria_disponivel(const char *raiz);
