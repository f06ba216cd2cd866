// Radiance RGBE image, 720 x 360, every row one grey value.
//
//   "#?RADIANCE\n"
//   "# HDRI for ... IBL created by <address>\n"
//   "FORMAT=32-bit_rle_rgbe\n"
//   "EXPOSURE=          1.0000000000000\n"
//   "\n"
//   "-Y 360 +X 720\n"
//   360 scanlines, top row first, row k from bin k:
//     2 2 | width, big-endian (2 208)         4 bytes
//     red:      (248 m) x 6   six runs of 120  12 bytes
//     green:    (248 m) x 6                    12 bytes
//     blue:     (248 m) x 6                    12 bytes
//     exponent: (248 e) x 6                    12 bytes
//   Rows whose pixels vary code each component as a mix of runs (a count
//   above 128, then the byte) and dumps (a count up to 128, then that many
//   bytes).
#include "classic/hdr_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "classic/raster.h"

namespace orbicand {
namespace {

enum class Rle : std::uint8_t {
  kScanlineMark = 2,      // two of these, then the width, open a run-length scanline
  kRunOf120 = 128 + 120,  // a count byte above 128: (count - 128) copies of the next byte
};
constexpr int kRunLength = static_cast<int>(Rle::kRunOf120) - 128;
constexpr int kRunBase = 128;      // a count above this announces a run
constexpr int kLongestRun = 127;   // 128 + 127 = 255
constexpr int kLongestDump = 128;  // a count up to 128 announces literal bytes
constexpr int kShortestRun = 3;    // shorter runs are cheaper inside a dump
constexpr int kRunsPerComponent = kMapWidth / kRunLength;
static_assert(kRunsPerComponent * kRunLength == kMapWidth);

}  // namespace

ByteString BuildHdrHeader(std::string_view webAddress) {
  ByteString out;
  out += "#?RADIANCE\n";
  out += "# HDRI for Vormel 3D '";
  out += "Quillon/Marbane/Vormel Studio";
  out += "' IBL created by ";
  out += webAddress;
  out += "\n";
  out += "FORMAT=32-bit_rle_rgbe\n";
  out += "EXPOSURE=          1.0000000000000\n";
  out += "\n";
  out += "-Y 360 +X 720\n";
  return out;
}

ByteString BuildHdrScanlines(const RgbeProfile& rgbe) {
  ByteString out;
  AppendHdrScanlines(out, rgbe);
  return out;
}

void AppendHdrScanlines(ByteString& out, const RgbeProfile& rgbe) {
  out.reserve(out.size() + kHdrScanlineBytes * kMapHeight);
  auto component = [&out](std::uint8_t value) {
    for (int run = 0; run < kRunsPerComponent; ++run) {
      out.push_back(static_cast<char>(Rle::kRunOf120));
      out.push_back(static_cast<char>(value));
    }
  };
  for (int k = 1; k <= kMapHeight; ++k) {
    out.push_back(static_cast<char>(Rle::kScanlineMark));
    out.push_back(static_cast<char>(Rle::kScanlineMark));
    // The width is the one big-endian number of the format.
    out.push_back(static_cast<char>((kMapWidth >> 8) & 0xFF));
    out.push_back(static_cast<char>(kMapWidth & 0xFF));
    const std::uint8_t m = rgbe.mantissa[static_cast<std::size_t>(k)];
    component(m);
    component(m);
    component(m);
    component(rgbe.exponent[static_cast<std::size_t>(k)]);
  }
}

namespace {

// The most bytes one component of one row can take: every byte literal, and
// a count before every 128 of them.
constexpr std::size_t kMostComponentBytes = kMapWidth + (kMapWidth + kLongestDump - 1) / kLongestDump;

// One component of one row, written from `at` on; returns where it ends.
char* EncodeComponent(char* at, const std::uint8_t* bytes) {
  if (std::all_of(bytes, bytes + kMapWidth, [&](std::uint8_t b) { return b == bytes[0]; })) {
    for (int run = 0; run < kRunsPerComponent; ++run) {
      *at++ = static_cast<char>(Rle::kRunOf120);
      *at++ = static_cast<char>(bytes[0]);
    }
    return at;
  }
  // A run worth coding starts where three bytes are equal.
  const auto runStarts = [&](int i) {
    return i + 2 < kMapWidth && bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2];
  };
  int i = 0;
  while (i < kMapWidth) {
    if (runStarts(i)) {
      int run = kShortestRun;
      while (i + run < kMapWidth && run < kLongestRun && bytes[i + run] == bytes[i]) ++run;
      *at++ = static_cast<char>(kRunBase + run);
      *at++ = static_cast<char>(bytes[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next worthwhile run.
    int end = i + 1;
    while (end < kMapWidth && end - i < kLongestDump && !runStarts(end)) ++end;
    *at++ = static_cast<char>(end - i);
    std::memcpy(at, bytes + i, static_cast<std::size_t>(end - i));
    at += end - i;
    i = end;
  }
  return at;
}

}  // namespace

void AppendHdrScanlineRows(ByteString& out, const std::uint8_t* mantissa, const std::uint8_t* exponent, int rows) {
  // Written in place into room for the longest coding, then cut to size.
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(rows) * (4 + 4 * kMostComponentBytes));
  char* at = out.data() + start;
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* m = mantissa + static_cast<std::size_t>(r) * kMapWidth;
    const std::uint8_t* e = exponent + static_cast<std::size_t>(r) * kMapWidth;
    *at++ = static_cast<char>(Rle::kScanlineMark);
    *at++ = static_cast<char>(Rle::kScanlineMark);
    *at++ = static_cast<char>((kMapWidth >> 8) & 0xFF);
    *at++ = static_cast<char>(kMapWidth & 0xFF);
    // Red, green and blue are the same grey: coded once, copied twice.
    char* const red = at;
    at = EncodeComponent(at, m);
    const auto grey = static_cast<std::size_t>(at - red);
    for (int copy = 0; copy < 2; ++copy, at += grey) std::memcpy(at, red, grey);
    at = EncodeComponent(at, e);
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace orbicand
