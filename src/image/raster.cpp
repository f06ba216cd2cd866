/*
 * Expands a profile with one value per row into a full raster, grey or float, and serialises the
 * rasters as bytes.
 */
#include "image/raster.h"

#include <algorithm>

namespace orbicand {

void FillGreyRaster(const GreyProfile& grey, GreyRaster& raster) {
  for (int r = 0; r < kMapHeight; ++r) {
    auto row = raster.pixels.begin() + static_cast<std::ptrdiff_t>(r) * kMapWidth;
    // Row r takes profile entry r + 1, so the profile needs kMapHeight + 1 entries and entry 0 is
    // never read; pixels must hold kMapHeight * kMapWidth values.
    std::fill(row, row + kMapWidth, grey[static_cast<std::size_t>(r) + 1]);
  }
}

void FillFloatRaster(const IntensityProfile& profile, FloatRaster& raster) {
  for (int r = 0; r < kMapHeight; ++r) {
    auto row = raster.pixels.begin() + static_cast<std::ptrdiff_t>(r) * kMapWidth;
    std::fill(row, row + kMapWidth, profile[static_cast<std::size_t>(r) + 1]);
  }
}

ByteString GreyRasterBytes(const GreyRaster& raster) {
  return ByteString(raster.pixels.begin(), raster.pixels.end());
}

ByteString FloatRasterBytes(const FloatRaster& raster) {
  ByteString out;
  out.reserve(raster.pixels.size() * 4);
  // Runs of equal pixels (every row) are encoded once and repeated.
  std::size_t i = 0;
  while (i < raster.pixels.size()) {
    const std::uint32_t bits = SingleBits(raster.pixels[i]);
    std::size_t j = i + 1;
    while (j < raster.pixels.size() && SingleBits(raster.pixels[j]) == bits) ++j;
    ByteString one;
    AppendU32(one, bits);
    for (std::size_t n = i; n < j; ++n) out.append(one);
    i = j;
  }
  return out;
}

}  // namespace orbicand
