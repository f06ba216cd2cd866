// The converter's previews (--preview): a luminaire's light on a floor plan
// and on a wall, as SVG (and the panels as PNG), with its figures.
#pragma once

#include <string>

#include "luminaire/luminaire.h"
#include "common/little_endian.h"
#include "photometry/figures.h"
#include "photometry/illuminance.h"

namespace orbicand {

inline constexpr int kPlanPixels = 200;
inline constexpr int kViewWidth = 400, kViewHeight = 250;

struct Preview {
  std::string error;  // non-empty: no preview
  PlanSetting plan;
  PlanFigures figures;
  ByteString svg;
  ByteString png;    // the panels side by side, when asked for
  std::string json;  // its figures: ",\"surface\":...", without braces
};
// `mount` > 0: the mounting height the user chose.
Preview BuildPreview(const Luminaire& file, const Photometry& photometry, const std::string& fileName, double mount,
                     bool withPng);

}  // namespace orbicand
