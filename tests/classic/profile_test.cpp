/*
 * Tests building a 360-bin intensity profile from angle and candela samples, and turning it into
 * grey levels and RGBE pairs. Build follows the pipeline: PlaceSamples puts samples into
 * half-degree bins, FillGaps ramps between them, and ProfileMaximum takes the peak. That peak then
 * scales MapGreyLinear, MapGreyGamma and AdjustCandela. GreyLevels, a stepped form of GreyLevel,
 * and EncodeRgbeValue are compared against direct or long double reference computations over many
 * float inputs.
 */
#include "classic/profile.h"

#include <gtest/gtest.h>

#include <random>

#include <bit>

#include <cmath>
#include <cstring>
#include <limits>

namespace orbicand {
namespace {

struct Built {
  IntensityProfile profile{};
  SampleBinList bins;
  float maximum = 0;
};

// Puts a 0 in front of both lists so samples sit at 1-based indices; n is the sample count taken
// before that insertion.
Built Build(std::vector<float> angles, std::vector<float> candela) {
  Built b;
  const auto n = static_cast<std::int32_t>(angles.size());
  angles.insert(angles.begin(), 0.0f);
  candela.insert(candela.begin(), 0.0f);
  b.bins.assign(angles.size(), 0);
  PlaceSamples(n, angles, candela, b.profile, b.bins);
  // Runs after placement, because it ramps between the bins that PlaceSamples recorded in bins.
  FillGaps(n, b.bins, b.profile);
  b.maximum = ProfileMaximum(b.profile);
  return b;
}

TEST(Profile, AngleBins) {
  struct Case {
    float angle;
    std::int32_t bin;
  };
  // A bin is half a degree wide: twice the angle rounded and kept within 1..360. For example,
  // 179.7 → 359.4 → 359 and 179.75 → 359.5 → 360. Infinities and out-of-range angles clamp to the
  // ends.
  const Case cases[] = {{0, 1},
                        {0.25f, 1},
                        {0.5f, 1},
                        {0.75f, 2},
                        {179.7f, 359},
                        {179.75f, 360},
                        {180, 360},
                        {200, 360},
                        {-5, 1},
                        {2.5f, 5},
                        {std::numeric_limits<float>::infinity(), 360},
                        {-std::numeric_limits<float>::infinity(), 1},
                        {1e30f, 360}};
  for (const auto& c : cases) EXPECT_EQ(AngleBin(c.angle), c.bin) << c.angle;
}

TEST(Profile, RampsBetweenSamples) {
  const Built b = Build({0, 2.5f, 5}, {100, 50, 80});
  // Samples land in bins 1, 5 and 10. The ramp falls 12.5 per bin from 100 to 50, then rises 6 per
  // bin to 80. Index 0 of expected is unused.
  const float expected[] = {0, 100, 87.5f, 75, 62.5f, 50, 56, 62, 68, 74, 80};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(b.profile[k], expected[k]) << k;
  // Bins past the last sample stay 0; nothing is extrapolated.
  for (int k = 11; k <= kBins; ++k) EXPECT_EQ(b.profile[k], 0.0f) << k;
  EXPECT_EQ(b.maximum, 100.0f);
}

TEST(Profile, RampAccumulatesSingleRounding) {
  const Built b = Build({0, 180}, {1000, 0.001f});
  // The expected values come from single-precision steps, not exact interpolation. 1000 + (0.001 −
  // 1000) / 359 ≈ 997.2145 at bin 2, and bin 360 keeps the sample itself.
  EXPECT_EQ(b.profile[2], 997.21448f);
  EXPECT_EQ(b.profile[180], 501.39148f);
  EXPECT_EQ(b.profile[359], 2.7840681f);
  EXPECT_EQ(b.profile[360], 0.001f);
}

TEST(Profile, PlacementRules) {
  const Built shared = Build({0, 0.5f}, {7, 9});
  // 0 and 0.5 share bin 1, and the later sample overwrites the earlier one.
  EXPECT_EQ(shared.profile[1], 9.0f);
  EXPECT_EQ(shared.profile[2], 0.0f);

  const Built descending = Build({180, 90, 0}, {1, 2, 3});
  EXPECT_EQ(descending.profile[360], 1.0f);
  EXPECT_EQ(descending.profile[180], 2.0f);
  EXPECT_EQ(descending.profile[1], 3.0f);
  // With descending angles each sample is still placed, but the bins between them stay 0.
  EXPECT_EQ(descending.profile[100], 0.0f);

  // 0, 10, 5: the ramp from bin 1 to bin 20 overwrites bin 10.
  const Built outOfOrder = Build({0, 10, 5}, {100, 5, 999});
  EXPECT_NE(outOfOrder.profile[10], 999.0f);
  EXPECT_EQ(outOfOrder.maximum, 100.0f);

  const Built one = Build({45}, {12});
  // 45 degrees × 2 puts the sample in bin 90.
  EXPECT_EQ(one.profile[90], 12.0f);
  EXPECT_EQ(one.maximum, 12.0f);

  const Built none = Build({}, {});
  EXPECT_EQ(none.maximum, 0.0f);
}

TEST(GreyMapping, LevelsForRatios) {
  struct Case {
    float ratio;
    std::uint8_t linear;
    std::uint8_t gamma;
  };
  // Linear level is 255 × ratio rounded: 0.5 → 127.5 → 128, 0.1 → 25.5 → 26. Gamma uses ratio^2.2:
  // 255 × 0.21763763 ≈ 55.498 → 55.
  const Case cases[] = {{0.5f, 128, 55}, {0.25f, 64, 12},  {0.75f, 191, 135},
                        {0.1f, 26, 2},   {1.0f, 255, 255}, {0.0f, 0, 0}};
  for (const auto& c : cases) {
    IntensityProfile p{};
    p[1] = 1000.0f;
    p[2] = 1000.0f * c.ratio;
    GreyProfile lin{}, gam{};
    MapGreyLinear(1000.0f, p, lin);
    MapGreyGamma(1000.0f, p, gam);
    // Reversed: entry 359 holds bin 2, entry 360 bin 1.
    EXPECT_EQ(lin[359], c.linear) << c.ratio;
    EXPECT_EQ(gam[359], c.gamma) << c.ratio;
    EXPECT_EQ(lin[360], 255);
  }
  // Fixes the float result of 0.5^2.2 computed through long double exp and log, which is the value
  // behind level 55.
  EXPECT_EQ(static_cast<float>(std::exp(static_cast<long double>(2.2f) * std::log(0.5L))), 0.21763763f);
}

TEST(GreyMapping, ReversalAndZeroMaximum) {
  IntensityProfile p{};
  for (int k = 1; k <= kBins; ++k) p[k] = static_cast<float>(k);
  GreyProfile g{};
  MapGreyLinear(360.0f, p, g);
  EXPECT_EQ(g[1], 255);                                                      // bin 360
  // Entry k holds bin 361 − k.
  EXPECT_EQ(g[180], ToByte(std::floor(255.0L * (181.0f / 360.0f) + 0.5L)));  // bin 181
  EXPECT_EQ(g[181], ToByte(std::floor(255.0L * (180.0f / 360.0f) + 0.5L)));  // bin 180
  EXPECT_EQ(g[360], 1);                                                      // bin 1: 255/360 + 0.5

  const IntensityProfile zero{};
  GreyProfile lin{}, gam{};
  MapGreyLinear(0.0f, zero, lin);
  MapGreyGamma(0.0f, zero, gam);
  // With a zero maximum every bin maps to 255.
  for (int k = 1; k <= kBins; ++k) {
    EXPECT_EQ(lin[k], 255);
    EXPECT_EQ(gam[k], 255);
  }
}

TEST(GreyMapping, StepsGiveTheLevelsOfTheDirectComputation) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float maxima[] = {6019.3f, 2.71828f, 1, 0.001f, 3e38f, 1e-40f, 0, nan, inf};
  std::mt19937 random(7);
  for (const float maximum : maxima)
    for (const bool gamma : {false, true}) {
      // For one maximum and gamma flag, GreyLevels gives the float bit pattern where each level
      // 1..255 starts. Calling it must give the same level as GreyLevel for every input.
      const GreyLevels levels(maximum, gamma);
      // An ASSERT inside this lambda returns only from the lambda, so the loops continue after a
      // mismatch.
      auto same = [&](float v) { ASSERT_EQ(levels(v), GreyLevel(v, maximum, gamma)) << v << " of " << maximum; };
      // Every step's beginning and its neighbours one unit in the last place away.
      for (int level = 1; level <= 255; ++level) {
        const std::uint32_t bits = levels.StepBits(level);
        // Patterns at or above 0x7F800000 are infinity or NaN, so there is no finite value to
        // check at that step.
        if (bits >= 0x7F800000u) continue;
        const float v = std::bit_cast<float>(bits);
        EXPECT_GE(GreyLevel(v, maximum, gamma), level);
        // The bits > 0 guard stops bits − 1 from wrapping. The pattern just below a step's start
        // must give a lower level.
        if (bits > 0) {
          EXPECT_LT(GreyLevel(std::bit_cast<float>(bits - 1), maximum, gamma), level);
          same(std::bit_cast<float>(bits - 1));
        }
        same(v);
        same(std::bit_cast<float>(bits + 1));
      }
      for (const float v : {0.0f, -0.0f, nan, -nan, inf, -inf, maximum, -maximum, -1.0f,
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()})
        same(v);
      // And values spread over every binade.
      for (int k = 0; k < 20000; ++k) same(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
}

TEST(AdjustCandela, FactorAndPeak) {
  for (const float maximum : {1000.0f, 1.0f, 3.0f, 100.0f, 12345.678f}) {
    IntensityProfile p{};
    p[1] = maximum;
    p[2] = maximum / 2;
    // Scales so the peak becomes 2.71828, and half the peak becomes 1.35914.
    AdjustCandela(maximum, p);
    EXPECT_EQ(p[1], 2.71828f) << maximum;
    EXPECT_EQ(p[2], 1.35914f) << maximum;
  }
  // The factor for a maximum of 1000 is 2.71828f / 1000, rounded to float.
  EXPECT_EQ(2.71828f / 1000.0f, 0.0027182801f);
  IntensityProfile zero{};
  // A zero maximum turns each entry into NaN, which encodes as mantissa 0 and exponent 128.
  AdjustCandela(0.0f, zero);
  RgbeProfile rgbe;
  EncodeRgbe(zero, rgbe);
  EXPECT_TRUE(std::isnan(zero[5]));
  EXPECT_EQ(rgbe.mantissa[5], 0);
  EXPECT_EQ(rgbe.exponent[5], 128);
}

TEST(Rgbe, EncodingTable) {
  struct Case {
    float v;
    std::uint8_t mantissa;
    std::uint8_t exponent;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // e is the smallest integer with 2^e ≥ v, giving exponent byte e + 128 and mantissa ceil(255 v /
  // 2^e). For 1000, 2^10 = 1024 gives 138 and ceil(249.02) = 250; for 3, e = 2 gives ceil(191.25)
  // = 192. Zero, NaN, infinities and −0 give (0, 128). 3e38 needs e = 128, which wraps to byte 0.
  const Case cases[] = {
      {1000, 250, 138},     {1024, 255, 138},
      {100000, 195, 145},   {3, 192, 130},
      {2.71828f, 174, 130}, {1, 255, 128},
      {0.5f, 255, 127},     {0.001f, 131, 119},
      {0, 0, 128},          {std::numeric_limits<float>::quiet_NaN(), 0, 128},
      {inf, 0, 128},        {-inf, 0, 128},
      {3e38f, 225, 0},      {0x1p-129f, 255, 255},
      {-0.0f, 0, 128},      {std::numeric_limits<float>::denorm_min(), 255, static_cast<std::uint8_t>(-149 + 128)},
  };
  for (const auto& c : cases) {
    const RgbePair pair = EncodeRgbeValue(c.v);
    EXPECT_EQ(pair.mantissa, c.mantissa) << c.v;
    EXPECT_EQ(pair.exponent, c.exponent) << c.v;
  }
}

TEST(Rgbe, EveryBinadeAgainstTheDefinition) {
  // e: the smallest integer with 2^e >= v; m = ceil(255 v / 2^e); both as bytes.
  auto reference = [](float v) {
    // Starting below −149, the smallest subnormal exponent, means the upward search reaches the
    // correct e for any positive float.
    int e = -160;
    while (std::ldexp(1.0L, e) < static_cast<long double>(v)) ++e;
    const long double m = std::ceil(std::ldexp(255.0L * v, -e));
    return RgbePair{static_cast<std::uint8_t>(static_cast<int>(m) & 0xFF), static_cast<std::uint8_t>((e + 128) & 0xFF)};
  };
  // Exponent fields 0..254 leave out infinity and NaN. Field 0 with a nonzero fraction covers
  // subnormals.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
    for (const std::uint32_t fraction : {0u, 1u, 2u, 0x10000u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu, 0x2AAAAAu}) {
      const float v = std::bit_cast<float>(exponent << 23 | fraction);
      // Zero patterns are skipped, since the reference covers only positive values.
      if (!(v > 0)) continue;
      const RgbePair got = EncodeRgbeValue(v), expected = reference(v);
      ASSERT_EQ(got.mantissa, expected.mantissa) << v;
      ASSERT_EQ(got.exponent, expected.exponent) << v;
    }
}

}  // namespace
}  // namespace orbicand
