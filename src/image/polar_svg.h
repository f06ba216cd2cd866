// The polar candela diagram as an SVG document.
#pragma once

#include <string>

#include "profile/photometry.h"

namespace orbicand {

// Colours of the two curves (the tests look for them in rendered pictures).
inline constexpr const char* kPlane0Colour = "#ff0000";
inline constexpr const char* kPlane90Colour = "#0000ff";

// 0 degrees points down; the 0-180 plane is a solid curve (0 on the right),
// the 90-270 plane a dashed one (90 on the right); rings at round candela
// values. `caption` is UTF-8 text.
std::string BuildPolarSvg(const PolarCurves& curves, const std::string& caption, double peak);

// A round ring spacing (1, 2 or 5 times a power of ten) for a peak.
double RingStep(double peak);

}  // namespace orbicand
