#include "photometry/figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orbicand {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// Integral of I(x) w(x) dx over [x0, x1] with I linear between (x0, i0) and
// (x1, i1), for the weights sin x (type C, from the pole) and cos x (types A
// and B, from the equator). Exact, so an isotropic source gives 4 pi I.
double LinearTimesSin(double x0, double x1, double i0, double i1) {
  if (x1 == x0) return 0;
  const double beta = (i1 - i0) / (x1 - x0), alpha = i0 - beta * x0;
  auto f = [&](double x) { return -alpha * std::cos(x) + beta * (std::sin(x) - x * std::cos(x)); };
  return f(x1) - f(x0);
}
double LinearTimesCos(double x0, double x1, double i0, double i1) {
  if (x1 == x0) return 0;
  const double beta = (i1 - i0) / (x1 - x0), alpha = i0 - beta * x0;
  auto f = [&](double x) { return alpha * std::sin(x) + beta * (std::cos(x) + x * std::sin(x)); };
  return f(x1) - f(x0);
}

template <typename Weight>
double Integrate(const std::vector<double>& angles, const std::vector<double>& values, Weight weight) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < angles.size(); ++k)
    sum += weight(angles[k] * kRad, angles[k + 1] * kRad, values[k], values[k + 1]);
  return sum;
}

double Trapezoid(const std::vector<double>& angles, const std::vector<double>& values) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < angles.size(); ++k)
    sum += (angles[k + 1] - angles[k]) * kRad * (values[k] + values[k + 1]) / 2;
  return sum;
}

// The value of a curve (angles ascending) at x, linear between samples, 0 outside.
double At(const std::vector<double>& angles, const std::vector<double>& values, double x) {
  if (angles.empty() || x < angles.front() || x > angles.back()) return 0;
  const auto it = std::lower_bound(angles.begin(), angles.end(), x);
  const std::size_t k = static_cast<std::size_t>(it - angles.begin());
  if (angles[k] == x || k == 0) return values[k];
  const double t = (x - angles[k - 1]) / (angles[k] - angles[k - 1]);
  return values[k - 1] + t * (values[k] - values[k - 1]);
}

// The curve of one horizontal plane, with the file's symmetry (type C).
std::vector<double> PlaneCurve(const std::vector<double>& hAngles, const std::vector<std::vector<double>>& planes,
                               double h) {
  std::vector<float> sorted(hAngles.begin(), hAngles.end());
  const PlaneMix m = MixForAngle(h, sorted, ClassifySymmetry(sorted));
  std::vector<double> curve(planes[m.lower].size());
  for (std::size_t k = 0; k < curve.size(); ++k)
    curve[k] = (1 - m.t) * planes[m.lower][k] + (m.t == 0 ? 0 : m.t * planes[m.upper][k]);
  return curve;
}

// The planes in ascending horizontal angle.
struct Planes {
  std::vector<double> angles;
  std::vector<std::vector<double>> candela;
};
Planes SortedPlanes(const Luminaire& f) {
  std::vector<std::size_t> order(f.horizontalAngles.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return f.horizontalAngles[a] < f.horizontalAngles[b]; });
  Planes p;
  for (const std::size_t j : order) {
    p.angles.push_back(f.horizontalAngles[j]);
    p.candela.push_back(f.candela[j]);
  }
  return p;
}

PolarCurves CurvesOf(const Luminaire& f, const Planes& sorted);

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
  return "";
}

double SpreadAngle(const std::vector<double>& angles, const std::vector<double>& sideA,
                   const std::vector<double>& sideB, double fraction) {
  // One line across the axis: side B from the outside in (negative angles),
  // then side A outwards.
  std::vector<double> x, y;
  for (std::size_t k = angles.size(); k-- > 0;) {
    if (angles[k] == 0 && !x.empty() && x.back() == 0) continue;
    x.push_back(-angles[k]);
    y.push_back(k < sideB.size() ? sideB[k] : 0);
  }
  for (std::size_t k = 0; k < angles.size(); ++k) {
    if (angles[k] == 0 && !x.empty() && x.back() == 0) {
      y.back() = std::max(y.back(), k < sideA.size() ? sideA[k] : 0);  // the axis itself
      continue;
    }
    x.push_back(angles[k]);
    y.push_back(k < sideA.size() ? sideA[k] : 0);
  }
  if (x.empty()) return 0;
  const std::size_t top = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
  if (!(y[top] > 0)) return 0;
  const double level = fraction * y[top];
  // From the beam axis (the peak) outwards until the curve falls below the level.
  auto edge = [&](int direction) {
    std::size_t k = top;
    for (;;) {
      const std::size_t n = direction > 0 ? k + 1 : k - 1;
      if ((direction > 0 && n >= x.size()) || (direction < 0 && k == 0)) return x[k];
      if (y[n] < level) return x[k] + (y[k] - level) / (y[k] - y[n]) * (x[n] - x[k]);
      k = n;
    }
  };
  return edge(+1) - edge(-1);
}

namespace {

// The largest candela value and where it occurs.
void FindPeak(const Planes& sorted, const std::vector<double>& verticalAngles, Photometry& result) {
  result.peak = -1;
  for (std::size_t plane = 0; plane < sorted.candela.size(); ++plane)
    for (std::size_t k = 0; k < verticalAngles.size(); ++k)
      if (sorted.candela[plane][k] > result.peak) {
        result.peak = sorted.candela[plane][k];
        result.peakVertical = verticalAngles[k];
        result.peakHorizontal = sorted.angles[plane];
      }
}

// Types A and B: latitude and longitude about a horizontal polar axis. Files
// that give only horizontal angles from 0 are mirrored about the vertical plane.
void FluxOfTypesAB(const Luminaire& file, const Planes& sorted, Photometry& result) {
  const std::vector<double>& horizontal = sorted.angles;
  const std::vector<double>& vertical = file.verticalAngles;
  const bool mirrored = horizontal.front() >= 0;
  double flux = 0;
  if (file.photometricType == 2) {
    // B: the horizontal angle is the latitude.
    std::vector<double> perVertical(vertical.size());
    for (std::size_t k = 0; k < vertical.size(); ++k) {
      std::vector<double> along(sorted.candela.size());
      for (std::size_t plane = 0; plane < sorted.candela.size(); ++plane) along[plane] = sorted.candela[plane][k];
      perVertical[k] = Integrate(horizontal, along, LinearTimesCos);
    }
    flux = Trapezoid(vertical, perVertical);
  } else {
    // A: the vertical angle is the latitude.
    std::vector<double> perPlane(sorted.candela.size());
    for (std::size_t plane = 0; plane < sorted.candela.size(); ++plane)
      perPlane[plane] = Integrate(vertical, sorted.candela[plane], LinearTimesCos);
    flux = Trapezoid(horizontal, perPlane);
  }
  result.flux = mirrored ? 2 * flux : flux;
  result.symmetry = mirrored ? "symmetric about the vertical plane (horizontal 0-90)" : "as given (horizontal -90..90)";
}

// Type C: zonal integration from the pole, plane by plane, then around the
// axis with the planes' symmetry.
void FluxOfTypeC(const Luminaire& file, const Planes& sorted, Photometry& result) {
  const std::vector<double>& horizontal = sorted.angles;
  std::vector<double> perPlane(sorted.candela.size());
  for (std::size_t plane = 0; plane < sorted.candela.size(); ++plane)
    perPlane[plane] = Integrate(file.verticalAngles, sorted.candela[plane], LinearTimesSin);
  const Symmetry symmetry = ClassifySymmetry(std::vector<float>(horizontal.begin(), horizontal.end()));
  result.symmetry = SymmetryName(symmetry);
  const double around = Trapezoid(horizontal, perPlane);
  switch (symmetry) {
    case Symmetry::kUniform: result.flux = 2 * std::numbers::pi * perPlane[0]; break;
    case Symmetry::kQuadrant: result.flux = 4 * around; break;
    case Symmetry::kBilateral:
    case Symmetry::kAcross90: result.flux = 2 * around; break;
    case Symmetry::kFull: result.flux = around; break;
    case Symmetry::kPartial: {
      const double gap = (360 - (horizontal.back() - horizontal.front())) * kRad;
      result.flux = around + gap * (perPlane.front() + perPlane.back()) / 2;
      break;
    }
  }
}

// A street light's peak lies off both plane pairs: its own pair is drawn too.
void AddPeakPlane(const Luminaire& file, const Planes& sorted, Photometry& result) {
  if (file.photometricType == 2 || file.photometricType == 3 || sorted.angles.size() < 2) return;
  const double plane = std::fmod(std::fmod(result.peakHorizontal, 180.0) + 180.0, 180.0);
  if (plane == 0 || plane == 90) return;
  PolarCurves& curves = result.curves;
  curves.hasPeakPlane = true;
  curves.peakPlane = plane;
  curves.anglesPeak = file.verticalAngles;
  curves.rightPeak = PlaneCurve(sorted.angles, sorted.candela, plane);
  curves.leftPeak = PlaneCurve(sorted.angles, sorted.candela, plane + 180);
}

Spread SpreadOf(const std::vector<double>& angles, const std::vector<double>& right, const std::vector<double>& left) {
  return Spread{SpreadAngle(angles, right, left, 0.5), SpreadAngle(angles, right, left, 0.1)};
}

// Rated lumens, efficiency and efficacy from the header.
void Ratings(const Luminaire& file, Photometry& result) {
  result.absolute = file.lumensPerLamp == -1;
  if (!result.absolute) {
    // The multiplier already scales the candela values to the rated lamps.
    result.ratedLumens = file.lamps * file.lumensPerLamp;
    result.efficiency = result.ratedLumens > 0 ? result.flux / result.ratedLumens : 0;
    // More light than the lamps give: the rated lumens or the candela values
    // are wrong. Said only when the excess shows in the figures the warning
    // prints (whole lumens, whole per cent): a flux a hair above the rating
    // is the integration's rounding, and "191 lm exceeds 191 lm" says nothing.
    const long flux = std::lround(result.flux), rated = std::lround(result.ratedLumens),
               percent = std::lround(100 * result.efficiency);
    if (flux > rated && percent > 100)
      result.warnings.push_back("the measured flux (" + std::to_string(flux) + " lm) exceeds the rated lamp lumens (" +
                                std::to_string(rated) + " lm): efficiency " + std::to_string(percent) + " %");
  }
  result.efficacy = file.inputWatts > 0 ? result.flux / file.inputWatts : 0;
}

}  // namespace

Photometry ComputePhotometry(const Luminaire& file) {
  Photometry result;
  if (!file.complete || file.candela.empty() || file.verticalAngles.empty()) return result;
  result.valid = true;
  const Planes sorted = SortedPlanes(file);
  FindPeak(sorted, file.verticalAngles, result);
  if (file.photometricType == 2 || file.photometricType == 3)
    FluxOfTypesAB(file, sorted, result);
  else
    FluxOfTypeC(file, sorted, result);
  result.curves = CurvesOf(file, sorted);
  AddPeakPlane(file, sorted, result);
  const PolarCurves& curves = result.curves;
  result.plane0 = SpreadOf(curves.angles0, curves.right0, curves.left0);
  result.plane90 = SpreadOf(curves.angles90, curves.right90, curves.left90);
  Ratings(file, result);
  return result;
}

PolarCurves ComputePolarCurves(const Luminaire& f) {
  if (!f.complete || f.candela.empty() || f.verticalAngles.empty()) return {};
  return CurvesOf(f, SortedPlanes(f));
}

namespace {

PolarCurves CurvesOf(const Luminaire& f, const Planes& sorted) {
  PolarCurves c;
  const std::vector<double>& h = sorted.angles;
  const std::vector<std::vector<double>>& planes = sorted.candela;
  const std::vector<double>& v = f.verticalAngles;
  if (f.photometricType == 2 || f.photometricType == 3) {
    const bool mirrored = h.front() >= 0;
    std::vector<double> zeroPlane(v.size()), crossSection(h.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      std::vector<double> along(planes.size());
      for (std::size_t j = 0; j < planes.size(); ++j) along[j] = planes[j][k];
      zeroPlane[k] = At(h, along, 0);
    }
    for (std::size_t j = 0; j < planes.size(); ++j) crossSection[j] = At(v, planes[j], 0);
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
  c.angles0 = c.angles90 = v;
  c.right0 = PlaneCurve(h, planes, 0);
  c.left0 = PlaneCurve(h, planes, 180);
  c.right90 = PlaneCurve(h, planes, 90);
  c.left90 = PlaneCurve(h, planes, 270);
  return c;
}

}  // namespace

}  // namespace orbicand
