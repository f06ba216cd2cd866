/*
 * Checks the full-sphere map against files built here and against sample files. ComputeFullPass
 * output is probed through its float pixels, and ComputePass and ComputeFullPass must agree on
 * one-plane files. Pixels must equal the file's own candela values where a sample sits alone in
 * its row. SphereMaximum is checked against a value-by-value rule, and ComputeSphereValues on a
 * scattered grid against the whole map from ComputeSphereProfile. The grey and RGBE images, built
 * row by row, must match the pass output and BuildSphereImage on one to three workers.
 */
#include "classic/sphere.h"

#include <gtest/gtest.h>

#include <limits>

#include <bit>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "classic/full_pass.h"
#include "classic/pass.h"
#include "classic/raster.h"
#include "classic/token_stream.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

// A fixed time is passed to every pass so that outputs from different calls can be compared byte
// for byte.
const LocalDateTime kTime{2026, 12, 13, 1, 2, 3};

float Pixel(const PassImages& images, int row, int column) {
  float v;
  // Float pixels are stored row after row, 720 per row and 4 bytes each, so row 2 column 3 starts
  // at byte 4 × 1443 = 5772. memcpy copies those bytes into a float whatever the alignment of the
  // string's data.
  std::memcpy(&v, images.floatPixels.data() + 4 * (720 * row + column), 4);
  return v;
}

// A type C file: vertical angles 0 and 180, one candela value per plane
// (the same at both angles), so every pixel shows its plane mix.
std::string FlatPlanes(const std::vector<std::pair<float, float>>& planes, int type = 1) {
  std::ostringstream f;
  f << "TILT=NONE\n1 1000 1 2 " << planes.size() << " " << type << " 2 0 0 0\n1 1 10\n0 180\n";
  for (const auto& p : planes) f << p.first << " ";
  f << "\n";
  // Each plane gives its value twice, once per vertical angle, so every row of a column holds the
  // same value.
  for (const auto& p : planes) f << p.second << " " << p.second << "\n";
  return f.str();
}

TEST(SphereMap, SymmetriesPlaceEveryColumn) {
  struct Probe {
    int column;
    float value;
  };
  struct Case {
    const char* name;  // and the fault it catches
    std::vector<std::pair<float, float>> planes;
    std::vector<Probe> probes;
  };
  // Columns are half degrees (column 2h shows plane h), and the probes read row 100. In the
  // bilateral case, column 600 is 300°, mirrored to 60°, between 100 at 0° and 300 at 90°: 100 +
  // 200 × 60/90 = 233.33. Column 719 is 359.5°, mirrored to 0.5°, which gives 101.11. In the
  // 90-270 case, column 90 (45°) mirrors to 135°, halfway from 1000 to 10: 505. Column 630 (315°)
  // mirrors to 225°, halfway from 10 to 1: 5.5.
  const Case cases[] = {
      {"one plane is the same all around", {{0, 7}}, {{0, 7}, {400, 7}, {719, 7}}},
      {"quadrant mirrored, not wrapped",
       {{0, 100}, {45, 300}, {90, 500}},
       {{180, 500}, {360, 100}, {540, 500}, {630, 300}, {270, 300}, {90, 300}}},
      {"bilateral mirrored across 0-180",
       {{0, 100}, {90, 300}, {180, 500}},
       {{540, 300}, {600, 233.333333f}, {719, 101.111111f}}},
      {"90-270 mirrored the right way",
       {{90, 1000}, {180, 10}, {270, 1}},
       {{180, 1000}, {540, 1}, {0, 10}, {360, 10}, {90, 505}, {630, 5.5f}}},
      {"0-360 as given, 360 is 0",
       {{0, 100}, {90, 200}, {180, 300}, {270, 400}, {360, 100}},
       {{0, 100}, {180, 200}, {540, 400}, {630, 250}}},
      {"partial coverage takes the nearest plane",
       {{0, 100}, {30, 200}, {60, 300}},
       {{30, 150}, {200, 300}, {700, 100}}},
      {"planes listed out of order are sorted", {{90, 500}, {0, 100}, {45, 300}}, {{0, 100}, {180, 500}}},
  };
  for (const auto& c : cases) {
    // Option 5 fills floatPixels, which Pixel reads.
    const PassImages images = ComputeFullPass(FlatPlanes(c.planes), "5", kTime, kPlenty);
    ASSERT_EQ(images.error, 0) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_FLOAT_EQ(Pixel(images, 100, p.column), p.value) << c.name << " column " << p.column;
      // With the same value at both vertical angles in every plane, a column's first and last rows
      // must agree.
      EXPECT_EQ(Pixel(images, 0, p.column), Pixel(images, 359, p.column)) << c.name;
    }
  }
}

TEST(SphereMap, InterpolationIsLinearInDoubleStoredAsSingle) {
  const PassImages images = ComputeFullPass(FlatPlanes({{0, 100}, {90, 200}, {180, 1}}), "5", kTime, kPlenty);
  EXPECT_EQ(Pixel(images, 10, 90), 150.0f);  // 45 degrees: the exact middle
  // Column 1 is 0.5°. The weight 0.5/90 is applied in double and only the sum is rounded to float,
  // and EXPECT_EQ demands exactly that rounding.
  EXPECT_EQ(Pixel(images, 10, 1), static_cast<float>(100.0 * (1 - 0.5 / 90) + 200.0 * (0.5 / 90)));
}

// A type A or B file with vertical and horizontal angles -90..90 in steps of
// 10 degrees, 1 cd everywhere but 1000 cd at one direction.
std::string AimedFile(int type, int peakVertical, int peakHorizontal) {
  std::ostringstream f;
  // There are 19 vertical and 19 horizontal angles, from -90 to 90 in steps of 10; the peak is
  // 1000 and every other value is 1.
  f << "TILT=NONE\n1 1000 1 19 19 " << type << " 2 0 0 0\n1 1 10\n";
  for (int v = -90; v <= 90; v += 10) f << v << " ";
  f << "\n";
  for (int h = -90; h <= 90; h += 10) f << h << " ";
  f << "\n";
  for (int h = -90; h <= 90; h += 10) {
    // Each line is one horizontal angle with its 19 vertical values.
    for (int v = -90; v <= 90; v += 10) f << (v == peakVertical && h == peakHorizontal ? 1000 : 1) << " ";
    f << "\n";
  }
  return f.str();
}

TEST(SphereMap, TypesAAndBLandWhereTheyAim) {
  struct Case {
    const char* name;
    int type, vertical, horizontal;
    int row, column;  // where the peak must land
  };
  const Case cases[] = {
      {"B tilted down the other side", 2, -20, 0, 39, 360},
      {"B tilted 30 degrees up the vertical", 2, 30, 0, 59, 0},
      {"B turned 20 degrees sideways", 2, 0, 20, 39, 180},
      {"B turned the other way", 2, 0, -20, 39, 540},
      {"A tilted 30 degrees up the vertical", 3, 30, 0, 59, 0},
      {"A turned 20 degrees sideways", 3, 0, 20, 39, 180},
      {"A tilted down the other side", 3, -40, 0, 79, 360},
  };
  for (const auto& c : cases) {
    const PassImages images = ComputeFullPass(AimedFile(c.type, c.vertical, c.horizontal), "5", kTime, kPlenty);
    ASSERT_EQ(images.error, 0) << c.name;
    EXPECT_EQ(images.maximum, 1000.0f) << c.name;
    // An exact 1000, both here and as the maximum, means the peak lands on that pixel without
    // being blended with its 1 cd neighbours.
    EXPECT_EQ(Pixel(images, c.row, c.column), 1000.0f) << c.name;
  }
}

TEST(SphereMap, OnePlaneFilesEqualTheDefaultMaps) {
  for (const char* file : {"bega_wall_long_lines.ies", "erco_1986_one_per_line.ies", "erco_stella_1986.ies",
                           "infinity_cylinder_leading_space.ies", "iesna91_split_header.ies"}) {
    const std::string text = ReadFile(std::string(ORBICAND_TEST_DATA) + "/samples/" + file);
    for (const char* option : {"1", "2", "3", "4", "5"}) {
      const PassImages a = ComputePass(text, option, kTime, kPlenty);
      const PassImages b = ComputeFullPass(text, option, kTime, kPlenty);
      // Header and pixels are joined so that the whole written file is compared, not just the
      // pixels.
      EXPECT_TRUE(a.greyTiffHeader + a.greyPixels == b.greyTiffHeader + b.greyPixels) << file << option;
      EXPECT_TRUE(a.hdrHeader + a.hdrScanlines == b.hdrHeader + b.hdrScanlines) << file << option;
      EXPECT_TRUE(a.floatTiffHeader + a.floatPixels == b.floatTiffHeader + b.floatPixels) << file << option;
    }
  }
}

// Every number after the TILT line, in order.
std::vector<double> Numbers(const std::string& text) {
  // PrepareIesText drops the text through the TILT line, so the first number is the lamp count.
  TokenStream s = PrepareIesText(text);
  std::vector<double> out;
  TokenRead read = BeginRead(s);
  // A read past the end gives an empty token with next back at 0, which ends the loop. An empty
  // token inside the stream, left by a long separator run, is kept as 0.
  for (std::string_view t; !(t = NextToken(read)).empty() || read.next != 0;)
    out.push_back(static_cast<double>(ParseNumber(t)));
  return out;
}

TEST(SphereMap, RealSamplesShowTheFilesValues) {
  for (const char* file : {"ael_asa_type2_street.ies", "erco_kubus_tabs.ies", "ledalite_iesna95_radiance.ies",
                           "lithonia_esg_iesna91_commas.ies", "qssi_kh40_type3_area.ies", "rpr_iesna91_two_planes.ies",
                           "thorn_amazon_145planes.ies"}) {
    const std::string text = ReadFile(std::string(ORBICAND_TEST_DATA) + "/samples/" + file);
    const std::vector<double> n = Numbers(text);
    const float multiplier = static_cast<float>(n[2]);
    const auto nv = static_cast<std::size_t>(n[3]), nh = static_cast<std::size_t>(n[4]);
    // Ten header numbers and three more come first, so the vertical angles start at index 13. They
    // are followed by nh horizontal angles, then nh rows of nv candela values.
    const std::size_t base = 13;
    const PassImages images = ComputeFullPass(text, "5", kTime, kPlenty);
    ASSERT_EQ(images.error, 0) << file;
    std::map<std::int32_t, int> samplesInBin;
    // Counting samples per bin limits the comparison to bins holding exactly one vertical angle,
    // since a pixel cannot equal two different samples.
    for (std::size_t i = 0; i < nv; ++i) ++samplesInBin[AngleBin(static_cast<float>(n[base + i]))];
    int checked = 0;
    for (std::size_t j = 0; j < nh; ++j) {
      const double h = n[base + nv + j];
      // Only horizontal angles on a half degree below 360 have a column: 22.5 maps to column 45,
      // while 22.25 and 360 are skipped.
      if (h * 2 != std::floor(h * 2) || h >= 360) continue;
      for (std::size_t i = 0; i < nv; ++i) {
        const auto angle = static_cast<float>(n[base + i]);
        if (samplesInBin[AngleBin(angle)] != 1) continue;
        const double cd = n[base + nv + nh + j * nv + i];
        // The product is formed in long double and rounded once to float, and the expectation
        // never goes below 0.001.
        float expected = static_cast<float>(static_cast<long double>(multiplier) * cd);
        if (expected < 0.001f) expected = 0.001f;
        EXPECT_EQ(Pixel(images, AngleBin(angle) - 1, static_cast<int>(h * 2)), expected)
            << file << " V " << angle << " H " << h;
        ++checked;
      }
    }
    // More than 20 comparisons are needed per file, so a file whose angles rarely fall alone in a
    // bin cannot pass by checking almost nothing.
    EXPECT_GT(checked, 20) << file;
    // Mirrored columns are mirror images for files that stop at 90 or 180.
    const double last = n[base + nv + nh - 1];
    if (last == 90 || last == 180) {
      // Columns c and 720 - c lie c/2 degrees either side of 0, for example 4° and 356° for c = 8.
      // Every 7th column and every 11th row are sampled.
      for (int c = 1; c < 360; c += 7)
        for (int r = 0; r < 360; r += 11) EXPECT_EQ(Pixel(images, r, c), Pixel(images, r, 720 - c)) << file;
    }
  }
}

TEST(SphereMap, MaximumTakesValuesInOrderAndNotANumberResetsIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<std::pair<std::size_t, float>> values;  // (index, value); the rest 1
    float maximum;                                      // NaN: the maximum is not a number
  };
  const Case cases[] = {
      {{}, 1},
      {{{5, 7}, {300, 9}}, 9},
      {{{5, 7}, {17, nan}, {18, 2}}, 2},      // after NaN the next value (2) takes over; 7 is gone
      {{{5, 7}, {259199, nan}}, nan},         // NaN last
      {{{0, nan}}, 1},                        // NaN first, then every 1
      {{{16, 5}, {31, nan}, {32, 0.5f}}, 1},  // NaN at a block's end, a smaller value after it
      {{{100, std::numeric_limits<float>::infinity()}}, std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) {
    SphereMap map;
    // Untouched values stay 1; index 259199 is the last of the 720 × 360 values.
    std::fill(map.values.begin(), map.values.end(), 1.0f);
    for (const auto& [index, value] : c.values) map.values[index] = value;
    // The rule, value after value.
    float expected = 0;
    // !(expected >= v) is true for a larger v and whenever either side is NaN. So a NaN takes
    // over, and the value after it takes over again: 7, NaN, 2 leaves 2, and the later 1s stay
    // below it.
    for (const float v : map.values)
      if (!(expected >= v)) expected = v;
    const float got = SphereMaximum(map);
    if (std::isnan(c.maximum)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, c.maximum);
    }
    // Comparing bits makes a NaN result comparable and checks that the function returns exactly
    // the rule's value.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected));
  }
}

TEST(SphereMap, TruncatedTablesRepeatTheLastPlaneAndStayBounded) {
  // 1000 planes declared, two given: the rest repeat the second.
  const PassImages images =
      ComputeFullPass("TILT=NONE\n1 1 1 2 3 1 2 0 0 0 1 1 1\n0 180\n0 90 180\n5 5 9 9", "5", kTime, kPlenty);
  ASSERT_EQ(images.error, 0);
  EXPECT_EQ(Pixel(images, 50, 0), 5.0f);
  // Column 360 is the 180° plane, which has no values of its own and shows the 9 of the plane
  // before it.
  EXPECT_EQ(Pixel(images, 50, 360), 9.0f);
  // Millions of planes of a million angles each in a tiny file: no hang.
  const PassImages huge =
      ComputeFullPass("TILT=NONE\n1 1 1 1000000 1000000 1 2 0 0 0 1 1 1\n", "3", kTime, std::uint64_t{1} << 36);
  EXPECT_TRUE(huge.error == 0 || huge.error == 7);
}

// A type A or B file whose every direction has its own value: angles from
// `first` to 90 in steps of 10, 1000 + 10 V + H cd.
std::string GradedFile(int type, int first) {
  // A first angle of -90 gives 19 angles per axis; a first angle of 0 gives 10, leaving the map to
  // mirror the other side.
  const int n = (90 - first) / 10 + 1;
  std::ostringstream f;
  f << "TILT=NONE\n1 1000 1 " << n << " " << n << " " << type << " 2 0 0 0\n1 1 10\n";
  for (int a = first; a <= 90; a += 10) f << a << " ";
  f << "\n";
  for (int a = first; a <= 90; a += 10) f << a << " ";
  f << "\n";
  for (int h = first; h <= 90; h += 10) {
    // 10 V + H is unique to each direction because H stays within ±90 while V moves in steps of
    // 100. For example, V 30 with H -20 gives 1280.
    for (int v = first; v <= 90; v += 10) f << 1000 + 10 * v + h << " ";
    f << "\n";
  }
  return f.str();
}

// Files whose maps go through every way of filling the map: type C with a
// symmetry and without, a single plane, types A and B with both sides given
// and with one side mirrored, real multi-plane files.
std::vector<std::pair<std::string, std::string>> MapFiles() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"C quadrant", FlatPlanes({{0, 100}, {45, 300}, {90, 500}})},
      {"C partial, out of order", FlatPlanes({{60, 300}, {0, 100}, {30, 200}})},
      {"C one plane", FlatPlanes({{0, 7}})},
      {"B both sides", GradedFile(2, -90)},
      {"B mirrored", GradedFile(2, 0)},
      {"A both sides", GradedFile(3, -90)},
      {"A mirrored", GradedFile(3, 0)},
  };
  // Three multi-plane sample files are added to the built ones.
  for (const char* file : {"ledalite_iesna95_radiance.ies", "ael_asa_type2_street.ies", "rpr_iesna91_two_planes.ies"})
    files.emplace_back(file, ReadFile(std::string(ORBICAND_TEST_DATA) + "/samples/" + file));
  return files;
}

TEST(SphereMap, SomePixelsAreTheWholeMapsPixels) {
  // Rows and columns in any order, repeated, at the edges and in between.
  const int rows[] = {359, 0, 180, 179, 7, 7};
  const int columns[] = {719, 0, 361, 90, 90, 1, 540};
  // Values come back row by row, one for each row and column pair, repeats included.
  const SphereGrid grid{rows, columns};
  for (const auto& [name, text] : MapFiles()) {
    const SphereProfile whole = ComputeSphereProfile(text, kPlenty);
    const SpherePlanes read = ReadSpherePlanes(text, kPlenty);
    ASSERT_EQ(whole.error, 0) << name;
    ASSERT_EQ(read.error, 0) << name;
    // The map built from the separately read planes must equal the profile's own map, value for
    // value.
    EXPECT_TRUE(BuildSphereMap(read.planes, read.profiles, read.type).values == whole.map.values) << name;
    // Starting every entry at -1 exposes any entry that ComputeSphereValues leaves unwritten.
    std::vector<float> values(grid.Size(), -1.0f);
    ComputeSphereValues(read.planes, read.profiles, read.type, grid, values);
    for (std::size_t i = 0; i < std::size(rows); ++i)
      for (std::size_t j = 0; j < std::size(columns); ++j)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i * std::size(columns) + j]),
                  std::bit_cast<std::uint32_t>(whole.map.At(rows[i], columns[j])))
            << name << " row " << rows[i] << " column " << columns[j];
    EXPECT_EQ(SphereMaximum(std::span<const float>(whole.map.values)), whole.maximum) << name;
  }
}

TEST(SphereMap, ImagesAreTheirRowsOnAnyNumberOfThreads) {
  for (const auto& [name, text] : MapFiles()) {
    const SphereProfile sphere = ComputeSphereProfile(text, kPlenty);
    ASSERT_EQ(sphere.error, 0) << name;
    for (const bool gamma : {false, true}) {
      // Raster row r shows map row 359 - r, each value's level.
      const GreyLevels levels(sphere.maximum, gamma);
      // The image uses one byte per pixel, in rows of kMapWidth.
      std::string rows(kMapPixels, '\0');
      for (int r = 0; r < kMapHeight; ++r)
        SphereGreyRow(levels, &sphere.map.values[static_cast<std::size_t>(kMapHeight - 1 - r) * kMapWidth],
                      &rows[static_cast<std::size_t>(r) * kMapWidth]);
      // Option 2 gives the gamma grey image and option 1 the linear one.
      const PassImages pass = ComputeFullPass(text, gamma ? "2" : "1", kTime, kPlenty);
      EXPECT_TRUE(pass.greyPixels == rows) << name;
      for (const unsigned workers : {1u, 2u, 3u}) {
        const MapEncoding encoding = gamma ? MapEncoding::kGreyGamma : MapEncoding::kGreyLinear;
        // Splitting the rows over one, two or three workers must not change a single byte.
        EXPECT_TRUE(BuildSphereImage(encoding, sphere, kTime, workers).Pixels() == rows) << name << workers;
      }
    }
    for (const bool adjusted : {false, true}) {
      // Rows coded one at a time, joined: the bytes of the whole map's scanlines.
      const std::optional<float> factor =
          adjusted ? std::optional<float>(AdjustmentFactor(sphere.maximum)) : std::nullopt;
      std::string scanlines;
      // Unlike the grey image, the scanlines keep the map's row order.
      for (int r = 0; r < kMapHeight; ++r)
        AppendSphereScanlines(scanlines, &sphere.map.values[static_cast<std::size_t>(r) * kMapWidth], 1, factor);
      std::string atOnce;
      AppendSphereScanlines(atOnce, sphere.map.values.data(), kMapHeight, factor);
      EXPECT_TRUE(atOnce == scanlines) << name;
      // Options 4 and 3 write the adjusted and the plain HDR scanlines.
      const PassImages pass = ComputeFullPass(text, adjusted ? "4" : "3", kTime, kPlenty);
      EXPECT_TRUE(pass.hdrScanlines == scanlines) << name;
      for (const unsigned workers : {1u, 2u, 3u}) {
        const MapEncoding encoding = adjusted ? MapEncoding::kRgbeAdjusted : MapEncoding::kRgbe;
        EXPECT_TRUE(BuildSphereImage(encoding, sphere, kTime, workers).Pixels() == scanlines) << name << workers;
      }
    }
  }
}

}  // namespace
}  // namespace orbicand
