// One pass's computation: the file text becomes every file image of the pass.
// It writes nothing and shows nothing; the driver decides what is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/little_endian.h"
#include "numeric.h"
#include "platform/clock.h"

namespace orbicand {

struct PassImages {
  ErrorNumber error = 0;  // 9 or 7 when the pass's lists cannot be created
  float maximum = 0;      // the unadjusted profile maximum
  ByteString greyTiffHeader;
  ByteString greyPixels;
  ByteString hdrHeader;
  ByteString hdrScanlines;
  ByteString floatTiffHeader;
  ByteString floatPixels;
};

// Steps: prepare the text, read the header, create the lists (checked against
// `availableBytes`), read the lists, build the profile; option "1"/"2" maps
// the grey profile; the grey TIFF image; option "4" adjusts the profile; the
// RGBE encoding, the HDR image and the float TIFF image. The option is
// compared for exact equality.
// The header and pixel strings that the option "1".."5" writes.
struct FileImage {
  std::string_view header;
  std::string_view pixels;
};
FileImage ImageForOption(const PassImages& images, char option);

PassImages ComputePass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                       std::uint64_t availableBytes);

}  // namespace orbicand
