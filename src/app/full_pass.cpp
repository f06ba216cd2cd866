/*
 * ComputeFullPass reads the header and lists as ComputePass does, then reads a candela profile for
 * each horizontal plane and builds a sphere map from planes and profiles. From the map it builds
 * the grey TIFF, HDR and float TIFF images. Memory is checked against availableBytes before the
 * planes are read and again before each further profile. Exceeding it, or std::bad_alloc, gives
 * error 7.
 */
#include "app/full_pass.h"

#include <algorithm>
#include <new>

#include "ies/photometric_record.h"
#include "ies/token_stream.h"
#include "image/hdr_writer.h"
#include "image/raster.h"
#include "image/tiff_writer.h"
#include "profile/sphere.h"

namespace orbicand {
namespace {

std::size_t CountTokens(const TokenStream& stream) {
  // Each space counts as one token left in the stream; the count is then lowered by v per plane
  // read.
  return static_cast<std::size_t>(std::count(stream.begin(), stream.end(), ' '));
}

IntensityProfile ProfileOf(std::int32_t count, const SingleList& angles, const SingleList& candela) {
  IntensityProfile profile{};
  // One bin more than the count; PlaceSamples and FillGaps share the bins to mark which vertical
  // positions got a sample.
  SampleBinList bins(static_cast<std::size_t>(count) + 1, 0);
  PlaceSamples(count, angles, candela, profile, bins);
  FillGaps(count, bins, profile);
  return profile;
}

}  // namespace

PassImages ComputeFullPass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                           std::uint64_t availableBytes) {
  PassImages images;
  TokenStream stream = PrepareIesText(fileText);
  const PhotometricHeader header = ReadPhotometricHeader(stream);
  const PhotometricType type = PhotometricTypeOf(header.photometricType);

  PhotometricRecord record = RecordFor(header);
  if ((images.error = CreatePhotometricLists(record, header.verticalCount, header.horizontalCount, availableBytes)))
    return images;
  const std::int32_t v = header.verticalCount;
  // At least one plane, so a header with no horizontal planes still yields a map from the first
  // profile.
  const std::size_t planeCount = std::max<std::size_t>(1, static_cast<std::size_t>(header.horizontalCount));
  // The planes, twice (in file order and sorted), beside the pass's own lists;
  // the profiles are checked as they are read.
  const std::uint64_t fixedBytes =
      2ull * planeCount * sizeof(Plane) + 3 * ListBytesFor(v) + ListBytesFor(header.horizontalCount) + kFixedPassBytes;
  if (fixedBytes > availableBytes) {
    images.error = 7;
    return images;
  }

  try {
    ReadRecordLists(stream, record);

    // Types A and B place vertical angles -90..90 into bins as angle + 90.
    SingleList placed = record.verticalAngles;
    if (type != PhotometricType::kC)
      for (std::size_t i = 1; i < placed.size(); ++i) placed[i] = placed[i] + 90.0f;

    std::vector<Plane> planes(planeCount);
    std::vector<IntensityProfile> profiles;
    // Horizontal angles are read from index 1, so plane i takes horizontalAngles[i + 1].
    planes[0].angle = header.horizontalCount > 0 ? record.horizontalAngles[1] : 0.0f;
    profiles.push_back(ProfileOf(v, placed, record.candela));
    std::size_t tokens = CountTokens(stream);
    for (std::size_t i = 1; i < planeCount; ++i) {
      planes[i].angle = record.horizontalAngles[i + 1];
      // A plane gets its own profile only while at least v tokens remain. For example, if the
      // header declares 4 planes but the stream holds two, planes 2 and 3 reuse profile 1.
      if (v > 0 && tokens >= static_cast<std::size_t>(v)) {
        // The check counts the profile about to be added, so the total never exceeds
        // availableBytes.
        if (fixedBytes + (profiles.size() + 1) * sizeof(IntensityProfile) > availableBytes) {
          images.error = 7;
          return images;
        }
        ReadCandelaList(stream, v, header.multiplier, record.candela);
        tokens -= static_cast<std::size_t>(v);
        profiles.push_back(ProfileOf(v, placed, record.candela));
      }
      // Each plane indexes the newest profile, which is the last one read when the stream ran
      // short.
      planes[i].profile = profiles.size() - 1;
    }

    SphereMap map = BuildSphereMap(planes, profiles, type);
    images.maximum = SphereMaximum(map);

    GreyRaster greyRaster;
    if (option == "1" || option == "2") {
      // The light at the bottom: raster row r shows map row 359 - r.
      const bool gamma = option == "2";
      // Only options "1" and "2" fill the raster; otherwise the default-constructed raster is
      // still encoded below.
      for (int r = 0; r < kMapHeight; ++r)
        for (int c = 0; c < kMapWidth; ++c)
          greyRaster.pixels[static_cast<std::size_t>(r) * kMapWidth + static_cast<std::size_t>(c)] =
              GreyLevel(map.At(kMapHeight - 1 - r, c), images.maximum, gamma);
    }
    images.greyTiffHeader = BuildGreyTiffHeader(now);
    images.greyPixels = GreyRasterBytes(greyRaster);

    // The map is scaled in place after the grey raster, so only the HDR and float images are
    // adjusted. images.maximum stays unadjusted.
    if (option == "4") {
      const float factor = AdjustmentFactor(images.maximum);
      for (float& x : map.values) x *= factor;
    }
    std::vector<std::uint8_t> mantissa(kMapPixels), exponent(kMapPixels);
    // The first value is encoded before the loop. After that a value is re-encoded only when its
    // bit pattern differs from its left neighbour's, so 0.0 and -0.0 count as different values.
    RgbePair pair = EncodeRgbeValue(map.values[0]);
    for (std::size_t i = 0; i < kMapPixels; ++i) {
      // Neighbours are often equal: encode each run of one value once.
      if (i > 0 && SingleBits(map.values[i]) != SingleBits(map.values[i - 1])) pair = EncodeRgbeValue(map.values[i]);
      mantissa[i] = pair.mantissa;
      exponent[i] = pair.exponent;
    }
    images.hdrHeader = BuildHdrHeader();
    images.hdrScanlines = BuildHdrScanlinesFromPixels(mantissa, exponent);
    images.floatTiffHeader = BuildFloatTiffHeader(now);
    FloatRaster floatRaster;
    // The map's values are moved out, and the map is not used after this point.
    floatRaster.pixels = std::move(map.values);
    images.floatPixels = FloatRasterBytes(floatRaster);
  } catch (const std::bad_alloc&) {
    // All partial images are discarded, so the caller sees only error 7.
    images = PassImages{};
    images.error = 7;
  }
  return images;
}

}  // namespace orbicand
