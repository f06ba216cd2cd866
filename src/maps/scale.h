// The scale of a light map's pixels, and the factor back to candela
// (candela = pixel x factor) that every file states.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "photometry/distribution.h"
#include "photometry/figures.h"

namespace orbicand {

enum class ScaleMode {
  kCandela,   // pixels in candela: factor 1
  kPeak,      // 1 is the brightest direction
  kKlm,       // candela per 1000 lamp lumens (measured lumens for absolute photometry)
  kUnitFlux,  // the map integrates to 1 over the sphere
};

std::string_view ScaleName(ScaleMode mode);
std::optional<ScaleMode> FindScale(std::string_view name);
// "candela, peak, klm, unit-flux", for messages.
std::string ScaleNames();

// The factor back to candela for the scale, or (in `error`) why the file has none.
double CandelaFactor(ScaleMode mode, const Distribution& d, const Photometry& p, std::string& error);

}  // namespace orbicand
