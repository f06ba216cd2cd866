/*
 * Turns a Distribution into preview figures by treating the luminaire as a point source at the
 * origin. ChoosePlan first reads the distribution's flux split and sideways pull to pick the
 * planned surface, its distance and the wall's azimuth. PlanIlluminance, FiguresOf and WallView
 * each take that setting, and FiguresOf should get the grid PlanIlluminance made with the same
 * setting. WallView casts one ray per pixel against the floor plane and the wall plane, and
 * ToneMapped scales any of these lux values for display.
 */
#include "photometry/illuminance.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbicand {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
// Compared with the length of SidewaysPull's mean horizontal vector, which lies between 0 and 1.
constexpr double kWallSideShare = 0.35;   // a mean sideways pull above this is a wall luminaire
constexpr double kUplightShare = 0.4;     // less of the flux than this downwards: an uplight
constexpr double kEyeHeight = 1.6;        // the camera above the floor (m)
constexpr double kCameraBack = 6.0;       // from the wall (m)
constexpr double kCameraPitch = -8;       // degrees, down
constexpr double kFieldOfView = 70;       // degrees across
constexpr double kGridLineWidth = 0.015;  // metres either side of a metre line

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// I cos(incidence) / d^2 at point p (the luminaire at the origin) of a surface with normal n.
double Illuminance(const Distribution& d, Vec p, Vec n) {
  const double d2 = Dot(p, p), dist = std::sqrt(d2);
  // The negated test also returns 0 for a NaN distance, not only for the luminaire's own position.
  if (!(dist > 0)) return 0;
  const Vec w = (1 / dist) * p;
  // Light travels along w, so a lit surface's normal points against it. Example: floor at z = -3
  // with n = (0, 0, 1) gives w = (0, 0, -1), cosine 1 and E = I / 9.
  const double cosine = -Dot(n, w);
  if (cosine <= 0) return 0;
  return IntensityToward(d, {w.x, w.y, w.z}) * cosine / d2;
}

// The flux-weighted mean sideways direction of the downward light.
Vec SidewaysPull(const Distribution& d) {
  constexpr double kStep = 2;
  Vec sum;
  double total = 0;
  for (double g = kStep / 2; g < 90; g += kStep)
    for (double c = kStep / 2; c < 360; c += kStep) {
      const double s = std::sin(g * kDegree);
      const Vec w{s * std::cos(c * kDegree), s * std::sin(c * kDegree), -std::cos(g * kDegree)};
      const double weight = IntensityToward(d, {w.x, w.y, w.z}) * s;
      sum = sum + weight * Vec{w.x, w.y, 0};
      total += weight;
    }
  // With no downward light the pull is zero, so the plan is read as a non-wall luminaire.
  return total > 0 ? (1 / total) * sum : Vec{};
}

}  // namespace

PlanSetting ChoosePlan(const Distribution& d, double requestedMount) {
  PlanSetting plan;
  const double all = FluxWithinCone(d, 180), down = FluxWithinCone(d, 90);
  const Vec pull = SidewaysPull(d);
  const double side = std::hypot(pull.x, pull.y);
  // A pull of 0.02 or less counts as no direction and leaves the wall at C0; otherwise atan2 gives
  // -180..180 degrees.
  plan.wallAzimuth = side > 0.02 ? std::atan2(pull.y, pull.x) / kDegree : 0;
  // The all > 0 guard sends a distribution with no flux down the downlight branch.
  if (all > 0 && down < kUplightShare * all) {
    plan.ceiling = true;
    plan.distance = requestedMount > 0 ? requestedMount : kUplightCeiling;
    plan.rule = std::string("uplight: the ceiling ") + NumberText(plan.distance, 6) + " m above" +
                (requestedMount > 0 ? "" : " (default)");
    return plan;
  }
  const bool wall = side > kWallSideShare;
  // A requested height always wins; only the default depends on the wall test.
  plan.distance = requestedMount > 0 ? requestedMount : wall ? kWallMount : kDefaultMount;
  plan.rule = std::string(wall ? "wall luminaire" : "downlight") + " mounted at " + NumberText(plan.distance, 6) +
              " m" + (requestedMount > 0 ? "" : " (default)");
  return plan;
}

PlanGrid PlanIlluminance(const Distribution& d, const PlanSetting& plan, int n) {
  PlanGrid g;
  g.n = n;
  g.halfWidth = kPlanHalfWidthPerMount * plan.distance;
  g.lux.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  // The planned surface lies below for the floor or above for the ceiling, with its normal facing
  // the luminaire.
  const double z = plan.ceiling ? plan.distance : -plan.distance;
  const Vec normal{0, 0, plan.ceiling ? -1.0 : 1.0};
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      // Pixel centres. With n = 4 and halfWidth = 6, column 0 sits at x = -4.5 and row 0 at y =
      // +4.5, towards C90.
      const double x = (2 * (column + 0.5) / n - 1) * g.halfWidth;
      const double y = (1 - 2 * (row + 0.5) / n) * g.halfWidth;
      g.lux[static_cast<std::size_t>(row * n + column)] = Illuminance(d, {x, y, z}, normal);
    }
  return g;
}

PlanFigures FiguresOf(const PlanGrid& grid, const Distribution& d, const PlanSetting& plan) {
  PlanFigures f;
  f.below = Illuminance(d, {0, 0, plan.ceiling ? plan.distance : -plan.distance}, {0, 0, plan.ceiling ? -1.0 : 1.0});
  double sum = 0;
  for (const double e : grid.lux) {
    f.maximum = std::max(f.maximum, e);
    sum += e;
  }
  // An empty grid gives a mean of 0 rather than a division by zero.
  f.mean = grid.lux.empty() ? 0 : sum / static_cast<double>(grid.lux.size());
  // The point below lies between the grid's pixel centres, and is often the brightest.
  f.maximum = std::max(f.maximum, f.below);
  return f;
}

View WallView(const Distribution& d, const PlanSetting& plan, int width, int height) {
  View v;
  v.width = width;
  v.height = height;
  v.lux.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0);
  v.surface.assign(v.lux.size(), Surface::kNothing);
  // For an uplight the luminaire hangs 2 m above the floor, putting its ceiling at the default 3
  // m.
  const double mount = plan.ceiling ? kDefaultMount - kUplightCeiling : plan.distance;  // above the floor
  const double a = plan.wallAzimuth * kDegree;
  // right is toWall turned -90 degrees about z, the viewer's right when facing the wall.
  const Vec toWall{std::cos(a), std::sin(a), 0}, right{std::sin(a), -std::cos(a), 0}, up{0, 0, 1};
  const double pitch = kCameraPitch * kDegree;
  const Vec forward = std::cos(pitch) * toWall + Vec{0, 0, std::sin(pitch)};
  const Vec upward = -std::sin(pitch) * toWall + std::cos(pitch) * up;
  // The camera stands 4 m behind the luminaire along toWall, at eye height above the floor plane z
  // = -mount.
  const Vec camera = (kWallDistance - kCameraBack) * toWall + Vec{0, 0, kEyeHeight - mount};
  const double half = std::tan(kFieldOfView / 2 * kDegree);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const double sx = (2 * (column + 0.5) / width - 1) * half;
      // Scaled by height / width so pixels stay square; the field of view spans the width.
      const double sy = (1 - 2 * (row + 0.5) / height) * half * height / width;
      const Vec ray = forward + sx * right + sy * upward;
      double nearest = INFINITY;
      Surface hit = Surface::kNothing;
      // Only downward rays can reach the floor; the nearer of the floor and wall hits decides the
      // pixel.
      if (ray.z < 0) {
        const double t = (-mount - camera.z) / ray.z;
        if (t > 0 && t < nearest) nearest = t, hit = Surface::kFloor;
      }
      const double towards = Dot(ray, toWall);
      if (towards > 0) {
        const double t = (kWallDistance - Dot(camera, toWall)) / towards;
        if (t > 0 && t < nearest) nearest = t, hit = Surface::kWall;
      }
      const std::size_t at = static_cast<std::size_t>(row * width + column);
      if (hit == Surface::kNothing) continue;
      const Vec p = camera + nearest * ray;
      // The wall's normal is -toWall, facing back towards the luminaire.
      v.lux[at] = Illuminance(d, p, hit == Surface::kFloor ? up : -1.0 * toWall);
      // Metre lines: along the surface's two directions.
      const double s = Dot(p, right), t = hit == Surface::kFloor ? Dot(p, toWall) : p.z + mount;
      auto onLine = [](double x) { return std::fabs(x - std::round(x)) < kGridLineWidth; };
      v.surface[at] = onLine(s) || onLine(t) ? Surface::kGridLine : hit;
    }
  return v;
}

// 150 lx maps to 1 - 1/e, about 0.63; zero or negative lux maps to 0.
double ToneMapped(double lux) { return lux > 0 ? 1 - std::exp(-lux / kExposureLux) : 0; }

}  // namespace orbicand
