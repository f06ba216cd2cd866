/*
 * Reads the parts of a photometric file that the maps use: a header of 13 numbers, of which places
 * 3 to 6 are kept, then the vertical angles, the horizontal angles and the first plane's candela
 * values. CheckPassLists decides from the counts alone whether the lists fit before anything is
 * allocated. CreatePhotometricLists then allocates them, and ReadRecordLists fills them in
 * creation order from the same token stream.
 */
#include "classic/photometric_record.h"

#include <new>

namespace orbicand {

PhotometricHeader ReadPhotometricHeader(TokenStream& stream) {
  PhotometricHeader header;
  TokenRead read = BeginRead(stream);
  // All 13 numbers are consumed, so the stream is left at the first angle; the unused places are
  // read and discarded.
  for (int place = 1; place <= 13; ++place) {
    const Extended x = NextNumber(read);
    if (place == 3) header.multiplier = ToSingle(x);
    if (place == 4) header.verticalCount = ToCount(x);
    if (place == 5) header.horizontalCount = ToCount(x);
    if (place == 6) header.photometricType = ToCount(x);
  }
  EndRead(read, stream);
  return header;
}

PhotometricRecord RecordFor(const PhotometricHeader& header) {
  PhotometricRecord record;
  record.multiplier = header.multiplier;
  record.verticalCount = header.verticalCount;
  record.horizontalCount = header.horizontalCount;
  return record;
}

std::uint64_t ListBytesFor(std::int32_t count) {
  // For example, a count of 10 needs 11 × 4 = 44 bytes, because element 0 is stored too; a
  // negative count counts as 0 bytes.
  return count < 0 ? 0 : (static_cast<std::uint64_t>(count) + 1) * sizeof(float);
}

ErrorNumber CheckPassLists(std::int32_t verticalCount, std::int32_t horizontalCount, std::uint64_t availableBytes) {
  // verticalAngles, horizontalAngles, candela, then (after the float raster)
  // the sample bin list and the fixed-size lists.
  const std::int32_t counts[] = {verticalCount, horizontalCount, verticalCount};
  std::uint64_t needed = 0;
  for (const std::int32_t n : counts) {
    // Each list is checked in turn, so with availableBytes 40 and verticalCount 10 the 44 bytes
    // give 7 before the horizontal count is looked at.
    if (n < 0 || n > kMaxListCount) return error::kCountOutOfRange;
    needed += ListBytesFor(n);
    if (needed > availableBytes) return error::kOutOfMemory;
  }
  // The sample bin list takes one more vertical-sized amount, followed by the fixed rasters and
  // profile lists.
  needed += ListBytesFor(verticalCount) + kFixedPassBytes;
  if (needed > availableBytes) return error::kOutOfMemory;
  return error::kNone;
}

ErrorNumber CreatePhotometricLists(PhotometricRecord& record, std::int32_t verticalCount, std::int32_t horizontalCount,
                                   std::uint64_t availableBytes) {
  // The lists are emptied first, so any failure leaves the record with no lists.
  record.verticalAngles = {};
  record.horizontalAngles = {};
  record.candela = {};
  if (const ErrorNumber e = CheckPassLists(verticalCount, horizontalCount, availableBytes)) return e;
  try {
    record.verticalAngles.assign(static_cast<std::size_t>(verticalCount) + 1, 0.0f);
    record.horizontalAngles.assign(static_cast<std::size_t>(horizontalCount) + 1, 0.0f);
    record.candela.assign(static_cast<std::size_t>(verticalCount) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    record.verticalAngles = {};
    record.horizontalAngles = {};
    record.candela = {};
    return error::kOutOfMemory;
  }
  return error::kNone;
}

void ReadValueList(TokenStream& stream, std::int32_t count, SingleList& list) {
  TokenRead read = BeginRead(stream);
  for (std::int32_t i = 1; i <= count; ++i) list[static_cast<std::size_t>(i)] = ToSingle(NextNumber(read));
  EndRead(read, stream);
}

void ReadCandelaList(TokenStream& stream, std::int32_t count, float multiplier, SingleList& list) {
  TokenRead read = BeginRead(stream);
  for (std::int32_t i = 1; i <= count; ++i) {
    const Extended x = NextNumber(read);
    // The product is formed in extended precision and rounded to single only once.
    float v = ToSingle(static_cast<Extended>(multiplier) * x);
    // A value below the floor, for example -5, is stored as 0.001.
    if (kCandelaFloor > v) v = kCandelaFloor;  // NaN passes: the test is false
    list[static_cast<std::size_t>(i)] = v;
  }
  EndRead(read, stream);
}

void ReadRecordLists(TokenStream& stream, PhotometricRecord& record) {
  ReadValueList(stream, record.verticalCount, record.verticalAngles);
  ReadValueList(stream, record.horizontalCount, record.horizontalAngles);
  ReadCandelaList(stream, record.verticalCount, record.multiplier, record.candela);
}

}  // namespace orbicand
