#include "formats/lm63.h"
#include "photometry/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace orbicand {
namespace {

// A type C file: vertical angles 0..180 in `step` degrees, one plane per
// horizontal angle, candela from a function of the vertical angle.
template <typename F>
Luminaire TypeC(double step, std::vector<double> planes, F candela, double lumens = 1000, double last = 180) {
  std::ostringstream s;
  const int nv = static_cast<int>(last / step) + 1;
  s << "TILT=NONE\n1 " << lumens << " 1 " << nv << " " << planes.size() << " 1 2 0 0 0\n1 1 50\n";
  for (int k = 0; k < nv; ++k) s << k * step << " ";
  s << "\n";
  for (const double h : planes) s << h << " ";
  s << "\n";
  for (std::size_t j = 0; j < planes.size(); ++j) {
    for (int k = 0; k < nv; ++k) s << candela(k * step, planes[j]) << " ";
    s << "\n";
  }
  return ReadLm63(s.str());
}

TEST(Photometry, FluxOfKnownSources) {
  struct Case {
    const char* name;
    Luminaire file;
    double flux;
  };
  const double pi = std::numbers::pi;
  auto lambert = [](double v, double) { return v <= 90 ? 1000 * std::cos(v * std::numbers::pi / 180) : 0.0; };
  const Case cases[] = {
      {"isotropic, one plane", TypeC(10, {0}, [](double, double) { return 100.0; }), 4 * pi * 100},
      {"isotropic, quadrant", TypeC(10, {0, 45, 90}, [](double, double) { return 100.0; }), 4 * pi * 100},
      {"isotropic, 0-360", TypeC(5, {0, 120, 240, 360}, [](double, double) { return 100.0; }), 4 * pi * 100},
      {"isotropic, 90-270", TypeC(5, {90, 180, 270}, [](double, double) { return 100.0; }), 4 * pi * 100},
      {"Lambertian downlight", TypeC(2.5, {0}, lambert), pi * 1000},
      {"Lambertian, bilateral", TypeC(2.5, {0, 90, 180}, lambert), pi * 1000},
      {"lower half only",
       TypeC(
           5, {0}, [](double, double) { return 50.0; }, 1000, 90),
       2 * pi * 50},
  };
  for (const auto& c : cases) {
    const Photometry p = ComputePhotometry(c.file);
    ASSERT_TRUE(p.valid) << c.name;
    EXPECT_NEAR(p.flux / c.flux, 1.0, 1e-3) << c.name;
  }
}

TEST(Photometry, TypesAAndBIntegrateOverTheirOwnSphere) {
  for (const int type : {2, 3}) {
    std::ostringstream s;
    s << "TILT=NONE\n1 1000 1 19 10 " << type << " 2 0 0 0\n1 1 50\n";
    for (int v = -90; v <= 90; v += 10) s << v << " ";
    s << "\n";
    for (int h = 0; h <= 90; h += 10) s << h << " ";
    s << "\n";
    for (int h = 0; h <= 90; h += 10)
      for (int v = -90; v <= 90; v += 10) s << 100 << " ";
    const Photometry p = ComputePhotometry(ReadLm63(s.str()));
    // Horizontal 0..90 mirrored: the front hemisphere only.
    EXPECT_NEAR(p.flux / (2 * std::numbers::pi * 100), 1.0, 1e-3) << type;
  }
}

TEST(Photometry, PeakBeamAndEfficiency) {
  // A cone: 1000 cd up to 10 degrees, falling linearly to 0 at 30 degrees.
  auto cone = [](double v, double) { return v <= 10 ? 1000.0 : v >= 30 ? 0.0 : 1000.0 * (30 - v) / 20; };
  const Photometry p = ComputePhotometry(TypeC(1, {0}, cone));
  EXPECT_EQ(p.peak, 1000);
  EXPECT_EQ(p.peakVertical, 0);
  EXPECT_NEAR(p.plane0.beam, 40, 1e-9);   // 50 % at 20 degrees on each side
  EXPECT_NEAR(p.plane0.field, 56, 1e-9);  // 10 % at 28 degrees
  EXPECT_EQ(p.plane90.beam, p.plane0.beam);
  EXPECT_GT(p.efficiency, 0);
  EXPECT_EQ(p.ratedLumens, 1000);
  EXPECT_NEAR(p.efficacy, p.flux / 50, 1e-9);
  // A beam that points sideways is measured about its own axis.
  auto side = [](double v, double) { return std::fabs(v - 60) <= 10 ? 1000.0 : 0.0; };
  const Photometry q = ComputePhotometry(TypeC(5, {0}, side));
  EXPECT_EQ(q.peakVertical, 50);
  EXPECT_NEAR(q.plane0.beam, 25, 1e-9);  // 47.5 to 72.5 degrees
}

// More light than the lamps give is worth a warning only when the excess
// shows in the figures the warning prints (whole lumens and whole per cent).
TEST(Photometry, EfficiencyWarningOnlyWhenTheExcessShows) {
  struct Case {
    const char* name;
    double candela;  // isotropic: 4 pi candela lumens
    double rated;
    bool warned;
  };
  const Case cases[] = {
      {"within the rating", 100, 1300, false},
      {"the same whole lumens (1257 and 1257)", 100, 1256.5, false},
      {"more lumens, still 100 %", 100, 1252, false},
      {"101 %", 100, 1240, true},
      {"101 %, the same whole lumens (13 and 13)", 1, 12.5, false},
  };
  for (const Case& c : cases) {
    const Photometry p = ComputePhotometry(TypeC(10, {0}, [&](double, double) { return c.candela; }, c.rated));
    bool warned = false;
    for (const std::string& w : p.warnings) warned = warned || w.find("exceeds the rated lamp lumens") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.name << " (flux " << p.flux << " lm)";
  }
}

TEST(Photometry, AbsolutePhotometry) {
  const Photometry p = ComputePhotometry(TypeC(
      10, {0}, [](double, double) { return 10.0; }, -1));
  EXPECT_TRUE(p.absolute);
  EXPECT_GT(p.flux, 0);
  EXPECT_EQ(p.efficiency, 0);
}

}  // namespace
}  // namespace orbicand
