// A build without OpenEXR, libpng and libtiff: Radiance files only.
#include "encode/encode.h"

namespace orbicand {
namespace {

EncodedMap Lacking(const char* library) {
  EncodedMap out;
  out.error = std::string("this build cannot write ") + library + " files";
  return out;
}

}  // namespace

const bool kImageLibrariesLinked = false;

EncodedMap EncodeExr(const FloatImage&, const MapLabel&, bool, unsigned) { return Lacking("OpenEXR"); }
EncodedMap EncodePng(const FloatImage&, const MapLabel&, int) { return Lacking("PNG"); }
EncodedMap EncodeFloatTiff(const FloatImage&, const MapLabel&) { return Lacking("TIFF"); }
EncodedMap EncodeRgbPng(int, int, const unsigned char*) { return Lacking("PNG"); }

}  // namespace orbicand
