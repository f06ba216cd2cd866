// What a luminaire's light does in a room, for its preview: the illuminance
// on the floor below it (or the ceiling above an uplight), and a picture of a
// wall and the floor in front of it. The luminaire is a point source:
// E = I(direction) cos(incidence) / distance^2.
#pragma once

#include <string>
#include <vector>

#include "photometry/distribution.h"

namespace orbicand {

inline constexpr double kDefaultMount = 3.0;         // metres above the floor
inline constexpr double kWallMount = 2.2;            // a wall luminaire's height
inline constexpr double kUplightCeiling = 1.0;       // metres from an uplight to the ceiling
inline constexpr double kPlanHalfWidthPerMount = 2;  // the plan spans +-2 mounting heights
inline constexpr double kWallDistance = 2.0;         // metres from the luminaire to the wall
inline constexpr double kExposureLux = 150;          // the tone map's scale (see ToneMapped)

// The surface a preview plans and how far it is from the luminaire.
struct PlanSetting {
  bool ceiling = false;  // an uplight's plan is the ceiling above it
  double distance = kDefaultMount;
  double wallAzimuth = 0;  // the C angle towards the wall of the wall view (degrees)
  std::string rule;        // in words, for the preview's text
};
// `requestedMount` > 0: the user's mounting height. Otherwise a downlight
// hangs at 3 m, a wall luminaire (most of its downward light thrown to one
// side) at 2.2 m, and an uplight (less than 40 % of its flux downwards) plans
// the ceiling 1 m above it.
PlanSetting ChoosePlan(const Distribution& d, double requestedMount);

// Illuminance (lux) over the plan, n x n pixel centres, row 0 towards C90
// (seen from above, C0 to the right), spanning +-halfWidth metres.
struct PlanGrid {
  int n = 0;
  double halfWidth = 0;
  std::vector<double> lux;
  double At(int row, int column) const { return lux[static_cast<std::size_t>(row * n + column)]; }
};
PlanGrid PlanIlluminance(const Distribution& d, const PlanSetting& plan, int n);

// The illuminance straight below (above) the luminaire, and the largest
// (that point included) and the mean over the plotted plan.
struct PlanFigures {
  double below = 0, maximum = 0, mean = 0;
};
PlanFigures FiguresOf(const PlanGrid& grid, const Distribution& d, const PlanSetting& plan);

// The wall view: a camera 6 m back from the wall at eye height, looking at
// the wall the luminaire faces (towards plan.wallAzimuth, kWallDistance away)
// and the floor in front of it. Per pixel, row-major, top row first: the
// illuminance (lux) and what the ray meets.
enum class Surface : unsigned char { kNothing, kFloor, kWall, kGridLine };
struct View {
  int width = 0, height = 0;
  std::vector<double> lux;
  std::vector<Surface> surface;
};
View WallView(const Distribution& d, const PlanSetting& plan, int width, int height);

// The fixed tone map of every preview: display value 1 - exp(-E / 150 lx),
// the same for all files so that pictures compare.
double ToneMapped(double lux);

}  // namespace orbicand
