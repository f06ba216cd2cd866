/*
 * ComputePass turns IES text into every file image of one intensity profile. It reads the header,
 * creates the lists within availableBytes and reads them. It then places samples into bins and
 * fills gaps, and derives the grey TIFF, RGBE HDR and float TIFF images. ImageForOption then picks
 * one header and pixels pair for the driver to write.
 */
#include "app/pass.h"

#include <new>

#include "ies/photometric_record.h"
#include "ies/token_stream.h"
#include "image/hdr_writer.h"
#include "image/raster.h"
#include "image/tiff_writer.h"
#include "profile/profile.h"

namespace orbicand {

// Any other character, '5' included, selects the float TIFF. The views point into images, which
// must outlive them.
FileImage ImageForOption(const PassImages& images, char option) {
  switch (option) {
    case '1': case '2': return {images.greyTiffHeader, images.greyPixels};
    case '3': case '4': return {images.hdrHeader, images.hdrScanlines};
    default: return {images.floatTiffHeader, images.floatPixels};
  }
}

PassImages ComputePass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                       std::uint64_t availableBytes) {
  PassImages images;
  TokenStream stream = PrepareIesText(fileText);
  const PhotometricHeader header = ReadPhotometricHeader(stream);

  PhotometricRecord record = RecordFor(header);
  // A nonzero error (9 or 7) returns before any list is read.
  if ((images.error = CreatePhotometricLists(record, header.verticalCount, header.horizontalCount, availableBytes)))
    return images;

  try {
    FloatRaster floatRaster;
    SampleBinList bins(static_cast<std::size_t>(record.verticalCount) + 1, 0);
    IntensityProfile profile{};
    RgbeProfile rgbe;
    GreyProfile grey{};
    GreyRaster greyRaster;

    ReadRecordLists(stream, record);

    PlaceSamples(record.verticalCount, record.verticalAngles, record.candela, profile, bins);
    FillGaps(record.verticalCount, bins, profile);
    // The maximum is taken before any adjustment, so both grey maps and images.maximum use the raw
    // profile.
    images.maximum = ProfileMaximum(profile);

    // The grey maps always see the unadjusted profile.
    if (option == "1") MapGreyLinear(images.maximum, profile, grey);
    if (option == "2") MapGreyGamma(images.maximum, profile, grey);
    // For options other than "1" and "2", grey stays zero-initialised but is still rastered and
    // encoded.
    FillGreyRaster(grey, greyRaster);
    images.greyTiffHeader = BuildGreyTiffHeader(now);
    images.greyPixels = GreyRasterBytes(greyRaster);

    // The profile is adjusted in place after the grey image, so only the HDR and float images
    // carry the adjustment.
    if (option == "4") AdjustCandela(images.maximum, profile);
    EncodeRgbe(profile, rgbe);
    images.hdrHeader = BuildHdrHeader();
    images.hdrScanlines = BuildHdrScanlines(rgbe);
    images.floatTiffHeader = BuildFloatTiffHeader(now);
    FillFloatRaster(profile, floatRaster);
    images.floatPixels = FloatRasterBytes(floatRaster);
  } catch (const std::bad_alloc&) {
    // Partial images are dropped on std::bad_alloc, leaving only error 7.
    images = PassImages{};
    images.error = 7;
  }
  return images;
}

}  // namespace orbicand
