// Previews against E = I cos(incidence) / d^2 worked out here.
#include "formats/lm63.h"
#include "photometry/illuminance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "documents/preview_svg.h"
#include "photometry/figures.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

// An isotropic 1000 cd source: E = 1000 h / d^3 on a plane h away.
Distribution Isotropic() {
  return MakeDistribution(ReadLm63("TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 90 180\n0\n1000 1000 1000\n"));
}

TEST(Preview, FloorPlanIsIcosOverDSquared) {
  const Distribution d = Isotropic();
  for (const double mount : {3.0, 1.5}) {
    const PlanSetting plan = ChoosePlan(d, mount);
    EXPECT_FALSE(plan.ceiling);  // as much light down as up
    const PlanGrid g = PlanIlluminance(d, plan, 50);
    double sum = 0;
    for (int r = 0; r < g.n; ++r)
      for (int c = 0; c < g.n; ++c) {
        const double x = (2 * (c + 0.5) / g.n - 1) * 2 * mount, y = (1 - 2 * (r + 0.5) / g.n) * 2 * mount;
        const double dist = std::sqrt(x * x + y * y + mount * mount);
        const double e = 1000 * mount / (dist * dist * dist);
        EXPECT_NEAR(g.At(r, c), e, e * 1e-9);
        sum += e;
      }
    const PlanFigures f = FiguresOf(g, d, plan);
    EXPECT_NEAR(f.below, 1000 / (mount * mount), 1e-9);
    EXPECT_NEAR(f.mean, sum / (g.n * g.n), 1e-9);
    EXPECT_LE(f.maximum, f.below);
  }
}

// Real samples: straight below, E = I(0) / h^2 from the table itself.
TEST(Preview, BelowTheLuminaireOnRealSamples) {
  for (const auto& e : std::filesystem::directory_iterator(ORBICAND_TEST_DATA "/samples")) {
    if (e.path().extension() != ".ies") continue;
    const Luminaire file = ReadLm63(ReadFile(e.path().string()));
    if (file.photometricType != 1 || file.verticalAngles.front() != 0) continue;
    const Distribution d = MakeDistribution(file);
    const PlanSetting plan = ChoosePlan(d, 4);
    if (plan.ceiling) continue;
    // The plane at the smallest horizontal angle, at vertical angle 0.
    std::size_t first = 0;
    for (std::size_t p = 0; p < file.horizontalAngles.size(); ++p)
      if (file.horizontalAngles[p] < file.horizontalAngles[first]) first = p;
    const double i0 = file.candela[first][0];
    EXPECT_NEAR(FiguresOf(PlanIlluminance(d, plan, 20), d, plan).below, i0 / 16, i0 * 1e-9) << e.path();
  }
}

// Uplights plan the ceiling; wall luminaires hang lower; the user's height wins.
TEST(Preview, MountingByKind) {
  auto file = [](const char* planes, int count, const char* values) {
    std::ostringstream s;
    s << "TILT=NONE\n1 1000 1 3 " << count << " 1 2 0 0 0\n1 1 10\n0 90 180\n" << planes << "\n" << values;
    return MakeDistribution(ReadLm63(s.str()));
  };
  const Distribution uplight = file("0", 1, "0 10 1000\n");
  const Distribution wall = file("0 90 180", 3, "100 800 0\n100 100 0\n100 0 0\n");
  EXPECT_TRUE(ChoosePlan(uplight, 0).ceiling);
  EXPECT_EQ(ChoosePlan(uplight, 0).distance, kUplightCeiling);
  EXPECT_EQ(ChoosePlan(wall, 0).distance, kWallMount);
  EXPECT_NEAR(ChoosePlan(wall, 0).wallAzimuth, 0, 1);  // its light goes towards C0
  EXPECT_EQ(ChoosePlan(Isotropic(), 0).distance, kDefaultMount);
  EXPECT_EQ(ChoosePlan(wall, 5).distance, 5);
}

TEST(Preview, IsoluxLevelsAreRoundAndBelowTheMaximum) {
  EXPECT_EQ(IsoluxLevels(279.3), (std::vector<double>{200, 100, 50, 20, 10, 5}));
  EXPECT_EQ(IsoluxLevels(17.6), (std::vector<double>{10, 5, 2, 1, 0.5, 0.2}));
  EXPECT_TRUE(IsoluxLevels(0).empty());
}

}  // namespace
}  // namespace orbicand
