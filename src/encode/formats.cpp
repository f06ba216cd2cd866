/*
 * Holds the table of light map formats and finds rows by --format name or by file extension. Each
 * row pairs a name and extensions with the largest value its pixel type holds and a small adapter
 * that calls an encoder with that format's fixed arguments, dropping the thread count where the
 * encoder takes none. The table is a function-local static built on first call because
 * kImageLibrariesLinked is defined in another file; hdr is writable in every build. The defaults
 * are found by name, so rows named exr and exr32 must stay.
 */
#include "encode/formats.h"

#include <algorithm>
#include <cctype>

namespace orbicand {
namespace {

// The largest values the pixel types hold.
constexpr double kLargestHalf = 65504.0;
constexpr double kLargestFloat = 3.4e38;
// A mantissa below 1 times 2^127 stays just under 1.7e38.
constexpr double kLargestRgbe = 1.7e38;  // f 2^e, f below 1, e at most 127
// PNG levels span [0, 1]; larger values are clamped to the top level.
constexpr double kLargestLevel = 1.0;    // integer levels: 0 to 1

EncodedMap HalfExr(const FloatImage& image, const MapLabel& label, unsigned threads) {
  return EncodeExr(image, label, true, threads);
}
EncodedMap FloatExr(const FloatImage& image, const MapLabel& label, unsigned threads) {
  return EncodeExr(image, label, false, threads);
}
EncodedMap Png16(const FloatImage& image, const MapLabel& label, unsigned) { return EncodePng(image, label, 16); }
EncodedMap Png8(const FloatImage& image, const MapLabel& label, unsigned) { return EncodePng(image, label, 8); }
EncodedMap Radiance(const FloatImage& image, const MapLabel& label, unsigned) { return EncodeRadiance(image, label); }
EncodedMap FloatTiff(const FloatImage& image, const MapLabel& label, unsigned) { return EncodeFloatTiff(image, label); }

constexpr std::string_view kDefault = "exr", kWideDefault = "exr32";

// Compares case-blind letter by letter, so "TIFF" matches "tiff"; lengths must agree first.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const LightMapFormat> LightMapFormats() {
  // Made on first use: whether the libraries are linked is another file's constant.
  static const LightMapFormat kFormats[] = {
      {"exr", "exr", "", kLargestHalf, HalfExr, kImageLibrariesLinked},
      {"exr32", "exr", "", kLargestFloat, FloatExr, kImageLibrariesLinked},
      {"png", "png", "", kLargestLevel, Png16, kImageLibrariesLinked},
      {"png8", "png", "", kLargestLevel, Png8, kImageLibrariesLinked},
      {"hdr", "hdr", "", kLargestRgbe, Radiance, true},
      {"tif", "tif", "tiff", kLargestFloat, FloatTiff, kImageLibrariesLinked},
  };
  return kFormats;
}

const LightMapFormat* FindLightMapFormat(std::string_view name) {
  for (const LightMapFormat& f : LightMapFormats())
    if (f.name == name) return &f;
  return nullptr;
}

const LightMapFormat* LightMapFormatOfExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return nullptr;
  // An empty alias never matches, since the extension is non-empty by here.
  for (const LightMapFormat& f : LightMapFormats())
    if (SameLetters(extension, f.extension) || SameLetters(extension, f.alias)) return &f;
  return nullptr;
}

const LightMapFormat& DefaultLightMapFormat() { return *FindLightMapFormat(kDefault); }
const LightMapFormat& WideDefaultLightMapFormat() { return *FindLightMapFormat(kWideDefault); }

}  // namespace orbicand
