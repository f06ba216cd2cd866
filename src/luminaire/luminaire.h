// The one model of a luminaire at the centre of the tool. Every reader
// produces it from a file's bytes and every writer consumes it; everything
// computed (distribution, figures, previews, light maps) starts from it.
//
//   bytes --reader--> Luminaire --writer--> bytes
//                        |
//                        +--> photometry --> maps, documents
//
// Plain data: no file format's text travels inside it. What a format states
// that the rest of the model has no place for (EULUMDAT's own fields) is kept
// beside it, so that a file read and written again loses nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbicand {

enum class SourceFormat { kIes, kEulumdat };

using Keyword = std::pair<std::string, std::string>;

// LM-63's TILT=INCLUDE table: lamp-to-luminaire geometry and a multiplying
// factor per tilt angle.
struct TiltTable {
  int geometry = 0;
  std::vector<double> angles;
  std::vector<double> factors;
};

// One set of lamps: EULUMDAT states up to a hundred; an LM-63 file's lamps
// are one set.
struct LampSet {
  double count = 0;  // negative: absolute photometry (EULUMDAT)
  std::string type;
  double flux = 0;  // lm, the whole set
  std::string colour;
  std::string colourRendering;
  double watts = 0;
};

// EULUMDAT's own fields (see formats/eulumdat.h for where each stands in the
// file): the layout of its table as the file gave it, its texts, dimensions
// in millimetres and its stated figures.
struct EulumdatFields {
  int ityp = 0, isym = 0, mc = 0, ng = 0;
  double dc = 0, dg = 0;
  std::string company, reportNumber, luminaireName, luminaireNumber, fileName, dateUser;
  double luminaireLength = 0, luminaireWidth = 0, luminaireHeight = 0;
  double areaLength = 0, areaWidth = 0;
  double areaHeightC0 = 0, areaHeightC90 = 0, areaHeightC180 = 0, areaHeightC270 = 0;
  double dff = 0, lorl = 0, conversionFactor = 1, tilt = 0;
  std::vector<double> directRatios;  // 10
  std::vector<double> cAngles;       // all Mc, as listed
  // The intensities as stored (cd/klm, the planes Isym stores), so that the
  // file is written again exactly as read.
  std::vector<std::vector<double>> intensities;
};

struct Luminaire {
  // Where it came from: the format, and its edition as the file names it
  // (an LM-63 version line as written, empty for LM-63-1986; "EULUMDAT").
  SourceFormat format = SourceFormat::kIes;
  std::string edition;

  // Texts: LM-63 keywords ([MORE] lines joined), EULUMDAT's texts under the
  // same names; header lines that are no keyword lines.
  std::vector<Keyword> keywords;
  std::vector<std::string> otherLines;

  // TILT: the text after "TILT=" and, for INCLUDE, the table.
  bool hasTilt = false;
  std::string tilt;
  bool hasTiltTable = false;
  TiltTable tiltTable;

  // The photometric header, in LM-63's terms (which EULUMDAT's fields map onto).
  double lamps = 0, lumensPerLamp = 0;         // lumens per lamp -1: absolute photometry
  double multiplier = 0;                       // the factor the source wrote its table with
  int verticalCount = 0, horizontalCount = 0;  // as declared
  int photometricType = 0;                     // 1 C, 2 B, 3 A, as the file gives it
  int unitsType = 0;                           // the luminous opening in 1 feet, 2 metres
  double width = 0, length = 0, height = 0;    // the luminous opening
  double ballastFactor = 0;
  double futureUse = 0;  // LM-63-2019: the file generation type
  double inputWatts = 0;

  // The table: angles in degrees, intensities in candela (multiplier applied).
  std::vector<double> verticalAngles;
  std::vector<double> horizontalAngles;
  std::vector<std::vector<double>> candela;  // [plane][vertical]
  bool complete = false;                     // every number the counts declare was there

  std::vector<LampSet> lampSets;
  std::optional<EulumdatFields> eulumdat;

  std::vector<std::string> warnings;  // what the reader found wrong with the file
};

// The value of the first keyword of that name ("" when there is none).
inline std::string KeywordValue(const Luminaire& l, std::string_view key) {
  for (const auto& [k, v] : l.keywords)
    if (k == key) return v;
  return "";
}

// The source as the reports name it: "EULUMDAT", "IES:LM-63-2002", or
// "LM-63-1986" for an LM-63 file without a version line.
inline std::string EditionName(const Luminaire& l) { return l.edition.empty() ? "LM-63-1986" : l.edition; }

// LM-63-2019 ("IES:LM-63-2019"): the number that was "future use" is the
// file generation type.
inline bool IsLm63Of2019(const Luminaire& l) {
  return l.format == SourceFormat::kIes && l.edition.find("LM-63-2019") != std::string::npos;
}

}  // namespace orbicand
