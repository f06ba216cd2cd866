// Full-sphere maps from every horizontal plane of an IES file.
//
// The map has 360 rows and 720 columns like every map of the tool: row r
// carries vertical angle bin r + 1 (the same half-degree bins as the
// single-plane profile, nadir at the top), column c the horizontal angle c/2
// degrees (column 0 = 0 degrees, increasing to the right).
#pragma once

#include <cstdint>
#include <span>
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

// The pixels a map is computed at, by row and column of the map. The map
// takes every one; a probe of it takes a few, because 259200 directions are
// too many for each input of a fuzz target.
struct SphereGrid {
  std::span<const int> rows;
  std::span<const int> columns;
  std::size_t Size() const { return rows.size() * columns.size(); }
};
// All 360 rows and 720 columns, in order.
SphereGrid WholeSphereGrid();

// The values BuildSphereMap gives the grid's pixels, written row-major over
// the grid (`values` holds grid.Size() of them). BuildSphereMap is this over
// the whole grid.
void ComputeSphereValues(const std::vector<Plane>& planes, const std::vector<IntensityProfile>& profiles,
                         PhotometricType type, SphereGrid grid, std::span<float> values);

// The maximum as the profile's is taken: value after value in the order
// given, a value that is not a number taking its place.
float SphereMaximum(std::span<const float> values);
float SphereMaximum(const SphereMap& map);

}  // namespace orbicand
