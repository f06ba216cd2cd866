// The Radiance RGBE map: six header lines and 360 run-length scanlines.
#pragma once

#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "classic/profile.h"

namespace orbicand {

inline constexpr std::size_t kHdrScanlineBytes = 52;

// The six header lines; the second names the web address of the maker.
ByteString BuildHdrHeader(std::string_view webAddress);

// 360 scanlines of rows of one value each, appended to `out`.
void AppendHdrScanlines(ByteString& out, const RgbeProfile& rgbe);
ByteString BuildHdrScanlines(const RgbeProfile& rgbe);

// Run-length scanlines of `rows` rows whose pixels vary along a row:
// mantissa and exponent bytes, 720 per row, row-major, from the given bytes
// on. A component that is the same all along its row is written as six runs
// of 120, as AppendHdrScanlines does. Blocks of rows coded apart and joined
// in order give the same bytes as all rows coded at once.
void AppendHdrScanlineRows(ByteString& out, const std::uint8_t* mantissa, const std::uint8_t* exponent, int rows);

}  // namespace orbicand
