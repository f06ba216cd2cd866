// Steps the default and the full-sphere pass share: an image assembled in its
// buffer, running out of memory turned into error 7, and a whole pass's
// images kept apart by header and pixels.
#pragma once

#include <algorithm>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "app/pass.h"

namespace orbicand {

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

// Calls work(begin, end) on blocks of rows [0, rows), in `workers` threads
// at once (the calling thread one of them); each row lies in one block.
template <typename Work>
void ForEachRows(int rows, unsigned workers, Work work) {
  const int blocks = std::clamp(static_cast<int>(workers), 1, rows);
  if (blocks == 1) {
    work(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(blocks) - 1);
  const auto bound = [&](int block) { return rows * block / blocks; };
  for (int block = 1; block < blocks; ++block) threads.emplace_back(work, bound(block), bound(block + 1));
  work(0, bound(1));
  for (std::thread& t : threads) t.join();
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
