#include <windows.h>

#include <algorithm>
#include <mutex>

#include "platform/memory.h"

namespace orbicand {

std::uint64_t AvailableMemoryBytes() {
  // The converter asks from several threads; some systems' implementations
  // of the call are not safe for that.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return UINT64_MAX;
  return std::min<std::uint64_t>(status.ullAvailPhys + status.ullAvailPageFile / 2, status.ullAvailVirtual);
}

// The Windows heap keeps freed blocks for reuse already.
void ReuseFreedMemory() {}

}  // namespace orbicand
