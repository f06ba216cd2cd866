// One pass's computation: the file text becomes the intensities a map is
// built from, and those become the bytes of the map a kind asks for. Nothing
// here writes or shows anything; the programs decide what is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "classic/map_kinds.h"
#include "common/calendar.h"
#include "common/errors.h"
#include "common/little_endian.h"
#include "classic/profile.h"
#include "classic/sphere.h"

namespace orbicand {

// A whole output file, header then pixels, in the buffer that is written.
struct MapImage {
  ErrorNumber error = error::kNone;  // 7 when its memory cannot be had
  ByteString bytes;
  std::size_t headerBytes = 0;  // where the pixels begin
  std::string_view Header() const { return std::string_view(bytes).substr(0, headerBytes); }
  std::string_view Pixels() const { return std::string_view(bytes).substr(headerBytes); }
};

// The default maps' intensities: the first horizontal plane's profile.
// Steps: prepare the text, read the header, create the lists (checked against
// `availableBytes`: 9 or 7), read the lists, place the samples, fill the gaps.
struct PassProfile {
  ErrorNumber error = error::kNone;
  IntensityProfile profile{};
  float maximum = 0;  // the unadjusted profile maximum
};
PassProfile ComputePassProfile(std::string_view fileText, std::uint64_t availableBytes);

// The full-sphere maps' intensities: every horizontal plane, with the file's
// symmetry. Pixel (row r, column c) carries vertical bin r + 1 at horizontal
// angle c/2 degrees; for a file with one plane every row is the default
// profile's bin. Planes are read one after another with the same reader as
// the first; planes the file does not hold in full repeat the last it holds.
struct SphereProfile {
  ErrorNumber error = error::kNone;
  SphereMap map;
  float maximum = 0;
};
SphereProfile ComputeSphereProfile(std::string_view fileText, std::uint64_t availableBytes);

// The image of one map kind. `now` is the TIFF DateTime.
MapImage BuildPassImage(MapEncoding encoding, const PassProfile& pass, const LocalDateTime& now);
// `workers` threads share the rows of the full-sphere maps.
MapImage BuildSphereImage(MapEncoding encoding, const SphereProfile& sphere, const LocalDateTime& now,
                          unsigned workers = 1);

// What the console's option asks of a pass's maps: grey levels (option "1",
// "2" through the power 2.2; any other leaves the grey map black), and the
// HDR and float maps from adjusted values (option "4"). The option is
// compared for exact equality.
struct PassChoice {
  bool grey = false;
  bool gamma = false;
  bool adjusted = false;
};
PassChoice ChoiceOf(std::string_view option);

// The default maps' rows: every row repeats one value in its 720 columns.
struct PassRows {
  GreyProfile grey{};          // the grey map's entries (all 0 when it is black)
  IntensityProfile profile{};  // what the HDR and the float map show
  RgbeProfile rgbe{};          // the HDR map's pairs of `profile`
};
PassRows RowsOf(const PassProfile& pass, PassChoice choice);

// Every image of one pass, as the console's order of steps builds them: the
// grey map, then, after option "4" has adjusted the profile, the HDR and the
// float map (see PassChoice).
struct PassImages {
  ErrorNumber error = error::kNone;  // 9 or 7 when the pass's lists cannot be created
  float maximum = 0;                 // the unadjusted profile maximum
  ByteString greyTiffHeader;
  ByteString greyPixels;
  ByteString hdrHeader;
  ByteString hdrScanlines;
  ByteString floatTiffHeader;
  ByteString floatPixels;
};
PassImages ComputePass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                       std::uint64_t availableBytes);
// The same over the full sphere.
PassImages ComputeFullPass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                           std::uint64_t availableBytes);

}  // namespace orbicand
