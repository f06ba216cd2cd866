#include "profile/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbicand {
namespace {

constexpr int kRows = 360;
constexpr int kColumns = 720;
constexpr double kDegree = std::numbers::pi / 180.0;

// The interval of sorted angles holding a, already inside [first, last].
PlaneMix Between(double a, const std::vector<float>& angles) {
  const auto upper =
      std::upper_bound(angles.begin(), angles.end(), a, [](double x, float y) { return x < static_cast<double>(y); });
  const std::size_t i = static_cast<std::size_t>(upper - angles.begin()) - 1;  // angles[i] <= a
  if (i + 1 >= angles.size() || static_cast<double>(angles[i]) == a) return PlaneMix{i, i, 0.0};
  const double lo = angles[i], hi = angles[i + 1];
  return PlaneMix{i, i + 1, (a - lo) / (hi - lo)};
}

double CircularDistance(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

float Mix(const IntensityProfile& lower, const IntensityProfile& upper, double t, int bin) {
  const float a = lower[static_cast<std::size_t>(bin)];
  if (t == 0.0) return a;
  const float b = upper[static_cast<std::size_t>(bin)];
  return static_cast<float>((1.0 - t) * static_cast<double>(a) + t * static_cast<double>(b));
}

}  // namespace

PhotometricType PhotometricTypeOf(std::int32_t code) {
  if (code == 2) return PhotometricType::kB;
  if (code == 3) return PhotometricType::kA;
  return PhotometricType::kC;
}

Symmetry ClassifySymmetry(const std::vector<float>& a) {
  if (a.size() <= 1) return Symmetry::kUniform;
  const float first = a.front(), last = a.back();
  if (first == 0.0f && last == 90.0f) return Symmetry::kQuadrant;
  if (first == 0.0f && last == 180.0f) return Symmetry::kBilateral;
  if (first == 90.0f && last == 270.0f) return Symmetry::kAcross90;
  if (first == 0.0f && last == 360.0f) return Symmetry::kFull;
  return Symmetry::kPartial;
}

PlaneMix MixForAngle(double h, const std::vector<float>& a, Symmetry symmetry) {
  switch (symmetry) {
    case Symmetry::kUniform: return PlaneMix{};
    case Symmetry::kQuadrant:
      if (h > 270.0)
        h = 360.0 - h;
      else if (h > 180.0)
        h = h - 180.0;
      else if (h > 90.0)
        h = 180.0 - h;
      break;
    case Symmetry::kBilateral:
      if (h > 180.0) h = 360.0 - h;
      break;
    case Symmetry::kAcross90:
      // The 0 degree side is the mirror image of the 180 degree side.
      if (h < 90.0 || h > 270.0) h = std::fmod(540.0 - h, 360.0);
      break;
    case Symmetry::kFull: break;
    case Symmetry::kPartial: {
      const double first = a.front(), last = a.back();
      if (h >= first && h <= last) break;
      // Outside the planes: the nearest of the two end planes, around the circle.
      return CircularDistance(h, last) < CircularDistance(h, first) ? PlaneMix{a.size() - 1, a.size() - 1, 0.0}
                                                                    : PlaneMix{0, 0, 0.0};
    }
  }
  h = std::clamp(h, static_cast<double>(a.front()), static_cast<double>(a.back()));
  return Between(h, a);
}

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
      const PlaneMix m = Between(horizontal, angles);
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
