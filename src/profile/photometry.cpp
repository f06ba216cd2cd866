/*
 * Computes a luminaire's figures from a parsed LM-63 file: peak intensity and its direction, total
 * flux, a symmetry description, the polar curves of the C0-C180 and C90-C270 pairs, and beam and
 * field widths taken from those curves. SortedPlanes first orders the planes by horizontal angle
 * and applies the multiplier, and both ComputePhotometry and ComputePolarCurves work on that
 * sorted copy. Flux is integrated exactly within each angle interval with a sin weight (type C) or
 * cos weight (types A and B), then summed across the other angle with the trapezoid rule. The
 * result is then scaled by the coverage the horizontal angles imply.
 */
#include "profile/photometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orbicand {
namespace {

// Angles arrive in degrees; every integral below needs radians.
constexpr double kRad = std::numbers::pi / 180.0;

// Integral of I(x) w(x) dx over [x0, x1] with I linear between (x0, i0) and
// (x1, i1), for the weights sin x (type C, from the pole) and cos x (types A
// and B, from the equator). Exact, so an isotropic source gives 4 pi I.
double LinearTimesSin(double x0, double x1, double i0, double i1) {
  // A repeated angle makes a zero-width interval, which contributes nothing; returning early also
  // keeps beta from dividing by zero.
  if (x1 == x0) return 0;
  // The intensity on the interval is written as alpha + beta x, with x in radians.
  const double beta = (i1 - i0) / (x1 - x0), alpha = i0 - beta * x0;
  // f is an antiderivative of (alpha + beta x) sin x. For a constant 1 over 0..pi it gives -cos pi
  // + cos 0 = 2, and 2 pi times that is 4 pi.
  auto f = [&](double x) { return -alpha * std::cos(x) + beta * (std::sin(x) - x * std::cos(x)); };
  return f(x1) - f(x0);
}
double LinearTimesCos(double x0, double x1, double i0, double i1) {
  if (x1 == x0) return 0;
  const double beta = (i1 - i0) / (x1 - x0), alpha = i0 - beta * x0;
  // f is an antiderivative of (alpha + beta x) cos x. For a constant 1 over -90..90 degrees it
  // gives 2.
  auto f = [&](double x) { return alpha * std::sin(x) + beta * (std::cos(x) + x * std::sin(x)); };
  return f(x1) - f(x0);
}

// Sums the weight over each pair of neighbouring samples, so fewer than two angles give 0; values
// must hold at least as many entries as angles.
template <typename Weight>
double Integrate(const std::vector<double>& angles, const std::vector<double>& values, Weight weight) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < angles.size(); ++k)
    sum += weight(angles[k] * kRad, angles[k + 1] * kRad, values[k], values[k + 1]);
  return sum;
}

// Example: angles 0 and 90 with values 2 and 4 give pi/2 * 3, about 4.71.
double Trapezoid(const std::vector<double>& angles, const std::vector<double>& values) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < angles.size(); ++k)
    sum += (angles[k + 1] - angles[k]) * kRad * (values[k] + values[k + 1]) / 2;
  return sum;
}

// The value of a curve (angles ascending) at x, linear between samples, 0 outside.
double At(const std::vector<double>& angles, const std::vector<double>& values, double x) {
  // Outside the sampled range the result is 0, not the nearest sample; the type A and B curves
  // rely on this for angles a file does not cover.
  if (angles.empty() || x < angles.front() || x > angles.back()) return 0;
  const auto it = std::lower_bound(angles.begin(), angles.end(), x);
  const std::size_t k = static_cast<std::size_t>(it - angles.begin());
  // k is 0 only when x equals the first angle, because x is already known to be at least that
  // angle.
  if (angles[k] == x || k == 0) return values[k];
  const double t = (x - angles[k - 1]) / (angles[k] - angles[k - 1]);
  // Example: angles 0 and 10 with values 100 and 50 give 80 at x = 4 (t = 0.4).
  return values[k - 1] + t * (values[k] - values[k - 1]);
}

// The curve of one horizontal plane, with the file's symmetry (type C).
std::vector<double> PlaneCurve(const std::vector<double>& hAngles, const std::vector<std::vector<double>>& planes,
                               double h) {
  std::vector<float> sorted(hAngles.begin(), hAngles.end());
  // The angle is folded by the planes' symmetry before it is placed between two planes, so 180 in
  // a 0-90 file reads plane 0.
  const PlaneMix m = MixForAngle(h, sorted, ClassifySymmetry(sorted));
  std::vector<double> curve(planes[m.lower].size());
  for (std::size_t k = 0; k < curve.size(); ++k)
    curve[k] = (1 - m.t) * planes[m.lower][k] + (m.t == 0 ? 0 : m.t * planes[m.upper][k]);
  return curve;
}

// The planes in ascending horizontal angle, candela times the multiplier.
struct Planes {
  std::vector<double> angles;
  std::vector<std::vector<double>> candela;
};
// A stable sort keeps planes with equal angles in file order.
Planes SortedPlanes(const Lm63File& f) {
  std::vector<std::size_t> order(f.horizontalAngles.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return f.horizontalAngles[a] < f.horizontalAngles[b]; });
  Planes p;
  for (const std::size_t j : order) {
    p.angles.push_back(f.horizontalAngles[j]);
    p.candela.push_back(f.candela[j]);
    // The multiplier is applied once here, so every figure computed from these planes is in
    // candela.
    for (double& v : p.candela.back()) v *= f.multiplier;
  }
  return p;
}

// Declared here so the public functions below can call it before its definition at the end of the
// file.
PolarCurves CurvesOf(const Lm63File& f, const Planes& sorted);

}  // namespace

const char* SymmetryName(Symmetry s) {
  switch (s) {
    case Symmetry::kUniform: return "rotationally symmetric (one plane)";
    case Symmetry::kQuadrant: return "quadrant symmetric (0-90)";
    case Symmetry::kBilateral: return "bilaterally symmetric about the 0-180 plane (0-180)";
    case Symmetry::kAcross90: return "bilaterally symmetric about the 90-270 plane (90-270)";
    case Symmetry::kFull: return "no symmetry (0-360)";
    case Symmetry::kPartial: return "partial coverage (nearest plane outside)";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

double SpreadAngle(const std::vector<double>& angles, const std::vector<double>& sideA,
                   const std::vector<double>& sideB, double fraction) {
  // One line across the axis: side B from the outside in (negative angles),
  // then side A outwards.
  std::vector<double> x, y;
  // Walks the angles from last to first, so side B's outermost angle becomes the leftmost point at
  // its negated angle.
  for (std::size_t k = angles.size(); k-- > 0;) {
    // A repeated 0 angle would put the axis on the line twice.
    if (angles[k] == 0 && !x.empty() && x.back() == 0) continue;
    x.push_back(-angles[k]);
    y.push_back(k < sideB.size() ? sideB[k] : 0);
  }
  for (std::size_t k = 0; k < angles.size(); ++k) {
    // Side A's 0 meets side B's 0 (pushed as -0, which compares equal to 0), and the axis keeps
    // the larger value. Example: angles 0, 10, 20 with side B 100, 80, 30 and side A 100, 60, 20
    // give x -20..20 and y 30, 80, 100, 60, 20.
    if (angles[k] == 0 && !x.empty() && x.back() == 0) {
      y.back() = std::max(y.back(), k < sideA.size() ? sideA[k] : 0);  // the axis itself
      continue;
    }
    x.push_back(angles[k]);
    y.push_back(k < sideA.size() ? sideA[k] : 0);
  }
  if (x.empty()) return 0;
  const std::size_t top = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
  // A peak that is zero, negative or not a number gives width 0.
  if (!(y[top] > 0)) return 0;
  const double level = fraction * y[top];
  // From the beam axis (the peak) outwards until the curve falls below the level.
  auto edge = [&](int direction) {
    std::size_t k = top;
    for (;;) {
      const std::size_t n = direction > 0 ? k + 1 : k - 1;
      // Without a crossing, the outermost angle on that side counts as the edge.
      if ((direction > 0 && n >= x.size()) || (direction < 0 && k == 0)) return x[k];
      // Linear crossing. In the example above at fraction 0.5 (level 50) the edges are 10 + 10/40
      // * 10 = 12.5 and -10 - 30/50 * 10 = -16, so the width is 28.5.
      if (y[n] < level) return x[k] + (y[k] - level) / (y[k] - y[n]) * (x[n] - x[k]);
      k = n;
    }
  };
  return edge(+1) - edge(-1);
}

Photometry ComputePhotometry(const Lm63File& f) {
  Photometry p;
  // Incomplete or empty tables return the default result, leaving valid unset.
  if (!f.complete || f.candela.empty() || f.verticalAngles.empty()) return p;
  p.valid = true;
  const Planes sorted = SortedPlanes(f);
  const std::vector<double>& h = sorted.angles;
  const std::vector<std::vector<double>>& planes = sorted.candela;
  const std::vector<double>& v = f.verticalAngles;

  // Starting below zero lets any non-negative candela become the peak; the strict comparison keeps
  // the first maximum found.
  p.peak = -1;
  for (std::size_t j = 0; j < planes.size(); ++j)
    for (std::size_t k = 0; k < v.size(); ++k)
      if (planes[j][k] > p.peak) {
        p.peak = planes[j][k];
        p.peakVertical = v[k];
        p.peakHorizontal = h[j];
      }

  if (f.photometricType == 2 || f.photometricType == 3) {
    // Types A and B: latitude and longitude about a horizontal polar axis.
    const bool mirrored = h.front() >= 0;
    double flux = 0;
    if (f.photometricType == 2) {
      // B: the horizontal angle is the latitude.
      std::vector<double> perVertical(v.size());
      for (std::size_t k = 0; k < v.size(); ++k) {
        std::vector<double> along(planes.size());
        for (std::size_t j = 0; j < planes.size(); ++j) along[j] = planes[j][k];
        // For an isotropic source each of these cos integrals over -90..90 is 2, and the trapezoid
        // over vertical -180..180 gives 2 pi * 2 = 4 pi.
        perVertical[k] = Integrate(h, along, LinearTimesCos);
      }
      flux = Trapezoid(v, perVertical);
    } else {
      // A: the vertical angle is the latitude.
      std::vector<double> perPlane(planes.size());
      for (std::size_t j = 0; j < planes.size(); ++j) perPlane[j] = Integrate(v, planes[j], LinearTimesCos);
      flux = Trapezoid(h, perPlane);
    }
    p.flux = mirrored ? 2 * flux : flux;
    p.symmetry = mirrored ? "symmetric about the vertical plane (horizontal 0-90)" : "as given (horizontal -90..90)";
  } else {
    // Type C: zonal integration from the pole, plane by plane, then around.
    std::vector<double> perPlane(planes.size());
    for (std::size_t j = 0; j < planes.size(); ++j) perPlane[j] = Integrate(v, planes[j], LinearTimesSin);
    std::vector<float> sorted(h.begin(), h.end());
    const Symmetry symmetry = ClassifySymmetry(sorted);
    p.symmetry = SymmetryName(symmetry);
    // The trapezoid covers only the listed span, and the switch scales it by the symmetry: 4 for a
    // quadrant, 2 for a half.
    const double around = Trapezoid(h, perPlane);
    switch (symmetry) {
      // One plane stands for the whole circle.
      case Symmetry::kUniform: p.flux = 2 * std::numbers::pi * perPlane[0]; break;
      case Symmetry::kQuadrant: p.flux = 4 * around; break;
      case Symmetry::kBilateral: case Symmetry::kAcross90: p.flux = 2 * around; break;
      case Symmetry::kFull: p.flux = around; break;
      case Symmetry::kPartial: {
        // The part of the circle no plane covers is filled with the mean of the two end planes.
        // Example: planes 0..300 leave a gap of 60 degrees, pi/3 radians.
        const double gap = (360 - (h.back() - h.front())) * kRad;
        p.flux = around + gap * (perPlane.front() + perPlane.back()) / 2;
        break;
      }
    }
  }
  p.curves = CurvesOf(f, sorted);
  const PolarCurves& c = p.curves;
  // Each pair gives two widths, one at half the peak and one at a tenth; right is passed as side A
  // and left as side B.
  p.plane0 = Spread{SpreadAngle(c.angles0, c.right0, c.left0, 0.5), SpreadAngle(c.angles0, c.right0, c.left0, 0.1)};
  p.plane90 = Spread{SpreadAngle(c.angles90, c.right90, c.left90, 0.5),
                     SpreadAngle(c.angles90, c.right90, c.left90, 0.1)};
  // Lumens per lamp of -1 is LM-63's mark for absolute photometry, which has no rated lamp lumens
  // to compare against.
  p.absolute = f.lumensPerLamp == -1;
  if (!p.absolute) {
    // The multiplier already scales the candela values to the rated lamps.
    p.ratedLumens = f.lamps * f.lumensPerLamp;
    // The result is 0 when the rated lumens are not positive, and the same holds for efficacy when
    // the input watts are not positive.
    p.efficiency = p.ratedLumens > 0 ? p.flux / p.ratedLumens : 0;
  }
  p.efficacy = f.inputWatts > 0 ? p.flux / f.inputWatts : 0;
  return p;
}

PolarCurves ComputePolarCurves(const Lm63File& f) {
  // Same guard as ComputePhotometry, so CurvesOf never sees an empty table.
  if (!f.complete || f.candela.empty() || f.verticalAngles.empty()) return {};
  return CurvesOf(f, SortedPlanes(f));
}

namespace {

PolarCurves CurvesOf(const Lm63File& f, const Planes& sorted) {
  PolarCurves c;
  const std::vector<double>& h = sorted.angles;
  const std::vector<std::vector<double>>& planes = sorted.candela;
  const std::vector<double>& v = f.verticalAngles;
  if (f.photometricType == 2 || f.photometricType == 3) {
    // As in the flux, horizontal angles starting at 0 or above mean the negative side mirrors the
    // positive one.
    const bool mirrored = h.front() >= 0;
    std::vector<double> zeroPlane(v.size()), crossSection(h.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      std::vector<double> along(planes.size());
      for (std::size_t j = 0; j < planes.size(); ++j) along[j] = planes[j][k];
      // This is the candela at horizontal 0 for each vertical angle, interpolated across the
      // planes.
      zeroPlane[k] = At(h, along, 0);
    }
    // This is each plane's candela at vertical 0, across the horizontal angles.
    for (std::size_t j = 0; j < planes.size(); ++j) crossSection[j] = At(v, planes[j], 0);
    // Only angles of 0 or more become points. The left value is read at -a, which At makes 0 where
    // the file has no negative angles, unless mirror reuses a.
    auto sides = [](const std::vector<double>& angles, const std::vector<double>& curve, bool mirror,
                    std::vector<double>& out, std::vector<double>& right, std::vector<double>& left) {
      for (const double a : angles) {
        if (a < 0) continue;
        out.push_back(a);
        right.push_back(At(angles, curve, a));
        left.push_back(At(angles, curve, mirror ? a : -a));
      }
    };
    sides(v, zeroPlane, false, c.angles0, c.right0, c.left0);
    sides(h, crossSection, mirrored, c.angles90, c.right90, c.left90);
    return c;
  }
  // For type C both pairs are drawn along the vertical angles, each side taken from the plane the
  // symmetry maps that direction to.
  c.angles0 = c.angles90 = v;
  c.right0 = PlaneCurve(h, planes, 0);
  c.left0 = PlaneCurve(h, planes, 180);
  c.right90 = PlaneCurve(h, planes, 90);
  c.left90 = PlaneCurve(h, planes, 270);
  return c;
}

}  // namespace

}  // namespace orbicand
