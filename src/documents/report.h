// The photometric report of an IES file, as text and as JSON.
#pragma once

#include <string>

#include "formats/eulumdat.h"
#include "formats/lm63.h"
#include "photometry/figures.h"

namespace orbicand {

// A readable report; `name` is the file's name as given.
std::string TextReport(const std::string& name, const Lm63File& file, const Photometry& p);

// One JSON object on one line (schema: docs/report-schema.md).
std::string JsonReport(const std::string& name, const Lm63File& file, const Photometry& p);

// An EULUMDAT file: what it states against what its intensities give (light
// output ratio and downward flux fraction, percent), with a warning for each
// that differs by more than 2 percentage points.
struct LdtComparison {
  double lorlStated = 0, lorlComputed = 0;
  double dffStated = 0, dffComputed = 0;
  std::vector<std::string> warnings;
};
LdtComparison CompareLdt(const LdtFile& ldt, const Photometry& p, double downwardFlux);
// Its fields by name, for the text report, and as the report's "ldt" object.
std::string LdtTextReport(const LdtFile& ldt, const LdtComparison& c);
std::string LdtJson(const LdtFile& ldt, const LdtComparison& c);

// A JSON string of UTF-8 text, and of a file's text (UTF-8, else Windows-1252).
std::string Json(const std::string& utf8);
std::string JsonText(const std::string& text);

// The luminaire for titles: maker, name and catalogue number from the
// keywords ([MANUFAC], [LUMINAIRE], [LUMCAT]) as far as the file gives them,
// else the file's name without its folder.
std::string LuminaireName(const Lm63File& file, const std::string& fileName);

}  // namespace orbicand
