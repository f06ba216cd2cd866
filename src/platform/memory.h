// How much memory a pass may take before it fails with error 7 instead of
// being killed by the system.
#pragma once

#include <cstdint>

namespace orbicand {

std::uint64_t AvailableMemoryBytes();

}  // namespace orbicand
