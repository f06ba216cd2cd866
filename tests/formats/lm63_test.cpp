/*
 * Checks the LM-63 reader on a small well-formed file, on text with one fault per case, on quirks
 * taken from real sample files, and on header counts far larger than the data. Each fault case is
 * matched by a substring of one of the warnings, through HasWarning. Sample reads files as raw
 * bytes, so line endings and trailing control bytes reach the reader unchanged.
 */
#include "formats/lm63.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/text_encoding.h"

namespace orbicand {
namespace {

// Binary mode keeps CR and Ctrl-Z bytes as they are in the file.
std::string Sample(const char* name) {
  std::ifstream in(std::string(ORBICAND_TEST_DATA) + "/samples/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// True when any warning contains the text; where in the warning it appears does not matter.
bool HasWarning(const Luminaire& f, const std::string& part) {
  for (const auto& w : f.warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}

// One lamp of 1000 lm, 3 vertical and 1 horizontal angle, type 1, units 2, then the dimensions
// 0.1, 0.2 and 0.3, and 40 W input on the next line.
const char* kGood =
    "IESNA:LM-63-2002\n[TEST] T1\n[LUMINAIRE] Spot\n[MORE] with lens\nTILT=NONE\n"
    "1 1000 1 3 1 1 2 0.1 0.2 0.3\n1 1 40\n0 45 90\n0\n100 50 0\n";

TEST(Lm63, ReadsTheFormat) {
  const Luminaire f = ReadLm63(kGood);
  EXPECT_EQ(f.edition, "IESNA:LM-63-2002");
  ASSERT_EQ(f.keywords.size(), 2u);
  // The [MORE] line is joined to the [LUMINAIRE] value with a space, so there are two keywords,
  // not three.
  EXPECT_EQ(f.keywords[1].second, "Spot with lens");
  EXPECT_EQ(f.tilt, "NONE");
  EXPECT_EQ(f.lumensPerLamp, 1000);
  EXPECT_EQ(f.verticalCount, 3);
  // The height is the third dimension on the header line.
  EXPECT_EQ(f.height, 0.3);
  EXPECT_EQ(f.inputWatts, 40);
  EXPECT_EQ(f.candela, (std::vector<std::vector<double>>{{100, 50, 0}}));
  EXPECT_TRUE(f.complete);
  EXPECT_TRUE(f.warnings.empty());
}

TEST(Lm63, WarningsForWhatIsWrong) {
  struct Case {
    const char* name;
    std::string text;
    const char* warning;
  };
  // In "too few numbers", 3 vertical angles times 1 plane need 3 candela values but only 2 follow.
  const Case cases[] = {
      {"too few numbers", "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 40\n0 45 90\n0\n100 50\n",
       "more numbers than the file holds"},
      {"too many numbers", std::string(kGood) + "7 8\n", "2 numbers after the end"},
      {"angles out of order", "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 40\n0 90 45\n0\n1 2 3\n",
       "not in ascending order"},
      {"angle out of range", "TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 40\n0 190\n0\n1 2\n", "out of range"},
      {"negative candela", "TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 40\n0 90\n0\n1 -2\n", "1 negative candela"},
      {"inf and nan are words", "TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 40\n0 nan 90\n0\ninf 1 2\n",
       "not numbers: 'nan', 'inf'"},
      {"a word in the data", "TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 40\n0 x 90\n0\n1 2\n", "not numbers: 'x'"},
      {"no TILT line", "IESNA:LM-63-2002\n[TEST] x\n", "no TILT= line"},
      {"a long line", "IESNA:LM-63-1995\n[TEST] " + std::string(140, 'x') + "\nTILT=NONE\n", "more than the 132"},
      {"type 7", "TILT=NONE\n1 1000 1 1 1 7 2 0 0 0\n1 1 40\n0\n0\n1\n", "photometric type 7"},
      // found by fuzzing: a type far outside int was converted unchecked
      {"type 1e39", "TILT=NONE\n1 1000 1 1 1 1e39 2e39 0 0 0\n1 1 40\n0\n0\n1\n", "photometric type 0"},
  };
  // Each case needs only its named warning; other warnings may also be present.
  for (const auto& c : cases) EXPECT_TRUE(HasWarning(ReadLm63(c.text), c.warning)) << c.name;
}

TEST(Lm63, RealSampleQuirks) {
  // END line and Ctrl-Z at the end of a 1986 file.
  const Luminaire erco = ReadLm63(Sample("erco_1986_one_per_line.ies"));
  // The 1986 file has no version line, so the edition is empty.
  EXPECT_TRUE(erco.edition.empty());
  EXPECT_TRUE(erco.complete);
  EXPECT_TRUE(HasWarning(erco, "trailing tokens after the data: 'END', '^Z'"));
  // A blank before the version line, repeated [LUMINAIRE] keywords.
  const Luminaire infinity = ReadLm63(Sample("infinity_cylinder_leading_space.ies"));
  EXPECT_EQ(infinity.edition, "IESNA:LM-63-1995");
  EXPECT_TRUE(HasWarning(infinity, "blank before the version line"));
  // 393- and 501-character lines.
  EXPECT_TRUE(HasWarning(ReadLm63(Sample("bega_wall_long_lines.ies")), "line 13 has 501 characters"));
  // [MORE] joined to the keyword before it; commas between numbers.
  const Luminaire lithonia = ReadLm63(Sample("lithonia_esg_iesna91_commas.ies"));
  EXPECT_NE(lithonia.keywords[4].second.find("LMS. 6 VOLTS DC"), std::string::npos);
  EXPECT_TRUE(lithonia.complete);
  EXPECT_TRUE(lithonia.warnings.empty());
  // A degree sign (Latin-1) in a keyword is shown as UTF-8.
  const Luminaire degree = ReadLm63("IESNA:LM-63-2002\n[LUMINAIRE] Spot 30\xb0 beam\nTILT=NONE\n");
  // Byte 0xB0 is not valid UTF-8, so the keyword is shown decoded as single-byte text.
  EXPECT_EQ(ShowableText(degree.keywords[0].second), "Spot 30\xc2\xb0 beam");
  // TILT=INCLUDE: the tilt table comes first.
  const Luminaire tilt = ReadLm63("TILT=INCLUDE\n1\n3\n0 45 90\n1 .9 .8\n1 1000 1 1 1 1 2 0 0 0\n1 1 40\n0\n0\n5\n");
  // TILT=INCLUDE is followed by the lamp geometry (1), the number of pairs (3), the angles and the
  // factors, and only then by the photometric header.
  EXPECT_EQ(tilt.tiltTable.factors, (std::vector<double>{1, 0.9, 0.8}));
  EXPECT_EQ(tilt.candela[0][0], 5);
  EXPECT_TRUE(tilt.complete);
}

TEST(Lm63, HugeCountsInASmallFileStayBounded) {
  // The header declares 900000000 angles of each kind while only three follow, so the file must
  // read as incomplete, with at most 10 vertical angles kept.
  const Luminaire f = ReadLm63("TILT=NONE\n1 1000 1 900000000 900000000 1 2 0 0 0\n1 1 40\n0 1 2\n");
  EXPECT_FALSE(f.complete);
  EXPECT_LE(f.verticalAngles.size(), 10u);
}

}  // namespace
}  // namespace orbicand
