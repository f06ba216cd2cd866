#include "maps/light_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/parallel.h"

namespace orbicand {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Sub-samples per pixel side: enough that each is at most half the finest
// step of the file's angles, within these bounds.
constexpr int kMinSubsamples = 1;
constexpr int kMaxSubsamples = 16;

// The cube's faces in OpenEXR's order; (px, py) are the face's own
// coordinates of local image position (lx, ly), a and b them in [-1, 1].
enum Face { kPosX, kNegX, kPosY, kNegY, kPosZ, kNegZ };

Direction CubeDirection(int face, double lx, double ly, double n, double& a, double& b) {
  double px = 0, py = 0;
  switch (face) {
    case kPosX: px = n - ly, py = lx; break;
    case kNegX: px = n - ly, py = n - lx; break;
    case kPosY: px = lx, py = n - ly; break;
    case kNegY: px = lx, py = ly; break;
    case kPosZ: px = n - lx, py = n - ly; break;
    default: px = lx, py = n - ly; break;
  }
  a = 2 * px / n - 1;
  b = 2 * py / n - 1;
  switch (face) {
    case kPosX: return {1, a, b};
    case kNegX: return {-1, a, b};
    case kPosY: return {a, 1, b};
    case kNegY: return {a, -1, b};
    case kPosZ: return {a, b, 1};
    default: return {a, b, -1};
  }
}

// pbrt-v4's equal-area square to sphere (Clarberg's mapping), (u, v) in [0, 1]^2.
Direction EqualAreaSquareToSphere(double u0, double v0) {
  const double u = 2 * u0 - 1, v = 2 * v0 - 1;
  const double up = std::fabs(u), vp = std::fabs(v);
  const double signedDistance = 1 - (up + vp);
  const double r = 1 - std::fabs(signedDistance);
  const double phi = (r == 0 ? 1 : (vp - up) / r + 1) * kPi / 4;
  const double z = std::copysign(1 - r * r, signedDistance);
  const double cosPhi = std::copysign(std::cos(phi), u), sinPhi = std::copysign(std::sin(phi), v);
  const double s = r * std::sqrt(std::max(0.0, 2 - r * r));
  return {cosPhi * s, sinPhi * s, z};
}

double Cubed(double x) { return x * x * x; }

double SpotHalfWidth(const MapGeometry& g) { return std::tan(g.spotAngle / 2 * kDegree); }

Direction Rotated(const Direction& w, double degrees) {
  if (degrees == 0) return w;
  const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  return {w.x * c + w.y * s, -w.x * s + w.y * c, w.z};
}

// Octahedral maps of type C light in the y-up frame. The square's pole axis
// is then the luminaire's vertical, so on the square ([-1, 1]^2, u and v) the
// rings of equal gamma are the diamonds |u| + |v| = rho, and these run along
// the pixels' diagonals: every sub-sample of every pixel sits on one of a
// few rings (rho a multiple of the sub-sample pitch). Where a ring of cells
// crosses an angle of the table (a kink of the intensity in gamma) the error
// of reading each cell at its centre is the same all round the ring, where
// in the other projections rings cross the cells at every offset and such
// errors cancel. About a narrow beam a few such rings hold all the light, so
// its flux would be off by about 1 %, and by as much at every size whose
// sub-samples fall on the same lattice. So a cell that crosses a ring of the
// table's angles, or an axis of the square (where |u| + |v| folds), is
// integrated across the rings, exactly in gamma at its own C; all other
// cells are read at their centres.

// The vertical angle on the diamond rho: 0 at the centre (the zenith), 1 the
// equator, 2 at the corners (the nadir). pbrt-v4's mapping, z = +-(1 - r^2).
double GammaOfRho(double rho) {
  const double r = rho <= 1 ? rho : 2 - rho;
  const double z = std::copysign(1 - r * r, 1 - rho);
  return std::acos(std::clamp(-z, -1.0, 1.0)) / kDegree;
}
double RhoOfGamma(double gamma) {
  const double z = -std::cos(gamma * kDegree);
  return z >= 0 ? std::sqrt(1 - z) : 2 - std::sqrt(1 + z);
}

// One map's sampling: the distribution, the geometry and, for the octahedral
// y-up type C maps only, the diamonds of the table's vertical angles.
struct Sampler {
  const Distribution& d;
  const MapGeometry& g;
  std::vector<double> angleRings;  // rho of each vertical angle, ascending
};

Sampler MakeSampler(const Distribution& d, const MapGeometry& g) {
  Sampler s{d, g, {}};
  if (g.projection == Projection::kOctahedral && g.frame == Frame::kYUp && d.type == PhotometricType::kC) {
    for (const double v : d.vertical) s.angleRings.push_back(RhoOfGamma(v));
    std::sort(s.angleRings.begin(), s.angleRings.end());
  }
  return s;
}

double IntensityAt(const Sampler& s, const ImagePoint& p) {
  const MapGeometry& g = s.g;
  return IntensityToward(
      s.d, g.projection == Projection::kSpot ? Rotated(p.direction, g.rotation) : ToLuminaire(g, p.direction));
}

// The mean intensity over the rectangle [u0, u1] x [v0, v1] of the square,
// within one quadrant, across the rings at the C of its centre. Over the
// rectangle rho = |u| + |v| is spread as the sum of two uniform variables (a
// trapezoid); between the breaks (the trapezoid's corners, the table's
// angles, the equator, where z changes branch) the integrand is smooth, and
// two-point Gauss-Legendre takes each piece.
double AcrossRings(const Sampler& s, double u0, double u1, double v0, double v1) {
  constexpr double kGaussNode = 0.57735026918962576;  // 1 / sqrt(3)
  const double n = s.g.size;
  const Direction w =
      ToLuminaire(s.g, PointOfImage(s.g, ((u0 + u1) / 2 + 1) * n / 2, ((v0 + v1) / 2 + 1) * n / 2).direction);
  const double c = (w.x == 0 && w.y == 0) ? 0.0 : std::atan2(w.y, w.x) / kDegree;
  const double au = std::min(std::fabs(u0), std::fabs(u1)), wu = std::fabs(u1 - u0);
  const double av = std::min(std::fabs(v0), std::fabs(v1)), wv = std::fabs(v1 - v0);
  const double lo = au + av, hi = lo + wu + wv, flat = std::min(wu, wv);
  auto density = [&](double rho) { return std::min({rho - lo, flat, hi - rho}) / (wu * wv); };
  std::vector<double> breaks = {lo, lo + flat, hi - flat, hi};
  if (lo < 1 && 1 < hi) breaks.push_back(1);
  for (auto k = std::upper_bound(s.angleRings.begin(), s.angleRings.end(), lo); k != s.angleRings.end() && *k < hi; ++k)
    breaks.push_back(*k);
  std::sort(breaks.begin(), breaks.end());
  double sum = 0;
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    const double half = (breaks[k + 1] - breaks[k]) / 2, middle = (breaks[k + 1] + breaks[k]) / 2;
    if (!(half > 0)) continue;
    for (const double rho : {middle - half * kGaussNode, middle + half * kGaussNode})
      sum += half * density(rho) * IntensityAtAngles(s.d, GammaOfRho(rho), c);
  }
  return sum;
}

// The mean intensity over the square cell of side `side` (pixels) about image
// point (x, y), whose centre is p: the intensity at p, or, where the cell
// crosses a ring of the table's angles or an axis, the mean across the rings.
double CellMean(const Sampler& s, const ImagePoint& p, double x, double y, double side) {
  if (s.angleRings.empty()) return IntensityAt(s, p);
  const double n = s.g.size;
  const double u0 = 2 * (x - side / 2) / n - 1, u1 = 2 * (x + side / 2) / n - 1;
  const double v0 = 2 * (y - side / 2) / n - 1, v1 = 2 * (y + side / 2) / n - 1;
  const bool crossesAxis = (u0 < 0 && u1 > 0) || (v0 < 0 && v1 > 0);
  auto nearest = [](double a, double b) { return a < 0 && b > 0 ? 0.0 : std::min(std::fabs(a), std::fabs(b)); };
  const double lo = nearest(u0, u1) + nearest(v0, v1);
  const double hi = std::max(std::fabs(u0), std::fabs(u1)) + std::max(std::fabs(v0), std::fabs(v1));
  const auto ring = std::upper_bound(s.angleRings.begin(), s.angleRings.end(), lo);
  const bool crossesAngle = ring != s.angleRings.end() && *ring < hi;
  if (!crossesAngle && !crossesAxis) return IntensityAt(s, p);
  // The cell cut at the axes into rectangles, each within one quadrant.
  const double us[] = {u0, std::clamp(0.0, u0, u1), u1}, vs[] = {v0, std::clamp(0.0, v0, v1), v1};
  double sum = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double area = (us[i + 1] - us[i]) * (vs[j + 1] - vs[j]);
      if (area > 0) sum += area * AcrossRings(s, us[i], us[i + 1], vs[j], vs[j + 1]);
    }
  return sum / ((u1 - u0) * (v1 - v0));
}

// The mean over a pixel of the intensity, weighted by solid angle, from n x n
// sub-samples at the centres of equal parts of the pixel.
double PixelMean(const Sampler& s, int column, int row) {
  const Distribution& d = s.d;
  const MapGeometry& g = s.g;
  const ImagePoint centre = PointOfImage(g, column + 0.5, row + 0.5);
  const double extent = std::sqrt(centre.density) / kDegree;  // the pixel's size, degrees
  const double wanted = std::ceil(2 * extent / std::max(d.finestStep, 1e-3));
  const int n = wanted >= kMaxSubsamples   ? kMaxSubsamples
                : wanted >= kMinSubsamples ? static_cast<int>(wanted)
                                           : kMinSubsamples;
  if (n == 1) return CellMean(s, centre, column + 0.5, row + 0.5, 1);
  double weighted = 0, weights = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = column + (i + 0.5) / n, y = row + (j + 0.5) / n;
      const ImagePoint p = PointOfImage(g, x, y);
      weighted += CellMean(s, p, x, y, 1.0 / n) * p.density;
      weights += p.density;
    }
  return weights > 0 ? weighted / weights : 0;
}

// Type C lat-long maps, exactly: each pixel is a rectangle in gamma and C, over
// which the interpolated table integrates in closed form.
void BakeLatLongExactly(const Distribution& d, const MapGeometry& g, unsigned workers, LightMap& map) {
  const int w = map.width, h = map.height;
  // Column x's C: the azimuth less the rotation; it falls to the right.
  const double azimuthAtLeft = g.frame == Frame::kYUp ? 90.0 : 180.0;
  struct Weight {
    std::size_t plane;
    double weight;
  };
  std::vector<std::vector<Weight>> columns(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double c1 = azimuthAtLeft - 360.0 * x / w - g.rotation;
    const double c0 = azimuthAtLeft - 360.0 * (x + 1) / w - g.rotation;
    const std::vector<double> weights = PlaneWeights(d, c0, c1);
    for (std::size_t p = 0; p < weights.size(); ++p)
      if (weights[p] != 0) columns[static_cast<std::size_t>(x)].push_back({p, weights[p]});
  }
  ForEachRows(h, workers, [&](int, int begin, int end) {
    std::vector<double> zonal(d.candela.size());
    for (int y = begin; y < end; ++y) {
      const double g0 = 180.0 - 180.0 * (y + 1) / h, g1 = 180.0 - 180.0 * y / h;
      for (std::size_t p = 0; p < zonal.size(); ++p) zonal[p] = ZonalIntegral(d, p, g0, g1);
      const double solidAngle = (std::cos(g0 * kDegree) - std::cos(g1 * kDegree)) * 2 * kPi / w;
      float* out = map.values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (const Weight& c : columns[static_cast<std::size_t>(x)]) sum += c.weight * zonal[c.plane];
        out[x] = solidAngle > 0 ? static_cast<float>(sum / solidAngle) : 0.0f;
      }
    }
  });
}

// The profile strip: the intensity at each pixel's gamma, averaged over C.
void BakeProfile(const Distribution& d, const MapGeometry& g, LightMap& map) {
  std::vector<double> weights;
  if (d.type == PhotometricType::kC) weights = PlaneWeights(d, 0, 360);
  constexpr int kAzimuths = 1440;
  for (int i = 0; i < map.width; ++i) {
    const double gamma = (i + 0.5) * 180.0 / g.size;
    double mean = 0;
    if (d.type == PhotometricType::kC) {
      for (std::size_t p = 0; p < weights.size(); ++p)
        if (weights[p] != 0) mean += weights[p] * IntensityAtAngles(d, gamma, d.planeAngles[p]) / (2 * kPi);
    } else {
      const double s = std::sin(gamma * kDegree), c = std::cos(gamma * kDegree);
      for (int k = 0; k < kAzimuths; ++k) {
        const double a = (k + 0.5) * 2 * kPi / kAzimuths;
        mean += IntensityToward(d, {s * std::cos(a), s * std::sin(a), -c});
      }
      mean /= kAzimuths;
    }
    map.values[static_cast<std::size_t>(i)] = static_cast<float>(mean);
  }
}

}  // namespace

int MapWidth(const MapGeometry& g) { return g.size; }

int MapHeight(const MapGeometry& g) {
  switch (g.projection) {
    case Projection::kLatLong: return g.size / 2;
    case Projection::kCube: return 6 * g.size;
    case Projection::kProfile: return 1;
    default: return g.size;
  }
}

ImagePoint PointOfImage(const MapGeometry& g, double x, double y) {
  const double n = g.size;
  switch (g.projection) {
    case Projection::kLatLong: {
      const double w = n, h = n / 2;
      const double lon = kPi - 2 * kPi * x / w, lat = kPi / 2 - kPi * y / h;
      const double cl = std::cos(lat);
      const Direction dir = g.frame == Frame::kYUp ? Direction{std::sin(lon) * cl, std::sin(lat), std::cos(lon) * cl}
                                                   : Direction{std::cos(lon) * cl, std::sin(lon) * cl, std::sin(lat)};
      return {dir, cl * (kPi / h) * (2 * kPi / w)};
    }
    case Projection::kCube: {
      const int face = std::clamp(static_cast<int>(std::floor(y / n)), 0, 5);
      double a = 0, b = 0;
      const Direction dir = CubeDirection(face, x, y - face * n, n, a, b);
      return {dir, (2 / n) * (2 / n) / Cubed(std::sqrt(1 + a * a + b * b))};
    }
    case Projection::kOctahedral: {
      const Direction w = EqualAreaSquareToSphere(std::clamp(x / n, 0.0, 1.0), std::clamp(y / n, 0.0, 1.0));
      return {{w.x, w.z, w.y}, 4 * kPi / (n * n)};
    }
    case Projection::kSpot: {
      const double t = SpotHalfWidth(g);
      const double s = (2 * x / n - 1) * t, u = (1 - 2 * y / n) * t;
      return {{s, u, -1}, (2 * t / n) * (2 * t / n) / Cubed(std::sqrt(1 + s * s + u * u))};
    }
    case Projection::kProfile: break;
  }
  const double gamma = x / n * kPi;
  return {{std::sin(gamma), 0, -std::cos(gamma)}, 0};
}

double PixelSolidAngle(const MapGeometry& g, int x, int y) {
  const double n = g.size;
  // The solid angle of the rectangle [a0, a1] x [b0, b1] of the plane at unit distance.
  auto rectangle = [](double a0, double a1, double b0, double b1) {
    auto f = [](double a, double b) { return std::atan(a * b / std::sqrt(1 + a * a + b * b)); };
    return std::fabs(f(a1, b1) - f(a0, b1) - f(a1, b0) + f(a0, b0));
  };
  switch (g.projection) {
    case Projection::kLatLong: {
      const double h = n / 2;
      const double top = kPi / 2 - kPi * y / h, bottom = kPi / 2 - kPi * (y + 1) / h;
      return (std::sin(top) - std::sin(bottom)) * 2 * kPi / n;
    }
    case Projection::kCube: {
      const int face = y / g.size;
      double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
      CubeDirection(face, x, y - face * n, n, a0, b0);
      CubeDirection(face, x + 1, y + 1 - face * n, n, a1, b1);
      return rectangle(a0, a1, b0, b1);
    }
    case Projection::kOctahedral: return 4 * kPi / (n * n);
    case Projection::kSpot: {
      const double t = SpotHalfWidth(g);
      return rectangle((2 * x / n - 1) * t, (2 * (x + 1) / n - 1) * t, (1 - 2 * y / n) * t, (1 - 2 * (y + 1) / n) * t);
    }
    case Projection::kProfile: break;
  }
  return 2 * kPi * (std::cos(x * kPi / n) - std::cos((x + 1) * kPi / n));
}

std::vector<double> RowSolidAngles(const MapGeometry& g, int y) {
  const int w = MapWidth(g);
  std::vector<double> row(static_cast<std::size_t>(w));
  if (g.projection != Projection::kCube && g.projection != Projection::kSpot) {
    for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = PixelSolidAngle(g, x, y);
    return row;
  }
  // The rectangle rule F(a1, b1) - F(a0, b1) - F(a1, b0) + F(a0, b0), with F
  // along the row's two edges taken once per corner.
  const double n = g.size;
  auto f = [](double a, double b) { return std::atan(a * b / std::sqrt(1 + a * a + b * b)); };
  std::vector<double> top(static_cast<std::size_t>(w) + 1), bottom(static_cast<std::size_t>(w) + 1);
  for (int x = 0; x <= w; ++x) {
    double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
    if (g.projection == Projection::kCube) {
      const int face = y / g.size;
      CubeDirection(face, x, y - face * n, n, a0, b0);
      CubeDirection(face, x, y + 1 - face * n, n, a1, b1);
    } else {
      const double t = SpotHalfWidth(g);
      a0 = a1 = (2 * x / n - 1) * t;
      b0 = (1 - 2 * y / n) * t;
      b1 = (1 - 2 * (y + 1) / n) * t;
    }
    top[static_cast<std::size_t>(x)] = f(a0, b0);
    bottom[static_cast<std::size_t>(x)] = f(a1, b1);
  }
  for (std::size_t x = 0; x < row.size(); ++x) row[x] = std::fabs(top[x + 1] - top[x] - bottom[x + 1] + bottom[x]);
  return row;
}

double IntegratedFlux(const std::vector<float>& values, const MapGeometry& g, unsigned workers) {
  const int w = MapWidth(g), h = MapHeight(g);
  std::vector<double> rows(static_cast<std::size_t>(h));
  ForEachRows(h, workers, [&](int, int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::vector<double> solid = RowSolidAngles(g, y);
      double sum = 0;
      for (int x = 0; x < w; ++x)
        sum += static_cast<double>(
                   values[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]) *
               solid[static_cast<std::size_t>(x)];
      rows[static_cast<std::size_t>(y)] = sum;
    }
  });
  double flux = 0;
  for (const double r : rows) flux += r;
  return flux;
}

Direction ToLuminaire(const MapGeometry& g, const Direction& w) {
  const Direction luminaire = g.frame == Frame::kYUp ? Direction{w.x, -w.z, w.y} : w;
  return Rotated(luminaire, g.rotation);
}

LightMap BakeLightMap(const Distribution& d, const MapGeometry& g, unsigned workers) {
  LightMap map;
  map.width = MapWidth(g);
  map.height = MapHeight(g);
  map.values.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height), 0.0f);
  if (d.Empty()) return map;
  if (g.projection == Projection::kProfile) {
    BakeProfile(d, g, map);
  } else if (g.projection == Projection::kLatLong && d.type == PhotometricType::kC) {
    BakeLatLongExactly(d, g, workers, map);
  } else {
    const Sampler sampler = MakeSampler(d, g);
    ForEachRows(map.height, workers, [&](int, int begin, int end) {
      for (int y = begin; y < end; ++y)
        for (int x = 0; x < map.width; ++x)
          map.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) + static_cast<std::size_t>(x)] =
              static_cast<float>(PixelMean(sampler, x, y));
    });
  }
  return map;
}

}  // namespace orbicand
