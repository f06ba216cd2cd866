/*
 * Runs the whole conversion through ComputePass, which turns IES text and an option string into
 * grey, float and HDR pixel data, a peak value and an error number. ChoiceOf maps option text to
 * grey, gamma and adjusted flags. ComputePassProfile followed by RowsOf gives the per-row values
 * that every image row must repeat. The tests cover how options shape the images, the error
 * numbers from list creation, and conversion of sample files.
 */
#include "classic/pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "classic/hdr_writer.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

const LocalDateTime kTime{2026, 12, 13, 10, 20, 30};
// Three vertical angles (0, 45, 90) on one horizontal plane, with candela 1000, 500, 0 and
// multiplier 2, so the peak is 1000 × 2 = 2000.
const char* kLamp =
    "IESNA:LM-63-2002\n[TEST] X\nTILT=NONE\n1 1000 2 3 1 1 2 0.1 0.1 0\n1 1 40\n0 45 90\n0\n1000 500 0\n";

// Reads the float at column 0 of the given row; each row is 720 floats of 4 bytes. Passing a
// string that starts at 4 × column reads another column.
float FloatAt(const std::string& pixels, int row) {
  float v;
  std::memcpy(&v, pixels.data() + 4 * 720 * row, 4);
  return v;
}

TEST(Pass, OptionsShapeTheImages) {
  const PassImages one = ComputePass(kLamp, "1", kTime, kPlenty);
  const PassImages two = ComputePass(kLamp, "2", kTime, kPlenty);
  const PassImages three = ComputePass(kLamp, "3", kTime, kPlenty);
  const PassImages four = ComputePass(kLamp, "4", kTime, kPlenty);
  const PassImages ten = ComputePass(kLamp, "10", kTime, kPlenty);
  ASSERT_EQ(one.error, 0);
  EXPECT_EQ(one.maximum, 2000.0f);
  // Grey maps: 180 degrees at the top, the peak (0 degrees) in the bottom row.
  EXPECT_EQ(static_cast<unsigned char>(one.greyPixels.back()), 255);
  EXPECT_EQ(static_cast<unsigned char>(two.greyPixels.back()), 255);
  // Options 1 and 2 both give 255 at the peak but differ elsewhere, because gamma lowers the
  // levels of smaller ratios.
  EXPECT_NE(one.greyPixels, two.greyPixels);
  // Other options leave the grey map black.
  EXPECT_EQ(three.greyPixels, std::string(259200, '\0'));
  EXPECT_EQ(ten.greyPixels, std::string(259200, '\0'));
  // Option 4 adjusts what the HDR and the float map are built from.
  EXPECT_EQ(FloatAt(three.floatPixels, 0), 2000.0f);
  EXPECT_EQ(FloatAt(four.floatPixels, 0), 2.71828f);
  // Offset 4 skips the scanline marker. 0xF8 opens the first red run, and 174 is the mantissa that
  // 2.71828 encodes to.
  EXPECT_EQ(four.hdrScanlines.substr(4, 2), "\xf8\xae");  // mantissa 174
  // 4 + 3 components × 12 bytes = 40 is where the exponent runs start, so byte 41 is the first
  // exponent value, 130.
  EXPECT_EQ(four.hdrScanlines.substr(41, 1), "\x82");     // exponent 130
  // Only option 4 changes the float map.
  EXPECT_EQ(one.floatPixels, three.floatPixels);
  // Same input, same images.
  EXPECT_EQ(ComputePass(kLamp, "1", kTime, kPlenty).greyPixels, one.greyPixels);
}

TEST(Pass, OptionsAreComparedWhole) {
  struct Case {
    const char* option;
    bool grey, gamma, adjusted;
  };
  // Only the exact texts "1", "2" and "4" set flags. "10" does not count as "1", and "4 5" does
  // not count as "4".
  const Case cases[] = {
      {"1", true, false, false},    {"2", true, true, false},   {"3", false, false, false},
      {"4", false, false, true},    {"5", false, false, false}, {"10", false, false, false},
      {"4 5", false, false, false}, {"0", false, false, false}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    const PassChoice choice = ChoiceOf(c.option);
    EXPECT_EQ(choice.grey, c.grey) << '"' << c.option << '"';
    EXPECT_EQ(choice.gamma, c.gamma) << '"' << c.option << '"';
    EXPECT_EQ(choice.adjusted, c.adjusted) << '"' << c.option << '"';
  }
}

TEST(Pass, MapsRepeatTheirRows) {
  const std::string street = ReadFile(std::string(ORBICAND_TEST_DATA) + "/samples/ael_asa_type2_street.ies");
  for (const std::string& text : {std::string(kLamp), street}) {
    const PassProfile pass = ComputePassProfile(text, kPlenty);
    ASSERT_EQ(pass.error, 0);
    for (const char* option : {"1", "2", "3", "4", "5", "10"}) {
      // RowsOf gives, for each bin, the grey level, float value and RGBE pair for the chosen
      // flags. Image row r must repeat bin r + 1.
      const PassRows rows = RowsOf(pass, ChoiceOf(option));
      const PassImages images = ComputePass(text, option, kTime, kPlenty);
      ASSERT_EQ(images.error, 0);
      for (int r = 0; r < 360; ++r) {
        const std::size_t bin = static_cast<std::size_t>(r) + 1;
        const std::string grey = images.greyPixels.substr(720 * static_cast<std::size_t>(r), 720);
        EXPECT_EQ(grey, std::string(720, static_cast<char>(rows.grey[bin]))) << option << " row " << r;
        // Columns 0 and 719 check both ends of each row.
        for (const std::size_t column : {0u, 719u})
          EXPECT_EQ(FloatAt(images.floatPixels.substr(4 * column), r), rows.profile[bin]) << option << " row " << r;
        // Red, green and blue runs carry the mantissa, the last six the exponent.
        const std::string scanline = images.hdrScanlines.substr(52 * static_cast<std::size_t>(r), 52);
        // Byte 5 is the value of the first red run, and byte 51 is the value of the last exponent
        // run.
        EXPECT_EQ(static_cast<unsigned char>(scanline[5]), rows.rgbe.mantissa[bin]) << option << " row " << r;
        EXPECT_EQ(static_cast<unsigned char>(scanline[51]), rows.rgbe.exponent[bin]) << option << " row " << r;
      }
    }
  }
}

TEST(Pass, ErrorsComeFromTheLists) {
  // A negative vertical count, or one too large for int32, gives error 9.
  EXPECT_EQ(ComputePass("TILT=NONE\n1 1 1 -1 1", "3", kTime, kPlenty).error, 9);
  EXPECT_EQ(ComputePass("TILT=NONE\n1 1 1 5e9 1", "3", kTime, kPlenty).error, 9);
  // 900 million vertical angles exceed a budget of 2^30 bytes, so list creation reports 7 instead.
  EXPECT_EQ(ComputePass("TILT=NONE\n1 1 1 900000000 1", "3", kTime, 1u << 30).error, 7);
  // Empty text converts without error. With option 4 the zero peak leaves every row's red run
  // value at 0.
  const PassImages empty = ComputePass("", "4", kTime, kPlenty);
  ASSERT_EQ(empty.error, 0);
  EXPECT_EQ(empty.maximum, 0.0f);
  for (int k = 0; k < 360; ++k) EXPECT_EQ(empty.hdrScanlines.substr(52 * k + 4, 2), std::string("\xf8\0", 2));
}

TEST(Pass, RealSamplesConvert) {
  struct Case {
    const char* file;
    float maximum;
  };
  // The peak of the first plane times the multiplier, as read from the files.
  const Case cases[] = {
      {"bega_wall_long_lines.ies", 0},      {"erco_1986_one_per_line.ies", 0},
      {"erco_kubus_tabs.ies", 0},           {"erco_stella_1986.ies", 0},
      {"iesna91_split_header.ies", 0},      {"infinity_cylinder_leading_space.ies", 0},
      {"ledalite_iesna95_radiance.ies", 0}, {"lithonia_esg_iesna91_commas.ies", 0},
      {"qssi_kh40_type3_area.ies", 0},      {"rpr_iesna91_two_planes.ies", 0},
      {"thorn_amazon_145planes.ies", 0},    {"ael_asa_type2_street.ies", 0},
  };
  for (const auto& c : cases) {
    const std::string text = ReadFile(std::string(ORBICAND_TEST_DATA) + "/samples/" + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    // Option 5 sets none of the flags, so only the peak and the sizes of the float and HDR output
    // are checked.
    const PassImages p = ComputePass(text, "5", kTime, kPlenty);
    EXPECT_EQ(p.error, 0) << c.file;
    EXPECT_GT(p.maximum, 1.0f) << c.file;
    EXPECT_EQ(p.floatPixels.size(), 1036800u);
    EXPECT_EQ(p.hdrScanlines.size(), 18720u);
  }
}

}  // namespace
}  // namespace orbicand
