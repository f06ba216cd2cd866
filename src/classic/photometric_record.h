// The photometric record: the three header numbers the maps use, the two
// angle lists and the candela values of the first horizontal plane.
#pragma once

#include <cstdint>
#include <vector>

#include "common/errors.h"
#include "common/numeric.h"
#include "classic/token_stream.h"

namespace orbicand {

// Lists hold elements 0..N and are used from index 1; element 0 stays 0.
using SingleList = std::vector<float>;

struct PhotometricRecord {
  float multiplier = 0;
  std::int32_t verticalCount = 0;
  std::int32_t horizontalCount = 0;
  SingleList verticalAngles;
  SingleList horizontalAngles;
  SingleList candela;
};

struct PhotometricHeader {
  float multiplier = 0;
  std::int32_t verticalCount = 0;
  std::int32_t horizontalCount = 0;
  std::int32_t photometricType = 0;  // place 6, read only by the full-sphere maps
};

// The single nearest to 0.001 (bits 3A83126F): the smallest candela value kept.
inline constexpr float kCandelaFloor = 0.001f;

// Counts from which a list's size, (N + 1) * 4 bytes, no longer fits in 32 bits.
inline constexpr std::int32_t kMaxListCount = 1073741822;

// Bytes the driver's lists of a pass need beside the record's lists: the two
// rasters, the profile and its encodings.
inline constexpr std::uint64_t kFixedPassBytes = 720ull * 360 * 4 + 720ull * 360 + 4 * 361 * 4;

PhotometricHeader ReadPhotometricHeader(TokenStream& stream);

// A record holding the header's multiplier and counts, its lists not yet created.
PhotometricRecord RecordFor(const PhotometricHeader& header);

// Memory the record's lists and the sample bin list of a pass need.
std::uint64_t ListBytesFor(std::int32_t count);

// Decides, before anything is allocated, whether the lists of a pass can be
// created: 9 for a negative or oversized count, 7 when they would need more
// than `availableBytes`, 0 otherwise. Checks run list by list in creation
// order, so the first failing list decides the number.
ErrorNumber CheckPassLists(std::int32_t verticalCount, std::int32_t horizontalCount, std::uint64_t availableBytes);

// Creates the three zero-filled lists; returns 9 or 7 as CheckPassLists
// would, or 7 when an allocation fails all the same.
ErrorNumber CreatePhotometricLists(PhotometricRecord& record, std::int32_t verticalCount, std::int32_t horizontalCount,
                                   std::uint64_t availableBytes);

void ReadValueList(TokenStream& stream, std::int32_t count, SingleList& list);
void ReadCandelaList(TokenStream& stream, std::int32_t count, float multiplier, SingleList& list);

// The vertical angles, the horizontal angles and the first plane's candela
// values, in that order, into lists created for the record's counts.
void ReadRecordLists(TokenStream& stream, PhotometricRecord& record);

}  // namespace orbicand
