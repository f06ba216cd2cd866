/*
 * Checks the EULUMDAT reader against real samples with known layouts and against text broken in
 * typical ways. It also checks conversion both ways between LDT files and the LM-63 model, the
 * line forms of written files, and the symmetry picked when writing. SmallLdt builds a minimal
 * valid file that the broken-file cases edit by line number. ExpectSameLight compares two models
 * by candela at every stored angle pair, by total flux and by a baked light map, and each
 * round-trip test relies on it. FiguresOf supplies the flux figures that LdtOfLuminaire needs.
 */
#include "formats/eulumdat.h"
#include "formats/lm63.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "photometry/distribution.h"
#include "maps/light_map.h"
#include "photometry/figures.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

// Reads one sample from the ldt folder under the test data directory.
std::string Ldt(const std::string& name) { return ReadFile(std::string(ORBICAND_TEST_DATA "/ldt/") + name); }

// Matches the extension exactly, dot included, and only in the folder itself; sorting gives a
// stable order, because directory_iterator order is unspecified.
std::vector<std::string> Files(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORBICAND_TEST_DATA "/") + folder))
    if (e.path().extension() == extension) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every real sample reads whole, with the layout its notice describes.
TEST(Eulumdat, ReadsEverySample) {
  // stored is the number of intensity planes kept in the file, while mc is the number the full
  // distribution has.
  struct Case {
    const char* file;
    int isym, mc, ng, stored, lampSets;
    bool absolute;
    double first, last;  // the horizontal angles of the LM-63 model
  };
  // Isym fixes how many of the Mc planes are stored: Isym 4 with 72 planes (5° apart) stores C0 to
  // C90, which is 19 planes; Isym 2 stores C0 to C180, 37 planes; Isym 3 with 144 planes (2.5°
  // apart) stores C90 to C270, 73 planes; Isym 0 stores all of them and the model spans 0 to 360.
  const Case cases[] = {
      {"acdc_linelight_uplight_isym4.ldt", 4, 72, 37, 19, 1, false, 0, 90},
      {"dial_example_crlf_isym1.ldt", 1, 1, 37, 1, 1, false, 0, 0},
      {"erco_iku_absolute_bom_isym1.ldt", 1, 1, 91, 1, 1, true, 0, 0},
      {"ledil_strada_simulation_isym0.ldt", 0, 72, 181, 72, 1, false, 0, 360},
      {"prolicht_e30_dc18_isym0.ldt", 0, 20, 37, 20, 1, false, 0, 360},
      {"regent_traq_ins_m1200_isym2.ldt", 2, 72, 37, 37, 1, false, 0, 180},
      {"signify_bn126c_gamma_irregular_isym4.ldt", 4, 72, 55, 19, 1, false, 0, 90},
      {"thorn_susy_cl_isym1.ldt", 1, 24, 181, 1, 1, false, 0, 0},
      {"trilux_osido2_isym3.ldt", 3, 144, 73, 73, 1, false, 90, 270},
      {"tulux_set_2lampsets_isym4.ldt", 4, 144, 73, 37, 2, false, 0, 90},
  };
  for (const Case& c : cases) {
    const LdtFile f = ReadLdt(Ldt(c.file));
    ASSERT_EQ(f.error, "") << c.file;
    // gtest streams the message only when the check fails, so front() is read only when there is a
    // warning.
    EXPECT_TRUE(f.warnings.empty()) << c.file << ": " << f.warnings.front();
    EXPECT_EQ(f.isym, c.isym) << c.file;
    EXPECT_EQ(f.mc, c.mc) << c.file;
    EXPECT_EQ(f.ng, c.ng) << c.file;
    EXPECT_EQ(static_cast<int>(f.intensities.size()), c.stored) << c.file;
    EXPECT_EQ(static_cast<int>(f.lampSets.size()), c.lampSets) << c.file;
    // The direct ratios are kept as exactly 10 values in every sample.
    EXPECT_EQ(f.directRatios.size(), 10u);
    const Luminaire m = LuminaireOfLdt(f);
    // A lumensPerLamp of -1 in the model marks absolute photometry.
    EXPECT_EQ(m.lumensPerLamp == -1, c.absolute) << c.file;
    EXPECT_EQ(m.horizontalAngles.front(), c.first) << c.file;
    EXPECT_EQ(m.horizontalAngles.back(), c.last) << c.file;
    EXPECT_TRUE(LooksLikeLdt(Ldt(c.file))) << c.file;
  }
  // No LM-63 sample may be taken for an LDT file.
  for (const std::string& ies : Files("samples", ".ies")) EXPECT_FALSE(LooksLikeLdt(ReadFile(ies))) << ies;
}

// Absolute candela: cd/klm x the lamp sets' flux / 1000 x the conversion factor.
TEST(Eulumdat, AbsoluteCandelaFromTheLampSets) {
  const LdtFile f = ReadLdt(Ldt("tulux_set_2lampsets_isym4.ldt"));
  const Luminaire m = LuminaireOfLdt(f);
  // The lamp fluxes of the two lamp sets added together: 4626 lm, so each cd/klm value is
  // multiplied by 4.626 and then by the conversion factor.
  const double flux = 1983 + 2643;
  EXPECT_EQ(m.candela[0][0], f.intensities[0][0] * flux / 1000 * f.conversionFactor);
  // The model's lamp count times lumens per lamp must give back the same total as the lamp sets.
  EXPECT_EQ(m.lamps * m.lumensPerLamp, flux);
}

// A small file of the standard layout, lines joined by `end`.
std::string SmallLdt(const std::string& end = "\n") {
  std::vector<std::string> lines = {"Maker", "1",   "1", "4",  "90", "3",   "45",   "R1",   "Lamp", "L-1", "f.ldt",
                                    "2026",  "100", "0", "50", "80", "0",   "0",    "0",    "0",    "0",   "100",
                                    "80",    "1.0", "0", "1",  "1",  "LED", "1000", "3000", "80",   "10"};
  for (int k = 0; k < 10; ++k) lines.push_back("0.5");
  for (const char* c : {"0", "90", "180", "270"}) lines.push_back(c);
  for (const char* g : {"0", "45", "90"}) lines.push_back(g);
  for (const char* v : {"300", "200", "0"}) lines.push_back(v);
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

// Files that break the format as real files do: read with a warning where
// the meaning is plain, else an error that names the line.
TEST(Eulumdat, BrokenFilesWarnOrNameTheLine) {
  // Line numbers start at 1; the line's text is replaced and its newline is kept.
  auto replaceLine = [](std::string text, int number, const std::string& with) {
    std::size_t at = 0;
    for (int k = 1; k < number; ++k) at = text.find('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    return text.replace(at, end - at, with);
  };
  // Removes the line together with its newline, so every later line moves up by one.
  auto dropLine = [](std::string text, int number) {
    std::size_t at = 0;
    for (int k = 1; k < number; ++k) at = text.find('\n', at) + 1;
    return text.erase(at, text.find('\n', at) - at + 1);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* warning;  // "" when none
    const char* error;    // "" when it reads
  };
  // "cut short" drops the last 6 characters, "200\n0\n", so the file ends after the first
  // intensity.
  const Case cases[] = {
      {"as written", SmallLdt(), "", ""},
      {"CR LF", SmallLdt("\r\n"), "", ""},
      {"decimal comma", replaceLine(SmallLdt(), 24, "1,0"), "line 24: decimal comma", ""},
      {"blank lines at the end", SmallLdt() + "\n\n\n", "blank lines at the end", ""},
      {"a lamp set without its wattage", dropLine(SmallLdt(), 32), "lamp set 1 lacks 1 line", ""},
      {"more values than needed", SmallLdt() + "5\n6\n", "2 line(s) after the intensities", ""},
      {"two values on a line", replaceLine(SmallLdt(), 23, "80 81"), "line 23: more than one value", ""},
      {"a word for Mc", replaceLine(SmallLdt(), 4, "four"), "", "line 4: number of C planes Mc"},
      {"Isym 4 of 6 planes", replaceLine(replaceLine(SmallLdt(), 3, "4"), 4, "6"), "", "line 4: Isym"},
      {"Isym 7", replaceLine(SmallLdt(), 3, "7"), "", "line 3: symmetry indicator Isym must be"},
      {"cut short", SmallLdt().substr(0, SmallLdt().size() - 6), "", "intensity: the file ends"},
      {"a word for an intensity", replaceLine(SmallLdt(), 50, "bright"), "", "line 50: intensity: expected a number"},
  };
  for (const Case& c : cases) {
    const LdtFile f = ReadLdt(c.text);
    // For error cases only the named substring is checked, not the warnings.
    if (*c.error) {
      EXPECT_NE(f.error.find(c.error), std::string::npos)
          << c.name << ": " << f.error << " (" << f.warnings.size() << " warnings)";
      continue;
    }
    ASSERT_EQ(f.error, "") << c.name;
    // Every case that reads must still give the one plane 300, 200, 0, whatever it warned about.
    EXPECT_EQ(f.intensities, (std::vector<std::vector<double>>{{300, 200, 0}})) << c.name;
    if (*c.warning) {
      ASSERT_EQ(f.warnings.size(), 1u) << c.name;
      EXPECT_NE(f.warnings[0].find(c.warning), std::string::npos) << c.name << ": " << f.warnings[0];
    } else {
      EXPECT_TRUE(f.warnings.empty()) << c.name << ": " << f.warnings.front();
    }
  }
}

// The candela of a model at every stored angle pair, multiplier applied.
double CandelaAt(const Distribution& d, double gamma, double c) { return IntensityAtAngles(d, gamma, c); }

// Candela are compared at the original's own angle pairs, so planes or angles present only in the
// twin are not checked.
void ExpectSameLight(const Luminaire& original, const Luminaire& twin, const std::string& where) {
  const Distribution a = MakeDistribution(original), b = MakeDistribution(twin);
  ASSERT_FALSE(a.Empty()) << where;
  ASSERT_FALSE(b.Empty()) << where;
  for (const double c : a.planeAngles)
    for (const double g : a.vertical) {
      const double x = CandelaAt(a, g, c), y = CandelaAt(b, g, c);
      // The tolerance is relative with a floor of 1 cd: at 5000 cd the allowed gap is 0.005, and
      // at 0 cd it is 1e-6.
      EXPECT_NEAR(y, x, 1e-6 * std::max(1.0, std::fabs(x))) << where << " C " << c << " gamma " << g;
    }
  // The total flux may differ by at most 0.1 % of the original's.
  const double flux = ComputePhotometry(original).flux;
  EXPECT_NEAR(ComputePhotometry(twin).flux, flux, flux * 1e-3) << where;
  // A map of the original and one of its twin agree within the precision written.
  MapGeometry g;
  // A 64-pixel map keeps the per-pixel comparison small while still covering the whole
  // distribution.
  g.size = 64;
  const LightMap ma = BakeLightMap(a, g), mb = BakeLightMap(b, g);
  for (std::size_t k = 0; k < ma.values.size(); ++k)
    ASSERT_NEAR(mb.values[k], ma.values[k], 1e-5 * std::max(1.0f, std::fabs(ma.values[k]))) << where << " pixel " << k;
}

// Total flux and the flux within a 90° cone, the two figures LdtOfLuminaire takes alongside the
// model.
LdtFigures FiguresOf(const Luminaire& f) { return {ComputePhotometry(f).flux, FluxWithinCone(MakeDistribution(f), 90)}; }

// LDT -> LM-63 -> LDT and LM-63 -> LDT -> LM-63 keep every intensity within
// the precision written and the flux within 0.1 %; what we write reads back
// through our strict readers without a warning.
TEST(Eulumdat, RoundTripsKeepTheLight) {
  // LDT to LM-63 to LDT: the LM-63 text must read with no warning, and the LDT written from it
  // must read back with no error or warning.
  for (const std::string& path : Files("ldt", ".ldt")) {
    const Luminaire model = LuminaireOfLdt(ReadLdt(ReadFile(path)));
    const std::string ies = WriteLm63(model);
    const Luminaire read = ReadLm63(ies);
    EXPECT_TRUE(read.warnings.empty()) << path << ": " << read.warnings.front();
    const LdtFile back = LdtOfLuminaire(read, FiguresOf(read));
    ASSERT_EQ(back.error, "") << path;
    const std::string ldtText = WriteLdt(back);
    const LdtFile again = ReadLdt(ldtText);
    ASSERT_EQ(again.error, "") << path;
    EXPECT_TRUE(again.warnings.empty()) << path;
    // The same symmetry, or one that stores fewer planes where the values allow it.
    EXPECT_LE(again.intensities.size(), ReadLdt(ReadFile(path)).intensities.size()) << path;
    EXPECT_EQ(again.lampSets.size(), ReadLdt(ReadFile(path)).lampSets.size()) << path;
    ExpectSameLight(model, LuminaireOfLdt(again), path + " LDT-IES-LDT");
  }
  for (const std::string& path : Files("samples", ".ies")) {
    const Luminaire original = ReadLm63(ReadFile(path));
    const LdtFile ldt = LdtOfLuminaire(original, FiguresOf(original));
    // A sample that cannot be converted is recorded as a failure, and the loop goes on to the
    // remaining samples.
    if (!ldt.error.empty()) {
      ADD_FAILURE() << path << ": " << ldt.error;
      continue;
    }
    const LdtFile read = ReadLdt(WriteLdt(ldt));
    ASSERT_EQ(read.error, "") << path;
    const std::string ies = WriteLm63(LuminaireOfLdt(read));
    const Luminaire twin = ReadLm63(ies);
    EXPECT_TRUE(twin.warnings.empty()) << path << ": " << twin.warnings.front();
    ExpectSameLight(original, twin, path + " IES-LDT-IES");
  }
}

// A text field that holds a bare CR (the LDT's lines end in LF) stays in its
// field when written out: it cannot start a line of its own.
TEST(Eulumdat, TextFieldsStayOnTheirLines) {
  std::string text = SmallLdt();
  // Puts a bare CR and the text TILT=NONE inside the lamp type field; were that text to start a
  // line of the LM-63 output, it would read as a TILT line.
  text.replace(text.find("\nLED\n"), 5, "\nLED\rTILT=NONE\n");
  const LdtFile ldt = ReadLdt(text);
  ASSERT_EQ(ldt.error, "");
  const Luminaire read = ReadLm63(WriteLm63(LuminaireOfLdt(ldt)));
  EXPECT_TRUE(read.complete);
  EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
  EXPECT_EQ(ReadLdt(WriteLdt(LdtOfLuminaire(read, FiguresOf(read)))).error, "");
}

// What we write follows the standards' forms: CR LF, line lengths.
TEST(Eulumdat, WrittenFilesKeepTheStandardForms) {
  const Luminaire model = ReadLm63(ReadFile(ORBICAND_TEST_DATA "/samples/thorn_amazon_145planes.ies"));
  const std::string ies = WriteLm63(model), ldt = WriteLdt(LdtOfLuminaire(model, FiguresOf(model)));
  for (const std::string* text : {&ies, &ldt}) {
    std::size_t longest = 0;
    // Splits the text on CR LF, checks that no bare LF is left inside a line, and keeps the
    // longest line length.
    for (std::size_t at = 0; at < text->size();) {
      const std::size_t end = text->find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
      EXPECT_EQ(text->substr(at, end - at).find('\n'), std::string::npos);
      longest = std::max(longest, end - at);
      at = end + 2;
    }
    // The longest line allowed is 256 characters for LM-63 and 78 for LDT.
    EXPECT_LE(longest, text == &ies ? 256u : 78u);
  }
  // rfind from position 0 tests that the text starts with the 2019 version line.
  EXPECT_EQ(ies.rfind("IES:LM-63-2019\r\n", 0), 0u);
  for (const char* required : {"[TEST]", "[TESTLAB]", "[ISSUEDATE]", "[MANUFAC]"})
    EXPECT_NE(ies.find(required), std::string::npos) << required;
}

// Symmetry chosen from the data: the fewest planes that reproduce every value.
TEST(Eulumdat, SymmetryFromTheData) {
  // Builds a type C LM-63 file with 3 vertical angles (0, 45, 90) and count horizontal angles;
  // each row comes from candela(gamma, C), in that argument order.
  auto typeC = [](const std::string& planes, int count, const std::function<double(double, double)>& candela) {
    std::ostringstream s;
    s << "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 3 " << count << " 1 2 0 0 0\n1 1 10\n0 45 90\n" << planes << "\n";
    std::istringstream angles(planes);
    for (double c; angles >> c;) s << candela(0, c) << " " << candela(45, c) << " " << candela(90, c) << "\n";
    return ReadLm63(s.str());
  };
  struct Case {
    const char* name;
    Luminaire file;
    int isym;
  };
  // "none" breaks every mirror: C90 is raised by 5, and C/10 grows with C except at C360, which
  // must equal C0 because both are the same plane. "both planes" stores only C0 to C90, and "about
  // C90-C270" stores C90 to C270.
  const Case cases[] = {
      {"round", typeC("0 90 180 270 360", 5, [](double g, double) { return 100 - g; }), 1},
      {"both planes", typeC("0 90", 2, [](double g, double c) { return 100 - g + c; }), 4},
      {"about C0-C180", typeC("0 90 180", 3, [](double g, double c) { return 100 - g + c; }), 2},
      {"about C90-C270", typeC("90 180 270", 3, [](double g, double c) { return 100 - g + c; }), 3},
      {"none",
       typeC("0 90 180 270 360", 5,
             [](double g, double c) { return 100 - g + (c == 90 ? 5 : 0) + (c == 360 ? 0 : c / 10); }),
       0},
  };
  for (const Case& c : cases) {
    const LdtFile ldt = LdtOfLuminaire(c.file, FiguresOf(c.file));
    ASSERT_EQ(ldt.error, "") << c.name;
    EXPECT_EQ(ldt.isym, c.isym) << c.name;
    ExpectSameLight(c.file, LuminaireOfLdt(ReadLdt(WriteLdt(ldt))), c.name);
  }
  // Types A and B have no EULUMDAT form.
  const Luminaire typeB = ReadLm63("TILT=NONE\n1 1000 1 3 2 2 2 0 0 0\n1 1 10\n-90 0 90\n0 90\n1 2 1\n1 2 1\n");
  // The header's sixth number, 2, makes this file type B.
  EXPECT_NE(LdtOfLuminaire(typeB, FiguresOf(typeB)).error.find("type C"), std::string::npos);
}

}  // namespace
}  // namespace orbicand
