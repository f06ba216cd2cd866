// Steps the default and the full-sphere pass share: an image assembled in its
// buffer, running out of memory turned into error 7, and a whole pass's
// images kept apart by header and pixels.
#pragma once

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "classic/pass.h"
#include "common/parallel.h"
#include "classic/photometric_record.h"
#include "classic/token_stream.h"

namespace orbicand {

// The first steps of either pass: the text prepared, the header read, and
// the record's lists created for its counts (9 or 7 when they cannot be).
struct PassStart {
  TokenStream stream;
  PhotometricHeader header;
  PhotometricRecord record;
  ErrorNumber error = error::kNone;
};
inline PassStart StartPass(std::string_view fileText, std::uint64_t availableBytes) {
  PassStart start;
  start.stream = PrepareIesText(fileText);
  start.header = ReadPhotometricHeader(start.stream);
  start.record = RecordFor(start.header);
  start.error =
      CreatePhotometricLists(start.record, start.header.verticalCount, start.header.horizontalCount, availableBytes);
  return start;
}

// The header, then the pixels `appendPixels` adds after it.
template <typename AppendPixels>
MapImage ImageOf(ByteString header, AppendPixels appendPixels) {
  MapImage image;
  image.bytes = std::move(header);
  image.headerBytes = image.bytes.size();
  appendPixels(image.bytes);
  return image;
}

// The image `build` makes, or error 7 when memory runs out on the way.
template <typename Build>
MapImage Guarded(Build build) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    MapImage failed;
    failed.error = error::kOutOfMemory;
    return failed;
  }
}

inline void KeepImages(PassImages& images, const MapImage& grey, const MapImage& hdr, const MapImage& floatMap) {
  images.greyTiffHeader = grey.Header();
  images.greyPixels = grey.Pixels();
  images.hdrHeader = hdr.Header();
  images.hdrScanlines = hdr.Pixels();
  images.floatTiffHeader = floatMap.Header();
  images.floatPixels = floatMap.Pixels();
}

}  // namespace orbicand
