// The luminous intensity of a luminaire in every direction: the candela table
// of an LM-63 file (multiplier applied) interpolated linearly in the vertical
// and the horizontal angle, expanded by the file's symmetry, and zero outside
// the angles the file covers. This is the one model that the light maps
// sample and whose integral the report gives as the luminous flux.
//
// Directions are given in the luminaire's frame:
//
//          +z (zenith, vertical angle 180 for type C)
//           |   +y (horizontal angle 90)
//           |  /
//           | /
//           o------ +x (horizontal angle 0)
//           |
//          -z  nadir: the photometric axis of types A, B and C
//
// Type C: vertical angle gamma from the nadir, horizontal angle C from +x
// towards +y (counter-clockwise seen from above). Types A and B are turned
// into this frame exactly as the full-sphere maps turn them (see sphere.cpp).
#pragma once

#include <vector>

#include "luminaire/luminaire.h"
#include "luminaire/symmetry.h"

namespace orbicand {

struct Direction {
  double x = 0, y = 0, z = 0;
};

struct Distribution {
  PhotometricType type = PhotometricType::kC;
  Symmetry symmetry = Symmetry::kUniform;    // type C
  bool mirrored = false;                     // types A and B: horizontal angles from 0 only
  std::vector<double> vertical;              // ascending
  std::vector<double> planeAngles;           // ascending horizontal angles
  std::vector<float> planeSingles;           // the same in single precision, as the symmetry folds them
  std::vector<std::vector<double>> candela;  // [plane][vertical], multiplier applied
  double finestStep = 0;                     // the smallest positive step between angles, degrees

  bool Empty() const { return candela.empty() || vertical.empty(); }
};

// Empty when the file holds no complete table.
Distribution MakeDistribution(const Luminaire& file);

// Type C: the intensity at vertical angle gamma and horizontal angle c (degrees).
double IntensityAtAngles(const Distribution& d, double gamma, double c);
// Any type: the intensity towards a unit direction of the luminaire's frame.
double IntensityToward(const Distribution& d, const Direction& w);

// Type C, exact: the integral over C in [c0, c1] of the planes' interpolation
// weights, one entry per plane (radians). Intervals may extend beyond 0..360.
std::vector<double> PlaneWeights(const Distribution& d, double c0, double c1);
// Type C, exact: the integral of plane p's intensity times sin(gamma) over
// gamma in [g0, g1] (degrees in, steradian-weighted candela out per radian of C).
double ZonalIntegral(const Distribution& d, std::size_t plane, double g0, double g1);

// The luminous flux within `halfAngle` degrees of the nadir (180: the whole
// sphere), in lumens. Exact for type C; types A and B by fine quadrature.
double FluxWithinCone(const Distribution& d, double halfAngle);

// The largest value of the table.
double PeakIntensity(const Distribution& d);

}  // namespace orbicand
