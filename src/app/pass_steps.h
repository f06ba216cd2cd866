// Steps the default and the full-sphere pass share: an image assembled in its
// buffer, running out of memory turned into error 7, and a whole pass's
// images kept apart by header and pixels.
#pragma once

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "app/pass.h"
#include "ies/photometric_record.h"
#include "ies/token_stream.h"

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

// Rows are shared out in chunks of this many, taken in turn by whichever
// thread is free: a map's rows differ in cost (the dark half of a street
// light's map is quick), so equal halves would leave a core idle.
inline constexpr int kRowsPerChunk = 8;

inline int ChunksOf(int rows) { return (rows + kRowsPerChunk - 1) / kRowsPerChunk; }

// Calls work(chunk, begin, end) for every chunk of the rows [0, rows) in
// `workers` threads, the calling thread one of them; chunk c covers rows
// [8c, 8c + 8) (the last one fewer).
template <typename Work>
void ForEachRows(int rows, unsigned workers, Work work) {
  std::atomic<int> next{0};
  const int chunks = ChunksOf(rows);
  auto worker = [&] {
    for (int chunk; (chunk = next.fetch_add(1)) < chunks;)
      work(chunk, chunk * kRowsPerChunk, std::min(rows, (chunk + 1) * kRowsPerChunk));
  };
  std::vector<std::thread> threads;
  const int helpers = std::clamp(static_cast<int>(std::min(workers, 1024u)), 1, std::max(1, chunks)) - 1;
  threads.reserve(static_cast<std::size_t>(helpers));
  for (int t = 0; t < helpers; ++t) threads.emplace_back(worker);
  worker();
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
