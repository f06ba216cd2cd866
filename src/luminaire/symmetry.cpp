/*
 * Folds a horizontal angle onto the sorted planes of a type C table. ClassifySymmetry reads the
 * coverage from the first and last plane, MixForAngle mirrors or wraps the angle to match it, and
 * MixBetween picks the bracketing planes and their weight.
 */
#include "luminaire/symmetry.h"

#include <algorithm>
#include <cmath>

namespace orbicand {
namespace {

double CircularDistance(double a, double b) {
  // For example, 350 and 10 differ by 340, which folds to 20.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

PlaneMix MixBetween(double a, const std::vector<float>& angles) {
  const auto upper =
      std::upper_bound(angles.begin(), angles.end(), a, [](double x, float y) { return x < static_cast<double>(y); });
  // Needs a >= angles.front(). upper_bound skips equal angles, so hi > lo below; with {0, 30, 60}
  // and a = 45, i = 1 and t = 0.5.
  const std::size_t i = static_cast<std::size_t>(upper - angles.begin()) - 1;  // angles[i] <= a
  if (i + 1 >= angles.size() || static_cast<double>(angles[i]) == a) return PlaneMix{i, i, 0.0};
  const double lo = angles[i], hi = angles[i + 1];
  return PlaneMix{i, i + 1, (a - lo) / (hi - lo)};
}

PhotometricType PhotometricTypeOf(std::int32_t code) {
  // Any code but 2 or 3, including 0 or a negative code, counts as type C.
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
      // 200 becomes 20, 100 becomes 80, 300 becomes 60.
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
  return MixBetween(h, a);
}

}  // namespace orbicand
