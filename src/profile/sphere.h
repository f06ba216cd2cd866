// Full-sphere maps from every horizontal plane of an IES file.
//
// The map has 360 rows and 720 columns like every map of the tool: row r
// carries vertical angle bin r + 1 (the same half-degree bins as the
// single-plane profile, nadir at the top), column c the horizontal angle c/2
// degrees (column 0 = 0 degrees, increasing to the right).
#pragma once

#include <cstdint>
#include <vector>

#include "profile/profile.h"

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
// The horizontal angle h (degrees, 0..360) folded by the symmetry into the
// planes' range, then placed between two planes.
PlaneMix MixForAngle(double h, const std::vector<float>& sortedAngles, Symmetry symmetry);

// 360 x 720 single values, row-major, top row first.
struct SphereMap {
  std::vector<float> values = std::vector<float>(360u * 720u, 0.0f);
  float At(int row, int column) const {
    return values[static_cast<std::size_t>(row) * 720u + static_cast<std::size_t>(column)];
  }
};

// One plane: its horizontal angle and which of the profiles it shows (planes
// that a file does not hold in full share the last profile it holds).
struct Plane {
  float angle = 0;
  std::size_t profile = 0;
};

// Builds the map from the planes (in file order) and their profiles. For type C the rows are
// the planes' bins directly. For types A and B each pixel's direction is
// turned into the type's own angles (see sphere.cpp for the axes) and looked
// up in profiles whose bins hold vertical angle + 90 degrees.
SphereMap BuildSphereMap(const std::vector<Plane>& planes, const std::vector<IntensityProfile>& profiles,
                         PhotometricType type);

float SphereMaximum(const SphereMap& map);

}  // namespace orbicand
