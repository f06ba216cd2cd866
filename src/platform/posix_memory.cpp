#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "platform/memory.h"

namespace orbicand {

std::uint64_t AvailableMemoryBytes() {
  std::uint64_t available = UINT64_MAX;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        available = static_cast<std::uint64_t>(kb) * 1024;
        break;
      }
    }
    std::fclose(f);
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(limit.rlim_cur) < available)
    available = static_cast<std::uint64_t>(limit.rlim_cur);
  return available;
}

void ReuseFreedMemory() {
  // Buffers below the threshold come from the heap, not from a mapping of
  // their own that is unmapped when they are freed; the heap keeps what is
  // freed until it exceeds the trim threshold.
  constexpr int kLargestHeapBuffer = 32 << 20;  // glibc's upper limit on 64-bit systems
  constexpr int kKeptFreeMemory = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBuffer);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
}

}  // namespace orbicand
