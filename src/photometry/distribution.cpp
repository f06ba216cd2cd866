/*
 * Builds a sorted Distribution from a luminaire's table, then evaluates and integrates it.
 * MakeDistribution sorts the planes and vertical angles, reorders the candela to match, and
 * classifies symmetry from float copies of the plane angles. IntensityToward turns a direction
 * into the angle pair of the photometric type and interpolates linearly. For type C it mixes
 * planes through MixForAngle; for types A and B it mixes between planes. PlaneWeights and
 * ZonalIntegral integrate the piecewise-linear table exactly, and FluxWithinCone combines them for
 * type C but samples a grid for types A and B.
 */
#include "photometry/distribution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orbicand {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The order that sorts `values` ascending, stable.
std::vector<std::size_t> AscendingOrder(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so equal angles keep their file order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  return order;
}

// The narrowest feature the angles can draw: half the span of three
// neighbouring angles (two angles a hair apart, as some files give around a
// joint, draw no narrower a feature than their neighbours allow).
double FinestStep(const std::vector<double>& a, double finest) {
  // With two angles the step is their gap: 0 and 90 give 90.
  if (a.size() == 2 && a[1] > a[0]) return std::min(finest, a[1] - a[0]);
  // For angles 0, 44.9, 45, 90 the spans give 22.5 and 22.55, so the step is 22.5 and not the 0.1
  // between the close pair.
  for (std::size_t k = 1; k + 1 < a.size(); ++k)
    if (a[k + 1] > a[k - 1]) finest = std::min(finest, (a[k + 1] - a[k - 1]) / 2);
  return finest;
}

// The interval of ascending `angles` that holds x: angles[k] <= x <= angles[k + 1].
std::size_t IntervalOf(const std::vector<double>& angles, double x) {
  const auto upper = std::upper_bound(angles.begin(), angles.end(), x);
  // An x below the first angle gives interval 0. The clamp below makes an x at or past the last
  // angle use the last interval, so at least two angles are needed.
  const std::size_t k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(upper - angles.begin() - 1, 0));
  return std::min(k, angles.size() - 2);
}

// One plane's intensity at vertical angle v: linear between the angles, zero outside them.
double AlongPlane(const Distribution& d, std::size_t plane, double v) {
  const std::vector<double>& a = d.vertical;
  const std::vector<double>& values = d.candela[plane];
  // The negated test also returns 0 for a NaN angle.
  if (!(v >= a.front() && v <= a.back())) return 0;
  if (a.size() == 1) return values[0];
  const std::size_t k = IntervalOf(a, v);
  const double width = a[k + 1] - a[k];
  // A zero-width interval from a repeated angle takes the later value.
  if (width <= 0) return values[k + 1];
  const double t = (v - a[k]) / width;
  // For angles 0 and 10 holding 100 and 200 cd, v = 2.5 gives t = 0.25 and 125 cd.
  return values[k] + t * (values[k + 1] - values[k]);
}

std::vector<float> AsSingles(const std::vector<double>& a) { return std::vector<float>(a.begin(), a.end()); }

// Types A and B: the horizontal angle between two planes (zero weight outside them).
double MixedPlanes(const Distribution& d, double horizontal, double vertical) {
  const std::vector<double>& h = d.planeAngles;
  // When the planes start at or above zero, a negative horizontal angle is read from its positive
  // mirror.
  if (d.mirrored) horizontal = std::fabs(horizontal);
  if (!(horizontal >= h.front() && horizontal <= h.back())) return 0;
  if (h.size() == 1) return AlongPlane(d, 0, vertical);
  const std::size_t k = IntervalOf(h, horizontal);
  const double width = h[k + 1] - h[k];
  // A zero-width gap gives t = 1, so only the upper plane counts. The lines below skip reading any
  // plane whose weight is zero.
  const double t = width > 0 ? (horizontal - h[k]) / width : 1.0;
  const double lower = t < 1 ? AlongPlane(d, k, vertical) : 0;
  const double upper = t > 0 ? AlongPlane(d, k + 1, vertical) : 0;
  return (1 - t) * lower + t * upper;
}

// The integral of (p + q (x - m)) sin x over [m - h, m + h], in radians.
double LinearTimesSin(double m, double h, double p, double q) {
  // sin h - h cos h, without cancellation for small h.
  const double h2 = h * h;
  // The series h^3/3 - h^5/30 stands in for sin h - h cos h, which loses digits to cancellation
  // when h is small.
  const double oddPart = h < 1e-3 ? h * h2 * (1.0 / 3 - h2 / 30) : std::sin(h) - h * std::cos(h);
  // Put x = m + u: the constant term integrates to 2 p sin m sin h, and q u sin(m + u) leaves only
  // q cos m times the integral of u sin u, which is 2 (sin h - h cos h).
  return 2 * p * std::sin(m) * std::sin(h) + 2 * q * std::cos(m) * oddPart;
}

// The places in [0, 360] where a plane's weight, as a function of C, changes slope.
std::vector<double> WeightBreaks(const Distribution& d) {
  std::vector<double> breaks = {0, 90, 180, 270, 360};
  const std::vector<double>& a = d.planeAngles;
  for (const double x : a) {
    switch (d.symmetry) {
      case Symmetry::kUniform: break;
      // A plane at 30 under quadrant symmetry breaks at 30, 150, 210 and 330.
      case Symmetry::kQuadrant: breaks.insert(breaks.end(), {x, 180 - x, 180 + x, 360 - x}); break;
      case Symmetry::kBilateral: breaks.insert(breaks.end(), {x, 360 - x}); break;
      // This is 180 - x wrapped into [0, 360): 30 gives 150, and 200 gives 340.
      case Symmetry::kAcross90: breaks.insert(breaks.end(), {x, std::fmod(540 - x, 360.0)}); break;
      case Symmetry::kFull:
      case Symmetry::kPartial: breaks.push_back(std::fmod(std::fmod(x, 360.0) + 360.0, 360.0)); break;
    }
  }
  if (d.symmetry == Symmetry::kPartial) {
    // Outside the planes the nearer end plane holds: the switch is half way across the gap.
    const double gap = 360 - (a.back() - a.front());
    // Planes spanning 0 to 300 leave a gap of 60, so the switch is at 330.
    breaks.push_back(std::fmod(a.back() + gap / 2 + 720.0, 360.0));
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

}  // namespace

Distribution MakeDistribution(const Luminaire& file) {
  Distribution d;
  // An incomplete table, or one whose plane count differs from its angle count, yields an empty
  // Distribution.
  if (!file.complete || file.candela.empty() || file.verticalAngles.empty() ||
      file.candela.size() != file.horizontalAngles.size())
    return d;
  d.type = PhotometricTypeOf(file.photometricType);
  const std::vector<std::size_t> planes = AscendingOrder(file.horizontalAngles);
  const std::vector<std::size_t> rows = AscendingOrder(file.verticalAngles);
  for (const std::size_t k : rows) d.vertical.push_back(file.verticalAngles[k]);
  for (const std::size_t p : planes) {
    d.planeAngles.push_back(file.horizontalAngles[p]);
    std::vector<double> column;
    for (const std::size_t k : rows) column.push_back(file.candela[p][k]);
    d.candela.push_back(std::move(column));
  }
  d.planeSingles = AsSingles(d.planeAngles);
  d.symmetry = ClassifySymmetry(d.planeSingles);
  d.mirrored = d.planeAngles.front() >= 0;
  // The finest step over both axes, starting from 180.
  d.finestStep = FinestStep(d.planeAngles, FinestStep(d.vertical, 180.0));
  return d;
}

double IntensityAtAngles(const Distribution& d, double gamma, double c) {
  c = std::fmod(c, 360.0);
  // Wraps C into [0, 360): -30 becomes 330.
  if (c < 0) c += 360.0;
  const PlaneMix m = MixForAngle(c, d.planeSingles, d.symmetry);
  const double lower = AlongPlane(d, m.lower, gamma);
  // With t = 0 the upper plane is never read.
  return m.t == 0 ? lower : (1 - m.t) * lower + m.t * AlongPlane(d, m.upper, gamma);
}

double IntensityToward(const Distribution& d, const Direction& w) {
  if (d.Empty()) return 0;
  const double length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  // The direction need not be unit length; a zero or NaN length gives 0.
  if (!(length > 0)) return 0;
  const double x = w.x / length, y = w.y / length, z = w.z / length;
  if (d.type == PhotometricType::kC) {
    // Gamma is measured from the nadir (-Z): 0 straight down, 180 straight up. C runs from +X
    // toward +Y, and on the vertical axis it is 0.
    const double gamma = std::acos(std::clamp(-z, -1.0, 1.0)) / kDegree;
    const double c = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x) / kDegree;
    return IntensityAtAngles(d, gamma, c);
  }
  double vertical, horizontal;
  if (d.type == PhotometricType::kB) {
    // Type B takes the horizontal angle from the elevation toward Y and the vertical angle in the
    // X/-Z plane; type A swaps which axis each comes from.
    horizontal = std::asin(std::clamp(y, -1.0, 1.0)) / kDegree;
    vertical = std::atan2(x, -z) / kDegree;
  } else {
    vertical = std::asin(std::clamp(x, -1.0, 1.0)) / kDegree;
    horizontal = std::atan2(y, -z) / kDegree;
  }
  return MixedPlanes(d, horizontal, vertical);
}

std::vector<double> PlaneWeights(const Distribution& d, double c0, double c1) {
  std::vector<double> weights(d.planeAngles.size(), 0.0);
  // An empty table or a range with c1 <= c0 gives all zeros.
  if (d.Empty() || !(c1 > c0)) return weights;
  if (d.symmetry == Symmetry::kUniform) {
    // A uniform table has one plane, which takes the whole range in radians: 0 to 360 gives 2 pi.
    weights[0] = (c1 - c0) * kDegree;
    return weights;
  }
  // Between breaks each weight is linear in C, so one value at the middle of
  // each piece integrates it exactly.
  std::vector<double> cuts = {c0, c1};
  const std::vector<double> breaks = WeightBreaks(d);
  // The breaks repeat each turn, so a range outside [0, 360] also works: c0 = -90 starts the turns
  // at -360.
  for (double turn = std::floor(c0 / 360.0) * 360.0; turn < c1; turn += 360.0)
    for (const double b : breaks)
      if (turn + b > c0 && turn + b < c1) cuts.push_back(turn + b);
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double width = cuts[k + 1] - cuts[k];
    if (!(width > 0)) continue;
    double middle = std::fmod((cuts[k] + cuts[k + 1]) / 2, 360.0);
    if (middle < 0) middle += 360.0;
    const PlaneMix m = MixForAngle(middle, d.planeSingles, d.symmetry);
    // The weights add up to (c1 - c0) in radians.
    weights[m.lower] += (1 - m.t) * width * kDegree;
    weights[m.upper] += m.t * width * kDegree;
  }
  return weights;
}

double ZonalIntegral(const Distribution& d, std::size_t plane, double g0, double g1) {
  const std::vector<double>& a = d.vertical;
  // Clipped to the table's angles, since the intensity outside them is zero.
  g0 = std::max(g0, a.front());
  g1 = std::min(g1, a.back());
  if (!(g1 > g0) || a.size() < 2) return 0;
  double sum = 0;
  for (std::size_t k = IntervalOf(a, g0); k + 1 < a.size() && a[k] < g1; ++k) {
    const double lo = std::max(g0, a[k]), hi = std::min(g1, a[k + 1]);
    if (!(hi > lo)) continue;
    const double mid = (lo + hi) / 2;
    // The slope is per radian, matching LinearTimesSin.
    const double slope = (d.candela[plane][k + 1] - d.candela[plane][k]) / ((a[k + 1] - a[k]) * kDegree);
    const double atMid = d.candela[plane][k] + slope * (mid - a[k]) * kDegree;
    // Exact for intensity linear between angles times sin gamma.
    sum += LinearTimesSin(mid * kDegree, (hi - lo) / 2 * kDegree, atMid, slope);
  }
  return sum;
}

double FluxWithinCone(const Distribution& d, double halfAngle) {
  if (d.Empty()) return 0;
  if (d.type == PhotometricType::kC) {
    // Weights over the full circle times each plane's zonal integral give the exact flux for type
    // C.
    const std::vector<double> weights = PlaneWeights(d, 0, 360);
    double flux = 0;
    for (std::size_t p = 0; p < weights.size(); ++p)
      if (weights[p] != 0) flux += weights[p] * ZonalIntegral(d, p, 0, halfAngle);
    return flux;
  }
  // Types A and B: the midpoint rule on a fine grid about the nadir.
  constexpr double kStep = 0.1;
  double flux = 0;
  const int rings = static_cast<int>(std::ceil(halfAngle / kStep));
  for (int i = 0; i < rings; ++i) {
    const double g0 = i * kStep, g1 = std::min(halfAngle, (i + 1) * kStep);
    const double gamma = (g0 + g1) / 2 * kDegree;
    // The ring's solid angle per radian of C; times 2 pi and the mean intensity, this gives its
    // flux.
    const double ring = std::cos(g0 * kDegree) - std::cos(g1 * kDegree);
    // At least 8 sectors, so the rings near the nadir are still sampled.
    const int sectors = std::max(8, static_cast<int>(std::ceil(360.0 * std::sin(gamma) / kStep)));
    double sum = 0;
    for (int j = 0; j < sectors; ++j) {
      const double c = (j + 0.5) * 2 * std::numbers::pi / sectors;
      sum += IntensityToward(d, {std::sin(gamma) * std::cos(c), std::sin(gamma) * std::sin(c), -std::cos(gamma)});
    }
    flux += ring * 2 * std::numbers::pi * sum / sectors;
  }
  return flux;
}

// Taken from the table values only: 0 for an empty table or one with no positive value.
double PeakIntensity(const Distribution& d) {
  double peak = 0;
  for (const auto& plane : d.candela)
    for (const double v : plane) peak = std::max(peak, v);
  return peak;
}

}  // namespace orbicand
