// Radiance light maps: grey RGBE pixels in run-length coded scanlines.
//
//   #?RADIANCE
//   # <software>
//   FORMAT=32-bit_rle_rgbe
//   EXPOSURE=<1 / candelaPerUnit>     pixel = candela x EXPOSURE
//   (blank line)
//   -Y <height> +X <width>
//   scanlines, top row first: 02 02 <width: 2 bytes, big-endian>, then the
//   R, G, B and E bytes of the row, each component run-length coded
//   (runs: 128 + n, byte; literals: n, n bytes). Rows narrower than 8 or
//   wider than 32767 pixels are written flat, four bytes a pixel.
//
// A value v is coded as Radiance codes it: v = f 2^e with f in [0.5, 1),
// mantissa floor(f 256), exponent e + 128; values below 1e-32 as all zero.
#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "encode/encode.h"

namespace orbicand {
namespace {

constexpr int kMinRun = 4;    // shorter repeats are cheaper as literals
constexpr int kMaxRun = 127;  // 128 + n must fit a byte
constexpr int kMaxLiteral = 128;
constexpr int kMinCodedWidth = 8;  // the run-length scanline's limits
constexpr int kMaxCodedWidth = 0x7FFF;
constexpr double kSmallest = 1e-32;
constexpr int kLargestExponent = 127;  // the exponent byte is e + 128

struct Rgbe {
  unsigned char mantissa = 0;
  unsigned char exponent = 0;
};

Rgbe EncodeValue(float value) {
  const double v = value;
  if (!(v >= kSmallest) || !std::isfinite(v)) return {};
  int e = 0;
  const double f = std::frexp(v, &e);
  if (e > kLargestExponent) return {255, kLargestExponent + 128};  // saturates
  return {static_cast<unsigned char>(f * 256.0), static_cast<unsigned char>(e + 128)};
}

void AppendRunLength(ByteString& out, const unsigned char* bytes, int count) {
  int i = 0;
  while (i < count) {
    // The next run of kMinRun or more equal bytes.
    int runStart = i, runLength = 0;
    for (; runStart < count; ++runStart) {
      runLength = 1;
      while (runStart + runLength < count && runLength < kMaxRun && bytes[runStart + runLength] == bytes[runStart])
        ++runLength;
      if (runLength >= kMinRun) break;
    }
    if (runStart >= count) runLength = 0;
    for (; i < runStart;) {  // literals before it
      const int n = std::min(kMaxLiteral, runStart - i);
      out.push_back(static_cast<char>(n));
      out.append(reinterpret_cast<const char*>(bytes + i), static_cast<std::size_t>(n));
      i += n;
    }
    if (runLength > 0) {
      out.push_back(static_cast<char>(128 + runLength));
      out.push_back(static_cast<char>(bytes[runStart]));
      i = runStart + runLength;
    }
  }
}

std::string Header(const FloatImage& image, const MapLabel& label) {
  const std::string exposure = NumberText(1.0 / label.candelaPerUnit, kExactDigits);
  return "#?RADIANCE\n# " + label.software + "; " + LabelText(label) +
         "\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=" + exposure + "\n\n-Y " + std::to_string(image.height) + " +X " +
         std::to_string(image.width) + "\n";
}

}  // namespace

EncodedMap EncodeRadiance(const FloatImage& image, const MapLabel& label) {
  EncodedMap out;
  out.bytes = Header(image, label);
  const int w = image.width;
  const bool coded = w >= kMinCodedWidth && w <= kMaxCodedWidth;
  std::vector<unsigned char> mantissa(static_cast<std::size_t>(w)), exponent(static_cast<std::size_t>(w));
  for (int y = 0; y < image.height; ++y) {
    const float* row = image.values + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      const Rgbe c = EncodeValue(row[x]);
      mantissa[static_cast<std::size_t>(x)] = c.mantissa;
      exponent[static_cast<std::size_t>(x)] = c.exponent;
    }
    if (!coded) {
      for (int x = 0; x < w; ++x)
        for (const unsigned char b : {mantissa[static_cast<std::size_t>(x)], mantissa[static_cast<std::size_t>(x)],
                                      mantissa[static_cast<std::size_t>(x)], exponent[static_cast<std::size_t>(x)]})
          out.bytes.push_back(static_cast<char>(b));
      continue;
    }
    out.bytes += {2, 2, static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
    for (int component = 0; component < 3; ++component) AppendRunLength(out.bytes, mantissa.data(), w);
    AppendRunLength(out.bytes, exponent.data(), w);
  }
  return out;
}

}  // namespace orbicand
