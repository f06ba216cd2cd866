#include "classic/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbicand {
namespace {

constexpr int kRows = 360;
constexpr int kColumns = 720;
constexpr double kDegree = std::numbers::pi / 180.0;

float Mix(const IntensityProfile& lower, const IntensityProfile& upper, double t, int bin) {
  const float a = lower[static_cast<std::size_t>(bin)];
  if (t == 0.0) return a;
  const float b = upper[static_cast<std::size_t>(bin)];
  return static_cast<float>((1.0 - t) * static_cast<double>(a) + t * static_cast<double>(b));
}

}  // namespace

SphereMap BuildSphereMap(const std::vector<Plane>& planesInFileOrder, const std::vector<IntensityProfile>& profiles,
                         PhotometricType type) {
  SphereMap map;
  if (planesInFileOrder.empty()) return map;
  std::vector<Plane> planes = planesInFileOrder;
  std::stable_sort(planes.begin(), planes.end(), [](const Plane& x, const Plane& y) { return x.angle < y.angle; });
  std::vector<float> angles;
  for (const Plane& p : planes) angles.push_back(p.angle);

  if (type == PhotometricType::kC) {
    // Whole columns: each column mixes two planes' profiles bin by bin.
    const Symmetry symmetry = ClassifySymmetry(angles);
    for (int c = 0; c < kColumns; ++c) {
      const PlaneMix m = MixForAngle(c / 2.0, angles, symmetry);
      for (int r = 0; r < kRows; ++r)
        map.values[static_cast<std::size_t>(r) * kColumns + static_cast<std::size_t>(c)] =
            Mix(profiles[planes[m.lower].profile], profiles[planes[m.upper].profile], m.t, r + 1);
    }
    return map;
  }

  // Types A and B. Axes of the luminaire: z up, x towards the map's 0 degree
  // column, y towards its 90 degree column. The photometric axis (vertical 0,
  // horizontal 0) points down (-z), so the beam lands at the map's top row as
  // a downlight's does; a positive vertical angle tilts towards +x and a
  // positive horizontal angle towards +y.
  //   Type B (polar axis y, horizontal): vertical angle V turns the plane
  //     about y; horizontal angle H is measured in the plane towards +y.
  //     d = cos H (sin V x - cos V z) + sin H y
  //   Type A (polar axis x): horizontal angle H turns the plane about x;
  //     vertical angle V is measured in the plane towards +x.
  //     d = cos V (sin H y - cos H z) + sin V x
  // Horizontal angles that start at 0 describe one side only: the other side
  // is its mirror image (H and -H alike).
  const bool mirrored = angles.front() >= 0.0f;
  for (int r = 0; r < kRows; ++r) {
    const double v = (r + 1) / 2.0 * kDegree;
    for (int c = 0; c < kColumns; ++c) {
      const double h = c / 2.0 * kDegree;
      const double dx = std::sin(v) * std::cos(h), dy = std::sin(v) * std::sin(h), dz = -std::cos(v);
      double vertical, horizontal;
      if (type == PhotometricType::kB) {
        horizontal = std::asin(std::clamp(dy, -1.0, 1.0)) / kDegree;
        vertical = std::atan2(dx, -dz) / kDegree;
      } else {
        vertical = std::asin(std::clamp(dx, -1.0, 1.0)) / kDegree;
        horizontal = std::atan2(dy, -dz) / kDegree;
      }
      if (mirrored) horizontal = std::fabs(horizontal);
      horizontal = std::clamp(horizontal, static_cast<double>(angles.front()), static_cast<double>(angles.back()));
      const PlaneMix m = MixBetween(horizontal, angles);
      const int bin = AngleBin(static_cast<float>(vertical + 90.0));
      map.values[static_cast<std::size_t>(r) * kColumns + static_cast<std::size_t>(c)] =
          Mix(profiles[planes[m.lower].profile], profiles[planes[m.upper].profile], m.t, bin);
    }
  }
  return map;
}

float SphereMaximum(const SphereMap& map) {
  // One value after the other: a value that is not a number takes the place
  // of the maximum, as in the profile's maximum. A block in which the maximum
  // is at least every value (no new maximum, no value that is not a number)
  // changes nothing and is passed over whole.
  constexpr std::size_t kBlock = 16;
  float maximum = 0.0f;
  const std::vector<float>& values = map.values;
  std::size_t i = 0;
  for (; i + kBlock <= values.size(); i += kBlock) {
    bool unchanged = true;
    for (std::size_t j = 0; j < kBlock; ++j) unchanged &= maximum >= values[i + j];
    if (unchanged) continue;
    for (std::size_t j = 0; j < kBlock; ++j)
      if (!(maximum >= values[i + j])) maximum = values[i + j];
  }
  for (; i < values.size(); ++i)
    if (!(maximum >= values[i])) maximum = values[i];
  return maximum;
}

}  // namespace orbicand
