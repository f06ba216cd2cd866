// A luminaire file, read once for every capability: an EULUMDAT file is read
// and written out as LM-63-2019 text, which everything then reads as it reads
// an IES file. Pure: the bytes come in, nothing is read or written here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "documents/report.h"
#include "formats/eulumdat.h"
#include "formats/lm63.h"
#include "photometry/figures.h"

namespace orbicand {

struct Luminaire {
  std::string iesText;         // the LM-63 text every capability reads
  std::optional<LdtFile> ldt;  // the file as it was read, when it is EULUMDAT
  std::string error;           // the file is EULUMDAT but could not be read

  // The strict reader's view (after ReadLuminaire).
  Lm63File file;
  Photometry photometry;
  LdtComparison comparison;  // EULUMDAT only
};

// The input as LM-63 text. `inputFormat`: "ies", "ldt", or "" to tell by the
// content. Cheap for an IES file: the text is only moved.
Luminaire PrepareLuminaire(std::string bytes, std::string_view inputFormat);

// The strict reader's view and the photometric figures of a prepared input.
void ReadLuminaire(Luminaire& luminaire);

// --info --json: one JSON object on one line, with the "ldt" object for EULUMDAT.
std::string LuminaireJson(const std::string& name, const Luminaire& luminaire);
// --info: the readable report.
std::string LuminaireText(const std::string& name, const Luminaire& luminaire);

// The file written in the other format, or the reason it cannot be.
struct Conversion {
  std::string bytes;
  std::string error;
};
Conversion ToIes(const Luminaire& luminaire);  // LM-63-2019
Conversion ToLdt(const Luminaire& luminaire);  // EULUMDAT, type C only

}  // namespace orbicand
