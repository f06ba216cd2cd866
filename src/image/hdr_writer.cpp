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
#include "image/hdr_writer.h"

#include <algorithm>
#include <array>

#include "image/raster.h"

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

void AppendScanlineMark(ByteString& out) {
  out.push_back(static_cast<char>(Rle::kScanlineMark));
  out.push_back(static_cast<char>(Rle::kScanlineMark));
  out.push_back(static_cast<char>((kMapWidth >> 8) & 0xFF));
  out.push_back(static_cast<char>(kMapWidth & 0xFF));
}

// One component of one row.
void AppendComponent(ByteString& out, const std::uint8_t* bytes) {
  if (std::all_of(bytes, bytes + kMapWidth, [&](std::uint8_t b) { return b == bytes[0]; })) {
    for (int run = 0; run < kRunsPerComponent; ++run) {
      out.push_back(static_cast<char>(Rle::kRunOf120));
      out.push_back(static_cast<char>(bytes[0]));
    }
    return;
  }
  // The run of equal bytes that starts at each place, up to the longest a
  // count can announce, from the end of the row backwards.
  std::array<int, kMapWidth + 1> runAt{};
  for (int i = kMapWidth - 1; i >= 0; --i)
    runAt[static_cast<std::size_t>(i)] = i + 1 < kMapWidth && bytes[i + 1] == bytes[i]
                                             ? std::min(runAt[static_cast<std::size_t>(i) + 1] + 1, kLongestRun)
                                             : 1;
  int i = 0;
  while (i < kMapWidth) {
    const int run = runAt[static_cast<std::size_t>(i)];
    if (run >= kShortestRun) {
      out.push_back(static_cast<char>(kRunBase + run));
      out.push_back(static_cast<char>(bytes[i]));
      i += run;
      continue;
    }
    // Literal bytes up to the next worthwhile run.
    int end = i;
    while (end < kMapWidth && end - i < kLongestDump && runAt[static_cast<std::size_t>(end)] < kShortestRun) ++end;
    out.push_back(static_cast<char>(end - i));
    out.append(reinterpret_cast<const char*>(bytes + i), static_cast<std::size_t>(end - i));
    i = end;
  }
}

}  // namespace

ByteString BuildHdrScanlinesFromPixels(const std::vector<std::uint8_t>& mantissa,
                                       const std::vector<std::uint8_t>& exponent) {
  ByteString out;
  AppendHdrScanlinesFromPixels(out, mantissa, exponent);
  return out;
}

void AppendHdrScanlinesFromPixels(ByteString& out, const std::vector<std::uint8_t>& mantissa,
                                  const std::vector<std::uint8_t>& exponent) {
  out.reserve(out.size() + kHdrScanlineBytes * kMapHeight);
  for (int r = 0; r < kMapHeight; ++r) {
    const std::uint8_t* m = mantissa.data() + static_cast<std::size_t>(r) * kMapWidth;
    const std::uint8_t* e = exponent.data() + static_cast<std::size_t>(r) * kMapWidth;
    AppendScanlineMark(out);
    AppendComponent(out, m);
    AppendComponent(out, m);
    AppendComponent(out, m);
    AppendComponent(out, e);
  }
}

}  // namespace orbicand
