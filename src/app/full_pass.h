// The full-sphere pass: every horizontal plane of the file, all five images.
#pragma once

#include <string_view>

#include "app/pass.h"

namespace orbicand {

// Like ComputePass, but pixel (row r, column c) carries vertical bin r + 1 at
// horizontal angle c/2 degrees. For a file with one plane the images equal
// ComputePass's byte for byte.
//
// Planes are read one after another with the same reader as the first plane.
// A file that holds fewer numbers than its table declares: the planes it does
// not hold in full repeat the last plane it holds.
PassImages ComputeFullPass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                           std::uint64_t availableBytes);

}  // namespace orbicand
