// EULUMDAT (.ldt) files: the reader and the writer around the luminaire
// model, and the one table that names their fields as LM-63 keywords.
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

#include "luminaire/luminaire.h"

namespace orbicand {

// A lamp set as the file lists it.
using LdtLampSet = LampSet;

// The file as laid out: EULUMDAT's own fields, then what the model holds in
// its own terms (lamp sets, gamma angles) as read.
struct LdtFile : EulumdatFields {
  std::vector<LdtLampSet> lampSets;
  std::vector<double> gammaAngles;  // Ng

  std::vector<std::string> warnings;
  std::string error;  // non-empty: the file cannot be read ("line N: ...")
};

// How many planes Isym stores of Mc.
int StoredPlanes(int isym, int mc);

LdtFile ReadLdt(std::string_view text);

// Whether the text is EULUMDAT rather than LM-63 (by its content).
bool LooksLikeLdt(std::string_view text);

// The luminaire an LDT file describes: type C, the stored planes expanded
// into the LM-63 symmetry that Isym means, absolute candela (cd/klm x the
// lamp sets' flux / 1000 x the conversion factor), the texts under LM-63's
// keyword names, and the file's own fields beside.
Luminaire LuminaireOfLdt(const LdtFile& ldt);

// What the intensities give, for the fields of an LDT that a luminaire from
// another format does not state: the luminous flux and the part of it below
// the horizontal.
struct LdtFigures {
  double flux = 0;
  double downwardFlux = 0;
};

// The LDT of a type C luminaire (empty error) or why there is none: the
// fields it was read with when it came from EULUMDAT, else the symmetry
// that stores the fewest planes and the fields its keywords keep.
LdtFile LdtOfLuminaire(const Luminaire& l, const LdtFigures& figures);

// An EULUMDAT luminaire's fields as LM-63 keywords (see formats/lm63.h).
std::vector<Keyword> EulumdatAsLm63Keywords(const Luminaire& l);

// CR LF, one value a line, text lines of at most 78 characters.
std::string WriteLdt(const LdtFile& ldt);

}  // namespace orbicand
