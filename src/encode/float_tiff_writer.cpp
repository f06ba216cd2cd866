// 32-bit float TIFF light maps, written by libtiff into memory.
//
//   one grey sample per pixel, IEEE float (SampleFormat 3), BitsPerSample 32
//   uncompressed strips, top row first
//   ImageDescription  candelaPerUnit=...; projection=...; frame=...; ...
//   Software          program and version
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "encode/encode.h"

namespace orbicand {
namespace {

// The in-memory file libtiff writes through: position is where the next write lands, and the byte
// string grows only as writes reach past its end.
struct Memory {
  ByteString bytes;
  std::size_t position = 0;
};

// The file is opened for writing only, so reads always report no bytes.
tsize_t ReadNothing(thandle_t, tdata_t, tsize_t) { return 0; }
// A write after a seek back overwrites bytes in place; the string grows only when the write ends
// past it, e.g. size 100, position 96 and 8 bytes written give size 104.
tsize_t WriteBytes(thandle_t handle, tdata_t data, tsize_t size) {
  auto* m = static_cast<Memory*>(handle);
  const std::size_t end = m->position + static_cast<std::size_t>(size);
  if (end > m->bytes.size()) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, data, static_cast<std::size_t>(size));
  m->position = end;
  return size;
}
// SEEK_SET counts from zero, SEEK_CUR from position and SEEK_END from the current size; a seek
// past the end only moves position, and the next write zero-fills the gap through resize.
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(handle);
  const toff_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
  m->position = static_cast<std::size_t>(base + offset);
  return m->position;
}
// Closing releases nothing, since the bytes stay in memory until the encoder takes them.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<Memory*>(handle)->bytes.size(); }
// Returning 0 refuses memory mapping, so libtiff goes through the read and write callbacks
// instead.
int MapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapNothing(thandle_t, tdata_t, toff_t) {}

}  // namespace

EncodedMap EncodeFloatTiff(const FloatImage& image, const MapLabel& label) {
  EncodedMap out;
  Memory memory;
  TIFF* tiff =
      TIFFClientOpen("memory", "w", &memory, ReadNothing, WriteBytes, Seek, Close, Size, MapNothing, UnmapNothing);
  if (!tiff) {
    out.error = "libtiff could not start";
    return out;
  }
  const std::string description = LabelText(label);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // Passing 0 lets libtiff choose how many rows each strip holds.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
  TIFFSetField(tiff, TIFFTAG_SOFTWARE, label.software.c_str());
  // Each row is copied out first because TIFFWriteScanline takes a non-const buffer while
  // image.values is const.
  std::vector<float> row(static_cast<std::size_t>(image.width));
  bool written = true;
  // Writing stops at the first row that fails; TIFFClose still runs below so libtiff frees its
  // state.
  for (int y = 0; y < image.height && written; ++y) {
    std::copy_n(image.values + static_cast<std::size_t>(y) * row.size(), row.size(), row.begin());
    written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // TIFFClose flushes the last strip and the directory into memory, so the bytes are complete only
  // after it.
  TIFFClose(tiff);
  // On failure the partly written bytes are dropped and only the error is returned.
  if (!written) {
    out.error = "libtiff could not write the image";
    return out;
  }
  out.bytes = std::move(memory.bytes);
  return out;
}

}  // namespace orbicand
