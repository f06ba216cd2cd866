// The 720 x 360 equirectangular rasters: row r (0 at the top) carries profile
// bin r + 1 in all 720 columns.
#pragma once

#include <cstdint>
#include <vector>

#include "common/little_endian.h"
#include "classic/profile.h"

namespace orbicand {

inline constexpr int kMapWidth = 720;
inline constexpr int kMapHeight = 360;
inline constexpr std::size_t kMapPixels = static_cast<std::size_t>(kMapWidth) * kMapHeight;

// Row-major, top row first.
struct GreyRaster {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kMapPixels, 0);
};
struct FloatRaster {
  std::vector<float> pixels = std::vector<float>(kMapPixels, 0.0f);
};

void FillGreyRaster(const GreyProfile& grey, GreyRaster& raster);
void FillFloatRaster(const IntensityProfile& profile, FloatRaster& raster);

// The pixel strings appended to a file's buffer, where they are written from.
// Rows of one value each: grey entry r + 1, or profile bin r + 1, in row r.
void AppendGreyRows(ByteString& out, const GreyProfile& grey);
void AppendFloatRows(ByteString& out, const IntensityProfile& profile);
// Any pixels, row-major: bytes as they are, floats as little-endian IEEE bits.
void AppendGreyPixels(ByteString& out, const std::vector<std::uint8_t>& pixels);
void AppendFloatPixels(ByteString& out, const std::vector<float>& pixels);

// 259200 bytes, pixel (r, c) at 720 r + c.
ByteString GreyRasterBytes(const GreyRaster& raster);
// 1036800 bytes: each pixel's IEEE bit pattern, least significant byte first.
ByteString FloatRasterBytes(const FloatRaster& raster);

}  // namespace orbicand
