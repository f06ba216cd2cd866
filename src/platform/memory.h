// How much memory a pass may take before it fails with error 7 instead of
// being killed by the system.
#pragma once

#include <cstdint>

namespace orbicand {

std::uint64_t AvailableMemoryBytes();

// Keeps the memory of freed buffers of up to tens of megabytes for the next
// ones, rather than returning it to the system and taking fresh pages for
// every map (a conversion makes a few such buffers per map, many maps in a run).
void ReuseFreedMemory();

}  // namespace orbicand
