// The full-sphere pass: every horizontal plane of the file.
#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "classic/full_pass.h"
#include "classic/identity.h"
#include "classic/pass.h"
#include "classic/pass_steps.h"
#include "classic/photometric_record.h"
#include "classic/token_stream.h"
#include "classic/hdr_writer.h"
#include "classic/raster.h"
#include "classic/tiff_writer.h"

namespace orbicand {
namespace {

std::size_t CountTokens(const TokenStream& stream) {
  return static_cast<std::size_t>(std::count(stream.begin(), stream.end(), ' '));
}

IntensityProfile ProfileOf(std::int32_t count, const SingleList& angles, const SingleList& candela) {
  IntensityProfile profile{};
  SampleBinList bins(static_cast<std::size_t>(count) + 1, 0);
  PlaceSamples(count, angles, candela, profile, bins);
  FillGaps(count, bins, profile);
  return profile;
}

// Memory the full-sphere pass holds at once before its profiles: the planes
// twice (in file order and sorted), the record's three lists, the placed
// angles, one profile's sample bins and the fixed-size lists.
std::uint64_t FixedSphereBytes(const PhotometricHeader& header, std::size_t planeCount) {
  return 2ull * planeCount * sizeof(Plane) + 4 * ListBytesFor(header.verticalCount) +
         ListBytesFor(header.horizontalCount) + kFixedPassBytes;
}

// Types A and B place vertical angles -90..90 into bins as angle + 90.
SingleList PlacedAngles(const PhotometricRecord& record, PhotometricType type) {
  SingleList placed = record.verticalAngles;
  if (type != PhotometricType::kC)
    for (std::size_t i = 1; i < placed.size(); ++i) placed[i] = placed[i] + 90.0f;
  return placed;
}

// The first plane's profile, then each further plane's as long as the stream
// holds a whole plane; the memory for each profile is checked as it is read.
ErrorNumber ReadPlaneProfiles(TokenStream& stream, const PhotometricHeader& header, PhotometricRecord& record,
                              const SingleList& placed, std::uint64_t fixedBytes, std::uint64_t availableBytes,
                              std::vector<Plane>& planes, std::vector<IntensityProfile>& profiles) {
  const std::int32_t v = header.verticalCount;
  planes[0].angle = header.horizontalCount > 0 ? record.horizontalAngles[1] : 0.0f;
  profiles.push_back(ProfileOf(v, placed, record.candela));
  std::size_t tokens = CountTokens(stream);
  for (std::size_t i = 1; i < planes.size(); ++i) {
    planes[i].angle = record.horizontalAngles[i + 1];
    if (v > 0 && tokens >= static_cast<std::size_t>(v)) {
      if (fixedBytes + (profiles.size() + 1) * sizeof(IntensityProfile) > availableBytes) return error::kOutOfMemory;
      ReadCandelaList(stream, v, header.multiplier, record.candela);
      tokens -= static_cast<std::size_t>(v);
      profiles.push_back(ProfileOf(v, placed, record.candela));
    }
    planes[i].profile = profiles.size() - 1;
  }
  return error::kNone;
}

// The light at the bottom: raster row r shows map row 359 - r. Rows are
// shared out among `workers` threads.
MapImage SphereGreyImage(const SphereProfile& sphere, bool gamma, bool black, const LocalDateTime& now,
                         unsigned workers) {
  return ImageOf(BuildGreyTiffHeader(now, kIdentification), [&](ByteString& out) {
    const std::size_t start = out.size();
    out.resize(start + kMapPixels, '\0');
    if (black) return;
    const GreyLevels levels(sphere.maximum, gamma);
    char* const pixels = out.data() + start;
    ForEachRows(kMapHeight, workers, [&](int, int begin, int end) {
      for (int r = begin; r < end; ++r)
        SphereGreyRow(levels, &sphere.map.values[static_cast<std::size_t>(kMapHeight - 1 - r) * kMapWidth],
                      pixels + static_cast<std::size_t>(r) * kMapWidth);
    });
  });
}

// `factor`, when given, scales each value first (the adjusted map), as
// AdjustedValues does.
MapImage SphereRgbeImage(const std::vector<float>& values, std::optional<float> factor, unsigned workers) {
  // Each chunk of rows is encoded and coded on its own, then the chunks are
  // joined in order.
  std::vector<ByteString> coded(static_cast<std::size_t>(ChunksOf(kMapHeight)));
  ForEachRows(kMapHeight, workers, [&](int chunk, int begin, int end) {
    AppendSphereScanlines(coded[static_cast<std::size_t>(chunk)], &values[static_cast<std::size_t>(begin) * kMapWidth],
                          end - begin, factor);
  });
  return ImageOf(BuildHdrHeader(kWebAddress), [&](ByteString& out) {
    for (const ByteString& block : coded) out += block;
  });
}

MapImage SphereFloatImage(const std::vector<float>& values, const LocalDateTime& now) {
  return ImageOf(BuildFloatTiffHeader(now, kIdentification), [&](ByteString& out) { AppendFloatPixels(out, values); });
}

std::vector<float> AdjustedValues(const SphereProfile& sphere) {
  std::vector<float> values = sphere.map.values;
  const float factor = AdjustmentFactor(sphere.maximum);
  for (float& x : values) x *= factor;
  return values;
}

}  // namespace

SpherePlanes ReadSpherePlanes(std::string_view fileText, std::uint64_t availableBytes) {
  SpherePlanes read;
  PassStart start = StartPass(fileText, availableBytes);
  if ((read.error = start.error)) return read;
  TokenStream& stream = start.stream;
  const PhotometricHeader& header = start.header;
  PhotometricRecord& record = start.record;
  read.type = PhotometricTypeOf(header.photometricType);
  const std::size_t planeCount = std::max<std::size_t>(1, static_cast<std::size_t>(header.horizontalCount));
  const std::uint64_t fixedBytes = FixedSphereBytes(header, planeCount);
  if (fixedBytes > availableBytes) {
    read.error = error::kOutOfMemory;
    return read;
  }
  try {
    ReadRecordLists(stream, record);
    const SingleList placed = PlacedAngles(record, read.type);
    read.planes.resize(planeCount);
    read.error =
        ReadPlaneProfiles(stream, header, record, placed, fixedBytes, availableBytes, read.planes, read.profiles);
  } catch (const std::bad_alloc&) {
    read = SpherePlanes{};
    read.error = error::kOutOfMemory;
  }
  return read;
}

void SphereGreyRow(const GreyLevels& levels, const float* values, char* row) {
  // Neighbours are often equal: each run of one value is looked up once.
  std::uint32_t lastBits = ~SingleBits(values[0]);
  char level = 0;
  for (int c = 0; c < kMapWidth; ++c) {
    const std::uint32_t bits = SingleBits(values[c]);
    if (bits != lastBits) level = static_cast<char>(levels(values[c]));
    lastBits = bits;
    row[c] = level;
  }
}

void AppendSphereScanlines(ByteString& out, const float* values, int rows, std::optional<float> factor) {
  // A chunk of rows at a time, through buffers of a chunk's size.
  std::array<std::uint8_t, kRowsPerChunk * kMapWidth> mantissa, exponent;
  for (int begin = 0; begin < rows; begin += kRowsPerChunk) {
    const int chunkRows = std::min(kRowsPerChunk, rows - begin);
    const float* chunk = values + static_cast<std::size_t>(begin) * kMapWidth;
    const std::size_t count = static_cast<std::size_t>(chunkRows) * kMapWidth;
    RgbePair pair{};
    std::uint32_t lastBits = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const float v = factor ? chunk[i] * *factor : chunk[i];
      // Neighbours are often equal: encode each run of one value once.
      if (i == 0 || SingleBits(v) != lastBits) pair = EncodeRgbeValue(v);
      lastBits = SingleBits(v);
      mantissa[i] = pair.mantissa;
      exponent[i] = pair.exponent;
    }
    AppendHdrScanlineRows(out, mantissa.data(), exponent.data(), chunkRows);
  }
}

SphereProfile ComputeSphereProfile(std::string_view fileText, std::uint64_t availableBytes) {
  SphereProfile sphere;
  const SpherePlanes read = ReadSpherePlanes(fileText, availableBytes);
  if ((sphere.error = read.error)) return sphere;
  try {
    sphere.map = BuildSphereMap(read.planes, read.profiles, read.type);
    sphere.maximum = SphereMaximum(sphere.map);
  } catch (const std::bad_alloc&) {
    sphere = SphereProfile{};
    sphere.error = error::kOutOfMemory;
  }
  return sphere;
}

MapImage BuildSphereImage(MapEncoding encoding, const SphereProfile& sphere, const LocalDateTime& now,
                          unsigned workers) {
  return Guarded([&] {
    switch (encoding) {
      case MapEncoding::kGreyLinear: return SphereGreyImage(sphere, false, false, now, workers);
      case MapEncoding::kGreyGamma: return SphereGreyImage(sphere, true, false, now, workers);
      case MapEncoding::kRgbe: return SphereRgbeImage(sphere.map.values, std::nullopt, workers);
      case MapEncoding::kRgbeAdjusted:
        return SphereRgbeImage(sphere.map.values, AdjustmentFactor(sphere.maximum), workers);
      case MapEncoding::kFloat: break;
    }
    return SphereFloatImage(sphere.map.values, now);
  });
}

PassImages ComputeFullPass(std::string_view fileText, std::string_view option, const LocalDateTime& now,
                           std::uint64_t availableBytes) {
  PassImages images;
  const SphereProfile sphere = ComputeSphereProfile(fileText, availableBytes);
  if ((images.error = sphere.error)) return images;
  images.maximum = sphere.maximum;
  try {
    const PassChoice choice = ChoiceOf(option);
    const std::vector<float> values = choice.adjusted ? AdjustedValues(sphere) : sphere.map.values;
    KeepImages(images, SphereGreyImage(sphere, choice.gamma, !choice.grey, now, 1),
               SphereRgbeImage(values, std::nullopt, 1), SphereFloatImage(values, now));
  } catch (const std::bad_alloc&) {
    images = PassImages{};
    images.error = error::kOutOfMemory;
  }
  return images;
}

}  // namespace orbicand
