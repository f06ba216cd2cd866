// Numeric conventions shared by every stage.
//
// Intermediate results are formed in the x87 extended format (64-bit
// significand) and stored in IEEE single precision where a value is kept.
// Rounding is always to nearest, ties to even.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the arithmetic needs the 80-bit extended format as long double");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "single precision must be IEEE 754 binary32");

namespace orbicand {

using Extended = long double;

// A value becomes a 32-bit count by rounding to nearest, ties to even; a value
// outside the signed 32-bit range (or not a number) gives the most negative one.
inline std::int32_t ToCount(Extended x) {
  const Extended r = std::nearbyint(x);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// The byte rule: nearest 64-bit two's-complement integer (ties to even), low
// 8 bits kept; a value that is not finite or lies outside the 64-bit range
// gives 0.
inline std::uint8_t ToByte(Extended x) {
  if (!std::isfinite(x)) return 0;
  const Extended r = std::nearbyint(x);
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) return 0;
  const auto i = static_cast<std::int64_t>(r);
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) & 0xFFu);
}

// Rounds an extended value to single precision (nearest, ties to even).
inline float ToSingle(Extended x) { return static_cast<float>(x); }

}  // namespace orbicand
