/*
 * Names the scale modes through a table and computes the factor that turns scaled pixels back to
 * candela. CandelaFactor picks the factor by mode: 1 for candela, the table's peak, flux per
 * thousand lumens, or the total flux. A factor that is not positive and finite sets `error` to the
 * mode's reason, and the factor is still returned.
 */
#include "maps/scale.h"

#include <cmath>

namespace orbicand {
namespace {

struct ScaleRow {
  std::string_view name;
  ScaleMode mode;
};
constexpr ScaleRow kScales[] = {{"candela", ScaleMode::kCandela},
                                {"peak", ScaleMode::kPeak},
                                {"klm", ScaleMode::kKlm},
                                {"unit-flux", ScaleMode::kUnitFlux}};

}  // namespace

std::string_view ScaleName(ScaleMode mode) {
  for (const ScaleRow& r : kScales)
    if (r.mode == mode) return r.name;
  return "";
}

std::optional<ScaleMode> FindScale(std::string_view name) {
  for (const ScaleRow& r : kScales)
    if (r.name == name) return r.mode;
  return std::nullopt;
}

std::string ScaleNames() {
  std::string s;
  for (const ScaleRow& r : kScales) s += (s.empty() ? "" : ", ") + std::string(r.name);
  return s;
}

double CandelaFactor(ScaleMode mode, const Distribution& d, const Photometry& p, std::string& error) {
  double factor = 1;
  std::string_view lacking;
  switch (mode) {
    case ScaleMode::kCandela: return 1;
    case ScaleMode::kPeak:
      // A peak of 2400 cd gives a factor of 2400, so a pixel of 2400 cd is stored as 1.
      factor = PeakIntensity(d);
      lacking = "the file has no light to scale by (peak 0)";
      break;
    case ScaleMode::kKlm:
      // Measured flux for absolute photometry, otherwise rated lamp lumens: 3000 rated lumens give
      // a factor of 3.
      factor = (p.absolute ? p.flux : p.ratedLumens) / 1000;
      lacking = p.absolute ? "the file has no flux to scale by" : "the file gives no rated lamp lumens to scale by";
      break;
    case ScaleMode::kUnitFlux:
      factor = p.flux;
      lacking = "the file has no flux to scale by";
      break;
  }
  // The negated test also catches a NaN factor.
  if (!(factor > 0) || !std::isfinite(factor)) error = std::string(lacking);
  return factor;
}

}  // namespace orbicand
