// EULUMDAT (.ldt) files: the reader, the writer, and the one table that maps
// their fields onto the LM-63 model that the rest of the tool computes from.
//
// Layout, one value per line (n lamp sets, Mc C planes, Ng gamma angles):
//   1 company            2 Ityp            3 Isym            4 Mc        5 Dc
//   6 Ng                 7 Dg              8 report number   9 luminaire name
//  10 luminaire number  11 file name      12 date/user
//  13-15 luminaire length/diameter, width, height (mm)
//  16-17 luminous area length/diameter, width (mm)
//  18-21 luminous area height at C0, C90, C180, C270 (mm)
//  22 DFF (%)           23 LORL (%)        24 conversion factor for intensities
//  25 measurement tilt  26 n
//  26 + 6k + 1..6: lamp set k: lamp count (negative: absolute photometry),
//     type, total flux (lm), colour, colour rendering, wattage (W)
//  then 10 direct ratios, Mc C angles, Ng gamma angles, and the intensities
//  (cd per 1000 lm) plane after plane for the planes Isym stores:
//     0: all Mc   1: one   2: C0..C180   3: C90..C270   4: C0..C90
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/lm63.h"

namespace orbicand {

struct LdtLampSet {
  double count = 0;  // negative: absolute photometry
  std::string type;
  double flux = 0;  // lm
  std::string colour;
  std::string colourRendering;
  double watts = 0;
};

struct LdtFile {
  std::string company;
  int ityp = 0, isym = 0, mc = 0, ng = 0;
  double dc = 0, dg = 0;
  std::string reportNumber, luminaireName, luminaireNumber, fileName, dateUser;
  double luminaireLength = 0, luminaireWidth = 0, luminaireHeight = 0;
  double areaLength = 0, areaWidth = 0;
  double areaHeightC0 = 0, areaHeightC90 = 0, areaHeightC180 = 0, areaHeightC270 = 0;
  double dff = 0, lorl = 0, conversionFactor = 1, tilt = 0;
  std::vector<LdtLampSet> lampSets;
  std::vector<double> directRatios;              // 10
  std::vector<double> cAngles;                   // Mc
  std::vector<double> gammaAngles;               // Ng
  std::vector<std::vector<double>> intensities;  // [stored plane][gamma], cd/klm

  std::vector<std::string> warnings;
  std::string error;  // non-empty: the file cannot be read ("line N: ...")
};

// How many planes Isym stores of Mc.
int StoredPlanes(int isym, int mc);

LdtFile ReadLdt(std::string_view text);

// Whether the text is EULUMDAT rather than LM-63 (by its content).
bool LooksLikeLdt(std::string_view text);

// The LM-63 model of an LDT file: type C, the stored planes expanded into
// the LM-63 symmetry that Isym means, absolute candela (cd/klm x the lamp
// sets' flux / 1000 x the conversion factor), the text fields as keywords.
Lm63File LdtToLm63(const LdtFile& ldt);

// What the intensities give, for the fields of an LDT that a converted file
// does not state: the luminous flux and the part of it below the horizontal.
struct LdtFigures {
  double flux = 0;
  double downwardFlux = 0;
};

// The LDT of a type C LM-63 model (empty error) or why there is none.
LdtFile Lm63ToLdt(const Lm63File& file, const LdtFigures& figures);

// Files as the standards write them: LM-63-2019 (CR LF, lines of at most 256
// characters, the required keywords "not stated" when the model lacks them,
// a TILT table included, else TILT=NONE) and EULUMDAT (CR LF, one value a
// line, text lines of at most 78 characters).
std::string WriteLm63(const Lm63File& file);
std::string WriteLdt(const LdtFile& ldt);

}  // namespace orbicand
