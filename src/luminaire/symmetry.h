// What a luminaire's angles mean: its photometric type, and how the
// horizontal planes of a type C table cover the circle. The classic
// full-sphere maps and the continuous distribution fold angles the same way,
// in single precision, so that both agree on which planes a direction uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbicand {

// The 6th header number.
enum class PhotometricType { kC = 1, kB = 2, kA = 3 };
PhotometricType PhotometricTypeOf(std::int32_t code);

// How the horizontal planes of a type C file cover the circle.
enum class Symmetry {
  kUniform,    // one plane: the same profile all around
  kQuadrant,   // 0..90: mirrored into all four quadrants
  kBilateral,  // 0..180: mirrored across the 0-180 plane
  kAcross90,   // 90..270: mirrored across the 90-270 plane
  kFull,       // 0..360: as given, 360 is 0
  kPartial,    // anything else: outside the planes, the nearest plane
};
Symmetry ClassifySymmetry(const std::vector<float>& sortedAngles);

// Where a column's value comes from: planes `lower` and `upper` of the
// sorted planes, mixed as (1 - t) lower + t upper.
struct PlaneMix {
  std::size_t lower = 0;
  std::size_t upper = 0;
  double t = 0;
};
// The interval of the sorted angles that holds a, already inside [first, last].
PlaneMix MixBetween(double a, const std::vector<float>& sortedAngles);

// The horizontal angle h (degrees, 0..360) folded by the symmetry into the
// planes' range, then placed between two planes.
PlaneMix MixForAngle(double h, const std::vector<float>& sortedAngles, Symmetry symmetry);

}  // namespace orbicand
