/*
 * Checks the bytes the image writers produce: TIFF headers for the 8-bit grey and 32-bit float
 * maps, raster bytes that repeat one profile bin across each 720-pixel row, the Radiance HDR
 * header with its run-length scanlines, and the polar SVG ring step. ReadIfd parses a built TIFF
 * header back into a tag map, so the layout test can compare offsets and values rather than whole
 * byte strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "classic/identity.h"
#include "classic/hdr_writer.h"
#include "documents/polar_svg.h"
#include "classic/raster.h"
#include "classic/tiff_writer.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

// Walks the IFD and returns tag -> (type, count, value).
struct IfdEntry {
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};
// Reads the first IFD offset from bytes 4..7 and the entry count stored there, then each 12-byte
// entry. The four bytes after the last entry are returned through next as the following IFD
// offset.
std::map<std::uint16_t, IfdEntry> ReadIfd(const std::string& h, std::uint32_t* next) {
  std::map<std::uint16_t, IfdEntry> out;
  const std::uint32_t ifd = U32(h, 4);
  const std::uint16_t n = U16(h, ifd);
  std::uint16_t previous = 0;
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::size_t at = ifd + 2 + 12u * i;
    const std::uint16_t tag = U16(h, at);
    // Tags must be strictly ascending, so a duplicated or out-of-order tag fails here. Starting
    // previous at 0 also rejects tag 0.
    EXPECT_GT(tag, previous);
    previous = tag;
    const std::uint16_t type = U16(h, at + 2);
    // Type 3 (SHORT) values fill only the first two bytes of the value field, so only those are
    // read. Other types keep all four bytes, which for text and rationals is an offset into the
    // header.
    out[tag] = {type, U32(h, at + 4), type == 3 ? U16(h, at + 8) : U32(h, at + 8)};
  }
  *next = U32(h, ifd + 2 + 12u * n);
  return out;
}

const LocalDateTime kTime{2025, 1, 7, 9, 5, 3};

TEST(Tiff, LayoutForReferenceAndLongerTexts) {
  struct Case {
    std::string identification;
    bool isFloat;
    std::uint32_t entries, resolution, dateTime, software, strip, stripBytes;
  };
  // The 44-character text gives the reference layout. Adding one character moves only the strip
  // offset, because the software text is the last item in the header.
  const std::string ref = IdentificationText().substr(0, 44);
  // Grey offsets: 8 header bytes + 2 count bytes + 16 × 12 entry bytes + 4 next-offset bytes put
  // the resolution at 206. Its 8 bytes end at 214, where the 20-byte date starts. The software
  // text starts at 234, and its 45 bytes end at 279. The float header's extra entry shifts each
  // offset by 12.
  const Case cases[] = {
      {ref, false, 16, 206, 214, 234, 279, 259200},
      {ref, true, 17, 218, 226, 246, 291, 1036800},
      {ref + "x", false, 16, 206, 214, 234, 280, 259200},
      {ref + "x", true, 17, 218, 226, 246, 292, 1036800},
  };
  for (const auto& c : cases) {
    const std::string h =
        c.isFloat ? BuildFloatTiffHeader(kTime, c.identification) : BuildGreyTiffHeader(kTime, c.identification);
    // The header must end exactly where the pixel strip starts.
    ASSERT_EQ(h.size(), c.strip);
    // The little-endian byte-order mark, the TIFF magic number 42, and the first IFD at offset 8.
    EXPECT_EQ(h.substr(0, 8), std::string("II\x2a\0\x08\0\0\0", 8));
    // 99 is a sentinel, so the test can see that ReadIfd wrote 0, meaning there is only one IFD.
    std::uint32_t next = 99;
    auto ifd = ReadIfd(h, &next);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(ifd.size(), c.entries);
    EXPECT_EQ(ifd[256].value, 720u);
    EXPECT_EQ(ifd[257].value, 360u);
    EXPECT_EQ(ifd[258].value, c.isFloat ? 32u : 8u);
    EXPECT_EQ(ifd[273].value, c.strip);
    // 720 × 360 grey pixels are 259200 bytes; at four bytes per float pixel they are 1036800.
    EXPECT_EQ(ifd[279].value, c.stripBytes);
    EXPECT_EQ(ifd[282].value, c.resolution);
    // Both resolution tags point at the same 8 bytes.
    EXPECT_EQ(ifd[283].value, c.resolution);
    EXPECT_EQ(ifd[306].value, c.dateTime);
    EXPECT_EQ(ifd[306].count, 20u);
    EXPECT_EQ(ifd[305].value, c.software);
    // The count includes the terminating NUL.
    EXPECT_EQ(ifd[305].count, c.identification.size() + 1);
    // SampleFormat exists only in the float header, with value 3 for IEEE floating point.
    EXPECT_EQ(ifd.count(339), c.isFloat ? 1u : 0u);
    if (c.isFloat) { EXPECT_EQ(ifd[339].value, 3u); }
    EXPECT_EQ(h.substr(c.resolution, 8), std::string("\x80\xfc\x0a\0\x10\x27\0\0", 8));
    EXPECT_EQ(h.substr(c.dateTime, 20), std::string("2025:01:07 09:05:03\0", 20));
    EXPECT_EQ(h.substr(c.software), c.identification + '\0');
  }
  // The ImageWidth entry byte for byte.
  const std::string h = BuildGreyTiffHeader(kTime, kIdentification);
  // Offset 10 + 12 skips the 8-byte header, the 2-byte count and one 12-byte entry, so ImageWidth
  // must be the second entry.
  EXPECT_EQ(h.substr(10 + 12, 12), std::string("\x00\x01\x03\x00\x01\x00\x00\x00\xd0\x02\x00\x00", 12));
}

TEST(Tiff, DateTimeAndIdentification) {
  EXPECT_EQ(TiffDateTimeText({2026, 12, 31, 0, 0, 0}), std::string("2026:12:31 00:00:00\0", 20));
  const std::string id = IdentificationText();
  EXPECT_EQ(id.size(), 45u);
  EXPECT_EQ(id.rfind("LUXGLOBE v1.07", 0), 0u);
  // Every character except the last must be printable ASCII; the last one is not checked.
  for (std::size_t i = 0; i + 1 < id.size(); ++i) {
    EXPECT_GE(static_cast<unsigned char>(id[i]), 32);
    EXPECT_LT(static_cast<unsigned char>(id[i]), 127);
  }
}

TEST(Rasters, RowsCarryBins) {
  GreyProfile grey{};
  IntensityProfile profile{};
  for (int k = 1; k <= kBins; ++k) {
    grey[k] = static_cast<std::uint8_t>(k);
    profile[k] = static_cast<float>(k);
  }
  profile[1] = 1.0f;
  // NaN and negative infinity must pass through unchanged. They are compared as raw bits because a
  // NaN never equals itself as a float.
  profile[2] = std::numeric_limits<float>::quiet_NaN();
  profile[3] = -std::numeric_limits<float>::infinity();
  GreyRaster gr;
  FloatRaster fr;
  FillGreyRaster(grey, gr);
  FillFloatRaster(profile, fr);
  const std::string g = GreyRasterBytes(gr);
  const std::string f = FloatRasterBytes(fr);
  ASSERT_EQ(g.size(), 259200u);
  ASSERT_EQ(f.size(), 1036800u);
  for (int r = 0; r < kMapHeight; ++r)
    for (int c = 0; c < kMapWidth; c += 719) {
      EXPECT_EQ(static_cast<unsigned char>(g[720 * r + c]), static_cast<std::uint8_t>(r + 1));
      std::uint32_t bits;
      std::memcpy(&bits, &profile[r + 1], 4);
      EXPECT_EQ(U32(f, 4 * (720 * r + c)), bits);
    }
  // The first four bytes are profile[1] = 1.0f in little-endian order.
  EXPECT_EQ(f.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));
  EXPECT_EQ(g.substr(0, 720), std::string(720, '\x01'));

  GreyRaster empty;
  FillGreyRaster(GreyProfile{}, empty);
  EXPECT_EQ(GreyRasterBytes(empty), std::string(259200, '\0'));
}

TEST(Hdr, HeaderAndScanlines) {
  const std::string h = BuildHdrHeader(kWebAddress);
  EXPECT_EQ(h.rfind("#?RADIANCE\n# HDRI for Vormel 3D 'Quillon/Marbane/Vormel Studio' IBL created by ", 0), 0u);
  EXPECT_NE(h.find("\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=          1.0000000000000\n\n-Y 360 +X 720\n"),
            std::string::npos);
  EXPECT_EQ(h.find('\r'), std::string::npos);
  // The header is 153 fixed bytes plus the address. The address is the text between " IBL created
  // by " (16 characters) and the next newline.
  const std::size_t address = h.find(" IBL created by ") + 16;
  const std::size_t lineEnd = h.find('\n', address);
  EXPECT_EQ(h.size(), 153 + (lineEnd - address));

  RgbeProfile rgbe;
  for (int k = 1; k <= kBins; ++k) {
    rgbe.mantissa[k] = static_cast<std::uint8_t>(k);
    rgbe.exponent[k] = static_cast<std::uint8_t>(255 - k);
  }
  rgbe.mantissa[3] = 0;
  rgbe.exponent[3] = 0;
  const std::string s = BuildHdrScanlines(rgbe);
  ASSERT_EQ(s.size(), 18720u);
  for (int k = 1; k <= kBins; ++k) {
    // Each scanline opens with 2, 2 and the width 720 as two big-endian bytes, which is Radiance's
    // run-length scanline marker.
    std::string expected = "\x02\x02\x02\xd0";
    for (int comp = 0; comp < 4; ++comp)
      for (int run = 0; run < 6; ++run) {
        // 0xF8 is 128 + 120, a run of 120 copies of the following byte. Six runs cover 720 pixels,
        // and 4 + 4 components × 6 runs × 2 bytes gives 52.
        expected.push_back('\xf8');
        // Red, green and blue all carry the mantissa, and the fourth component carries the
        // exponent. Bin 3 shows that zero bytes are run-encoded the same way.
        expected.push_back(static_cast<char>(comp < 3 ? rgbe.mantissa[k] : rgbe.exponent[k]));
      }
    EXPECT_EQ(s.substr(52u * (k - 1), 52), expected) << k;
  }
}

TEST(PolarSvg, RingStepIsRoundAndAtLeastAQuarterOfTheMaximum) {
  struct Case {
    double maximum, step;
  };
  // Each step is the smallest of 1, 2, 2.5 or 5 times a power of ten that reaches a quarter of the
  // maximum. For example, 6019 / 4 = 1504.75 gives 2000. Zero, negative, infinite and NaN maxima
  // give 1.
  const Case cases[] = {{2400, 1000}, {6019, 2000}, {514.273, 200}, {1000, 250}, {100, 25}, {0.3, 0.1},
                        {8, 2},       {0, 1},       {-5, 1},        {std::numeric_limits<double>::infinity(), 1},
                        {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RingStep(c.maximum), c.step) << c.maximum;
}

}  // namespace
}  // namespace orbicand
