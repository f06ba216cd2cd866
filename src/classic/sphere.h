// Full-sphere maps from every horizontal plane of an IES file.
//
// The map has 360 rows and 720 columns like every map of the tool: row r
// carries vertical angle bin r + 1 (the same half-degree bins as the
// single-plane profile, nadir at the top), column c the horizontal angle c/2
// degrees (column 0 = 0 degrees, increasing to the right).
#pragma once

#include <cstdint>
#include <vector>

#include "classic/profile.h"
#include "luminaire/symmetry.h"

namespace orbicand {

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
