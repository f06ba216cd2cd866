/*
 * Turns a luminaire file's bytes into a LuminaireFile, then into reports and conversions.
 * PrepareLuminaire chooses the format and reads the file at once, unless it is IES with
 * IES-looking content, whose reading is put off. It also fills classicText: the original bytes for
 * IES, an LM-63 rewrite for other formats. ReadLuminaire finishes any put-off reading and computes
 * the photometric figures that LuminaireJson, LuminaireText and Convert use, so it must run before
 * them.
 */
#include "converter/input.h"

#include "documents/report.h"
#include "formats/lm63.h"
#include "photometry/distribution.h"

namespace orbicand {
namespace {

// Compares format pointers, so it matches only the exact object FormatNamed returns.
bool IsIes(const FileFormat* format) { return format == FormatNamed("ies"); }

// The luminaire's figures, and for an EULUMDAT file its stated figures
// against them (whose disagreements join the file's warnings).
void ComputeFigures(LuminaireFile& f) {
  f.photometry = ComputePhotometry(f.luminaire);
  if (!f.luminaire.eulumdat) return;
  f.comparison = CompareLdt(f.luminaire, f.photometry, FluxWithinCone(MakeDistribution(f.luminaire), 90));
  f.luminaire.warnings.insert(f.luminaire.warnings.end(), f.comparison.warnings.begin(), f.comparison.warnings.end());
}

}  // namespace

LuminaireFile PrepareLuminaire(std::string bytes, std::string_view path, std::string_view inputFormat) {
  LuminaireFile f;
  f.bytes = std::move(bytes);
  f.format = &ChooseFormat(f.bytes, path, inputFormat);
  // An IES file whose content says so too needs no reading yet.
  if (IsIes(f.format) && f.format->looksLike(f.bytes)) {
    f.classicText = f.bytes;
    return f;
  }
  // Reached when the chosen format is not IES or the bytes do not look like it; the reading may
  // settle on another format, which replaces the chosen one.
  FileReading reading = ReadLuminaireFile(f.bytes, path, inputFormat);
  f.format = reading.format;
  f.error = reading.reading.error;
  // Set before the error return, so an IES file that fails to read still keeps its text.
  if (IsIes(f.format)) f.classicText = f.bytes;  // read by the classic path its own way, whole or not
  if (!f.error.empty()) return f;
  f.luminaire = std::move(reading.reading.luminaire);
  f.read = true;
  if (!IsIes(f.format)) f.classicText = WriteLm63(f.luminaire);
  return f;
}

void ReadLuminaire(LuminaireFile& f) {
  // Only put-off readings happen here; read becomes true even on failure, so the error stays and a
  // second call does not read again.
  if (!f.read) {
    Reading r = f.format->read(f.bytes);
    f.error = std::move(r.error);
    f.luminaire = std::move(r.luminaire);
    f.read = true;
  }
  // Figures are computed only for a luminaire that read without error.
  if (f.error.empty()) ComputeFigures(f);
}

std::string LuminaireJson(const std::string& name, const LuminaireFile& f) {
  std::string json = JsonReport(name, f.luminaire, f.photometry);
  if (!f.luminaire.eulumdat) return json;
  // Drops the report's closing brace so an "ldt" member can be added before the object is closed
  // again.
  json.pop_back();
  return json + ",\"ldt\":" + LdtJson(f.luminaire, f.comparison) + "}";
}

std::string LuminaireText(const std::string& name, const LuminaireFile& f) {
  std::string text = TextReport(name, f.luminaire, f.photometry);
  if (f.luminaire.eulumdat) text += LdtTextReport(f.luminaire, f.comparison);
  return text;
}

Written Convert(const LuminaireFile& f, std::string_view formatName) {
  const FileFormat* format = FormatNamed(formatName);
  DerivedFigures figures;
  figures.flux = f.photometry.flux;
  // The downward flux is the flux within the 90° cone.
  figures.downwardFlux = FluxWithinCone(MakeDistribution(f.luminaire), 90);
  return format->write(f.luminaire, figures);
}

}  // namespace orbicand
