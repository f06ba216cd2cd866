// What a file states against what its intensities give: EULUMDAT's light
// output ratio and downward flux fraction (percent).
#pragma once

#include <string>
#include <vector>

#include "luminaire/luminaire.h"
#include "photometry/figures.h"

namespace orbicand {

// Stated and computed differ by more than this before a warning says so.
inline constexpr double kStatedTolerance = 2;  // percentage points

struct LdtComparison {
  double lorlStated = 0, lorlComputed = 0;
  double dffStated = 0, dffComputed = 0;
  std::vector<std::string> warnings;
};

// A luminaire read from EULUMDAT (empty for any other); `downwardFlux` the
// lumens below the horizontal.
LdtComparison CompareLdt(const Luminaire& l, const Photometry& p, double downwardFlux);

}  // namespace orbicand
