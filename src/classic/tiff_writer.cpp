// TIFF 6.0, little-endian, one IFD, one uncompressed strip.
//
//   offset 0          "II" 42 | offset of the IFD (8)
//   8                 entry count (16 grey, 17 float)
//   10                entries, 12 bytes each, ascending tag order:
//                       tag u16 | type u16 | count u32 | value or offset u32
//   10 + 12n          next IFD offset: 0
//   14 + 12n          resolution: 720000 / 10000 (shared by X and Y)
//   22 + 12n          DateTime "YYYY:MM:DD HH:MM:SS\0" (20 bytes)
//   42 + 12n          Software text and NUL (L + 1 bytes)
//   43 + 12n + L      strip: the pixel string
//
// Every offset below is computed from these sizes.
#include "classic/tiff_writer.h"

#include <cstdio>
#include <vector>

#include "classic/raster.h"

namespace orbicand {
namespace {

enum class Tag : std::uint16_t {
  kNewSubfileType = 254,             // 0: a full-resolution image
  kImageWidth = 256,                 // pixels per row
  kImageLength = 257,                // rows
  kBitsPerSample = 258,              // 8 or 32
  kCompression = 259,                // 1: none
  kPhotometricInterpretation = 262,  // 1: black is zero
  kStripOffsets = 273,               // where the one strip begins
  kOrientation = 274,                // 1: row 0 at the top, column 0 at the left
  kSamplesPerPixel = 277,            // 1: grey
  kRowsPerStrip = 278,               // the whole image in one strip
  kStripByteCounts = 279,            // bytes in the strip
  kXResolution = 282,                // offset of the resolution rational
  kYResolution = 283,                // the same rational
  kResolutionUnit = 296,             // 2: inch
  kSoftware = 305,                   // offset of the identification text
  kDateTime = 306,                   // offset of the DateTime text
  kSampleFormat = 339,               // 3: IEEE floating point (float map only)
};

enum class FieldType : std::uint16_t {
  kAscii = 2,     // NUL-terminated 7-bit text
  kShort = 3,     // 16-bit unsigned, in the first two bytes of the value field
  kLong = 4,      // 32-bit unsigned
  kRational = 5,  // two LONGs, numerator then denominator, always by offset
};

constexpr std::uint32_t kHeaderBytes = 8;  // "II", 42, IFD offset
constexpr std::uint32_t kCountBytes = 2;   // entry count
constexpr std::uint32_t kEntryBytes = 12;
constexpr std::uint32_t kNextIfdBytes = 4;
constexpr std::uint32_t kRationalBytes = 8;
constexpr std::uint32_t kDateTimeBytes = 20;
constexpr std::uint32_t kResolutionNumerator = 720000;
constexpr std::uint32_t kResolutionDenominator = 10000;

struct Entry {
  Tag tag;
  FieldType type;
  std::uint32_t count;
  std::uint32_t value;
};

ByteString BuildHeader(const LocalDateTime& now, std::string_view identification, bool isFloat) {
  const std::uint32_t entryCount = isFloat ? 17 : 16;
  const auto softwareBytes = static_cast<std::uint32_t>(identification.size() + 1);
  const std::uint32_t resolutionOffset = kHeaderBytes + kCountBytes + kEntryBytes * entryCount + kNextIfdBytes;
  const std::uint32_t dateTimeOffset = resolutionOffset + kRationalBytes;
  const std::uint32_t softwareOffset = dateTimeOffset + kDateTimeBytes;
  const std::uint32_t stripOffset = softwareOffset + softwareBytes;
  const std::uint32_t bitsPerSample = isFloat ? 32 : 8;
  const auto stripBytes = static_cast<std::uint32_t>(kMapPixels * (bitsPerSample / 8));

  std::vector<Entry> entries = {
      {Tag::kNewSubfileType, FieldType::kLong, 1, 0},
      {Tag::kImageWidth, FieldType::kShort, 1, kMapWidth},
      {Tag::kImageLength, FieldType::kShort, 1, kMapHeight},
      {Tag::kBitsPerSample, FieldType::kShort, 1, bitsPerSample},
      {Tag::kCompression, FieldType::kShort, 1, 1},
      {Tag::kPhotometricInterpretation, FieldType::kShort, 1, 1},
      {Tag::kStripOffsets, FieldType::kLong, 1, stripOffset},
      {Tag::kOrientation, FieldType::kShort, 1, 1},
      {Tag::kSamplesPerPixel, FieldType::kShort, 1, 1},
      {Tag::kRowsPerStrip, FieldType::kShort, 1, kMapHeight},
      {Tag::kStripByteCounts, FieldType::kLong, 1, stripBytes},
      {Tag::kXResolution, FieldType::kRational, 1, resolutionOffset},
      {Tag::kYResolution, FieldType::kRational, 1, resolutionOffset},
      {Tag::kResolutionUnit, FieldType::kShort, 1, 2},
      {Tag::kSoftware, FieldType::kAscii, softwareBytes, softwareOffset},
      {Tag::kDateTime, FieldType::kAscii, kDateTimeBytes, dateTimeOffset},
  };
  if (isFloat) entries.push_back({Tag::kSampleFormat, FieldType::kShort, 1, 3});

  ByteString out;
  out.reserve(stripOffset);
  out += "II";
  AppendU16(out, 42);
  AppendU32(out, kHeaderBytes);
  AppendU16(out, static_cast<std::uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    AppendU16(out, static_cast<std::uint16_t>(e.tag));
    AppendU16(out, static_cast<std::uint16_t>(e.type));
    AppendU32(out, e.count);
    if (e.type == FieldType::kShort) {
      AppendU16(out, static_cast<std::uint16_t>(e.value));
      AppendU16(out, 0);
    } else {
      AppendU32(out, e.value);
    }
  }
  AppendU32(out, 0);  // no next IFD
  AppendU32(out, kResolutionNumerator);
  AppendU32(out, kResolutionDenominator);
  out += TiffDateTimeText(now);
  out.append(identification);
  out.push_back('\0');
  return out;
}

}  // namespace

ByteString TiffDateTimeText(const LocalDateTime& now) {
  // Fields are held to their widths so the text is always 19 characters.
  auto field = [](int v, int high) { return v < 0 ? 0 : (v > high ? high : v); };
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", field(now.year, 9999), field(now.month, 99),
                field(now.day, 99), field(now.hour, 99), field(now.minute, 99), field(now.second, 99));
  ByteString out(text, 19);
  out.push_back('\0');
  return out;
}

ByteString BuildGreyTiffHeader(const LocalDateTime& now, std::string_view identification) {
  return BuildHeader(now, identification, false);
}
ByteString BuildFloatTiffHeader(const LocalDateTime& now, std::string_view identification) {
  return BuildHeader(now, identification, true);
}

}  // namespace orbicand
