/*
 * Checks how IES text becomes a photometric header and value lists. PrepareIesText makes a token
 * stream, and ReadPhotometricHeader takes the header places from it. CreatePhotometricLists sizes
 * the lists against a memory figure, and the list readers then consume vertical angles, horizontal
 * angles and one plane of candela values. Lists are 1-based with 0 at index 0. The tests cover
 * count rounding, the multiplier and candela floor, reads that run out of numbers, and the order
 * of error checks.
 */
#include "classic/photometric_record.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orbicand {
namespace {

// Gives a float's exact bit pattern, so equality checks cannot be fooled by rounding.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

struct Read {
  PhotometricHeader header;
  PhotometricRecord record;
  ErrorNumber error = 0;
  TokenStream rest;
};

// The lists are read only when creation returned 0, in file order: vertical angles, horizontal
// angles, then verticalCount candela values, which is one plane. Whatever is left is kept in rest.
Read ReadAll(const std::string& text, std::uint64_t available = kPlenty) {
  Read r;
  TokenStream stream = PrepareIesText(text);
  r.header = ReadPhotometricHeader(stream);
  r.error = CreatePhotometricLists(r.record, r.header.verticalCount, r.header.horizontalCount, available);
  if (r.error == 0) {
    ReadValueList(stream, r.header.verticalCount, r.record.verticalAngles);
    ReadValueList(stream, r.header.horizontalCount, r.record.horizontalAngles);
    ReadCandelaList(stream, r.header.verticalCount, r.header.multiplier, r.record.candela);
  }
  r.rest = stream;
  return r;
}

TEST(PhotometricRecord, WorkedExample) {
  const Read r = ReadAll(
      "[TEST] LAMP\nTILT=NONE\n1 800 1.5 5 2 1 2 0.1 0.1 0.0\n1.0 1.0 50\n0 22.5 45 67.5 90\n0 90\n"
      "200 180 120 60 0\n100 90 60 30 0\n");
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.header.multiplier, 1.5f);
  EXPECT_EQ(r.header.verticalCount, 5);
  EXPECT_EQ(r.header.horizontalCount, 2);
  EXPECT_EQ(r.record.verticalAngles, (SingleList{0, 0, 22.5f, 45, 67.5f, 90}));
  EXPECT_EQ(r.record.horizontalAngles, (SingleList{0, 0, 90}));
  // 200 × 1.5 = 300, 180 → 270, 120 → 180, 60 → 90, and 0 × 1.5 is raised to kCandelaFloor.
  EXPECT_EQ(r.record.candela, (SingleList{0, 300, 270, 180, 90, kCandelaFloor}));
  EXPECT_EQ(Bits(r.record.candela[5]), 0x3A83126Fu);
  // The second plane is left unread; the remaining tokens are joined by single spaces and end with
  // a trailing space.
  EXPECT_EQ(r.rest, "100 90 60 30 0 ");
}

TEST(PhotometricRecord, ShortFilesRestartTheirReads) {
  // Three numbers: the 13 places read 7 8 9 0 7 8 9 0 7 8 9 0 7.
  const Read three = ReadAll("TILT=NONE\n7 8 9");
  // Of the 13 places, place 3 (multiplier) reads 9, place 4 (vertical count) reads 0, and place 5
  // (horizontal count) reads 7.
  EXPECT_EQ(three.header.multiplier, 9.0f);
  EXPECT_EQ(three.header.verticalCount, 0);
  EXPECT_EQ(three.header.horizontalCount, 7);
  // The horizontal reader then restarts on "8 9 " too; only the header's rest is specified.
  TokenStream stream = PrepareIesText("TILT=NONE\n7 8 9");
  ReadPhotometricHeader(stream);
  EXPECT_EQ(stream, "8 9 ");

  // Too few candela numbers: 10 20 30 0.001 10.
  const Read few = ReadAll("TILT=NONE\n1 1 1 5 1 1 1 0 0 0 1 1 1\n0 1 2 3 4\n0\n10 20 30");
  // After 30 the reader yields a 0, which is floored, and then starts over at 10, where it began.
  EXPECT_EQ(few.record.candela, (SingleList{0, 10, 20, 30, kCandelaFloor, 10}));
}

TEST(PhotometricRecord, MultiplierEdges) {
  struct Case {
    const char* name;
    const char* multiplier;
    const char* candela;
    float expected;  // NaN means "not a number"
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"zero multiplier floors", "0", "500", kCandelaFloor},
      {"negative multiplier floors positives", "-2", "500", kCandelaFloor},
      {"negative multiplier raises negatives", "-2", "-3", 6.0f},
      {"infinite multiplier", "1e39", "5", std::numeric_limits<float>::infinity()},
      {"infinite multiplier times 0 is NaN", "1e39", "0", nan},
      {"value at the floor stays", "1", "0.001", kCandelaFloor},
  };
  for (const auto& c : cases) {
    // Vertical and horizontal counts are 1; the text ends with one vertical angle 0, one
    // horizontal angle 0, and then the candela value.
    const Read r = ReadAll(std::string("TILT=NONE\n1 1 ") + c.multiplier + " 1 1 1 1 0 0 0 1 1 1 0 0 " + c.candela);
    const float got = r.record.candela[1];
    // NaN cases use isnan because NaN never compares equal.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.name;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
  // 1e39 is beyond float range, so the multiplier itself reads as infinity.
  EXPECT_TRUE(std::isinf(ReadAll("TILT=NONE\n1 1 1e39 0 0").header.multiplier));
}

TEST(PhotometricRecord, CountsAndTheirErrors) {
  struct Case {
    const char* counts;  // places 4 and 5
    std::int32_t vertical;
    std::int32_t horizontal;
    ErrorNumber error;
  };
  // Counts round half to even: 36.5 → 36, 37.5 → 38, 2.5 → 2, 3.5 → 4. Values outside int32 become
  // its minimum and give 9, as do negatives. 1073741823 is refused with 9, while 1073741822 only
  // fails the 2^30 budget with 7.
  const Case cases[] = {
      {"36.5 0", 36, 0, 0},
      {"37.5 0", 38, 0, 0},
      {"2.5 3.5", 2, 4, 0},
      {"-0.4 0", 0, 0, 0},
      {"5e9 1", std::numeric_limits<std::int32_t>::min(), 1, 9},
      {"1e99999 1", std::numeric_limits<std::int32_t>::min(), 1, 9},
      {"-1 1", -1, 1, 9},
      {"1 -1", 1, -1, 9},
      {"1073741822 0", 1073741822, 0, 7},  // fits the format, not this budget
      {"1073741823 0", 1073741823, 0, 9},
      {"0 1073741823", 0, 1073741823, 9},
      {"&HFFFF 1", -1, 1, 9},
  };
  for (const auto& c : cases) {
    TokenStream stream = PrepareIesText(std::string("TILT=NONE\n1 1 1 ") + c.counts + " 1 1 0 0 0 1 1 1");
    const PhotometricHeader h = ReadPhotometricHeader(stream);
    EXPECT_EQ(h.verticalCount, c.vertical) << c.counts;
    EXPECT_EQ(h.horizontalCount, c.horizontal) << c.counts;
    PhotometricRecord record;
    EXPECT_EQ(CreatePhotometricLists(record, h.verticalCount, h.horizontalCount, 1u << 30), c.error) << c.counts;
  }
}

TEST(PhotometricRecord, MemoryDecisionUsesTheAvailableFigure) {
  // 900 million vertical angles: three lists of 3.6 GB and the bin list.
  const std::int32_t n = 900000000;
  // Three lists of n entries, an empty list, and the fixed pass bytes make up the exact figure, so
  // one byte less must fail.
  const std::uint64_t need = 3 * ListBytesFor(n) + ListBytesFor(0) + kFixedPassBytes;
  EXPECT_EQ(CheckPassLists(n, 0, need - 1), 7);
  EXPECT_EQ(CheckPassLists(n, 0, need), 0);
  // A negative horizontal count is reported as 9 only after the vertical list fits.
  EXPECT_EQ(CheckPassLists(n, -1, 1000), 7);
  EXPECT_EQ(CheckPassLists(1, -1, kPlenty), 9);
}

TEST(PhotometricRecord, ZeroCounts) {
  // verticalCount 0: the horizontal reader starts right after the header.
  const Read r = ReadAll("TILT=NONE\n1 1 1 0 2 1 1 0 0 0 1 1 1 45 90 5");
  EXPECT_EQ(r.record.horizontalAngles, (SingleList{0, 45, 90}));
  EXPECT_EQ(r.record.candela.size(), 1u);
  EXPECT_EQ(r.rest, "5 ");
  // horizontalCount 0: the candela reader follows the vertical angles.
  const Read h = ReadAll("TILT=NONE\n1 1 1 1 0 1 1 0 0 0 1 1 1 45 90");
  // With no horizontal angles read, the number after the vertical angle 45 becomes the candela
  // value.
  EXPECT_EQ(h.record.candela[1], 90.0f);
}

}  // namespace
}  // namespace orbicand
