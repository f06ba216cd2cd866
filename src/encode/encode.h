// Light map files: one grey float image and what it means, encoded in the
// format asked for. Each format has its own small writer, reached through the
// table of formats (formats.h); the formats a build lacks the library for say
// so instead of writing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.h"

namespace orbicand {

enum class EnvmapKind { kNone, kLatLong, kCube };

// Row-major grey values, top row first.
struct FloatImage {
  int width = 0;
  int height = 0;
  const float* values = nullptr;
};

// What a map's pixels mean, stored in every file: pixel x candelaPerUnit is
// candela.
struct MapLabel {
  double candelaPerUnit = 1;
  std::string projection;  // latlong, cube, ...
  std::string frame;       // y-up, z-up
  double rotation = 0;     // degrees
  std::string scale;       // candela, peak, klm, unit-flux
  std::string source;      // the input's file name
  std::string software;    // program and version
  EnvmapKind envmap = EnvmapKind::kNone;
};

struct EncodedMap {
  ByteString bytes;
  std::string error;  // non-empty: nothing to write
};

// The label as one line of "key=value" pairs, for the formats that store text.
std::string LabelText(const MapLabel& label);

EncodedMap EncodeExr(const FloatImage& image, const MapLabel& label, bool half, unsigned threads);
EncodedMap EncodePng(const FloatImage& image, const MapLabel& label, int bits);
EncodedMap EncodeRadiance(const FloatImage& image, const MapLabel& label);
EncodedMap EncodeFloatTiff(const FloatImage& image, const MapLabel& label);
// An 8-bit RGB picture (previews), sRGB.
EncodedMap EncodeRgbPng(int width, int height, const unsigned char* rgb);

// Whether this build links OpenEXR, libpng and libtiff (set by
// light_map_formats_present.cpp or light_map_formats_absent.cpp); without
// them the writers above but Radiance's say so instead of writing.
extern const bool kImageLibrariesLinked;

}  // namespace orbicand
