// Light maps against physics: a map's pixels times their solid angles give
// the report's flux, and directions land where the documented frame puts them.
// Solid angles and directions are worked out here, apart from the code.
#include "formats/lm63.h"
#include "maps/light_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <thread>

#include "photometry/figures.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

using Vec = std::array<double, 3>;
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(const Vec& a) {
  const double n = std::sqrt(Dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}
// The solid angle of a spherical triangle (Van Oosterom and Strackee).
double Triangle(const Vec& a0, const Vec& b0, const Vec& c0) {
  const Vec a = Unit(a0), b = Unit(b0), c = Unit(c0);
  const double numerator = std::fabs(Dot(a, Cross(b, c)));
  const double denominator = 1 + Dot(a, b) + Dot(a, c) + Dot(b, c);
  return 2 * std::atan2(numerator, denominator);
}
// A planar quad seen from the origin, corners in order.
double Quad(const Vec& a, const Vec& b, const Vec& c, const Vec& d) { return Triangle(a, b, c) + Triangle(a, c, d); }

// The solid angle of each pixel, from each projection's definition.
double SolidAngle(const MapGeometry& g, int x, int y) {
  const double n = g.size;
  switch (g.projection) {
    case Projection::kLatLong: {  // rows of equal latitude steps, nadir to zenith over n/2 rows
      const double rows = n / 2, theta0 = y * kPi / rows, theta1 = (y + 1) * kPi / rows;
      return (std::cos(theta0) - std::cos(theta1)) * 2 * kPi / n;
    }
    case Projection::kOctahedral: return 4 * kPi / (n * n);  // equal area
    case Projection::kCube: {  // a face spans [-1, 1]^2 at distance 1 (symmetric: orientation does not matter)
      const double lx = x, ly = y % g.size;
      const double a0 = -1 + 2 * lx / n, a1 = -1 + 2 * (lx + 1) / n, b0 = -1 + 2 * ly / n, b1 = -1 + 2 * (ly + 1) / n;
      return Quad({a0, b0, 1}, {a1, b0, 1}, {a1, b1, 1}, {a0, b1, 1});
    }
    case Projection::kSpot: {  // the plane at distance 1 over tan(cone / 2) on each side
      const double t = std::tan(g.spotAngle / 2 * kDeg);
      const double a0 = (-1 + 2.0 * x / n) * t, a1 = (-1 + 2.0 * (x + 1) / n) * t;
      const double b0 = (-1 + 2.0 * y / n) * t, b1 = (-1 + 2.0 * (y + 1) / n) * t;
      return Quad({a0, b0, 1}, {a1, b0, 1}, {a1, b1, 1}, {a0, b1, 1});
    }
    case Projection::kProfile: break;
  }
  return 0;
}

double MapFlux(const LightMap& map, const MapGeometry& g) {
  double flux = 0;
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      flux += map.values[static_cast<std::size_t>(y * map.width + x)] * SolidAngle(g, x, y);
  return flux;
}

std::vector<std::string> SampleFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(ORBICAND_TEST_DATA "/samples"))
    if (e.path().extension() == ".ies") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

TEST(LightMap, DistributionIntegratesToTheReportedFlux) {
  for (const std::string& path : SampleFiles()) {
    const Luminaire file = ReadLm63(ReadFile(path));
    const Photometry report = ComputePhotometry(file);
    const Distribution d = MakeDistribution(file);
    ASSERT_FALSE(d.Empty()) << path;
    EXPECT_NEAR(FluxWithinCone(d, 180), report.flux, report.flux * (d.type == PhotometricType::kC ? 1e-9 : 1e-3))
        << path;
    EXPECT_EQ(PeakIntensity(d), report.peak) << path;
  }
}

// A generated file: a beam 1.9 degrees across (half the peak at 0.95) aimed
// at the nadir, or turned up to the zenith, on the 1-degree steps of many
// spotlight files.
Luminaire NarrowBeam(bool upward) {
  std::ostringstream s;
  s << "TILT=NONE\n1 1000 1 181 1 1 2 0 0 0\n1 1 50\n";
  for (int k = 0; k <= 180; ++k) s << k << " ";
  s << "\n0\n";
  for (int k = 0; k <= 180; ++k) s << 50000 * std::max(0.0, 1 - (upward ? 180 - k : k) / 1.9) << " ";
  s << "\n";
  return ReadLm63(s.str());
}

// Every sample and two narrow beams, every projection that covers the
// sphere, at a coarse and a fine size: the map's flux is the report's (1 % at
// 64, 0.2 % at 512). The narrow beams in the y-up frame at 512 as well, where
// the octahedral square's rings of equal gamma follow its pixels' diagonals.
TEST(LightMap, MapsIntegrateToTheReportedFlux) {
  struct Light {
    std::string name;
    Luminaire file;
    bool narrow;
  };
  std::vector<Light> luminaires;
  for (const std::string& path : SampleFiles()) luminaires.push_back({path, ReadLm63(ReadFile(path)), false});
  luminaires.push_back({"narrow beam down", NarrowBeam(false), true});
  luminaires.push_back({"narrow beam up", NarrowBeam(true), true});
  struct Setting {
    int size;
    double tolerance;
    Frame frame;
    double rotation;
    bool narrowOnly;
  };
  constexpr Setting kSettings[] = {
      {64, 0.01, Frame::kYUp, 0, false}, {512, 0.002, Frame::kZUp, 33, false}, {512, 0.002, Frame::kYUp, 0, true}};
  for (const Light& l : luminaires) {
    const double flux = ComputePhotometry(l.file).flux;
    const Distribution d = MakeDistribution(l.file);
    for (const Projection projection : {Projection::kLatLong, Projection::kCube, Projection::kOctahedral})
      for (const Setting& setting : kSettings) {
        if (setting.narrowOnly && !l.narrow) continue;
        MapGeometry g;
        g.projection = projection;
        g.size = setting.size;
        g.frame = setting.frame;
        g.rotation = setting.rotation;
        const LightMap map = BakeLightMap(d, g, Cores());
        EXPECT_NEAR(MapFlux(map, g), flux, flux * setting.tolerance)
            << l.name << " projection " << static_cast<int>(projection) << " size " << setting.size << " frame "
            << static_cast<int>(setting.frame);
        EXPECT_NEAR(IntegratedFlux(map.values, g), MapFlux(map, g), flux * 1e-9);
      }
  }
}

// A spot cookie holds the flux of its cone: pixels wholly inside count whole,
// pixels across the cone's edge by the part of their area inside it.
TEST(LightMap, SpotCookieHoldsTheFluxOfItsCone) {
  for (const std::string& path : SampleFiles()) {
    const Distribution d = MakeDistribution(ReadLm63(ReadFile(path)));
    for (const auto& [size, tolerance] : {std::pair{64, 0.01}, std::pair{512, 0.002}}) {
      MapGeometry g;
      g.projection = Projection::kSpot;
      g.size = size;
      g.spotAngle = 100;
      const LightMap map = BakeLightMap(d, g, Cores());
      const double t = std::tan(g.spotAngle / 2 * kDeg), edge = std::tan(g.spotAngle / 2 * kDeg);
      double flux = 0;
      constexpr int kParts = 8;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          int inside = 0;
          for (int j = 0; j < kParts; ++j)
            for (int i = 0; i < kParts; ++i) {
              const double a = (-1 + 2 * (x + (i + 0.5) / kParts) / size) * t;
              const double b = (-1 + 2 * (y + (j + 0.5) / kParts) / size) * t;
              inside += a * a + b * b <= edge * edge;
            }
          flux += map.values[static_cast<std::size_t>(y * size + x)] * SolidAngle(g, x, y) * inside / (kParts * kParts);
        }
      const double cone = FluxWithinCone(d, g.spotAngle / 2);
      EXPECT_NEAR(flux, cone, std::max(cone * tolerance, 1e-9)) << path << " size " << size;
    }
  }
}

// The profile strip: pixel i is the mean over C at gamma = (i + 1/2) 180 / N.
TEST(LightMap, ProfileIsTheMeanOverTheHorizontalAngle) {
  for (const std::string& path : SampleFiles()) {
    const Distribution d = MakeDistribution(ReadLm63(ReadFile(path)));
    MapGeometry g;
    g.projection = Projection::kProfile;
    g.size = 36;
    const LightMap map = BakeLightMap(d, g);
    ASSERT_EQ(map.width, 36);
    ASSERT_EQ(map.height, 1);
    for (int i = 0; i < 36; ++i) {
      const double gamma = (i + 0.5) * 5;
      double mean = 0;
      constexpr int kTurns = 3600;
      for (int k = 0; k < kTurns; ++k) {
        const double c = (k + 0.5) * 2 * kPi / kTurns;
        mean += IntensityToward(d, {std::sin(gamma * kDeg) * std::cos(c), std::sin(gamma * kDeg) * std::sin(c),
                                    -std::cos(gamma * kDeg)}) /
                kTurns;
      }
      EXPECT_NEAR(map.values[static_cast<std::size_t>(i)], mean, 1e-3 * std::max(1.0, mean)) << path << " " << i;
    }
  }
}

// A sharp beam at a small size: the light is not lost between samples.
TEST(LightMap, NarrowBeamKeepsItsFluxAtSmallSizes) {
  std::ostringstream s;
  s << "TILT=NONE\n1 1000 1 361 1 1 2 0 0 0\n1 1 50\n";
  for (int k = 0; k <= 360; ++k) s << k * 0.5 << " ";
  s << "\n0\n";
  for (int k = 0; k <= 360; ++k) s << (k <= 2 ? 50000 : 0) << " ";  // 1 degree across
  s << "\n";
  const Luminaire file = ReadLm63(s.str());
  const double flux = ComputePhotometry(file).flux;
  const Distribution d = MakeDistribution(file);
  for (const Projection projection : {Projection::kLatLong, Projection::kCube, Projection::kOctahedral}) {
    MapGeometry g;
    g.projection = projection;
    g.size = 64;
    const LightMap map = BakeLightMap(d, g, Cores());
    EXPECT_NEAR(MapFlux(map, g), flux, flux * 0.01) << static_cast<int>(projection);
  }
}

}  // namespace
}  // namespace orbicand
