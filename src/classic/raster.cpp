/*
 * Turns a profile, or its grey levels, into 720 x 360 pixel data in which each row repeats one
 * entry across all columns, either into raster structs or appended to a file buffer. Fill and
 * Append functions read entries 1..360, skipping the unused entry 0, so row r takes entry r + 1.
 * The byte-string functions serialise any raster through the Append pixel functions.
 */
#include "classic/raster.h"

#include <algorithm>
#include <bit>

namespace orbicand {

void FillGreyRaster(const GreyProfile& grey, GreyRaster& raster) {
  for (int r = 0; r < kMapHeight; ++r) {
    auto row = raster.pixels.begin() + static_cast<std::ptrdiff_t>(r) * kMapWidth;
    std::fill(row, row + kMapWidth, grey[static_cast<std::size_t>(r) + 1]);
  }
}

void FillFloatRaster(const IntensityProfile& profile, FloatRaster& raster) {
  for (int r = 0; r < kMapHeight; ++r) {
    auto row = raster.pixels.begin() + static_cast<std::ptrdiff_t>(r) * kMapWidth;
    std::fill(row, row + kMapWidth, profile[static_cast<std::size_t>(r) + 1]);
  }
}

void AppendGreyRows(ByteString& out, const GreyProfile& grey) {
  // Reserving the whole image once keeps the 360 appends from reallocating.
  out.reserve(out.size() + kMapPixels);
  for (int r = 0; r < kMapHeight; ++r) out.append(kMapWidth, static_cast<char>(grey[static_cast<std::size_t>(r) + 1]));
}

void AppendFloatRows(ByteString& out, const IntensityProfile& profile) {
  out.reserve(out.size() + kMapPixels * 4);
  ByteString row;
  for (int r = 0; r < kMapHeight; ++r) {
    // One pixel's bytes, doubled until they fill the row.
    row.clear();
    // The 4-byte pixel doubles to 2048 bytes; the last step then appends only 832, so a row is
    // exactly 2880 bytes.
    AppendU32(row, SingleBits(profile[static_cast<std::size_t>(r) + 1]));
    while (row.size() < kMapWidth * 4u) row.append(row.data(), std::min(row.size(), kMapWidth * 4u - row.size()));
    out.append(row);
  }
}

void AppendGreyPixels(ByteString& out, const std::vector<std::uint8_t>& pixels) {
  out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
}

void AppendFloatPixels(ByteString& out, const std::vector<float>& pixels) {
  const std::size_t start = out.size();
  out.resize(start + pixels.size() * 4);
  char* at = out.data() + start;
  // Little-endian hosts already hold floats in file byte order, so one copy suffices; otherwise
  // each pattern is written least significant byte first.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, pixels.data(), pixels.size() * 4);
  } else {
    for (const float v : pixels) {
      const std::uint32_t bits = SingleBits(v);
      for (int i = 0; i < 4; ++i) *at++ = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    }
  }
}

ByteString GreyRasterBytes(const GreyRaster& raster) {
  ByteString out;
  AppendGreyPixels(out, raster.pixels);
  return out;
}

ByteString FloatRasterBytes(const FloatRaster& raster) {
  ByteString out;
  AppendFloatPixels(out, raster.pixels);
  return out;
}

}  // namespace orbicand
