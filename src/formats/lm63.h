// A strict LM-63 reader for the photometric report: the file's lines as the
// format defines them, every number checked, and every deviation found kept as
// a warning. (The maps use the tool's own lenient token stream instead.)
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/text_encoding.h"

namespace orbicand {

struct Lm63TiltTable {
  int geometry = 0;
  std::vector<double> angles;
  std::vector<double> factors;
};

struct Lm63File {
  std::string versionLine;  // as written, leading blanks removed; empty for LM-63-1986
  int maxLineLength = 0;    // what the version allows
  std::vector<std::pair<std::string, std::string>> keywords;  // [MORE] joined to the one before
  std::vector<std::string> otherLines;                        // header lines that are not keyword lines
  bool hasTilt = false;
  std::string tilt;  // the text after "TILT="
  bool hasTiltTable = false;
  Lm63TiltTable tiltTable;

  // The 13 header numbers, by name.
  double lamps = 0, lumensPerLamp = 0, multiplier = 0;
  int verticalCount = 0, horizontalCount = 0, photometricType = 0, unitsType = 0;
  double width = 0, length = 0, height = 0;
  double ballastFactor = 0, futureUse = 0, inputWatts = 0;

  std::vector<double> verticalAngles;
  std::vector<double> horizontalAngles;
  std::vector<std::vector<double>> candela;  // [plane][vertical], as written (multiplier not applied)

  std::vector<std::string> warnings;
  bool complete = false;  // every declared number was there
};

Lm63File ReadLm63(std::string_view text);

// The value of the first keyword line of that key ("" when there is none).
std::string KeywordValue(const Lm63File& file, std::string_view key);

// LM-63-2019 ("IES:LM-63-2019"): the number that was "future use" is the file
// generation type; its name, or nullptr for a value the edition does not define.
bool IsLm63Of2019(const Lm63File& file);
const char* FileGenerationTypeName(double value);

}  // namespace orbicand
