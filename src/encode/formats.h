// Light map file formats, one row each: the one place that says what
// --format NAME writes, and that the converter's checks, its writing, its
// --help and the Python module's choice by extension all read. Which of the
// rows this build can write is decided by light_map_formats_present.cpp or
// light_map_formats_absent.cpp (a build without OpenEXR, libpng and libtiff
// writes Radiance files only).
#pragma once

#include <span>
#include <string_view>

#include "encode/encode.h"

namespace orbicand {

struct LightMapFormat {
  std::string_view name;       // --format's value
  std::string_view extension;  // of the files written, without the dot
  std::string_view alias;      // another extension its files go by ("" for none)
  double largest;              // the largest value a pixel holds
  EncodedMap (*encode)(const FloatImage& image, const MapLabel& label, unsigned threads);
  bool writable;  // this build links the writer's library
};

// Every format, in --help's order.
std::span<const LightMapFormat> LightMapFormats();
// The format of that name, or null.
const LightMapFormat* FindLightMapFormat(std::string_view name);
// The first format whose files take the extension (".exr", "TIFF", any
// case, with or without the dot), or null.
const LightMapFormat* LightMapFormatOfExtension(std::string_view extension);

// Without --format: half-float EXR; the wide default, 32-bit float EXR, for
// a map whose brightest pixel a half float cannot hold.
const LightMapFormat& DefaultLightMapFormat();
const LightMapFormat& WideDefaultLightMapFormat();

}  // namespace orbicand
