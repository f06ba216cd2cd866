// The Radiance RGBE map: six header lines and 360 run-length scanlines.
#pragma once

#include "image/little_endian.h"
#include "profile/profile.h"

namespace orbicand {

inline constexpr std::size_t kHdrScanlineBytes = 52;

ByteString BuildHdrHeader();
ByteString BuildHdrScanlines(const RgbeProfile& rgbe);

}  // namespace orbicand
