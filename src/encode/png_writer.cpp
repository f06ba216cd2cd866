// PNG light maps, written by libpng into memory.
//
//   IHDR   grey, 16 or 8 bits, not interlaced
//   gAMA   1.0: the levels are linear in intensity
//   tEXt   "Software", and "Orbicand" = candelaPerUnit=...; projection=...; ...
//   IDAT   level = round-half-even(value x (2^bits - 1)), value clamped to [0, 1]
//   IEND
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "encode/encode.h"

namespace orbicand {
namespace {

constexpr char kLabelKey[] = "Orbicand";

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<ByteString*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

// The rows as PNG stores them: big-endian levels.
std::vector<png_byte> Levels(const FloatImage& image, int bits) {
  const double top = bits == 16 ? 65535.0 : 255.0;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<png_byte> levels(count * static_cast<std::size_t>(bits / 8));
  for (std::size_t i = 0; i < count; ++i) {
    const double v = std::clamp(static_cast<double>(image.values[i]), 0.0, 1.0);  // NaN: 0 below
    const auto level = static_cast<unsigned>(std::nearbyint((v == v ? v : 0.0) * top));
    if (bits == 16) {
      levels[2 * i] = static_cast<png_byte>(level >> 8);
      levels[2 * i + 1] = static_cast<png_byte>(level & 0xFF);
    } else {
      levels[i] = static_cast<png_byte>(level);
    }
  }
  return levels;
}

// libpng reports errors by a long jump: nothing with a destructor lives in
// this frame between setjmp and the end.
bool WritePng(png_structp png, png_infop info, int width, int height, int bits, bool rgb, png_bytepp rows,
              png_textp texts, int textCount) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (rgb)
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  else
    png_set_gAMA(png, info, 1.0);
  if (textCount > 0) png_set_text(png, info, texts, textCount);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// A whole PNG in memory from rows of `bits`-bit grey or 8-bit RGB samples.
EncodedMap Encode(int width, int height, int bits, bool rgb, png_bytepp rows, png_textp texts, int textCount) {
  EncodedMap out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    out.error = "libpng could not start";
    return out;
  }
  png_set_write_fn(png, &out.bytes, AppendToBytes, NoFlush);
  if (!WritePng(png, info, width, height, bits, rgb, rows, texts, textCount)) {
    out.bytes.clear();
    out.error = "libpng could not write the image";
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

EncodedMap EncodePng(const FloatImage& image, const MapLabel& label, int bits) {
  std::vector<png_byte> levels = Levels(image, bits);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(bits / 8);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = levels.data() + y * stride;
  std::string software = label.software, text = LabelText(label);
  std::string softwareKey = "Software", labelKey = kLabelKey;
  png_text texts[2] = {};
  texts[0].compression = texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[0].key = softwareKey.data();
  texts[0].text = software.data();
  texts[1].key = labelKey.data();
  texts[1].text = text.data();
  return Encode(image.width, image.height, bits, false, rows.data(), texts, 2);
}

EncodedMap EncodeRgbPng(int width, int height, const unsigned char* rgb) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(rgb) + y * static_cast<std::size_t>(width) * 3;
  return Encode(width, height, 8, true, rows.data(), nullptr, 0);
}

}  // namespace orbicand
