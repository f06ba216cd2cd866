#include "converter/input.h"

#include "photometry/distribution.h"

namespace orbicand {
namespace {

constexpr double kUndefinedGeneration = 1.00001;  // LM-63-2019's file generation type "undefined"

}  // namespace

Luminaire PrepareLuminaire(std::string bytes, std::string_view inputFormat) {
  Luminaire in;
  const bool ldt = inputFormat.empty() ? LooksLikeLdt(bytes) : inputFormat == "ldt";
  if (!ldt) {
    in.iesText = std::move(bytes);
    return in;
  }
  LdtFile file = ReadLdt(bytes);
  if (!file.error.empty()) {
    in.error = "EULUMDAT " + file.error;
    return in;
  }
  in.iesText = WriteLm63(LdtToLm63(file));
  in.ldt = std::move(file);
  return in;
}

void ReadLuminaire(Luminaire& l) {
  l.file = ReadLm63(l.iesText);
  l.photometry = ComputePhotometry(l.file);
  if (!l.ldt) return;
  l.comparison = CompareLdt(*l.ldt, l.photometry, FluxWithinCone(MakeDistribution(l.file), 90));
  l.file.versionLine = "EULUMDAT";
  l.file.warnings = l.ldt->warnings;
  l.file.warnings.insert(l.file.warnings.end(), l.comparison.warnings.begin(), l.comparison.warnings.end());
}

std::string LuminaireJson(const std::string& name, const Luminaire& l) {
  std::string json = JsonReport(name, l.file, l.photometry);
  if (!l.ldt) return json;
  json.pop_back();
  return json + ",\"ldt\":" + LdtJson(*l.ldt, l.comparison) + "}";
}

std::string LuminaireText(const std::string& name, const Luminaire& l) {
  std::string text = TextReport(name, l.file, l.photometry);
  if (l.ldt) text += LdtTextReport(*l.ldt, l.comparison);
  return text;
}

Conversion ToIes(const Luminaire& l) {
  const Lm63File& f = l.file;
  if (!l.ldt && f.hasTilt && !f.hasTiltTable && f.tilt != "NONE")
    return {"", "TILT=" + f.tilt + " names a file, which LM-63-2019 no longer allows: not converted"};
  if (!f.complete) return {"", "no complete candela table to convert"};
  if (l.ldt) return {l.iesText, ""};
  // An earlier edition's "future use" number says nothing of how the file was made.
  Lm63File rewritten = f;
  if (!IsLm63Of2019(f)) rewritten.futureUse = kUndefinedGeneration;
  return {WriteLm63(rewritten), ""};
}

Conversion ToLdt(const Luminaire& l) {
  if (l.ldt) return {WriteLdt(*l.ldt), ""};
  LdtFigures figures;
  figures.flux = l.photometry.flux;
  figures.downwardFlux = FluxWithinCone(MakeDistribution(l.file), 90);
  const LdtFile ldt = Lm63ToLdt(l.file, figures);
  if (!ldt.error.empty()) return {"", "cannot be written as EULUMDAT: " + ldt.error};
  return {WriteLdt(ldt), ""};
}

}  // namespace orbicand
