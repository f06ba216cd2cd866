// A luminaire file, read once for every capability: its format told by the
// option, the name or the content (formats/registry.h), the luminaire model
// and its figures. The classic maps read LM-63 text with their own reader:
// an IES file's bytes as they are, another format's luminaire written as
// LM-63. Pure: the bytes come in, nothing is read or written here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/registry.h"
#include "luminaire/luminaire.h"
#include "photometry/comparison.h"
#include "photometry/figures.h"

namespace orbicand {

struct LuminaireFile {
  const FileFormat* format = nullptr;
  std::string bytes;                       // as read
  std::optional<std::string> classicText;  // the LM-63 text of the classic maps, when there is one
  std::string error;                       // the file holds no luminaire its format's reader can read

  // After ReadLuminaire.
  bool read = false;
  Luminaire luminaire;
  Photometry photometry;
  LdtComparison comparison;  // EULUMDAT only
};

// The input told and, where the classic maps need it, read. `inputFormat`: a
// format's name, or "" to tell by the name and the content. Cheap for an IES
// file: its bytes are the classic text.
LuminaireFile PrepareLuminaire(std::string bytes, std::string_view path, std::string_view inputFormat);

// The luminaire model and its figures of a prepared input (or the error why
// there is none).
void ReadLuminaire(LuminaireFile& file);

// --info --json: one JSON object on one line, with the "ldt" object for EULUMDAT.
std::string LuminaireJson(const std::string& name, const LuminaireFile& file);
// --info: the readable report.
std::string LuminaireText(const std::string& name, const LuminaireFile& file);

// The luminaire written in a format (`formatName`, a registry row's name),
// or the reason it cannot be.
Written Convert(const LuminaireFile& file, std::string_view formatName);

}  // namespace orbicand
