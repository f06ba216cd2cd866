#include "classic/profile.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orbicand {

std::int32_t AngleBin(float angle) {
  // 2a + 0.5 is exact in extended precision for any single a.
  const Extended t = std::floor(2.0L * static_cast<Extended>(angle) + 0.5L);
  if (t > static_cast<Extended>(kBins)) return kBins;
  if (!(t >= 1.0L)) return 1;  // below 1 (or not a number)
  return static_cast<std::int32_t>(t);
}

void PlaceSamples(std::int32_t count, const SingleList& verticalAngles, const SingleList& candela,
                  IntensityProfile& profile, SampleBinList& bins) {
  for (std::int32_t i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::int32_t bin = AngleBin(verticalAngles[k]);
    bins[k] = bin;
    profile[static_cast<std::size_t>(bin)] = candela[k];  // later samples win a shared bin
  }
}

void FillGaps(std::int32_t count, const SampleBinList& bins, IntensityProfile& profile) {
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t a = bins[static_cast<std::size_t>(i)];
    const std::int32_t b = i < count ? bins[static_cast<std::size_t>(i) + 1] : a;
    const std::int32_t d = b - a;
    if (d <= 1) continue;
    const float first = profile[static_cast<std::size_t>(a)];
    const float last = profile[static_cast<std::size_t>(b)];
    const float step =
        ToSingle((static_cast<Extended>(first) - static_cast<Extended>(last)) / static_cast<Extended>(d));
    // Repeated single-precision subtraction: the rounding accumulates along
    // the gap, and the ramp stops at 0.
    float c = first;
    for (std::int32_t j = a + 1; j < b; ++j) {
      c = c - step;
      if (c < 0.0f) c = 0.0f;
      profile[static_cast<std::size_t>(j)] = c;
    }
  }
}

float ProfileMaximum(const IntensityProfile& profile) {
  float maximum = 0.0f;
  for (int k = 1; k <= kBins; ++k) {
    const float v = profile[static_cast<std::size_t>(k)];
    if (!(maximum >= v)) maximum = v;
  }
  return maximum;
}

namespace {

constexpr float kGamma = 2.2f;
constexpr float kAdjustedPeak = 2.71828f;

}  // namespace

std::uint8_t GreyLevel(float v, float maximum, bool gamma) {
  float r = v / maximum;
  if (!(r <= 1.0f)) r = 1.0f;  // also catches 0/0
  // r^2.2 as e^(2.2 ln r); ln 0 = -inf gives exactly 0, ln 1 = 0 exactly 1.
  const float w = gamma ? ToSingle(std::exp(static_cast<Extended>(kGamma) * std::log(static_cast<Extended>(r)))) : r;
  float level = ToSingle(std::floor(255.0L * static_cast<Extended>(w) + static_cast<Extended>(0.5f)));
  if (!(level <= 255.0f)) level = 255.0f;
  return ToByte(level);
}

GreyLevels::GreyLevels(float maximum, bool gamma) : maximum_(maximum), gamma_(gamma) {
  // Each step's beginning: the non-negative finite singles, whose bit
  // patterns ascend with their values, are searched from a guess, first in
  // growing strides to bracket the answer, then by halving. Only the direct
  // computation decides; the guess only saves steps. A step begins no earlier
  // than the one before it.
  const auto reaches = [&](std::uint32_t bits, int level) {
    return GreyLevel(std::bit_cast<float>(bits), maximum, gamma) >= level;
  };
  std::uint32_t floor = 0;
  for (int level = 1; level <= 255; ++level) {
    std::uint32_t lo = floor, hi = kInfinityBits;  // the answer lies in [lo, hi]; hi: there is none
    const double share = (level - 0.5) / 255.0;
    const double guess = static_cast<double>(maximum) * (gamma ? std::pow(share, 1 / 2.2) : share);
    if (guess >= 0 && guess < 3.4e38) {
      const std::uint32_t start = std::clamp(std::bit_cast<std::uint32_t>(static_cast<float>(guess)), lo, hi - 1);
      if (reaches(start, level)) {
        hi = start;
        for (std::uint32_t stride = 1; hi - lo > 0; stride *= 2) {
          const std::uint32_t probe = hi - lo > stride ? hi - stride : lo;
          if (!reaches(probe, level)) {
            lo = probe + 1;
            break;
          }
          hi = probe;
        }
      } else {
        lo = start + 1;
        for (std::uint32_t stride = 1; hi - lo > 0; stride *= 2) {
          const std::uint32_t probe = hi - lo > stride ? lo + stride - 1 : hi - 1;
          if (reaches(probe, level)) {
            hi = probe;
            break;
          }
          lo = probe + 1;
        }
      }
    }
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (reaches(mid, level))
        hi = mid;
      else
        lo = mid + 1;
    }
    steps_[static_cast<std::size_t>(level) - 1] = lo;
    floor = lo;
  }
  std::size_t level = 0;
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    const auto first = static_cast<std::uint32_t>(b << kBucketShift);
    while (level < 255 && steps_[level] <= first) ++level;
    buckets_[b] = static_cast<std::uint8_t>(level);
  }
}

namespace {

void MapGrey(float maximum, const IntensityProfile& profile, GreyProfile& grey, bool gamma) {
  for (int k = 1; k <= kBins; ++k)
    grey[static_cast<std::size_t>(k)] = GreyLevel(profile[static_cast<std::size_t>(k)], maximum, gamma);
  // Rows run top to bottom from 180 degrees down to 0: entry k takes bin 361 - k.
  for (int j = 1; j <= kBins / 2; ++j)
    std::swap(grey[static_cast<std::size_t>(j)], grey[static_cast<std::size_t>(kBins + 1 - j)]);
}

}  // namespace

void MapGreyLinear(float maximum, const IntensityProfile& profile, GreyProfile& grey) {
  MapGrey(maximum, profile, grey, false);
}

void MapGreyGamma(float maximum, const IntensityProfile& profile, GreyProfile& grey) {
  MapGrey(maximum, profile, grey, true);
}

float AdjustmentFactor(float maximum) { return kAdjustedPeak / maximum; }

void AdjustCandela(float maximum, IntensityProfile& profile) {
  const float factor = AdjustmentFactor(maximum);
  for (int k = 1; k <= kBins; ++k) profile[static_cast<std::size_t>(k)] *= factor;
}

RgbePair EncodeRgbeValue(float v) {
  // A positive normal single, 1.f x 2^(E-127) with the 24-bit significand M,
  // in integers: e = E - 126 and m = ceil(255 M / 2^24), or, for a power of
  // two, e = E - 127 and m = 255. The same numbers as the general way below.
  const auto bits = std::bit_cast<std::uint32_t>(v);
  if (bits - 0x00800000u < 0x7F000000u) {
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (fraction == 0) return RgbePair{255, static_cast<std::uint8_t>((biased - 127 + 128) & 0xFF)};
    const std::uint64_t significand = fraction | 0x800000u;
    const auto m = static_cast<std::uint8_t>((255 * significand + (1u << 24) - 1) >> 24);
    return RgbePair{m, static_cast<std::uint8_t>((biased - 126 + 128) & 0xFF)};
  }
  // e: the smallest integer with 2^e >= v, exactly (0 for anything not
  // positive and finite).
  int e = 0;
  if (v > 0.0f && std::isfinite(v)) {
    int x = 0;
    const float fraction = std::frexp(v, &x);  // v = fraction * 2^x, fraction in [0.5, 1)
    e = fraction == 0.5f ? x - 1 : x;
  }
  // 255 v has at most 32 significant bits and 2^e is a power of two, so the
  // quotient is exact (in double as in extended precision).
  const double m = std::ceil(std::ldexp(255.0 * static_cast<double>(v), -e));
  return RgbePair{ToByte(m), ToByte(static_cast<Extended>(e) + 128.0L)};
}

void EncodeRgbe(const IntensityProfile& profile, RgbeProfile& rgbe) {
  for (int k = 1; k <= kBins; ++k) {
    const RgbePair pair = EncodeRgbeValue(profile[static_cast<std::size_t>(k)]);
    rgbe.mantissa[static_cast<std::size_t>(k)] = pair.mantissa;
    rgbe.exponent[static_cast<std::size_t>(k)] = pair.exponent;
  }
}

}  // namespace orbicand
