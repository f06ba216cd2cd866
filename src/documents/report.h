// The photometric report of a luminaire, as text and as JSON.
#pragma once

#include <string>

#include "luminaire/luminaire.h"
#include "photometry/comparison.h"
#include "photometry/figures.h"

namespace orbicand {

// A readable report; `name` is the file's name as given.
std::string TextReport(const std::string& name, const Luminaire& l, const Photometry& p);

// One JSON object on one line (schema: docs/report-schema.md).
std::string JsonReport(const std::string& name, const Luminaire& l, const Photometry& p);

// A luminaire read from EULUMDAT: its fields by name with what it states
// against what its intensities give, for the text report, and as the
// report's "ldt" object.
std::string LdtTextReport(const Luminaire& l, const LdtComparison& c);
std::string LdtJson(const Luminaire& l, const LdtComparison& c);

// A JSON string of UTF-8 text, and of a file's text (UTF-8, else Windows-1252).
std::string Json(const std::string& utf8);
std::string JsonText(const std::string& text);

// The luminaire for titles: maker, name and catalogue number from the
// keywords ([MANUFAC], [LUMINAIRE], [LUMCAT]) as far as the file gives them,
// else the file's name without its folder.
std::string LuminaireName(const Luminaire& l, const std::string& fileName);

}  // namespace orbicand
