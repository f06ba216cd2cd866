// The 360-bin vertical intensity profile, its sample placement and gap
// filling, and the grey and RGBE encodings derived from it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "classic/photometric_record.h"

namespace orbicand {

inline constexpr int kBins = 360;

// Bins 1..360 (index 0 unused); bin k stands for the vertical angle k/2
// degrees, bin 1 also for smaller angles, bin 360 for larger ones.
using IntensityProfile = std::array<float, kBins + 1>;

// One bin index per vertical-angle sample, elements 1..N.
using SampleBinList = std::vector<std::int32_t>;

// Entry k holds the grey level of bin 361 - k (entries 1..360).
using GreyProfile = std::array<std::uint8_t, kBins + 1>;

struct RgbeProfile {
  std::array<std::uint8_t, kBins + 1> mantissa{};
  std::array<std::uint8_t, kBins + 1> exponent{};
};

// The bin an angle falls into: nearest half degree, halves upwards, 1..360.
std::int32_t AngleBin(float angle);

void PlaceSamples(std::int32_t count, const SingleList& verticalAngles, const SingleList& candela,
                  IntensityProfile& profile, SampleBinList& bins);
void FillGaps(std::int32_t count, const SampleBinList& bins, IntensityProfile& profile);
float ProfileMaximum(const IntensityProfile& profile);

void MapGreyLinear(float maximum, const IntensityProfile& profile, GreyProfile& grey);
void MapGreyGamma(float maximum, const IntensityProfile& profile, GreyProfile& grey);
void AdjustCandela(float maximum, IntensityProfile& profile);

// The grey level of one value against the maximum, linear or through 2.2.
std::uint8_t GreyLevel(float v, float maximum, bool gamma);
// GreyLevel for many values against one maximum. The level is a monotone
// step function of the value: the value at which each of the 255 steps
// begins is found once, in the same arithmetic, and a value's level is the
// number of steps at or below it. Exact by construction for non-negative
// finite values; every other value (negative, infinite, not a number) takes
// GreyLevel itself.
class GreyLevels {
 public:
  GreyLevels(float maximum, bool gamma);

  std::uint8_t operator()(float v) const {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if (bits >= kInfinityBits) return GreyLevel(v, maximum_, gamma_);  // the sign bit, infinity, NaN
    // The level where the value's bucket begins, then the steps that begin
    // within the bucket at or below the value (rarely more than one).
    std::size_t level = buckets_[bits >> kBucketShift];
    while (level < 255 && steps_[level] <= bits) ++level;
    return static_cast<std::uint8_t>(level);
  }

  // Where level L (1..255) begins, as single bits: the smallest non-negative
  // single whose level is L or more (the bits of infinity when there is none).
  std::uint32_t StepBits(int level) const { return steps_[static_cast<std::size_t>(level) - 1]; }

 private:
  static constexpr std::uint32_t kInfinityBits = 0x7F800000u;
  float maximum_;
  bool gamma_;
  std::array<std::uint32_t, 255> steps_{};
  // Buckets of 2^16 consecutive bit patterns (under 1 % of a value each):
  // the level of each bucket's first value.
  static constexpr int kBucketShift = 16;
  std::array<std::uint8_t, (kInfinityBits >> kBucketShift)> buckets_{};
};

// 2.71828 / maximum in single precision.
float AdjustmentFactor(float maximum);

// The mantissa and exponent bytes of one value.
struct RgbePair {
  std::uint8_t mantissa;
  std::uint8_t exponent;
};
RgbePair EncodeRgbeValue(float v);
void EncodeRgbe(const IntensityProfile& profile, RgbeProfile& rgbe);

}  // namespace orbicand
