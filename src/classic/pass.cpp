/*
 * Turns the text of a photometric file into the first horizontal plane's intensity profile, then
 * into finished map images. ComputePassProfile runs the shared start (text prepared, header read,
 * lists checked and created), then reads the lists, places each sample in its half-degree bin,
 * fills the gaps between bins and takes the maximum. BuildPassImage builds the one image an
 * encoding asks for, while ComputePass builds the grey, HDR and float images together from the
 * rows the console option chooses. Running out of memory at any stage gives an empty result
 * carrying error 7 rather than an exception.
 */
#include "classic/pass.h"

#include "classic/pass_steps.h"

#include <new>

#include "classic/identity.h"
#include "classic/photometric_record.h"
#include "classic/token_stream.h"
#include "classic/hdr_writer.h"
#include "classic/raster.h"
#include "classic/tiff_writer.h"

namespace orbicand {
namespace {

// Each image is built into one buffer: its header, then its pixels.
MapImage GreyImage(const GreyProfile& grey, const LocalDateTime& now) {
  return ImageOf(BuildGreyTiffHeader(now, kIdentification), [&](ByteString& out) { AppendGreyRows(out, grey); });
}

MapImage RgbeImage(const RgbeProfile& rgbe) {
  return ImageOf(BuildHdrHeader(kWebAddress), [&](ByteString& out) { AppendHdrScanlines(out, rgbe); });
}

MapImage RgbeImage(const IntensityProfile& profile) {
  RgbeProfile rgbe;
  EncodeRgbe(profile, rgbe);
  return RgbeImage(rgbe);
}

MapImage FloatImage(const IntensityProfile& profile, const LocalDateTime& now) {
  return ImageOf(BuildFloatTiffHeader(now, kIdentification), [&](ByteString& out) { AppendFloatRows(out, profile); });
}

// The grey maps see the unadjusted profile, rows from 180 degrees down to 0.
GreyProfile GreyOf(const PassProfile& pass, bool gamma) {
  GreyProfile grey{};
  if (gamma)
    MapGreyGamma(pass.maximum, pass.profile, grey);
  else
    MapGreyLinear(pass.maximum, pass.profile, grey);
  return grey;
}

IntensityProfile AdjustedOf(const PassProfile& pass) {
  IntensityProfile adjusted = pass.profile;
  AdjustCandela(pass.maximum, adjusted);
  return adjusted;
}

}  // namespace

PassChoice ChoiceOf(std::string_view option) {
  // The fields are grey, gamma and adjusted in that order: "1" gives {true, false, false}, "2"
  // gives {true, true, false}, "4" gives {false, false, true}, and "3", "5" or any other text
  // leaves all three false.
  return PassChoice{option == "1" || option == "2", option == "2", option == "4"};
}

PassRows RowsOf(const PassProfile& pass, PassChoice choice) {
  PassRows rows;
  // Without grey, rows.grey keeps its zero initialisation, which is what makes the grey map black.
  if (choice.grey) rows.grey = GreyOf(pass, choice.gamma);
  rows.profile = choice.adjusted ? AdjustedOf(pass) : pass.profile;
  // The RGBE pairs are always taken from the profile chosen just above, so after option "4" the
  // HDR map shows adjusted values.
  EncodeRgbe(rows.profile, rows.rgbe);
  return rows;
}

PassProfile ComputePassProfile(std::string_view fileText, std::uint64_t availableBytes) {
  PassProfile pass;
  PassStart start = StartPass(fileText, availableBytes);
  if ((pass.error = start.error)) return pass;
  TokenStream& stream = start.stream;
  PhotometricRecord& record = start.record;
  try {
    // The bin list is sized and indexed like the record's lists, from 1 to verticalCount, because
    // PlaceSamples fills it and FillGaps reads neighbouring entries from it.
    SampleBinList bins(static_cast<std::size_t>(record.verticalCount) + 1, 0);
    ReadRecordLists(stream, record);
    PlaceSamples(record.verticalCount, record.verticalAngles, record.candela, pass.profile, bins);
    FillGaps(record.verticalCount, bins, pass.profile);
    pass.maximum = ProfileMaximum(pass.profile);
  } catch (const std::bad_alloc&) {
    // The whole pass is reset so that no partly filled profile or maximum goes out beside the
    // error.
    pass = PassProfile{};
    pass.error = error::kOutOfMemory;
  }
  return pass;
}

MapImage BuildPassImage(MapEncoding encoding, const PassProfile& pass, const LocalDateTime& now) {
  return Guarded([&] {
    switch (encoding) {
      case MapEncoding::kGreyLinear: return GreyImage(GreyOf(pass, false), now);
      case MapEncoding::kGreyGamma: return GreyImage(GreyOf(pass, true), now);
      case MapEncoding::kRgbe: return RgbeImage(pass.profile);
      case MapEncoding::kRgbeAdjusted: return RgbeImage(AdjustedOf(pass));
      case MapEncoding::kFloat: break;
    }
    // kFloat breaks out of the switch to reach this line, and so does any value outside the
    // enumeration, which therefore also gets the float image.
    return FloatImage(pass.profile, now);
  });
}

PassImages ComputePass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                       std::uint64_t availableBytes) {
  PassImages images;
  const PassProfile pass = ComputePassProfile(fileText, availableBytes);
  if ((images.error = pass.error)) return images;
  images.maximum = pass.maximum;
  try {
    const PassRows rows = RowsOf(pass, ChoiceOf(option));
    // All three images are built whatever the option; KeepImages then stores each one's header and
    // pixels separately.
    KeepImages(images, GreyImage(rows.grey, now), RgbeImage(rows.rgbe), FloatImage(rows.profile, now));
  } catch (const std::bad_alloc&) {
    images = PassImages{};
    images.error = error::kOutOfMemory;
  }
  return images;
}

}  // namespace orbicand
