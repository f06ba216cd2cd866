// The polar candela diagram as an SVG document.
#pragma once

#include <string>

#include "photometry/figures.h"

namespace orbicand {

// Colours of the two curves (the tests look for them in rendered pictures).
inline constexpr const char* kPlane0Colour = "#ff0000";
inline constexpr const char* kPlane90Colour = "#0000ff";
inline constexpr const char* kPeakPlaneColour = "#008000";

// 0 degrees points down; the 0-180 plane is a solid curve (0 on the right),
// the 90-270 plane a dashed one (90 on the right), the peak's plane, when it
// is neither, a dotted one; rings at round candela values up to at most one
// step above the largest value drawn. `caption` is UTF-8 text; `peak` is
// the file's peak, shown in words.
std::string BuildPolarSvg(const PolarCurves& curves, const std::string& caption, double peak);

// A round ring spacing (1, 2, 2.5 or 5 times a power of ten), at least a
// quarter of the maximum.
double RingStep(double maximum);

// The diagram's rings and curves alone, an <svg> element to sit inline in a
// page (the catalogue's cards).
std::string BuildPolarThumbnail(const PolarCurves& curves);

// The largest finite value of the curves.
double PlottedMaximum(const PolarCurves& curves);

}  // namespace orbicand
