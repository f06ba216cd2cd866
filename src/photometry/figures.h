// Photometric figures of an LM-63 file: peak, luminous flux by zonal
// integration over the sphere, beam and field angles, efficacy.
#pragma once

#include <string>
#include <vector>

#include "luminaire/luminaire.h"
#include "luminaire/symmetry.h"

namespace orbicand {

struct Spread {
  double beam = 0;   // full angle within which the intensity is at least 50 % of the plane's peak
  double field = 0;  // the same at 10 %
};

// The two plane pairs of a polar diagram: intensity (candela, multiplier
// applied) by angle from the photometric axis, on the right (0 plane / 90
// plane) and left (180 / 270) of the axis. Types A and B: the horizontal-0
// plane across the vertical angles, and the vertical-0 cross-section.
struct PolarCurves {
  std::vector<double> angles0, right0, left0;
  std::vector<double> angles90, right90, left90;
  // Type C files whose peak lies in neither pair: the pair through the peak,
  // planes peakPlane (0..180, on the right) and peakPlane + 180 (on the left).
  bool hasPeakPlane = false;
  double peakPlane = 0;
  std::vector<double> anglesPeak, rightPeak, leftPeak;
};

struct Photometry {
  bool valid = false;       // the file held a complete table
  double peak = 0;          // candela, multiplier applied
  double peakVertical = 0;  // where it occurs (degrees)
  double peakHorizontal = 0;
  double flux = 0;                    // lumens, integrated over the whole sphere
  bool absolute = false;              // lumens per lamp is -1
  double ratedLumens = 0;             // lamps x lumens per lamp (relative photometry)
  double efficiency = 0;              // flux / rated lumens (relative photometry)
  double efficacy = 0;                // flux / input watts, 0 when no watts are given
  Spread plane0;                      // the 0-180 plane (types A, B: the horizontal-0 plane)
  Spread plane90;                     // the 90-270 plane (types A, B: the vertical-0 cross-section)
  std::string symmetry;               // in words
  PolarCurves curves;                 // the plane pairs the spreads are measured on
  std::vector<std::string> warnings;  // what the figures show to be wrong with the file
};

Photometry ComputePhotometry(const Luminaire& file);
PolarCurves ComputePolarCurves(const Luminaire& file);

// The full angle of the beam in one plane: from the peak of the curve across
// the axis outwards on both sides, to where the intensity falls below
// `fraction` of the peak (linear between samples). `angles` ascend from the
// axis (0) outwards; side A lies at positive, side B at negative angles.
double SpreadAngle(const std::vector<double>& angles, const std::vector<double>& sideA,
                   const std::vector<double>& sideB, double fraction);

// Name of a symmetry class.
const char* SymmetryName(Symmetry symmetry);

}  // namespace orbicand
