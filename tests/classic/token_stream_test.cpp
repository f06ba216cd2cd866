/*
 * Tests the IES tokenizer. PrepareIesText turns a file into a stream of blank-separated tokens
 * that follow its TILT line, and TokenRead walks that stream, wrapping back to the start when it
 * runs out. ParseNumber reads decimal and &-based numbers with clamped exponents, and PowerOfTen
 * is checked entry by entry against strtold.
 */
#include "classic/token_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace orbicand {
namespace {

std::string Blanks(std::size_t n, char c = ' ') { return std::string(n, c); }

// Joins pieces by appending (GCC 12 warns falsely on chains of operator+).
std::string Cat(std::initializer_list<std::string> pieces) {
  std::string out;
  for (const auto& p : pieces) out.append(p);
  return out;
}

struct PrepareCase {
  const char* name;
  std::string text;
  std::string stream;
};

TEST(PrepareIesText, ResultsForEveryShapeOfText) {
  // A run of separators becomes one blank per 64 bytes or part of 64: 64 gives one, 65 two, 128
  // two and 129 three. Only an uppercase TILT=INCLUDE drops its block, which is the geometry
  // number, a count N, then N angles and N factors. So "1 2 0 90 1 1 7" keeps just 7.
  const PrepareCase cases[] = {
      // TILT line and line ends
      {"lf after tilt", "[TEST] LAMP\nTILT=NONE\n1 2\r\n3\r\n", "1 2 3 "},
      {"no tilt uses whole text", "A 1\n2", "A 1 2 "},
      {"lower-case tilt is not recognised", "x\ntilt=none\n5", "x tilt=none 5 "},
      {"first TILT= counts, even inside a header line", "[X] TILT=A\nTILT=NONE\n7", "TILT=NONE 7 "},
      {"no line end after tilt", "TILT=NONE 1 2", "TILT=NONE 1 2 "},
      {"tilt line last byte gives empty stream", "H\nTILT=NONE\n", ""},
      {"cr-only line ends end the tilt line", "H 9\rTILT=NONE\r1 2\r3\r", "1 2 3 "},
      {"cr lf line ends", "H\r\nTILT=NONE\r\n4 5\r\n", "4 5 "},
      // separators
      {"empty file", "", ""},
      {"only separators", "TILT=NONE\n \t\r\n,,,  ", ""},
      {"commas with and without blanks", "TILT=NONE\n1,2, 3", "1 2 3 "},
      {"64 separators give one blank", Cat({"1", Blanks(64), "2"}), "1 2 "},
      {"65 separators give two blanks", Cat({"1", Blanks(65), "2"}), "1  2 "},
      {"mixed separators count alike", Cat({"1", Blanks(32, '\t'), Blanks(32, ','), Blanks(1, '\n'), "2"}), "1  2 "},
      {"128 and 129", Cat({"1", Blanks(128), "2", Blanks(129), "3"}), "1  2   3 "},
      {"leading separators vanish", Cat({Blanks(200), "1"}), "1 "},
      {"63 trailing separators", Cat({"1", Blanks(63)}), "1 "},
      {"64 trailing separators", Cat({"1", Blanks(64)}), "1  "},
      {"other bytes are token bytes", std::string("a\0b;\x0c\xff 1", 8), std::string("a\0b;\x0c\xff 1 ", 9)},
      // TILT=INCLUDE: geometry, N, N angles, N factors are taken off
      {"tilt include block", "TILT=INCLUDE\n1\n3\n0 45 90\n1 .9 .8\n10 20", "10 20 "},
      {"tilt include with blanks and tabs", "TILT= \tINCLUDE \r\n1 2 0 90 1 1 7", "7 "},
      {"tilt include negative count", "TILT=INCLUDE\n1 -4 5 6", "5 6 "},
      {"tilt include longer than stream", "TILT=INCLUDE\n1 9 1 2", ""},
      // found by fuzzing: a long separator run after the block leaves its
      // second blank in front, an empty token, as any read would
      {"tilt include then a long run", Cat({"TILT=INCLUDE\n1 1 0 1", Blanks(100), "5"}), " 5 "},
      {"other tilt values keep the block", "TILT=include\n1 2 3", "1 2 3 "},
      {"tilt include without a line end: the whole text, block taken off", "1 0 TILT=INCLUDE", "TILT=INCLUDE "},
      {"tilt include without a line end, more tokens", "1 0 X TILT=INCLUDE ", "X TILT=INCLUDE "},
      {"tilt file name keeps the block", "TILT=lamp.tlt\n1 2 3", "1 2 3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareIesText(c.text), c.stream) << c.name;
}

TEST(PrepareIesText, StreamPropertiesHoldForNoise) {
  std::string text;
  // A fixed seed produces the same text on every run.
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    const char pool[] = " \t\r\n,,0123456789.eE-+&H";
    // One byte in seven takes an arbitrary value from the state's bits; the rest come from a pool
    // of separators and number characters.
    text.push_back((state >> 16) % 7 == 0 ? static_cast<char>(state >> 8) : pool[(state >> 16) % (sizeof pool - 1)]);
  }
  const TokenStream s = PrepareIesText(text);
  ASSERT_FALSE(s.empty());
  // No tab, CR, LF or comma survives, and the stream never begins with a blank but always ends
  // with one.
  EXPECT_EQ(s.find_first_of("\t\r\n,"), std::string::npos);
  EXPECT_NE(s.front(), ' ');
  EXPECT_EQ(s.back(), ' ');
}

struct ReadCase {
  const char* name;
  std::string stream;
  int take;
  std::vector<double> values;
  std::string rest;
};

// Reading past the end yields one 0 and then starts again at the front: "10 20 30 " read five
// times gives 10 20 30 0 10. EndRead then writes back the unread "20 30 ".
TEST(TokenRead, RunOutAndRestart) {
  const ReadCase cases[] = {
      {"read of 5 restarts", "10 20 30 ", 5, {10, 20, 30, 0, 10}, "20 30 "},
      {"read of 3 empties", "10 20 30 ", 3, {10, 20, 30}, ""},
      {"read of 0 leaves it", "10 20 30 ", 0, {}, "10 20 30 "},
      {"empty stream reads 0", "", 3, {0, 0, 0}, ""},
      {"empty token between two blanks", "1  2 ", 3, {1, 0, 2}, ""},
      // found by fuzzing: a tail may begin with the second blank of a long run
      {"tail after an empty token's first blank", "1  ", 1, {1}, " "},
  };
  for (const auto& c : cases) {
    TokenStream stream = c.stream;
    TokenRead read = BeginRead(stream);
    std::vector<double> got;
    for (int i = 0; i < c.take; ++i) got.push_back(static_cast<double>(NextNumber(read)));
    EndRead(read, stream);
    EXPECT_EQ(got, c.values) << c.name;
    EXPECT_EQ(stream, c.rest) << c.name;
  }
}

struct NumberCase {
  const char* token;
  long double value;
};

// Reading stops at the first byte that cannot continue the number, and D works like E. At most 18
// significant digits are kept, cut rather than rounded. Exponents beyond range clamp to 2^127 with
// the sign, too small gives 0, and the exponent is held in 16 bits while read, so e65536 counts as
// e0.
TEST(ParseNumber, DecimalSyntax) {
  const NumberCase cases[] = {
      // worked examples
      {"12.5", 12.5L},
      {"0012.5", 12.5L},
      {"1.5E+02", 150},
      {"1.5d2", 150},
      {".5", 0.5L},
      {"5.", 5},
      {"+5", 5},
      {"1e", 1},
      {"1e+", 1},
      {"1.2e2x", 120},
      {"12abc", 12},
      {"3;", 3},
      {"1.2.3", 1.2L},
      {"-.1", -0.1L},
      {".89", 0.89L},
      {"0.05", 0.05L},
      {"1D-3", 0.001L},
      {"2e-1", 0.2L},
      // no digits
      {"", 0},
      {".", 0},
      {"E5", 0},
      {"abc", 0},
      {"+-1", 0},
      // 18 significant digits, cut not rounded
      {"1234567890123456789", 1234567890123456780.0L},
      {"0.0000123456789012345678999", 0.0000123456789012345678L},
      // exponent clamps: 9999 and the 16-bit wrap while reading
      {"1e99999", 0x1p127L},
      {"1e4931", 1e4931L},
      {"1e4932", 0x1p127L},
      {"1e4933", 0x1p127L},
      {"-1e5000", -0x1p127L},
      {"1e-4933", 0},
      {"1e65536", 1},
      {"1e65537", 10},
      {"\t\r\n 7", 7},
  };
  for (const auto& c : cases) {
    const long double got = ParseNumber(c.token);
    EXPECT_EQ(got, c.value) << '\'' << c.token << '\'';
  }
}

// The minus sign survives as -0 even when no digit follows or the value is too small to represent.
TEST(ParseNumber, NegativeZero) {
  for (const char* token : {"-0", "-", "-0.000", "-abc", "-1e-9999"}) {
    const long double v = ParseNumber(token);
    EXPECT_EQ(v, 0.0L) << token;
    EXPECT_TRUE(std::signbit(v)) << token;
  }
  EXPECT_FALSE(std::signbit(ParseNumber("0")));
}

// Leading zeros do not count towards the digit limit, and digits before the point move the
// exponent: 1 followed by 4000 zeros times 10^-4000 is exactly 1.
TEST(ParseNumber, LongDigitStrings) {
  const std::string tenThousand = "1" + std::string(9999, '0');
  EXPECT_EQ(ParseNumber(tenThousand), 0x1p127L);
  EXPECT_EQ(ParseNumber("0." + std::string(9999, '0') + "1"), 0.0L);
  EXPECT_EQ(ParseNumber(std::string(10000, '0') + "3"), 3.0L);
  EXPECT_EQ(ParseNumber("1" + std::string(4000, '0') + "e-4000"), 1.0L);
}

// &H is hex, &B binary, and &O, &Q or a bare & octal; reading stops at the first digit outside the
// base, so &B102 reads binary 10 = 2. Without a suffix, &HFFFF reads as -1, but &H0FFFF and
// &HFFFF& read as 65535.
TEST(ParseNumber, BasedIntegers) {
  const NumberCase cases[] = {
      {"&H10", 16},
      {"&B101", 5},
      {"&O17", 15},
      {"&Q17", 15},
      {"&17", 15},
      {"&h1f", 31},
      // suffixes and signs
      {"&HFFFF", -1},
      {"&HFFFF&", 65535},
      {"&HFFFF%", -1},
      {"&H8000", -32768},
      {"&H0FFFF", 65535},
      {"&HFFFFFFFF", -1},
      {"&HFFFFFFFF&", -1},
      {"&HFFFFFFFF&&", 4294967295.0L},
      {"&H0FFFFFFFF", 4294967295.0L},
      {"&HFFFF?", 65535},
      {"&HFFFFFFFFFFFFFFFF", -1},
      {"&H0FFFFFFFFFFFFFFFF", -1},
      {"&HFFFFFFFFFFFFFFFF?", 0},
      {"&H10000000000000000", 0},
      // no valid digit, invalid digits stop the reading
      {"&", 0},
      {"&H", 0},
      {"&HG", 0},
      {"&B102", 2},
      {"&8", 0},
      {"&H10xyz", 16},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.token), c.value) << '\'' << c.token << '\'';
}

TEST(PowerOfTen, ExactAndCorrectlyRounded) {
  EXPECT_EQ(PowerOfTen(0), 1.0L);
  EXPECT_EQ(PowerOfTen(27), 1e27L);
  EXPECT_EQ(PowerOfTen(28), 1e28L);  // the compiler rounds literals correctly
  EXPECT_EQ(PowerOfTen(300), 1e300L);
  EXPECT_EQ(PowerOfTen(4931), 1e4931L);
  // 10^4933 lies past the long double range and comes back infinite.
  EXPECT_TRUE(std::isinf(PowerOfTen(4933)));
}

TEST(PowerOfTen, EveryEntryIsTheCorrectlyRoundedDecimal) {
  // The C library's decimal conversion rounds correctly: an independent reference.
  for (int n = 0; n <= 5000; ++n)
    ASSERT_EQ(PowerOfTen(n), std::strtold(("1e" + std::to_string(n)).c_str(), nullptr)) << n;
  // A negative power gives the reciprocal.
  EXPECT_EQ(PowerOfTen(-3), 1.0L / 1000.0L);
}

}  // namespace
}  // namespace orbicand
